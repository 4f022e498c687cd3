/*
 * Puts a class's month into the day grid. The name column is first set to its designed width. The
 * grid then gets the cell and fixed counts and callbacks that read each cell's text and each
 * column's colour.
 */
#include "app/orders/class_cells_view.h"

#include "app/orders/class_day_grid.h"

namespace jidelna {

namespace {

constexpr int kNameColumnWidth = 150;

}  // namespace

void ShowClassCells(StringDayGrid& grid, const ClassDayCells& cells) {
  grid.SetDesignedColumnWidth(0, kNameColumnWidth);
  grid.ShowCells(
      cells.RowCount(), cells.ColumnCount(), ClassDayCells::kFirstDataRow, cells.FirstDayColumn(),
      [&](int r, int c) { return cells.Cell(r, c); }, [&](int c) { return cells.ColumnColour(c); });
}

// Guards an empty grid, where columnCount() - 1 would be -1.
void ResetLastColumnWidth(StringDayGrid& grid) {
  if (grid.columnCount() > 0)
    grid.SetDesignedColumnWidth(grid.columnCount() - 1, StringDayGrid::kDefaultColumnWidth);
}

}  // namespace jidelna

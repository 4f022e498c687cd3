#include "app/orders/class_cells_view.h"

#include "app/orders/class_day_grid.h"

namespace jidelna {

namespace {

constexpr int kNameColumnWidth = 150;

}  // namespace

void ShowClassCells(StringDayGrid& grid, const ClassDayCells& cells) {
  grid.ShowCells(
      cells.RowCount(), cells.ColumnCount(), ClassDayCells::kFirstDataRow, cells.FirstDayColumn(),
      [&](int r, int c) { return cells.Cell(r, c); }, [&](int c) { return cells.ColumnColour(c); });
  grid.setColumnWidth(0, kNameColumnWidth);
}

void ResetLastColumnWidth(StringDayGrid& grid) {
  if (grid.columnCount() > 0) grid.setColumnWidth(grid.columnCount() - 1, StringDayGrid::kDefaultColumnWidth);
}

}  // namespace jidelna

/*
 * Implements the read-only day grid that the class windows draw into. The constructor sets
 * single-cell selection and the designed sizes, ShowCells rebuilds every cell from two callbacks,
 * and the accessors then read or rewrite one cell. Before ShowCells has made a cell, the accessors
 * give an empty string or an invalid QColor.
 */
#include "app/orders/class_day_grid.h"

#include "platform/codec_qt.h"
#include "platform/qt/colour_box.h"

namespace jidelna {

StringDayGrid::StringDayGrid(QWidget* parent) : StringGrid(parent) {
  setObjectName("JvgStringGrid1");
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  setSelectionMode(QAbstractItemView::SingleSelection);
  setSelectionBehavior(QAbstractItemView::SelectItems);
  SetDesignedColumnWidth(kDefaultColumnWidth);
  SetDesignedFixedRowHeight(kHeaderRowHeight);
  SetDesignedRowHeight(kRowHeight);
}

void StringDayGrid::ShowCells(int rows, int columns, int fixedRows, int fixedColumns,
                              const std::function<std::string(int row, int column)>& text,
                              const std::function<std::optional<int>(int column)>& columnColour) {
  // Drops the old items, so nothing of a previous month survives a repeated call.
  clear();
  setRowCount(rows);
  setColumnCount(columns);
  SetFixed(fixedRows, fixedColumns);
  for (int c = 0; c < columns; ++c) {
    const std::optional<int> colour = columnColour(c);
    for (int r = 0; r < rows; ++r) {
      auto* cell = new QTableWidgetItem(ToQString(text(r, c)));
      // A cell is fixed when it lies in a heading row or a label column: with 2 fixed rows and 3
      // fixed columns, cells (1,5) and (4,0) are fixed and (4,3) is not.
      const bool fixed = r < fixedRows || c < fixedColumns;
      cell->setTextAlignment(c < fixedColumns ? Qt::AlignLeft | Qt::AlignVCenter : Qt::AlignCenter);
      // Fixed cells stay enabled but cannot be selected.
      cell->setFlags(fixed ? Qt::ItemIsEnabled : Qt::ItemIsEnabled | Qt::ItemIsSelectable);
      // A weekend or holiday column is painted whole, its heading cells included.
      if (colour) cell->setBackground(ColourBox::ToQColor(*colour));
      else if (fixed) cell->setBackground(palette().button());
      setItem(r, c, cell);
    }
  }
  FitToText();
}

void StringDayGrid::SetCellText(int row, int column, const std::string& text) {
  if (QTableWidgetItem* cell = item(row, column)) {
    cell->setText(ToQString(text));
    FitCellToText(row, column);
  }
}

std::string StringDayGrid::CellText(int row, int column) const {
  const QTableWidgetItem* cell = item(row, column);
  return cell ? FromQString(cell->text()) : std::string();
}

QColor StringDayGrid::CellBackground(int row, int column) const {
  const QTableWidgetItem* cell = item(row, column);
  return cell ? cell->background().color() : QColor();
}

}  // namespace jidelna

/*
 * Copies an OrderGrid's cells into the Qt table as items. ShowGrid rebuilds every item and fits
 * all columns to their text. ShowCell refreshes one item and fits the grid around it. Both go
 * through SetCell, which sets each item's text, alignment, selectability and background. CellText
 * and CellBackground read back what is shown.
 */
#include "app/orders/day_grid.h"

#include "app/orders/diner_orders_grid.h"
#include "platform/codec_qt.h"
#include "platform/qt/colour_box.h"

namespace jidelna {
namespace {

// The two header rows (rows 0 and 1, above kFirstMealRow) and the label column 0 are the fixed
// cells.
bool Fixed(int row, int column) { return row < OrderGrid::kFirstMealRow || column == 0; }

}  // namespace

DayGrid::DayGrid(QWidget* parent) : StringGrid(parent) {
  setObjectName("JvgStringGrid1");
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  setSelectionMode(QAbstractItemView::SingleSelection);
  setSelectionBehavior(QAbstractItemView::SelectItems);
  SetFixed(OrderGrid::kFirstMealRow, 1);
  SetDesignedColumnWidth(kDayColumnWidth);
  SetDesignedColumnWidth(0, kLabelColumnWidth);
  SetDesignedFixedRowHeight(kHeaderRowHeight);
  SetDesignedRowHeight(kRowHeight);
  // A few rows: the grid widens with its window, and is never taller than its rows.
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Maximum);
}

void DayGrid::ShowGrid(const OrderGrid& grid) {
  // clear() drops every item, so SetCell creates a fresh item for each cell of the new grid.
  clear();
  setRowCount(grid.RowCount());
  setColumnCount(grid.ColumnCount());
  for (int r = 0; r < grid.RowCount(); ++r)
    for (int c = 0; c < grid.ColumnCount(); ++c) SetCell(grid, r, c);
  FitToText();
}

void DayGrid::ShowCell(const OrderGrid& grid, int row, int column) {
  SetCell(grid, row, column);
  FitCellToText(row, column);
}

void DayGrid::SetCell(const OrderGrid& grid, int row, int column) {
  auto* cell = item(row, column);
  if (!cell) {
    cell = new QTableWidgetItem;
    setItem(row, column, cell);
  }
  cell->setText(ToQString(grid.Cell(row, column)));
  cell->setTextAlignment(column == 0 ? Qt::AlignLeft | Qt::AlignVCenter : Qt::AlignCenter);
  // Fixed cells stay enabled but cannot be selected, so only a day cell of a meal row can become
  // the selected cell.
  cell->setFlags(Fixed(row, column) ? Qt::ItemIsEnabled : Qt::ItemIsEnabled | Qt::ItemIsSelectable);
  // A weekend or holiday column is painted whole, its header cells included.
  if (const std::optional<int> colour = grid.ColumnColour(column)) cell->setBackground(ColourBox::ToQColor(*colour));
  else if (Fixed(row, column)) cell->setBackground(palette().button());
  else cell->setBackground(QBrush());
}

std::string DayGrid::CellText(int row, int column) const {
  const QTableWidgetItem* cell = item(row, column);
  // A cell without an item reads as an empty string, and its background reads as an invalid
  // QColor.
  return cell ? FromQString(cell->text()) : std::string();
}

QColor DayGrid::CellBackground(int row, int column) const {
  const QTableWidgetItem* cell = item(row, column);
  return cell ? cell->background().color() : QColor();
}

}  // namespace jidelna

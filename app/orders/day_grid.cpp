#include "app/orders/day_grid.h"

#include <QHeaderView>

#include "app/orders/diner_orders_grid.h"
#include "platform/codec_qt.h"
#include "platform/qt/colour_box.h"

namespace jidelna {
namespace {

constexpr int kRowHeight = 20;

bool Fixed(int row, int column) { return row < OrderGrid::kFirstMealRow || column == 0; }

}  // namespace

DayGrid::DayGrid(QWidget* parent) : QTableWidget(parent) {
  setObjectName("JvgStringGrid1");
  horizontalHeader()->hide();
  verticalHeader()->hide();
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  setSelectionMode(QAbstractItemView::SingleSelection);
  setSelectionBehavior(QAbstractItemView::SelectItems);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
}

void DayGrid::ShowGrid(const OrderGrid& grid) {
  clear();
  setRowCount(grid.RowCount());
  setColumnCount(grid.ColumnCount());
  setColumnWidth(0, kLabelColumnWidth);
  for (int c = 1; c < grid.ColumnCount(); ++c) setColumnWidth(c, kDayColumnWidth);
  for (int r = 0; r < grid.RowCount(); ++r) setRowHeight(r, r < OrderGrid::kFirstMealRow ? kHeaderRowHeight : kRowHeight);
  for (int r = 0; r < grid.RowCount(); ++r)
    for (int c = 0; c < grid.ColumnCount(); ++c) ShowCell(grid, r, c);
  // Wide enough for every column without scrolling.
  setFixedSize(grid.ColumnCount() * (kDayColumnWidth + 2) + 65,
               (grid.RowCount() - OrderGrid::kFirstMealRow) * 22 + 33);
}

void DayGrid::ShowCell(const OrderGrid& grid, int row, int column) {
  auto* cell = item(row, column);
  if (!cell) {
    cell = new QTableWidgetItem;
    setItem(row, column, cell);
  }
  cell->setText(ToQString(grid.Cell(row, column)));
  cell->setTextAlignment(column == 0 ? Qt::AlignLeft | Qt::AlignVCenter : Qt::AlignCenter);
  cell->setFlags(Fixed(row, column) ? Qt::ItemIsEnabled : Qt::ItemIsEnabled | Qt::ItemIsSelectable);
  // A weekend or holiday column is painted whole, its header cells included.
  if (const std::optional<int> colour = grid.ColumnColour(column)) cell->setBackground(ColourBox::ToQColor(*colour));
  else if (Fixed(row, column)) cell->setBackground(palette().button());
  else cell->setBackground(QBrush());
}

std::string DayGrid::CellText(int row, int column) const {
  const QTableWidgetItem* cell = item(row, column);
  return cell ? FromQString(cell->text()) : std::string();
}

QColor DayGrid::CellBackground(int row, int column) const {
  const QTableWidgetItem* cell = item(row, column);
  return cell ? cell->background().color() : QColor();
}

}  // namespace jidelna

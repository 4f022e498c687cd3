#include "app/orders/class_day_grid.h"

#include <QHeaderView>

#include "platform/codec_qt.h"
#include "platform/qt/colour_box.h"

namespace jidelna {

StringDayGrid::StringDayGrid(QWidget* parent) : QTableWidget(parent) {
  setObjectName("JvgStringGrid1");
  horizontalHeader()->hide();
  horizontalHeader()->setMinimumSectionSize(1);  // a label column may be all but hidden
  verticalHeader()->hide();
  verticalHeader()->setDefaultSectionSize(18);
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  setSelectionMode(QAbstractItemView::SingleSelection);
  setSelectionBehavior(QAbstractItemView::SelectItems);
}

void StringDayGrid::ShowCells(int rows, int columns, int fixedRows, int fixedColumns,
                              const std::function<std::string(int row, int column)>& text,
                              const std::function<std::optional<int>(int column)>& columnColour) {
  clear();
  fixedRows_ = fixedRows;
  fixedColumns_ = fixedColumns;
  setRowCount(rows);
  setColumnCount(columns);
  for (int c = 0; c < columns; ++c) setColumnWidth(c, kDefaultColumnWidth);
  for (int r = 0; r < fixedRows && r < rows; ++r) setRowHeight(r, kHeaderRowHeight);
  for (int c = 0; c < columns; ++c) {
    const std::optional<int> colour = columnColour(c);
    for (int r = 0; r < rows; ++r) {
      auto* cell = new QTableWidgetItem(ToQString(text(r, c)));
      const bool fixed = r < fixedRows || c < fixedColumns;
      cell->setTextAlignment(c < fixedColumns ? Qt::AlignLeft | Qt::AlignVCenter : Qt::AlignCenter);
      cell->setFlags(fixed ? Qt::ItemIsEnabled : Qt::ItemIsEnabled | Qt::ItemIsSelectable);
      // A weekend or holiday column is painted whole, its heading cells included.
      if (colour) cell->setBackground(ColourBox::ToQColor(*colour));
      else if (fixed) cell->setBackground(palette().button());
      setItem(r, c, cell);
    }
  }
}

void StringDayGrid::SetCellText(int row, int column, const std::string& text) {
  if (QTableWidgetItem* cell = item(row, column)) cell->setText(ToQString(text));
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

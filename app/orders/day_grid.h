#pragma once
// The string grid of the per-diner dialog: the cells of an OrderGrid as text, the two header rows and the
// label column kept in view while the days scroll, whole weekend and holiday columns in their own
// background colour. Cells are not edited in place; the dialog reacts to a double click and to the
// selected cell.
#include <string>

#include "platform/qt/string_grid.h"

namespace jidelna {

class OrderGrid;

class DayGrid : public StringGrid {
  Q_OBJECT
 public:
  // The designed sizes; the grid gives more where the text needs it.
  static constexpr int kLabelColumnWidth = 60;
  static constexpr int kDayColumnWidth = 20;
  static constexpr int kHeaderRowHeight = 14;
  static constexpr int kRowHeight = 20;

  explicit DayGrid(QWidget* parent = nullptr);

  // Shows every cell and colour of the grid.
  void ShowGrid(const OrderGrid& grid);
  // Refreshes one cell after the grid changed it.
  void ShowCell(const OrderGrid& grid, int row, int column);

  // The cell's text (cp1250) and background as shown.
  std::string CellText(int row, int column) const;
  QColor CellBackground(int row, int column) const;

 private:
  void SetCell(const OrderGrid& grid, int row, int column);
};

}  // namespace jidelna

#pragma once
// The string grid of the per-diner dialog: the cells of an OrderGrid as text, the two header rows and the
// label column painted as fixed, whole weekend and holiday columns in their own background colour.
// Cells are not edited in place; the dialog reacts to a double click and to the selected cell.
#include <QTableWidget>
#include <string>

namespace jidelna {

class OrderGrid;

class DayGrid : public QTableWidget {
  Q_OBJECT
 public:
  static constexpr int kLabelColumnWidth = 60;
  static constexpr int kDayColumnWidth = 20;
  static constexpr int kHeaderRowHeight = 14;

  explicit DayGrid(QWidget* parent = nullptr);

  // Shows every cell and colour of the grid.
  void ShowGrid(const OrderGrid& grid);
  // Refreshes one cell after the grid changed it.
  void ShowCell(const OrderGrid& grid, int row, int column);

  // The cell's text (cp1250) and background as shown.
  std::string CellText(int row, int column) const;
  QColor CellBackground(int row, int column) const;
};

}  // namespace jidelna

#pragma once
// A string grid of days for the class windows: any text cells, the top rows and left columns kept in view
// while the days scroll (never selected), and whole day columns painted in a colour of their own
// (weekends, holidays). It knows nothing of classes or month rows; the window hands it the cells.
#include <functional>
#include <optional>
#include <string>

#include "platform/qt/string_grid.h"

namespace jidelna {

class StringDayGrid : public StringGrid {
  Q_OBJECT
 public:
  // The designed sizes; the grid gives more where the text needs it.
  static constexpr int kDefaultColumnWidth = 20;
  static constexpr int kHeaderRowHeight = 14;
  static constexpr int kRowHeight = 18;

  explicit StringDayGrid(QWidget* parent = nullptr);

  // The cells of rows x columns, texts cp1250; the colour of a column as 0x00BBGGRR, nullopt for none.
  // Columns are as wide as their texts, at least their designed width.
  void ShowCells(int rows, int columns, int fixedRows, int fixedColumns,
                 const std::function<std::string(int row, int column)>& text,
                 const std::function<std::optional<int>(int column)>& columnColour);
  void SetCellText(int row, int column, const std::string& text);

  // The cell's text (cp1250) and background as shown.
  std::string CellText(int row, int column) const;
  QColor CellBackground(int row, int column) const;
};

}  // namespace jidelna

#pragma once
// A grid of text cells whose top rows and left columns stay in view while the rest scrolls: the captions
// of a day grid (day numbers above, row names at the left) never scroll away. Every column is at least as
// wide as its widest text and never narrower than the width it was designed with; rows are at least as
// high as their text. The grid asks for the room of all its cells, so that its window can grow to show
// them, and scrolls when the screen is too small.
//
//   grid->SetFixed(2, 1);                    // two caption rows, one caption column
//   grid->SetDesignedColumnWidth(20);        // the day columns
//   grid->SetDesignedColumnWidth(0, 60);     // the caption column
//   ... setItem(...) ...
//   grid->FitToText();
//
// The fixed rows and columns are drawn by three views over the same cells, laid where the table's own
// headers would be; the table itself shows only the cells that scroll.
#include <QTableWidget>
#include <map>
#include <set>
#include <vector>

namespace jidelna {

class StringGrid : public QTableWidget {
  Q_OBJECT
 public:
  explicit StringGrid(QWidget* parent = nullptr);

  // The top `rows` and the left `columns` stay in view; they are never selected.
  void SetFixed(int rows, int columns);
  int FixedRows() const { return fixedRows_; }
  int FixedColumns() const { return fixedColumns_; }

  // The widths and heights the grid was designed with, the least it gives.
  void SetDesignedColumnWidth(int width);  // every column without a width of its own
  void SetDesignedColumnWidth(int column, int width);
  void SetDesignedRowHeight(int height);       // the rows that scroll
  void SetDesignedFixedRowHeight(int height);  // the fixed rows
  // A column that is never shown (a key that the window keeps beside the rows).
  void ConcealColumn(int column, bool concealed = true);
  bool Concealed(int column) const { return concealed_.count(column) > 0; }

  // Sizes every column and row to its texts and lays out the fixed views; after the cells were filled.
  void FitToText();
  // After one cell changed.
  void FitCellToText(int row, int column);

  // The width and height at which a column or row is drawn, wherever it is (0 when not shown).
  int DrawnColumnWidth(int column) const;
  int DrawnRowHeight(int row) const;

  // The views that keep the fixed rows, the fixed columns and their corner in view.
  QTableView* FixedRowsView() const { return top_; }
  QTableView* FixedColumnsView() const { return left_; }
  QTableView* CornerView() const { return corner_; }

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;
  // A typed character never moves the current cell: the cell the office picked is the one it edits.
  void keyboardSearch(const QString&) override {}

 protected:
  void updateGeometries() override;
  void resizeEvent(QResizeEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  int DesignedWidth(int column) const;
  int DesignedHeight(int row) const;
  void ApplyColumnWidth(int column, int width);
  void ApplyRowHeight(int row, int height);
  void ApplySectionsShown();
  int FixedWidth() const;
  int FixedHeight() const;
  int ScrollingWidth() const;
  int ScrollingHeight() const;
  std::vector<QTableView*> Panes() const { return {top_, left_, corner_}; }

  QTableView* top_;
  QTableView* left_;
  QTableView* corner_;
  int fixedRows_ = 0;
  int fixedColumns_ = 0;
  int designedWidth_ = 0;
  std::map<int, int> designedWidths_;
  int designedRowHeight_ = 0;
  int designedFixedRowHeight_ = 0;
  std::set<int> concealed_;
  bool scrollsAcross_ = false;  // narrower than its columns: the scroll bar takes a row's room
};

}  // namespace jidelna

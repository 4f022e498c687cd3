/*
 * A QTableWidget whose first fixedRows_ rows and fixedColumns_ columns stay in place while the
 * rest scroll. Three frameless QTableViews on the same model are laid over the table's own
 * headers: top_ shows the fixed rows, left_ the fixed columns and corner_ their crossing.
 * ApplySectionsShown decides which view shows each row and column, while ApplyColumnWidth and
 * ApplyRowHeight give the same size to all four views. The table's scroll values are copied into
 * the panes, and a wheel over a pane is passed on to the table. The size hints add the fixed and
 * scrolling lengths and are bounded by ScreenRoom.
 */
#include "platform/qt/string_grid.h"

#include <QCoreApplication>
#include <QEvent>
#include <QHeaderView>
#include <QScrollBar>
#include <algorithm>

#include "platform/qt/fit.h"

namespace jidelna {

namespace {

// The most of the cells that scroll which the grid keeps in view however small its window is.
constexpr int kLeastScrollingWidth = 100;
constexpr int kLeastScrollingHeight = 40;

// Each pane shares the grid's model but has no headers, focus, selection, editing or scroll bars
// of its own. It stays hidden until ApplySectionsShown shows it.
QTableView* MakePane(QTableWidget& grid) {
  auto* pane = new QTableView(&grid);
  pane->setModel(grid.model());
  pane->horizontalHeader()->hide();
  pane->verticalHeader()->hide();
  // With a minimum of 0, a pane never widens a small section, so it keeps the table's sizes
  // exactly.
  pane->horizontalHeader()->setMinimumSectionSize(0);
  pane->verticalHeader()->setMinimumSectionSize(0);
  pane->setFrameShape(QFrame::NoFrame);
  pane->setFocusPolicy(Qt::NoFocus);
  pane->setSelectionMode(QAbstractItemView::NoSelection);
  pane->setEditTriggers(QAbstractItemView::NoEditTriggers);
  pane->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  pane->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // Per-pixel scrolling makes the pane's scroll values the same pixel offsets as the table's, so
  // copying a value lines the pane up.
  pane->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
  pane->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
  pane->hide();
  return pane;
}

}  // namespace

StringGrid::StringGrid(QWidget* parent)
    : QTableWidget(parent), top_(MakePane(*this)), left_(MakePane(*this)), corner_(MakePane(*this)) {
  setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
  setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
  setCornerButtonEnabled(false);
  horizontalHeader()->setMinimumSectionSize(0);
  verticalHeader()->setMinimumSectionSize(0);
  // Users cannot drag section sizes, so sizes change only through the Apply methods and the panes
  // keep in step.
  horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  // The headers stay hidden until ApplySectionsShown shows them as room for the panes.
  horizontalHeader()->hide();
  verticalHeader()->hide();
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
  // The fixed views follow the table's scrolling; a wheel over them scrolls the table.
  connect(horizontalScrollBar(), &QScrollBar::valueChanged, top_->horizontalScrollBar(), &QScrollBar::setValue);
  // top_ follows only the horizontal scroll and left_ only the vertical one; corner_ shows fixed
  // sections alone and never scrolls.
  connect(verticalScrollBar(), &QScrollBar::valueChanged, left_->verticalScrollBar(), &QScrollBar::setValue);
  for (QTableView* pane : Panes()) pane->viewport()->installEventFilter(this);
  // New rows and columns take their place among the fixed or the scrolling ones at once.
  for (auto signal : {&QAbstractItemModel::rowsInserted, &QAbstractItemModel::columnsInserted})
    connect(model(), signal, this, [this] { ApplySectionsShown(); });
}

void StringGrid::SetFixed(int rows, int columns) {
  // Negative counts become 0. For example, SetFixed(-1, 2) gives no fixed rows and two fixed
  // columns.
  fixedRows_ = std::max(rows, 0);
  fixedColumns_ = std::max(columns, 0);
  ApplySectionsShown();
}

// Stored only; it takes effect at the next FitToText or FitCellToText.
void StringGrid::SetDesignedColumnWidth(int width) { designedWidth_ = width; }

void StringGrid::SetDesignedColumnWidth(int column, int width) {
  // This is kept even for a column not yet present. An existing column is resized at once, but
  // never below ColumnTextWidth's measure.
  designedWidths_[column] = width;
  if (column < columnCount()) ApplyColumnWidth(column, std::max(width, ColumnTextWidth(*corner_, column)));
}

void StringGrid::SetDesignedRowHeight(int height) { designedRowHeight_ = height; }

void StringGrid::SetDesignedFixedRowHeight(int height) { designedFixedRowHeight_ = height; }

void StringGrid::ConcealColumn(int column, bool concealed) {
  // Concealing a column twice has the same effect as concealing it once.
  if (concealed) concealed_.insert(column);
  else concealed_.erase(column);
  ApplySectionsShown();
}

int StringGrid::DesignedWidth(int column) const {
  const auto own = designedWidths_.find(column);
  // A column's own designed width takes precedence over the shared default.
  return own != designedWidths_.end() ? own->second : designedWidth_;
}

int StringGrid::DesignedHeight(int row) const {
  return row < fixedRows_ ? designedFixedRowHeight_ : designedRowHeight_;
}

void StringGrid::ApplyColumnWidth(int column, int width) {
  setColumnWidth(column, width);
  // Each width goes to the table and to every pane; otherwise fixed and scrolling parts of a
  // column would not line up.
  for (QTableView* pane : Panes()) pane->setColumnWidth(column, width);
}

void StringGrid::ApplyRowHeight(int row, int height) {
  setRowHeight(row, height);
  for (QTableView* pane : Panes()) pane->setRowHeight(row, height);
}

void StringGrid::ApplySectionsShown() {
  for (int row = 0; row < rowCount(); ++row) {
    // Each row appears in exactly two views. With fixedRows_ = 1, row 0 is shown in top_ and
    // corner_, and rows 1 onwards in the table and left_.
    const bool fixed = row < fixedRows_;
    setRowHidden(row, fixed);
    top_->setRowHidden(row, !fixed);
    left_->setRowHidden(row, fixed);
    corner_->setRowHidden(row, !fixed);
  }
  for (int column = 0; column < columnCount(); ++column) {
    const bool fixed = column < fixedColumns_;
    const bool gone = Concealed(column);
    // Scrolling columns are shown in the table and top_, fixed ones in left_ and corner_;
    // concealed columns are hidden in all four views.
    setColumnHidden(column, fixed || gone);
    top_->setColumnHidden(column, fixed || gone);
    left_->setColumnHidden(column, !fixed || gone);
    corner_->setColumnHidden(column, !fixed || gone);
  }
  // The table's own headers keep the room of the fixed views, which lie over them.
  horizontalHeader()->setVisible(fixedRows_ > 0);
  verticalHeader()->setVisible(fixedColumns_ > 0);
  // The header height equals the total height of the fixed rows, so the table's viewport begins
  // right below them.
  horizontalHeader()->setFixedHeight(FixedHeight());
  verticalHeader()->setFixedWidth(FixedWidth());
  top_->setVisible(fixedRows_ > 0);
  left_->setVisible(fixedColumns_ > 0);
  corner_->setVisible(fixedRows_ > 0 && fixedColumns_ > 0);
  // This places the panes over the headers in their new geometry.
  updateGeometries();
}

void StringGrid::FitToText() {
  for (int column = 0; column < columnCount(); ++column)
    ApplyColumnWidth(column, std::max(DesignedWidth(column), ColumnTextWidth(*corner_, column)));
  for (int row = 0; row < rowCount(); ++row)
    ApplyRowHeight(row, std::max(DesignedHeight(row), RowTextHeight(*corner_, row)));
  // Header lengths have changed, so the header room and panes are set again.
  ApplySectionsShown();
  updateGeometry();
}

void StringGrid::FitCellToText(int row, int column) {
  if (row < 0 || row >= rowCount() || column < 0 || column >= columnCount()) return;
  const int width = std::max(DesignedWidth(column), ColumnTextWidth(*corner_, column));
  const int height = std::max(DesignedHeight(row), RowTextHeight(*corner_, row));
  // Nothing is applied when both sizes are already drawn. A concealed column reads 0 here, so its
  // width is applied each time.
  if (width == DrawnColumnWidth(column) && height == DrawnRowHeight(row)) return;
  ApplyColumnWidth(column, width);
  ApplyRowHeight(row, height);
  ApplySectionsShown();
  updateGeometry();
}

int StringGrid::DrawnColumnWidth(int column) const {
  if (Concealed(column)) return 0;
  // The table hides fixed columns, so their drawn width is read from left_.
  return column < fixedColumns_ ? left_->columnWidth(column) : columnWidth(column);
}

int StringGrid::DrawnRowHeight(int row) const { return row < fixedRows_ ? top_->rowHeight(row) : rowHeight(row); }

// A header's length counts only visible sections, so concealed columns and left_'s hidden
// scrolling columns add nothing.
int StringGrid::FixedWidth() const { return fixedColumns_ > 0 ? left_->horizontalHeader()->length() : 0; }

int StringGrid::FixedHeight() const { return fixedRows_ > 0 ? top_->verticalHeader()->length() : 0; }

// Fixed columns are hidden in the table, so this counts only the scrolling ones.
int StringGrid::ScrollingWidth() const { return horizontalHeader()->length(); }

int StringGrid::ScrollingHeight() const { return verticalHeader()->length(); }

QSize StringGrid::sizeHint() const {
  const int frame = 2 * frameWidth();
  // Example: frame 2, fixed 60 and scrolling 500 give a width of 562. With room 400 wide, the
  // horizontal scroll bar's height is added, and the result is cut to 400.
  QSize size(frame + FixedWidth() + ScrollingWidth(), frame + FixedHeight() + ScrollingHeight());
  const QSize room = ScreenRoom(*this).size();
  // The days scroll where the screen or the window is narrower than the grid: room for the scroll bar.
  if (size.width() > room.width() || scrollsAcross_) size.rheight() += horizontalScrollBar()->sizeHint().height();
  if (size.height() > room.height()) size.rwidth() += verticalScrollBar()->sizeHint().width();
  return size.boundedTo(room);
}

QSize StringGrid::minimumSizeHint() const {
  const int frame = 2 * frameWidth();
  // The scrolling part is cut to at most 100×40. A 500-wide scrolling part therefore contributes
  // 100, while a 70-wide one keeps 70.
  const int width = std::min(ScrollingWidth(), kLeastScrollingWidth);
  const int height = std::min(ScrollingHeight(), kLeastScrollingHeight);
  return QSize(frame + FixedWidth() + width, frame + FixedHeight() + height);
}

void StringGrid::resizeEvent(QResizeEvent* event) {
  QTableWidget::resizeEvent(event);
  // This is true while the widget is narrower than all its columns. The flag makes sizeHint keep
  // room for the horizontal scroll bar, and geometry is updated only when the flag flips.
  const bool across = width() < 2 * frameWidth() + FixedWidth() + ScrollingWidth();
  if (across != scrollsAcross_) {
    scrollsAcross_ = across;
    updateGeometry();
  }
}

void StringGrid::updateGeometries() {
  // The base class places the headers first; the panes then take those places.
  QTableWidget::updateGeometries();
  // The fixed views lie where the table's headers are.
  const QRect rows = horizontalHeader()->geometry();
  const QRect columns = verticalHeader()->geometry();
  if (fixedRows_ > 0) top_->setGeometry(rows);
  if (fixedColumns_ > 0) left_->setGeometry(columns);
  if (fixedRows_ > 0 && fixedColumns_ > 0)
    corner_->setGeometry(QRect(columns.left(), rows.top(), columns.width(), rows.height()));
  // Raised so the panes lie above the headers and the viewport.
  for (QTableView* pane : Panes()) pane->raise();
  // The scroll positions are copied again, as a new geometry can leave the panes off the table's
  // offset.
  top_->horizontalScrollBar()->setValue(horizontalScrollBar()->value());
  left_->verticalScrollBar()->setValue(verticalScrollBar()->value());
}

bool StringGrid::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::Wheel) {
    for (QTableView* pane : Panes())
      if (watched == pane->viewport()) {
        // The table's viewport scrolls, and the panes follow it through the scroll bar
        // connections. The event is consumed so the pane does not handle it too.
        QCoreApplication::sendEvent(viewport(), event);
        return true;
      }
  }
  return QTableWidget::eventFilter(watched, event);
}

}  // namespace jidelna

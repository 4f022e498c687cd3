#pragma once
// Sizes at the running fonts. The windows were laid out in pixels of another platform's fonts; here those
// pixels are the least that a window, a column or a field gets, and whatever text it must show gets the
// room it needs, within the screen.
//
//   FitWindow(*this, QSize(410, 385));   // the designed size, grown to the layout's wish
//   KeepTextWhole(*edit);                 // the edit widens with its text
#include <QRect>
#include <QSize>

class QHeaderView;
class QLineEdit;
class QString;
class QTableView;
class QWidget;

namespace jidelna {

// The part of the screen that a window of `widget` may cover.
QRect ScreenRoom(const QWidget& widget);

// Resizes a window to its designed size (none when empty), grown where its layout needs more to show every
// text whole and where its grids (StringGrid, DbGrid) need more to show all their columns and rows, within
// the screen; moves it back onto the screen where it would stick out. Every edit of the window keeps its
// text whole from then on (KeepTextWhole).
void FitWindow(QWidget& window, QSize designed = QSize());
// The same from the window's present size: it grows, never shrinks.
void GrowWindow(QWidget& window);

// The edit widens to show its whole text whenever the text is set (not while the user types it); its minimum
// width at the time of the first call stays the least it gets. Calling it again changes nothing.
void KeepTextWhole(QLineEdit& edit);
// The width that the edit needs to show `text` whole (its frame and margins included).
int LineEditWidthFor(const QLineEdit& edit, const QString& text);

// The width a column of a view needs to show its header and every cell whole (the grid line included);
// the height a row needs for its cells.
int ColumnTextWidth(const QTableView& view, int column);
int RowTextHeight(const QTableView& view, int row);
// The width a header section needs to show `text` whole.
int HeaderTextWidth(const QHeaderView& header, const QString& text);

}  // namespace jidelna

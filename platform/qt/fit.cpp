#include "platform/qt/fit.h"

#include <QAbstractItemDelegate>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QHeaderView>
#include <QLayout>
#include <QLineEdit>
#include <QScreen>
#include <QStyleOptionHeader>
#include <QStyleOptionTitleBar>
#include <QStyleOptionViewItem>
#include <QTableView>
#include <QTimer>
#include <algorithm>
#include <cmath>

#include "platform/data_controls/db_grid.h"
#include "platform/qt/string_grid.h"

namespace jidelna {

namespace {

// Where a window of the offscreen platform or without a screen may go.
constexpr QRect kNoScreen(0, 0, 1024, 768);

const char* const kDesignedMinimum = "jidelnaDesignedMinimumWidth";
const char* const kDesignedMaximum = "jidelnaDesignedMaximumWidth";
const char* const kPlacedWhenShown = "jidelnaPlacedWhenShown";

QStyleOptionViewItem ItemOption(const QTableView& view) {
  QStyleOptionViewItem option;
  option.initFrom(&view);
  option.state &= ~QStyle::State_MouseOver;
  option.font = view.font();
  option.fontMetrics = view.fontMetrics();
  option.textElideMode = view.textElideMode();
  option.widget = &view;
  option.decorationSize = view.iconSize().isValid() ? view.iconSize() : QSize(16, 16);
  return option;
}

QSize CellHint(const QTableView& view, const QModelIndex& index) {
  QAbstractItemDelegate* delegate = view.itemDelegateForIndex(index);
  return delegate ? delegate->sizeHint(ItemOption(view), index) : QSize();
}

int GridLine(const QTableView& view) { return view.showGrid() ? 1 : 0; }

}  // namespace

QRect ScreenRoom(const QWidget& widget) {
  const QScreen* screen = widget.screen();
  if (!screen) screen = QGuiApplication::primaryScreen();
  return screen ? screen->availableGeometry() : kNoScreen;
}

namespace {

void PlaceWindow(QWidget& window, QSize size) {
  const QRect room = ScreenRoom(window);
  // The frame that the window manager adds around a shown window.
  const QSize frame =
      window.isVisible() ? window.frameGeometry().size() - window.geometry().size() : QSize(0, 0);
  size = size.boundedTo(room.size() - frame).expandedTo(QSize(1, 1));
  window.resize(size);
  if (!window.isWindow()) return;
  QRect outer(window.frameGeometry().topLeft(), size + frame);
  if (outer.right() > room.right()) outer.moveRight(room.right());
  if (outer.bottom() > room.bottom()) outer.moveBottom(room.bottom());
  if (outer.left() < room.left()) outer.moveLeft(room.left());
  if (outer.top() < room.top()) outer.moveTop(room.top());
  if (outer.topLeft() != window.frameGeometry().topLeft()) window.move(outer.topLeft());
}

// The room that a window manager's frame takes from the title: its icon on one side and its buttons on the
// other, each side at least three squares of the bar's height (a window manager's buttons and margins are
// wider than the style's own), and twice the wider side, since a window manager may centre the title over
// the whole bar.
int TitleFrameAllowance(const QWidget& window, QStyleOptionTitleBar option) {
  const int height = window.style()->pixelMetric(QStyle::PM_TitleBarHeight, &option, &window);
  constexpr int kProbeWidth = 1000;
  option.rect = QRect(0, 0, kProbeWidth, height);
  const QRect label = window.style()->subControlRect(QStyle::CC_TitleBar, &option, QStyle::SC_TitleBarLabel, &window);
  const int side = std::max({label.left(), kProbeWidth - 1 - label.right(), 3 * height});
  return 2 * side;
}

// The width of a title bar that shows the window's title whole, in the bold title font that window managers
// give titles, beside the frame's icon and buttons.
int TitleBarWidth(const QWidget& window) {
  // A title marks unsaved changes with "*" where it holds "[*]".
  const QString title = QString(window.windowTitle()).replace(QStringLiteral("[*]"), QStringLiteral("*"));
  if (title.isEmpty()) return 0;
  QStyleOptionTitleBar option;
  option.initFrom(&window);
  option.text = title;
  option.titleBarFlags = window.windowFlags() | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                         Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint;
  option.subControls = QStyle::SC_All;
  QFont bold = QApplication::font("QMdiSubWindowTitleBar");
  bold.setBold(true);
  return QFontMetrics(bold).horizontalAdvance(title) + TitleFrameAllowance(window, option);
}

// What the window's layout cannot do without: every field, label and button as wide as its text, and the
// window as wide as its title.
QSize LeastSize(QWidget& window) {
  // Labels and buttons ask for their text's width of themselves; edits are made to.
  for (QLineEdit* edit : window.findChildren<QLineEdit*>()) {
    const QWidget* owner = edit->parentWidget();
    const bool part = qobject_cast<const QAbstractSpinBox*>(owner) || qobject_cast<const QComboBox*>(owner);
    if (!part) KeepTextWhole(*edit);
  }
  if (QLayout* layout = window.layout()) layout->activate();
  QSize least = window.minimumSizeHint().expandedTo(window.minimumSize());
  if (window.isWindow()) least.setWidth(std::max(least.width(), TitleBarWidth(window)));
  return least;
}

// The grids ask for the room of all their columns and rows: the window grows by what they lack.
void GrowForGrids(QWidget& window) {
  // A hidden window lays out its children only when shown: lay them out at its size now.
  if (QLayout* layout = window.layout()) {
    layout->activate();
    layout->setGeometry(window.rect());
  }
  QSize lack(0, 0);
  for (QTableView* grid : window.findChildren<QTableView*>()) {
    if (!qobject_cast<StringGrid*>(grid) && !qobject_cast<DbGrid*>(grid)) continue;
    if (!grid->isVisibleTo(&window)) continue;
    lack = lack.expandedTo(grid->sizeHint() - grid->size());
  }
  // At a fractional scale the window manager rounds the window's device pixels, and the window may come back
  // a pixel smaller than asked: a pixel more keeps the grid whole.
  const qreal ratio = window.devicePixelRatioF();
  const int slack = ratio != std::floor(ratio) ? 1 : 0;
  if (lack.width() > 0) lack.rwidth() += slack;
  if (lack.height() > 0) lack.rheight() += slack;
  if (lack.width() > 0 || lack.height() > 0) PlaceWindow(window, window.size() + lack.expandedTo(QSize(0, 0)));
}

// A window sized while hidden could not count the frame that it gets once shown: shown, it is placed again
// with its frame, so that a window at the screen's limit stays on the screen.
class PlacedWhenShown : public QObject {
 public:
  explicit PlacedWhenShown(QWidget& window) : QObject(&window), window_(window) {}

  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched == &window_ && event->type() == QEvent::Show) {
      PlaceWindow(window_, window_.size());
      // A window manager may add its frame only after the window is mapped.
      QTimer::singleShot(0, &window_, [window = &window_] { PlaceWindow(*window, window->size()); });
    }
    return false;
  }

 private:
  QWidget& window_;
};

void PlaceWhenShown(QWidget& window) {
  if (!window.isWindow() || window.property(kPlacedWhenShown).toBool()) return;
  window.setProperty(kPlacedWhenShown, true);
  window.installEventFilter(new PlacedWhenShown(window));
}

}  // namespace

void FitWindow(QWidget& window, QSize designed) {
  QSize size = LeastSize(window);
  if (designed.isValid()) size = size.expandedTo(designed);
  PlaceWindow(window, size);
  GrowForGrids(window);
  PlaceWhenShown(window);
}

void GrowWindow(QWidget& window) {
  PlaceWindow(window, LeastSize(window).expandedTo(window.size()));
  GrowForGrids(window);
  PlaceWhenShown(window);
}

int LineEditWidthFor(const QLineEdit& edit, const QString& text) {
  // Qt's own size hint of an edit is room for 17 "x" plus its frame and margins.
  const QFontMetrics metrics = edit.fontMetrics();
  const int chrome = edit.QLineEdit::sizeHint().width() - 17 * metrics.horizontalAdvance(QLatin1Char('x'));
  // The cursor and the rounding of the text layout take a pixel each.
  return metrics.horizontalAdvance(text) + chrome + 3;
}

void KeepTextWhole(QLineEdit& edit) {
  if (edit.property(kDesignedMinimum).isValid()) return;  // kept already
  edit.setProperty(kDesignedMinimum, edit.minimumWidth());
  edit.setProperty(kDesignedMaximum, edit.maximumWidth());
  auto fit = [&edit] {
    // What the user types scrolls within the edit: a window does not widen under the typing hand.
    if (edit.isModified()) return;
    const int needed = LineEditWidthFor(edit, edit.displayText());
    const int least = std::max(edit.property(kDesignedMinimum).toInt(), needed);
    const int most = std::max(edit.property(kDesignedMaximum).toInt(), least);
    if (edit.minimumWidth() != least) edit.setMinimumWidth(least);
    if (edit.maximumWidth() != most) edit.setMaximumWidth(most);
  };
  QObject::connect(&edit, &QLineEdit::textChanged, &edit, fit);
  fit();
}

int ColumnTextWidth(const QTableView& view, int column) {
  const QAbstractItemModel* model = view.model();
  if (!model || column < 0 || column >= model->columnCount(view.rootIndex())) return 0;
  int width = 0;
  if (!view.horizontalHeader()->isHidden()) width = view.horizontalHeader()->sectionSizeHint(column);
  // The widest text decides; the delegate adds its margins to it.
  const QFontMetrics metrics = view.fontMetrics();
  int widestRow = -1;
  int widest = -1;
  const int rows = model->rowCount(view.rootIndex());
  for (int row = 0; row < rows; ++row) {
    const QString text = model->index(row, column, view.rootIndex()).data(Qt::DisplayRole).toString();
    const int advance = metrics.horizontalAdvance(text);
    if (advance > widest) {
      widest = advance;
      widestRow = row;
    }
  }
  if (widestRow >= 0)
    width = std::max(width, CellHint(view, model->index(widestRow, column, view.rootIndex())).width() +
                                GridLine(view));
  return width;
}

int RowTextHeight(const QTableView& view, int row) {
  const QAbstractItemModel* model = view.model();
  if (!model || row < 0 || row >= model->rowCount(view.rootIndex())) return 0;
  int height = 0;
  for (int column = 0; column < model->columnCount(view.rootIndex()); ++column)
    height = std::max(height, CellHint(view, model->index(row, column, view.rootIndex())).height());
  return height + GridLine(view);
}

int HeaderTextWidth(const QHeaderView& header, const QString& text) {
  QStyleOptionHeader option;
  option.initFrom(&header);
  option.orientation = header.orientation();
  option.text = text;
  option.fontMetrics = header.fontMetrics();
  return header.style()->sizeFromContents(QStyle::CT_HeaderSection, &option, QSize(), &header).width();
}

}  // namespace jidelna

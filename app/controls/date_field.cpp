/*
 * Implements the date line edit, whose text is the only store of its date: date() reads it through
 * ReadTypedDate on each call, and a taken date is rewritten as dd.MM.yyyy. Commit is the one gate,
 * reached on Enter and on leaving the field. A refusal shows its error once, then hands the focus
 * back to the field, selected, on the next event-loop turn. The arrow button opens a calendar
 * popup whose pick sets the text. The free functions convert between the field and TDateTime.
 */
#include "app/controls/date_field.h"

#include <QCalendarWidget>
#include <QFocusEvent>
#include <QLocale>
#include <QStyle>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <optional>

#include "platform/codec_qt.h"
#include "platform/data_controls/db_edits.h"
#include "platform/messages.h"
#include "platform/typed_date.h"

namespace jidelna {

namespace {

// The shown form: 1 March 2024 shows as 01.03.2024.
const QString kFormat = QStringLiteral("dd.MM.yyyy");

// The date of a typed text, as every date field reads it.
std::optional<QDate> DateOfText(const QString& text) {
  TDateTime date;
  // Any result other than kDate gives no date.
  if (ReadTypedDate(FromQString(text), date) != TypedDate::kDate) return std::nullopt;
  const DateParts parts = DecodeDate(date);
  return QDate(parts.year, parts.month, parts.day);
}

}  // namespace

DateEdit::DateEdit(QWidget* parent) : QLineEdit(parent), calendarButton_(new QToolButton(this)) {
  calendarButton_->setObjectName("calendarButton");
  calendarButton_->setArrowType(Qt::DownArrow);
  calendarButton_->setAutoRaise(true);
  calendarButton_->setFocusPolicy(Qt::NoFocus);
  calendarButton_->setCursor(Qt::ArrowCursor);
  calendarButton_->setToolTip(QString::fromUtf8("Kalendář"));
  connect(calendarButton_, &QToolButton::clicked, this, &DateEdit::ShowCalendar);
  // Any edit rearms the message, so a changed but still wrong text is reported again.
  connect(this, &QLineEdit::textChanged, this, [this] { refusalSaid_ = false; });
  connect(this, &QLineEdit::returnPressed, this, &DateEdit::Commit);
  // Starts on a valid date, so date() is valid before a caller sets one.
  setDate(QDate(2000, 1, 1));
}

QDate DateEdit::date() const { return DateOfText(text()).value_or(QDate()); }

void DateEdit::setDate(const QDate& date) {
  // An invalid date leaves the text as it was.
  if (date.isValid()) setText(date.toString(kFormat));
}

bool DateEdit::Commit() {
  // Stops a Commit reached while the error message for this field is still being shown.
  if (refusing_) return false;
  if (std::optional<QDate> typed = DateOfText(text())) {
    // Rewrites an accepted text in the dd.MM.yyyy form.
    setDate(*typed);
    return true;
  }
  if (!refusalSaid_) {
    refusalSaid_ = true;
    refusing_ = true;
    ShowError(TypedDateRefusal(BuddyCaption(*this), FromQString(text())),
              FromQString(window()->windowTitle().trimmed()));
    refusing_ = false;
  }
  // Back to the text, to be corrected; whatever is tried after that says the refusal again.
  QTimer::singleShot(0, this, [this] {
    setFocus();
    selectAll();
    refusalSaid_ = false;
  });
  // The caller gets false at once; the focus comes back only after the queued call runs.
  return false;
}

void DateEdit::focusOutEvent(QFocusEvent* event) {
  QLineEdit::focusOutEvent(event);
  // Not for the calendar's popup, which is part of the field, nor for another window taking the focus.
  if (event->reason() == Qt::PopupFocusReason || event->reason() == Qt::ActiveWindowFocusReason) return;
  // left() is emitted only for a taken date.
  if (Commit()) emit left();
}

QSize DateEdit::sizeHint() const {
  QSize size = QLineEdit::sizeHint();
  // Room for a date plus one spare digit, whatever the current text is.
  const int text = fontMetrics().horizontalAdvance(QStringLiteral("00.00.00000"));
  const QMargins margins = textMargins();
  size.setWidth(text + margins.left() + margins.right() + 2 * style()->pixelMetric(QStyle::PM_DefaultFrameWidth) +
                calendarButton_->sizeHint().width() + 4);
  return size;
}

void DateEdit::resizeEvent(QResizeEvent* event) {
  QLineEdit::resizeEvent(event);
  const int frame = style()->pixelMetric(QStyle::PM_DefaultFrameWidth);
  const int side = height() - 2 * frame;
  // A square button of the inner height sits at the right edge inside the frame, and the right
  // text margin keeps typed text from running under it; with height 24 and frame 2 the side is 20
  // and the button starts at width - 22.
  calendarButton_->setGeometry(width() - frame - side, frame, side, side);
  setTextMargins(0, 0, side, 0);
}

void DateEdit::ShowCalendar() {
  // A Qt::Popup frame closes on a click outside it, and WA_DeleteOnClose frees it then.
  auto* popup = new QFrame(this, Qt::Popup);
  popup->setAttribute(Qt::WA_DeleteOnClose);
  popup->setFrameShape(QFrame::Box);
  auto* calendar = new QCalendarWidget(popup);
  calendar->setLocale(QLocale(QLocale::Czech, QLocale::CzechRepublic));
  calendar->setFirstDayOfWeek(Qt::Monday);
  calendar->setGridVisible(true);
  // Opens on the shown date when the text is one; otherwise the calendar keeps its default.
  if (const QDate shown = date(); shown.isValid()) calendar->setSelectedDate(shown);
  auto* layout = new QVBoxLayout(popup);
  layout->setContentsMargins(1, 1, 1, 1);
  layout->addWidget(calendar);
  connect(calendar, &QCalendarWidget::clicked, popup, [this, popup](const QDate& picked) {
    setDate(picked);
    popup->close();
    setFocus(Qt::PopupFocusReason);
  });
  popup->adjustSize();
  popup->move(mapToGlobal(QPoint(0, height())));
  // Focused before it shows, so the popup takes the focus as a popup does, not as a leaving of the field.
  calendar->setFocus();
  popup->show();
}

DateEdit* CreateDateField(const char* name, QWidget* parent) {
  auto* edit = new DateEdit(parent);
  edit->setObjectName(name);
  return edit;
}

TDateTime DateOfField(const DateEdit* edit) {
  const QDate d = edit->date();
  // An invalid QDate has no real year, month or day, so the text must have been taken by Commit
  // first.
  return EncodeDate(d.year(), d.month(), d.day());
}

void SetFieldDate(DateEdit* edit, TDateTime date) {
  const DateParts parts = DecodeDate(date);
  // Goes through setDate, so a date QDate cannot hold leaves the text unchanged.
  edit->setDate(QDate(parts.year, parts.month, parts.day));
}

}  // namespace jidelna

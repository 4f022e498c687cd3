#pragma once
// The date edit of the windows that ask for a day or a range of days. The date is typed or pasted whole, as
// every date field takes it (ReadTypedDate: "d.m.yyyy", or a two-digit year), however it is entered (over a
// selection, after Backspace, by Ctrl+V), or picked from the calendar of its arrow button. The field's date
// is the date its text shows, and only that: a text that is none is refused with a Czech message naming the
// field (its label's text) when the field is left or Enter is pressed, and stays in the field, selected, to
// be corrected. A date taken is shown as dd.mm.yyyy, and leaving the field with it says `left()`, where the
// windows check the date further.
#include <QDate>
#include <QLineEdit>

#include "dbf/datetime.h"

class QToolButton;

namespace jidelna {

class DateEdit : public QLineEdit {
  Q_OBJECT
 public:
  explicit DateEdit(QWidget* parent = nullptr);

  // The date the text shows; invalid while the text is none.
  QDate date() const;
  void setDate(const QDate& date);
  // Takes the text: true when it is a date (then shown as dd.mm.yyyy); false after the refusal. Refused
  // again before the field has the focus back (a button pressed as the field is left, Enter that also
  // presses the window's default button), the text is not said twice.
  bool Commit();
  QToolButton* CalendarButton() const { return calendarButton_; }

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override { return sizeHint(); }

 signals:
  // The field was left with a date.
  void left();

 protected:
  void focusOutEvent(QFocusEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void ShowCalendar();

  QToolButton* calendarButton_;
  bool refusing_ = false;
  bool refusalSaid_ = false;  // until the field has the focus back
};

DateEdit* CreateDateField(const char* name, QWidget* parent);
// The field's date; its text must be one (Commit() said so).
TDateTime DateOfField(const DateEdit* edit);
void SetFieldDate(DateEdit* edit, TDateTime date);

}  // namespace jidelna

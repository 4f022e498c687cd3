#pragma once
// The date edit of the windows that ask for a day or a range of days. The date is typed or pasted whole, as
// every date field takes it (ReadTypedDate: "d.m.yyyy", or a two-digit year), however it is entered (over a
// selection, after Backspace, by Ctrl+V), or picked from the calendar of its arrow button. The field's date follows the text while the text is a date;
// a text that is none is refused with a Czech message naming the field (its label's text) when the field is
// left or Enter is pressed, and the last date comes back. A date is shown as dd.mm.yyyy.
#include <QDate>
#include <QLineEdit>
#include <optional>

#include "dbf/datetime.h"

class QToolButton;

namespace jidelna {

class DateEdit : public QLineEdit {
  Q_OBJECT
 public:
  explicit DateEdit(QWidget* parent = nullptr);

  QDate date() const { return date_; }
  void setDate(const QDate& date);
  // Takes the text: true when it is a date (then shown as dd.mm.yyyy); false after the refusal.
  bool Commit();
  QToolButton* CalendarButton() const { return calendarButton_; }

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override { return sizeHint(); }

 protected:
  void focusOutEvent(QFocusEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void ShowCalendar();

  QDate date_;
  // The date last set or taken whole: a refusal comes back to it, not to a date the text passed through
  // while typed ("19.7.00" on the way to "19.7.0096").
  QDate kept_;
  QToolButton* calendarButton_;
  bool refusing_ = false;
};

DateEdit* CreateDateField(const char* name, QWidget* parent);
TDateTime DateOfField(const DateEdit* edit);
void SetFieldDate(DateEdit* edit, TDateTime date);

}  // namespace jidelna

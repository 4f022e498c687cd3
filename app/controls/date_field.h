#pragma once
// The date edit of the windows that ask for a day or a range of days. The date is typed or pasted whole,
// "dd.mm.yyyy" or "d.m.yyyy", however it is entered (over a selection, after Backspace, by Ctrl+V), or
// picked from the calendar of its arrow button. The field's date follows the text while the text is a date;
// a text that is none is refused with a Czech message naming the field (its label's text) when the field is
// left or Enter is pressed, and the last date comes back.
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
  QToolButton* calendarButton_;
  bool refusing_ = false;
};

// "dd.mm.yyyy" or "d.m.yyyy" (blanks around are ignored); nullopt for any other text or a day that does not
// exist.
std::optional<QDate> ParseDateText(const QString& text);

DateEdit* CreateDateField(const char* name, QWidget* parent);
TDateTime DateOfField(const DateEdit* edit);
void SetFieldDate(DateEdit* edit, TDateTime date);

}  // namespace jidelna

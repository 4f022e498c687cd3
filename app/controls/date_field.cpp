#include "app/controls/date_field.h"

#include <QDateEdit>

namespace jidelna {

namespace {
constexpr int kDateRoom = 4;
}  // namespace

QDateEdit* CreateDateField(const char* name, QWidget* parent) {
  auto* edit = new QDateEdit(parent);
  edit->setObjectName(name);
  edit->setDisplayFormat("dd.MM.yyyy");
  edit->setCalendarPopup(true);
  // Qt's size of a date edit with a calendar button leaves its date a pixel short of whole.
  edit->setMinimumWidth(edit->sizeHint().width() + kDateRoom);
  return edit;
}

TDateTime DateOfField(const QDateEdit* edit) {
  const QDate d = edit->date();
  return EncodeDate(d.year(), d.month(), d.day());
}

void SetFieldDate(QDateEdit* edit, TDateTime date) {
  const DateParts parts = DecodeDate(date);
  edit->setDate(QDate(parts.year, parts.month, parts.day));
}

}  // namespace jidelna

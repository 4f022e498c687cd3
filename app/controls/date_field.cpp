#include "app/controls/date_field.h"

#include <QDateEdit>

namespace jidelna {

QDateEdit* CreateDateField(const char* name, QWidget* parent) {
  auto* edit = new QDateEdit(parent);
  edit->setObjectName(name);
  edit->setDisplayFormat("dd.MM.yyyy");
  edit->setCalendarPopup(true);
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

#pragma once
// The date edit of the windows that ask for a day or a range of days: "dd.MM.yyyy" with a calendar
// popup, read and set as the program's date type.
#include "dbf/datetime.h"

class QDateEdit;
class QWidget;

namespace jidelna {

QDateEdit* CreateDateField(const char* name, QWidget* parent);
TDateTime DateOfField(const QDateEdit* edit);
void SetFieldDate(QDateEdit* edit, TDateTime date);

}  // namespace jidelna

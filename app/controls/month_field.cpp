/*
 * Creates the month spinner with its linked four-digit year field and lays both out on a row. The
 * spinner updates the year field through the rule it is given, which maps a month to its calendar
 * year from skolniRokOd; the lambda keeps its own copy of that year.
 */
#include "app/controls/month_field.h"

#include <QBoxLayout>
#include <QLabel>

#include "app/settings/tables.h"
#include "platform/qt/month_spinner.h"
#include "platform/qt/number_edit.h"

namespace jidelna {

std::pair<MonthSpinner*, NumberEdit*> CreateMonthField(QWidget* parent, int skolniRokOd, const char* yearName) {
  auto* month = new MonthSpinner(parent);
  month->setObjectName("suiSpinEdit1");
  auto* year = new NumberEdit(parent);
  year->setObjectName(yearName);
  year->SetMinDigits(4);
  month->SetYearField(year);
  month->SetYearRule([skolniRokOd](int m) { return YearOfMonth(m, skolniRokOd); });
  return {month, year};
}

void AddMonthField(QBoxLayout* row, QWidget* parent, const char* captionUtf8, MonthSpinner* month, NumberEdit* year) {
  row->addWidget(new QLabel(QString::fromUtf8(captionUtf8), parent));
  row->addWidget(month);
  row->addWidget(new QLabel("/", parent));
  row->addWidget(year);
}

}  // namespace jidelna

/*
 * A 1–12 spin box that writes the rule's year for the chosen month into a read-only field whenever
 * its value, its year field or its rule changes, and empties that field while no rule is set.
 */
#include "platform/qt/month_spinner.h"

#include <QLineEdit>

namespace jidelna {

MonthSpinner::MonthSpinner(QWidget* parent) : QSpinBox(parent) {
  setRange(1, 12);
  connect(this, &QSpinBox::valueChanged, this, &MonthSpinner::ShowYear);
}

void MonthSpinner::SetYearField(QLineEdit* field) {
  yearField_ = field;
  if (yearField_) yearField_->setReadOnly(true);
  ShowYear();
}

void MonthSpinner::SetYearRule(YearRule rule) {
  rule_ = std::move(rule);
  ShowYear();
}

int MonthSpinner::Year() const { return rule_ ? rule_(value()) : 0; }

void MonthSpinner::ShowYear() {
  if (yearField_) yearField_->setText(rule_ ? QString::number(Year()) : QString());
}

}  // namespace jidelna

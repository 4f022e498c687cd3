#pragma once
// The month spinner that every window offering a month has, with its read-only four-digit year field;
// the year follows the school year's rule (months 9-12 in skolniRokOd, 1-8 in the year after).
#include <utility>

class QBoxLayout;
class QWidget;

namespace jidelna {

class MonthSpinner;
class NumberEdit;

// The spinner is named "suiSpinEdit1", the year field yearName.
std::pair<MonthSpinner*, NumberEdit*> CreateMonthField(QWidget* parent, int skolniRokOd,
                                                       const char* yearName = "suiNumberEdit2");
// Puts the field on a row: the caption (UTF-8), the spinner, "/" and the year.
void AddMonthField(QBoxLayout* row, QWidget* parent, const char* captionUtf8, MonthSpinner* month, NumberEdit* year);

}  // namespace jidelna

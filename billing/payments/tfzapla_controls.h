#pragma once
// Controls shared by the payment windows: the month with its year in the school year, amounts shown as
// "1 234,50" and read exactly, the payment date, and read-only fields.
#include <cstdint>
#include <optional>

#include "dbf/datetime.h"
#include "dbf/money.h"

class QGridLayout;
class QLineEdit;
class QWidget;

namespace jidelna {

class MonthSpinner;
class NumberEdit;

// A read-only field.
QLineEdit* ReadOnlyField(QWidget* parent, const char* name);
// An amount field, right-aligned, showing 0,00.
QLineEdit* AmountField(QWidget* parent, const char* name, bool readOnly);
void ShowAmount(QLineEdit& field, Money amount);
// The typed amount; nullopt after the refusal when it is none.
std::optional<Money> TypedAmount(QLineEdit& field);

// The date "Dne", "dd.mm.yyyy" or empty.
QLineEdit* DateField(QWidget* parent, const char* name);
void ShowDate(QLineEdit& field, std::optional<TDateTime> date);
// False after the refusal when the text is not a date.
bool TypedDate(QLineEdit& field, std::optional<TDateTime>& date);

// The month spinner suiSpinEdit1 and its read-only year suiNumberEdit2 (school year skolniRokOd/Do),
// placed on a row of the grid under the caption "Měsíc".
struct MonthControls {
  MonthSpinner* month;
  NumberEdit* year;
};
MonthControls AddMonthRow(QWidget* parent, QGridLayout& grid, int row, int16_t skolniRokOd, int16_t skolniRokDo);

}  // namespace jidelna

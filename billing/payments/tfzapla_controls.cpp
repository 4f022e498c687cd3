/*
 * Builds the payment windows' fields and moves amounts and dates between text and values. When
 * typed text does not read as a value, the readers show a refusal and put the focus back on the
 * field to be corrected.
 */
#include "billing/payments/tfzapla_controls.h"

#include <tuple>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>

#include "billing/payments/payments.h"
#include "app/controls/month_field.h"
#include "platform/codec_qt.h"
#include "platform/messages.h"
#include "platform/qt/month_spinner.h"
#include "platform/qt/number_edit.h"

namespace jidelna {

namespace {
QString U(const char* utf8) { return QString::fromUtf8(utf8); }
}  // namespace

QLineEdit* ReadOnlyField(QWidget* parent, const char* name) {
  auto* field = new QLineEdit(parent);
  field->setObjectName(name);
  field->setReadOnly(true);
  return field;
}

QLineEdit* AmountField(QWidget* parent, const char* name, bool readOnly) {
  auto* field = new QLineEdit(parent);
  field->setObjectName(name);
  field->setAlignment(Qt::AlignRight);
  field->setReadOnly(readOnly);
  // Every amount field starts showing zero.
  ShowAmount(*field, Money());
  return field;
}

void ShowAmount(QLineEdit& field, Money amount) { field.setText(ToQString(FormatAmount(amount))); }

// A nullopt result means the refusal has already been shown and the field focused, so callers just
// return.
std::optional<Money> TypedAmount(QLineEdit& field) {
  const std::string text = FromQString(field.text());
  std::optional<Money> amount = ParseTypedAmount(text);
  if (!amount) {
    ShowError(BadAmountText(text));
    field.setFocus();
  }
  return amount;
}

QLineEdit* DateField(QWidget* parent, const char* name) {
  auto* field = new QLineEdit(parent);
  field->setObjectName(name);
  field->setMaxLength(10);
  field->setPlaceholderText(U("dd.mm.rrrr"));
  return field;
}

void ShowDate(QLineEdit& field, std::optional<TDateTime> date) {
  // No date shows an empty box.
  field.setText(date ? ToQString(FormatDate(*date)) : QString());
}

// The date is worth reading only when true is returned. On false the refusal has been shown and
// the field focused.
bool TypedDate(QLineEdit& field, std::optional<TDateTime>& date) {
  const std::string text = FromQString(field.text());
  if (ParseTypedDate(text, date)) return true;
  ShowError(BadDateText(text));
  field.setFocus();
  return false;
}

MonthControls AddMonthRow(QWidget* parent, QGridLayout& grid, int row, int16_t skolniRokOd, int16_t skolniRokDo) {
  // Value-initialized, so both pointers are null until CreateMonthField's pair is unpacked into
  // them.
  MonthControls c{};
  std::tie(c.month, c.year) = CreateMonthField(parent, skolniRokOd);
  auto* line = new QHBoxLayout;
  line->addWidget(c.month);
  line->addWidget(new QLabel("/", parent));
  line->addWidget(c.year);
  line->addStretch();
  grid.addWidget(new QLabel(U("Měsíc"), parent), row, 0);
  // The month, "/" and year share one line that spans columns 1 to 3, with a stretch after them.
  grid.addLayout(line, row, 1, 1, 3);
  return c;
}

}  // namespace jidelna

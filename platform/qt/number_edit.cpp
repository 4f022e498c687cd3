/*
 * A right-aligned line edit whose validator admits 0 to 999999999, and whose Pad rewrites a
 * numeric text zero-padded to minDigits_ when editing finishes or the digit count changes.
 */
#include "platform/qt/number_edit.h"

#include <QIntValidator>

namespace jidelna {

NumberEdit::NumberEdit(QWidget* parent) : QLineEdit(parent) {
  setValidator(new QIntValidator(0, 999999999, this));
  setAlignment(Qt::AlignRight);
  connect(this, &QLineEdit::editingFinished, this, &NumberEdit::Pad);
}

void NumberEdit::SetMinDigits(int digits) {
  // Counts below 1 become 1. For example, SetMinDigits(2) turns "5" into "05" at once.
  minDigits_ = digits < 1 ? 1 : digits;
  Pad();
}

int NumberEdit::Value() const {
  bool ok = false;
  const int value = text().trimmed().toInt(&ok);
  return ok ? value : 0;
}

void NumberEdit::SetValue(int value) { setText(QString::number(value).rightJustified(minDigits_, '0')); }

void NumberEdit::Pad() {
  bool ok = false;
  const int value = text().trimmed().toInt(&ok);
  if (ok && value >= 0) SetValue(value);
}

}  // namespace jidelna

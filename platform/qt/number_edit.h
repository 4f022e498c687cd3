#pragma once
// An edit box for a whole number, shown with at least a given number of digits ("05" for 5 with two).
// Its text is what the settings store; a text that is not a number (from an old file) is kept as it is
// until the user changes it.
#include <QLineEdit>

namespace jidelna {

class NumberEdit : public QLineEdit {
  Q_OBJECT
 public:
  explicit NumberEdit(QWidget* parent = nullptr);

  void SetMinDigits(int digits);
  int MinDigits() const { return minDigits_; }
  // The number, or 0 for a text that is none.
  int Value() const;
  void SetValue(int value);

 private:
  void Pad();

  int minDigits_ = 1;
};

}  // namespace jidelna

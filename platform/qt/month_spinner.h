#pragma once
// The month spinner of the windows that offer a month: a spin box 1-12 tied to a read-only field that
// shows the calendar year of the chosen month in the school year. The window supplies the school year's
// rule (app/settings/tables.h YearOfMonth):
//
//   suiSpinEdit1 = new MonthSpinner(this);
//   suiSpinEdit1->SetYearField(suiNumberEdit2);
//   suiSpinEdit1->SetYearRule([od = Form1->skolniRokOd](int m) { return YearOfMonth(m, od); });
//   suiSpinEdit1->setValue(currentMonth);
#include <QSpinBox>
#include <functional>

class QLineEdit;

namespace jidelna {

class MonthSpinner : public QSpinBox {
  Q_OBJECT
 public:
  using YearRule = std::function<int(int month)>;

  explicit MonthSpinner(QWidget* parent = nullptr);

  // The field that shows the year; it becomes read-only.
  void SetYearField(QLineEdit* field);
  void SetYearRule(YearRule rule);

  int Month() const { return value(); }
  // The year of the chosen month by the rule; 0 without a rule.
  int Year() const;

 private:
  void ShowYear();

  QLineEdit* yearField_ = nullptr;
  YearRule rule_;
};

}  // namespace jidelna

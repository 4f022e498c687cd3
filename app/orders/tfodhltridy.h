#pragma once
// "Odhláška třídy": cancels the meals of one or more classes over a range of dates for the ticked meal
// kinds (app/orders/class_cancellations.h does the work).
#include <QDialog>
#include <array>

class QCheckBox;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QShowEvent;

namespace jidelna {

class DateEdit;

class TDsDatabase;
class TFtridy;
struct ClassCancellation;

class TFodhltridy : public QDialog {
  Q_OBJECT
 public:
  // On the main window's connection, school year and meal kinds, with the program's class list.
  explicit TFodhltridy(QWidget* owner = nullptr);
  TFodhltridy(TDsDatabase& database, TFtridy& classList, int skolniRokOd, int pocetJidel, QWidget* owner = nullptr);
  ~TFodhltridy() override;

  std::array<QCheckBox*, 5> suiCheckBoxes{};  // suiCheckBox1..suiCheckBox5: meal kinds
  QLineEdit* suiEdit1;        // the classes, read-only
  QPushButton* suiButton3;    // "S"
  DateEdit* DateEdit1;       // "Datum od"
  DateEdit* DateEdit2;       // "Datum do"
  QPushButton* suiButton1;    // "Odhlásit"
  QProgressBar* suiProgressBar1;

  void FormShow();
  void DateEdit1Exit();
  void DateEdit2Exit();
  void suiButton3Click();
  void suiButton1Click();

  // The request the controls make.
  ClassCancellation Request() const;

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void Build();
  // Warns and takes the focus back when the edit's year is not the school year's for its month.
  void CheckYear(DateEdit* edit);

  TDsDatabase& database_;
  TFtridy& classList_;
  int skolniRokOd_;
  int pocetJidel_;
  bool warning_ = false;
};

}  // namespace jidelna

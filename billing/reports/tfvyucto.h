#pragma once
// The window "Vyúčtování": bills a month in one of six variants through the calculation window, prints the
// run's report, and leads on to the payment files of the run and to the external spreadsheet export
// (billing/reports/billing_window.h decides what each choice means).
#include <QDialog>
#include <cstdint>
#include <functional>
#include <string>

#include "billing/payment_files/billing_month.h"
#include "dbf/dataset/dataset_dbf.h"
#include "platform/report/report.h"

class QCheckBox;
class QPushButton;
class QShowEvent;

namespace jidelna {

class MonthSpinner;
class NumberEdit;
class RadioGroup;
class TFdisketa;
class TFtridy;

// The payment-file windows of a run live in their own units; program/billing_wiring.cpp installs how each is
// opened. `month` and `year` are the texts the billing window shows, `run` the kind of the last run (its
// "JRZ" box as it stood at "Generuj") and `scope` the diners it was made for. An opener not installed leaves
// its button saying that the function is not available yet.
using BillingFollowOn = std::function<void(QWidget& owner, const std::string& month, const std::string& year,
                                           FeedRun run, const RunScope& scope)>;
struct BillingFollowOns {
  BillingFollowOn banka;   // "Soubor do banky"
  BillingFollowOn sporo;   // "Soubor do spořitelny"
  BillingFollowOn tisksl;  // "Tisk složenek"
};
BillingFollowOns& FollowOnWindows();

class TFvyucto : public QDialog {
  Q_OBJECT
 public:
  // The main window's connection, school year, meal kinds, savings-bank switch, class list, diner picker
  // and the calculation window of the run.
  explicit TFvyucto(QWidget* owner = nullptr);
  struct Context {
    TDsDatabase& database;
    TFdisketa& calculation;
    TFtridy& classList;
    std::function<int()> najdi;  // the diner picker: the chosen ID, 0 when none
    int16_t skolniRokOd;
    int16_t skolniRokDo;
    int pocetJidel;
    bool sporozirOn;
  };
  explicit TFvyucto(const Context& context, QWidget* owner = nullptr);
  ~TFvyucto() override;

  TDsDbfTable Dbf1;  // DISKETA.DBF, exclusive; open only while printing
  TSestava Sestava1;

  MonthSpinner* suiSpinEdit1;   // month
  NumberEdit* suiNumberEdit2;   // its year, read-only
  RadioGroup* suiRadioGroup1;   // " Vyúčtování ": the variant, also the engine mode
  RadioGroup* suiRadioGroup2;   // " Rozdělit podle "
  RadioGroup* suiRadioGroup3;   // " Výběr "
  RadioGroup* suiRadioGroup4;   // " Setřídit podle "
  QCheckBox* suiCheckBoxJRZ;
  QCheckBox* suiCheckBoxSoucty;
  QPushButton* suiButton1;  // "Generuj"
  QPushButton* suiButton6;  // "Tisk"
  QPushButton* suiButton7;  // "xls"
  QPushButton* suiButton2;  // "Soubor do banky"
  QPushButton* suiButton5;  // "Soubor do spořitelny"
  QPushButton* suiButton4;  // "Tisk složenek"
  QPushButton* suiButton3;  // "Zpět"

  void FormShow();
  void suiRadioGroup1Click();
  // Divisions, selections, orders and months: the output buttons wait for the next "Generuj".
  void OptionClick();
  void suiButton1Click();
  void suiButton6Click();
  void suiButton2Click();
  void suiButton5Click();
  void suiButton4Click();
  void suiButton7Click();
  void suiButton3Click();

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void Build();
  void DisableOutputs();
  void OpenFollowOn(const BillingFollowOn& opener);

  TFdisketa& calculation_;
  TFtridy& classList_;
  std::function<int()> najdi_;
  int16_t skolniRokOd_;
  int16_t skolniRokDo_;
  int pocetJidel_;
  bool sporozirOn_;
  FeedRun lastRun_ = FeedRun::Month;
  RunScope lastScope_;
};

}  // namespace jidelna

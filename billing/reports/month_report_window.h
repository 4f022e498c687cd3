#pragma once
// What "Výkaz DPH", "Ostatní ceny" and "Výpis neplatičů" have in common: the month with its year, the
// class box with its "?" picker, "Tisk" and "Zpět", an exclusive dataset on DISKETA.DBF and the report
// component over it.
#include <QDialog>
#include <cstdint>
#include <string>

#include "dbf/dataset/dataset_dbf.h"
#include "platform/report/report.h"

class QHBoxLayout;
class QLineEdit;
class QPushButton;
class QVBoxLayout;

namespace jidelna {

class MonthSpinner;
class NumberEdit;
class TFtridy;

class MonthReportWindow : public QDialog {
  Q_OBJECT
 public:
  MonthSpinner* suiSpinEdit1;   // month
  NumberEdit* suiNumberEdit2;   // its year, read-only
  QLineEdit* suiEdit1;          // class box: one class, several joined by ",", or empty for all
  QPushButton* suiButton3;      // "?"
  QPushButton* suiButton1;      // "Tisk"
  QPushButton* suiButton2;      // "Zpět"
  TSestava Sestava1;

  // "?": one class from the class list.
  void suiButton3Click();
  void suiButton2Click();

  std::string ClassBox() const;
  int Month() const;
  int Year() const;
  std::string MonthText() const;
  std::string YearText() const;

 protected:
  MonthReportWindow(TFtridy& classList, int16_t skolniRokOd, int16_t skolniRokDo, QWidget* owner);

  // The print button's caption under "/ES", and the current month with its year.
  void ShowPrintAndMonth();
  // The row of the class box, and the rows a window adds between it and the buttons.
  QHBoxLayout* ClassRow() const { return classRow_; }
  QVBoxLayout* Extras() const { return extras_; }
  TFtridy& classList_;

 private:
  QHBoxLayout* classRow_;
  QVBoxLayout* extras_;
  int16_t skolniRokOd_;
  int16_t skolniRokDo_;
};

}  // namespace jidelna

#pragma once
// The window "Seznam třídy": lists of the diners of one or more classes for a month in four layouts, made by
// the calculation window, and the list of every permanent cancellation (billing/reports/class_lists.h).
#include <QDialog>
#include <cstdint>

#include "dbf/dataset/dataset_dbf.h"
#include "platform/report/report.h"
#include "platform/sql_memtable.h"

class QLineEdit;
class QPushButton;
class QShowEvent;

namespace jidelna {

class MonthSpinner;
class NumberEdit;
class RadioGroup;
class TFdisketa;
class TFtridy;

class TFseznamTridy : public QDialog {
  Q_OBJECT
 public:
  // The main window's connection, diner table, school year, class list and the calculation window.
  explicit TFseznamTridy(QWidget* owner = nullptr);
  TFseznamTridy(TDsDatabase& database, TDsDbfTable& dbfZa, TFdisketa& calculation, TFtridy& classList,
                int16_t skolniRokOd, int16_t skolniRokDo, QWidget* owner = nullptr);
  ~TFseznamTridy() override;

  TDsDbfTable Dbf2;    // DISKETA.DBF, exclusive
  TDsDbfTable DbfNep;  // NEPRIT.DBF, exclusive
  SqlMemTable pomZ{"pomZ"};     // the diners
  SqlMemTable pomN{pomZ, "pomN"};  // the permanent cancellations, beside them for the join
  SqlMemQuery SQLMemQuery1{pomZ};
  TSestava Sestava1;

  MonthSpinner* suiSpinEdit1;   // month
  NumberEdit* suiNumberEdit2;   // its year, read-only
  QLineEdit* suiEdit1;          // class, a comma list, or empty for all
  QPushButton* suiButton3;      // "?"
  QPushButton* suiButton4;      // "S"
  RadioGroup* suiRadioGroup1;   // the layout
  QPushButton* suiButton1;      // "Tisk"
  QPushButton* suiButton2;      // "Zpět"

  void FormShow();
  void suiButton3Click();
  void suiButton4Click();
  void suiButton1Click();
  void suiButton2Click();
  // The permanent-cancellation list in SQLMemQuery1.
  void TrvaleOdhl();

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void Build();
  void PrintClassList(int item);
  void PrintPermanentList();

  TDsDbfTable& dbfZa_;
  TFdisketa& calculation_;
  TFtridy& classList_;
  int16_t skolniRokOd_;
  int16_t skolniRokDo_;
};

}  // namespace jidelna

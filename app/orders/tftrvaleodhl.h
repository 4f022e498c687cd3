#pragma once
// The window "Trvalé odhlášky": writes the diners' permanent weekday cancellations into one month and prints
// the days set per diner and weekday (app/orders/permanent_cancellations.h does the work).
#include <QDialog>
#include <cstdint>

#include "dbf/dataset/dataset_dbf.h"
#include "platform/report/report.h"

class QProgressBar;
class QPushButton;
class QShowEvent;

namespace jidelna {

class MonthSpinner;
class NumberEdit;
class SqlMemQuery;
class SqlMemTable;

class TFtrvaleodhl : public QDialog {
  Q_OBJECT
 public:
  // On the main window's connection, diner table, in-memory table and school year.
  explicit TFtrvaleodhl(QWidget* owner = nullptr);
  TFtrvaleodhl(TDsDatabase& database, TDsDbfTable& dbfZa, SqlMemTable& pom, SqlMemQuery& query,
               int16_t skolniRokOd, int16_t skolniRokDo, QWidget* owner = nullptr);
  ~TFtrvaleodhl() override;

  TDsDbfTable DbfNep;  // NEPRIT.DBF, exclusive
  TDsDbfTable DbfJ;    // JIDLO.DBF, exclusive
  TDsDbfTable DbfSv;   // SVATKY.DBF, exclusive
  TDsDbfTable Dbf1;    // DISKETA.DBF, exclusive: the report's data
  TSestava Sestava1;

  MonthSpinner* suiSpinEdit1;    // month
  NumberEdit* suiNumberEdit2;    // its year, read-only
  QPushButton* suiButton1;       // "Zapsat"
  QPushButton* suiButton2;       // "Zpět"
  QProgressBar* suiProgressBar1; // hidden but during the run

  void FormCreate();
  void FormShow();
  void suiButton1Click();
  void suiButton2Click();

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void Build();

  TDsDbfTable& dbfZa_;
  SqlMemTable& pom_;
  SqlMemQuery& query_;
  int16_t skolniRokOd_;
  int16_t skolniRokDo_;
};

}  // namespace jidelna

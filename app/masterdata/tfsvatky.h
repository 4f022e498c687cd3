#pragma once
// The holiday list "Svátky" over SVATKY.DBF, stored sorted by month and day each time the window opens.
// "Kontrola dne" clears the holiday of the current row out of the month orders of JIDLO.DBF.
#include <QDialog>

#include "dbf/dataset/dataset_dbf.h"

class QProgressBar;
class QPushButton;

namespace jidelna {

class DbGrid;
class DbNavigator;
class SqlMemQuery;
class SqlMemTable;

class TFsvatky : public QDialog {
  Q_OBJECT
 public:
  // On the main window's connection and in-memory table.
  explicit TFsvatky(QWidget* owner = nullptr);
  TFsvatky(TDsDatabase& database, SqlMemTable& scratch, SqlMemQuery& query, QWidget* owner = nullptr);
  ~TFsvatky() override;

  TDsDbfTable DbfSv;  // SVATKY.DBF, exclusive
  TDsDbfTable DbfJ;   // JIDLO.DBF, exclusive, open only during "Kontrola dne"
  DbGrid* DBGrid1;
  DbNavigator* suiDBNavigator1;
  QPushButton* suiButton1;  // "Kontrola dne"
  QPushButton* suiButton2;  // "Zpět"
  QProgressBar* suiProgressBar1;

  void FormCreate();
  void FormClose();
  void suiButton1Click();
  void suiButton2Click();

 protected:
  void done(int result) override;

 private:
  void Build();

  SqlMemTable& scratch_;
  SqlMemQuery& query_;
};

}  // namespace jidelna

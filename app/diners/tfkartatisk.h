#pragma once
// "Strávník": prints one diner's card (every month of the school year, through the calculation and
// kartaz.pts) and opens the diner's change log "Historie" with its print (kartazh.pts). The work is in
// app/diners/card_print.h.
#include <QDialog>
#include <string>

#include "app/diners/card_print.h"

class QLabel;
class QPushButton;
class QShowEvent;

namespace jidelna {

class DbGrid;

class TFkartaTisk : public QDialog {
  Q_OBJECT
 public:
  // On the main window's connection, diner table and school year.
  explicit TFkartaTisk(QWidget* owner = nullptr);
  TFkartaTisk(TDsDatabase& database, TDataSet& dbfZa, int skolniRokDo, QWidget* owner = nullptr);
  ~TFkartaTisk() override;

  int Tag = 0;  // the diner's ID

  QLabel* Label1;            // name
  QLabel* Label2;            // class
  QPushButton* suiButton1;   // "Tisk"
  QPushButton* suiButton2;   // "Zpět"
  QPushButton* suiButton3;   // "Historie odhlášek"
  TDsDbfTable Dbf1;          // DISKETA.DBF, exclusive
  TSestava Sestava1;

  void FormShow();
  void suiButton1Click();
  void suiButton2Click();
  void suiButton3Click();

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void Build();

  TDsDatabase& database_;
  TDataSet& dbfZa_;
  int skolniRokDo_;
};

// "Historie": the change log of one diner's order codes, opened on the newest change; a double-click prints it.
class TFhistorie : public QDialog {
  Q_OBJECT
 public:
  explicit TFhistorie(TDsDatabase& database, QWidget* owner = nullptr);
  ~TFhistorie() override;

  ChangeHistory& History() { return history_; }
  TDsDbfTable& DbfH() { return history_.DbfH; }
  std::string jmeno;  // the diner's name and class, printed as the report's parameter lines
  std::string trida;

  DbGrid* suiDBGrid1;
  TSestava Sestava1;

  void FormShow();
  void suiDBGrid1DblClick();

 protected:
  void showEvent(QShowEvent* event) override;
  void done(int result) override;

 private:
  ChangeHistory history_;
};

}  // namespace jidelna

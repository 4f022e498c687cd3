#pragma once
// "Přehled třídy": one class's month as a read-only grid of day states or order codes, and its print
// through the calculation (report feed DISKETA.DBF) and the report prehled.pts
// (app/orders/class_cancellations.h does the work).
#include <QDialog>
#include <optional>

#include "app/orders/class_cancellations.h"
#include "dbf/dataset/dataset_dbf.h"
#include "platform/report/report.h"

class QCheckBox;
class QLineEdit;
class QPushButton;
class QResizeEvent;
class QShowEvent;

namespace jidelna {

class MonthSpinner;
class NumberEdit;
class StringDayGrid;
class TFtridy;

class TFprehledTR : public QDialog {
  Q_OBJECT
 public:
  // On the main window's connection, school year and meal kinds, with the class list.
  explicit TFprehledTR(QWidget* owner = nullptr);
  TFprehledTR(TDsDatabase& database, TFtridy& classList, int skolniRokOd, int pocetJidel,
              QWidget* owner = nullptr);
  ~TFprehledTR() override;

  int Tag = 0;  // the grid's column count

  QLineEdit* suiEdit1;          // one class or a comma list
  QPushButton* suiButton3;      // "?": one class
  QPushButton* suiButton5;      // "S": several classes
  NumberEdit* suiNumberEdit2;   // the year, read-only
  MonthSpinner* suiSpinEdit1;   // the month
  QCheckBox* suiCheckBox1;      // "odebrané jídlo"
  QPushButton* suiButton1;      // "Zobrazit"
  QPushButton* suiButton2;      // "Tisk"
  QPushButton* suiButton4;      // "Zpět"
  StringDayGrid* JvgStringGrid1;
  TDsDbfTable Dbf1;             // DISKETA.DBF, exclusive: the report's data
  TSestava Sestava1;

  void FormShow();
  void FormResize();
  void suiSpinEdit1Change();
  void suiButton3Click();
  void suiButton5Click();
  void suiButton1Click();
  void suiButton2Click();
  void suiButton4Click();

  const std::optional<ClassDayCells>& Grid() const { return grid_; }

 protected:
  void showEvent(QShowEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void Build();

  TDsDatabase& database_;
  TFtridy& classList_;
  int skolniRokOd_;
  int pocetJidel_;
  std::optional<ClassDayCells> grid_;
};

}  // namespace jidelna

#pragma once
// "Odhlášení žáků třídy": one class for one month as a grid of diners and meal kinds against days; the
// user toggles "X" day by day and writes the grid back once the terminals and the web server allow it
// (app/orders/class_cancellations.h does the work).
#include <QDialog>
#include <memory>
#include <optional>

#include "app/web/web_query.h"
#include "app/orders/class_cancellations.h"

class QLineEdit;
class QPushButton;
class QResizeEvent;
class QShowEvent;

namespace jidelna {

class MonthSpinner;
class NumberEdit;
class StringDayGrid;
class TDsDatabase;
class TFtridy;
class WebConnection;

class TFodhlTRsez : public QDialog {
  Q_OBJECT
 public:
  // On the main window's connection, web connection, school year and meal kinds, with the class list.
  explicit TFodhlTRsez(QWidget* owner = nullptr);
  TFodhlTRsez(TDsDatabase& database, TFtridy& classList, WebConnection& web, int skolniRokOd, int pocetJidel,
              QWidget* owner = nullptr);
  ~TFodhlTRsez() override;

  int Tag = 0;  // the grid's column count

  QLineEdit* suiEdit1;           // one class, may be typed
  QPushButton* suiButton3;       // "?"
  NumberEdit* suiNumberEdit2;    // the year, read-only
  MonthSpinner* suiSpinEdit1;    // the month
  QPushButton* suiButton1;       // "Načíst"
  QPushButton* suiButton2;       // "Zapsat"
  QPushButton* suiButton4;       // "Zpět"
  StringDayGrid* JvgStringGrid1;
  WebQuery ZQuery2;

  void FormShow();
  void FormResize();
  void suiSpinEdit1Change();
  void suiButton3Click();
  void suiButton1Click();
  void suiButton2Click();
  void suiButton4Click();
  void JvgStringGrid1DblClick(int row, int column);

  // The grid as loaded and toggled; nothing before the first "Načíst".
  const std::optional<ClassDayCells>& Grid() const { return grid_; }

  // Closing (by "Zpět", Escape or the frame) while the grid holds toggles not written asks first.
  void done(int result) override;

 protected:
  void showEvent(QShowEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void Build();
  // Reads the class's month from the tables into the grid.
  void LoadGrid(const std::string& trida, int month, int year);
  void ShowGrid();
  // The grid holds toggles that are not written (the title shows "*").
  void SetUnsaved(bool unsaved);

  TDsDatabase& database_;
  TFtridy& classList_;
  int skolniRokOd_;
  int pocetJidel_;
  std::optional<ClassDayCells> grid_;
};

}  // namespace jidelna

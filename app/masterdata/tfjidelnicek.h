#pragma once
// The window "Jídelníček": the meal menu JIDELNIC.DBF in six pages (one per meal kind, the tabs beyond
// the meal count hidden), texts typed on the first page. "Nový týden" rolls the menu on by a week; the
// hidden "SQL" (shown under "/ES") writes the script that creates the server's menu rows
// (app/masterdata/meal_menu.h).
#include <QDialog>
#include <array>
#include <cstdint>
#include <string>

#include "app/masterdata/meal_menu.h"
#include "dbf/dataset/dataset_dbf.h"

class QPushButton;
class QShowEvent;
class QTabWidget;

namespace jidelna {

class DbGrid;

class TFjidelnicek : public QDialog {
  Q_OBJECT
 public:
  static constexpr int kPages = 6;

  // On the main window's connection, meal count and weekend switch.
  explicit TFjidelnicek(QWidget* owner = nullptr);
  TFjidelnicek(TDsDatabase& database, int16_t pocetJidel, bool jidlaVikend, QWidget* owner = nullptr);
  ~TFjidelnicek() override;

  TDsDbfTable DbfJNicek;  // JIDELNIC.DBF, exclusive, open while the window is shown
  TDsDbfTable DbfSv;      // SVATKY.DBF, read when the window is shown
  QTabWidget* suiPageControl1;
  std::array<QWidget*, kPages> suiTabSheet{};
  std::array<DbGrid*, kPages> DBGrid{};  // DBGrid1..DBGrid6
  QPushButton* suiButton1;  // "Nový týden"
  QPushButton* suiButton2;  // "SQL", shown only under "/ES"
  QPushButton* suiButton3;  // "Zpět"

  void FormShow();
  void FormClose();
  void suiButton1Click();
  void suiButton2Click();
  void suiButton3Click();

  // How row `row` of page 1's grid is painted when not selected.
  MenuDayColour RowColour(int row);

 protected:
  void showEvent(QShowEvent* event) override;
  void done(int result) override;

 private:
  void Build();
  // A text being typed goes into its row, and the row is posted.
  void PostEdits();

  int16_t pocetJidel_;
  bool jidlaVikend_;
  std::string organisationNumber_;
  MenuHolidays holidays_;
  bool rollingWeek_ = false;  // rows are added and deleted only by "Nový týden"
};

}  // namespace jidelna

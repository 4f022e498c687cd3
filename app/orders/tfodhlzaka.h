#pragma once
// "Odhláška strávníka": one diner's meals cancelled and restored day by day. The user finds the diner in a
// pick list (F3), loads the diner (F5), changes day cells and writes them back. Thin over
// app/orders/diner_orders.h; F3 and F5 act application-wide while they are active and the dialog exists.
#include <QDialog>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/orders/diner_orders_grid.h"
#include "app/search/search.h"
#include "dbf/dataset/dataset_dbf.h"

class QCheckBox;
class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class QShortcut;

namespace jidelna {

class DayGrid;
class MonthSpinner;
class SqlMemQuery;
class SqlMemTable;

class TFodhlzaka : public QDialog {
  Q_OBJECT
 public:
  // On the main window's connection, school year, meal kinds and in-memory table.
  explicit TFodhlzaka(QWidget* owner = nullptr);
  TFodhlzaka(TDsDatabase& database, int skolniRokOd, int pocetJidel, SqlMemTable& scratch, SqlMemQuery& query,
             QWidget* owner = nullptr);
  ~TFodhlzaka() override;

  // Handlers.
  void FormShow();
  void FormClose();
  void suiButton1Click();       // "Hledej F3"
  void suitempButton17Click();  // "Načti F5"
  void suitempButton15Click();  // "Zapsat"
  void suiButton2Click();       // "Zpět"
  void suitempButton18Click();  // "Konec"
  void suiCheckBox1Click();     // "Svačina"
  void JvgStringGrid1DblClick(int row, int column);
  void JvgStringGrid1SelectCell(int row, int column);
  void cbClick(int index);

  // State read by the handlers.
  std::string cestaTerminalu;
  bool rezimTerminalu = false;
  int mesicOd = 0;
  int mesicDo = 0;
  const OrderGrid* Grid() const { return grid_ ? &*grid_ : nullptr; }
  // Whether F3 / F5 act now.
  bool HotKeyF3Active() const;
  bool HotKeyF5Active() const;

  QLineEdit* suiEdit1;  // class
  QLineEdit* suiEdit2;  // name
  QLineEdit* suiEdit3;  // card
  QLineEdit* suiEdit4;  // ID
  MonthSpinner* suiSpinEdit1;
  QLineEdit* suiNumberEdit2;
  QLabel* Label6;
  QLabel* LabelMesic;
  QPushButton* suiButton1;
  QPushButton* Button17;
  QPushButton* Button18;
  QPushButton* Button15;
  QPushButton* suiButton2;
  QCheckBox* suiCheckBox1;
  DayGrid* JvgStringGrid1;
  QComboBox* cb;
  QFrame* suiImagePanel2;
  QShortcut* LMDGlobalHotKey1;  // F3
  QShortcut* LMDGlobalHotKey2;  // F5

  TDsDbfTable Dbf1;  // the pick list sodhl.dbf, exclusive
  TRaDBSearch RaDBSearch1;

 protected:
  void showEvent(QShowEvent* event) override;
  void done(int result) override;

 private:
  void Build();
  // The pick state: the grid and the lower panel put away, "Zapsat" disabled.
  void ShowPickState();
  void OpenForWriting();
  void ShowTerminalModeControls();
  // Runs a handler; an error of the tables ends it with its message, as the program's default handler does.
  void Run(const std::function<void()>& handler);

  TDsDatabase& database_;
  int skolniRokOd_;
  int pocetJidel_;
  SqlMemTable& scratch_;
  SqlMemQuery& query_;
  HolidayDays holidays_;
  std::vector<std::string> mealNames_;
  std::optional<OrderGrid> grid_;
};

}  // namespace jidelna

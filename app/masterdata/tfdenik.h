#pragma once
// The serving-days window "Deník": the single row of DNI.DBF (serving days of each month, a date and a
// week number), edited in place for the window's whole life and posted however the window is closed, and
// the meal and price settings of [TFdenik], kept by the window's form storage.
#include <QDialog>
#include <array>
#include <cstdint>
#include <vector>

#include "dbf/dataset/dataset_dbf.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QShowEvent;
class QSpinBox;

namespace jidelna {

class ColourBox;
class DbDateEdit;
class DbEdit;
class DbFieldLink;
class TFormStorage;

class TFdenik : public QDialog {
  Q_OBJECT
 public:
  // On the main window's connection and school year; closing passes the weekend switch to it.
  explicit TFdenik(QWidget* owner = nullptr);
  TFdenik(TDsDatabase& database, int16_t skolniRokOd, int16_t skolniRokDo, bool& jidlaVikend,
          QWidget* owner = nullptr);
  ~TFdenik() override;

  TDsDbfTable DbfDni;  // DNI.DBF, shared
  // EditM, EditM2..EditM12: the serving days of months 9, 10, 11, 12, 1, ..., 8.
  std::array<DbEdit*, 12> EditMonths{};
  DbEdit* EditTYDEN;
  DbDateEdit* DBDateEdit1;
  QLineEdit* rokOD;
  QLineEdit* rokDO;
  std::array<QLineEdit*, 7> suiEdit{};    // suiEdit1..suiEdit7: captions of the price components
  std::array<QLineEdit*, 6> suiEditJ{};   // suiEditJ1..suiEditJ6: names of the meal kinds
  QSpinBox* suiSpinEditPocetJidel;
  std::array<ColourBox*, 6> suiColorBox{};
  std::array<QSpinBox*, 6> suiSpinEditVybJ{};
  QComboBox* suiComboBoxDPH;
  QSpinBox* suiSpinEditCisloJidla;
  QCheckBox* suiCheckBoxVikennd;
  QPushButton* suiButton1;  // "Zapsat"
  TFormStorage* FormStorage1;

  void FormCreate();
  void FormShow();
  void FormClose();
  void suiButton1Click();

  // The stored properties of the form storage ("suiEdit1.Text", ...), 29 of them.
  static std::vector<std::string> StoredProperties();

 protected:
  void showEvent(QShowEvent* event) override;
  void done(int result) override;

 private:
  void Build();
  // The values typed into the row's controls go into the row; false (after the message) when one cannot.
  bool CommitRowControls();
  // The serving days of every month fit the month; false after the refusal, the month's edit focused.
  bool ServingDaysFit();
  std::vector<DbFieldLink*> RowLinks() const;

  int16_t skolniRokOd_;
  int16_t skolniRokDo_;
  bool& jidlaVikend_;
};

}  // namespace jidelna

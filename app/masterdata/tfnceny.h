#pragma once
// The window "Nové ceny jidelna": new prices of one class or of one group from a chosen month on. The
// user picks the class or group (its current prices fill both columns), types the changes and the month,
// and "Změnit ceny" writes them (app/masterdata/new_prices.h).
#include <QDialog>
#include <array>
#include <cstdint>
#include <optional>

#include "app/masterdata/new_prices.h"
#include "dbf/dataset/dataset_dbf.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QShowEvent;

namespace jidelna {

class MonthSpinner;
class NumberEdit;
class TFtridy;

class TFnceny : public QDialog {
  Q_OBJECT
 public:
  // On the main window's connection, diner table, class list and school year.
  explicit TFnceny(QWidget* owner = nullptr);
  TFnceny(TDsDatabase& database, TDsDbfTable& dbfZa, TFtridy& classList, int16_t skolniRokOd,
          int16_t skolniRokDo, QWidget* owner = nullptr);
  ~TFnceny() override;

  TDsDbfTable Dbf2;  // JIDLO.DBF, exclusive, open only while the prices are written

  QLineEdit* suiEdit1;  // "Třída", read-only
  QLineEdit* suiEdit2;  // "Skupina", read-only
  QPushButton* suiButton3;  // "?" at "Třída"
  QPushButton* suiButton4;  // "?" at "Skupina"
  // Old (read-only) and new portion prices of meal kinds 1..5: EditSAZBA, EditSAZBA2.., suiNumberEditS,
  // suiNumberEditS2..
  std::array<QLineEdit*, kPortionPrices> EditSAZBA{};
  std::array<QLineEdit*, kPortionPrices> suiNumberEditS{};
  // Old and new other prices: EditCENA1..7, suiNumberEdit1..7, under the captions of the settings.
  std::array<QLabel*, kOtherPrices> CenaCaption{};
  std::array<QLineEdit*, kOtherPrices> EditCENA{};
  std::array<QLineEdit*, kOtherPrices> suiNumberEdit{};
  QCheckBox* suiCheckBox1;     // "přepsat" the regular payment
  QLineEdit* suiNumberEditPP;  // the regular payment
  MonthSpinner* suiSpinEdit1;  // "Platí od" month
  NumberEdit* suiNumberEdit22; // its year, read-only
  QPushButton* suiButton1;     // "Změnit ceny"
  QPushButton* suiButton2;     // "Zpět"
  QProgressBar* suiProgressBar1;

  void FormCreate();
  void FormShow();
  void FormClose();
  void suiButton1Click();
  void suiButton2Click();
  void suiButton3Click();
  void suiButton4Click();

  // The class or group picked, nullopt before the first pick.
  const std::optional<PriceTarget>& Target() const { return target_; }

 protected:
  void showEvent(QShowEvent* event) override;
  void done(int result) override;

 private:
  void Build();
  void PickTarget(PriceTarget::Scope scope);
  void ShowPrices(const Prices& prices);
  // The new prices typed; nullopt (after the message) when one is not an amount.
  std::optional<NewPrices> ReadChange();

  TDsDbfTable& dbfZa_;
  TFtridy& classList_;
  int16_t skolniRokOd_;
  int16_t skolniRokDo_;
  std::optional<PriceTarget> target_;
};

}  // namespace jidelna

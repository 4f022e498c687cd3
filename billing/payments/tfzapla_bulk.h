#pragma once
// The common part of the windows that record the payments of many diners at once ("Zápis zaplacení
// faktury", "Zápis zaplacení sporožiro"): "Načíst" counts the selected diners and sums what they owe for
// the month, the user types the total received, and "Zapsat" records each diner's own amount when the
// total matches (billing/payments/payments.h).
#include <QDialog>
#include <cstdint>

#include "billing/payments/payments.h"
#include "dbf/dataset/dataset_dbf.h"

class QGridLayout;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QShowEvent;

namespace jidelna {

class MonthSpinner;
class NumberEdit;

class TFzaplaBulk : public QDialog {
  Q_OBJECT
 public:
  ~TFzaplaBulk() override;

  TDsDbfTable DbfJ;  // JIDLO.DBF, shared, open while the diners are walked

  MonthSpinner* suiSpinEdit1;
  NumberEdit* suiNumberEdit2;        // the month's year, read-only
  QLineEdit* suiNumberEditPocet;     // "Počet ", read-only
  QLineEdit* suiNumberEditCastka;    // "Dlužná částka", read-only
  QLineEdit* suiNumberEditUhrazeno;  // "Zaplaceno"
  QLineEdit* DateEdit1;              // "Dne"
  QProgressBar* suiProgressBar1;     // shown during a pass over the diners
  QPushButton* suiButton3;           // "Načíst"
  QPushButton* suiButton1;           // "Zapsat"
  QPushButton* suiButton2;           // "Zpět"

  void FormShow();
  void FormClose();
  void suiButton3Click();
  void suiButton1Click();
  void suiButton2Click();

  // What "Načíst" showed.
  const PayersTotal& Loaded() const { return loaded_; }

 protected:
  TFzaplaBulk(TDsDatabase& database, TDsDbfTable& dbfZa, int16_t pocetJidel, int16_t skolniRokOd,
              int16_t skolniRokDo, QWidget* owner);
  // Lays out the window; rows of the caller's own come first.
  void Build(const QString& caption, const char* objectName, QGridLayout* ownRows);
  // Who is paid for, as the window stands.
  virtual PayerSelection Selection() const = 0;
  // Back to nothing loaded.
  virtual void Clear();

  void showEvent(QShowEvent* event) override;
  void done(int result) override;

 private:
  void ShowLoaded(const PayersTotal& total);

  TDsDbfTable& dbfZa_;
  int16_t pocetJidel_;
  int16_t skolniRokOd_;
  int16_t skolniRokDo_;
  PayersTotal loaded_;
};

}  // namespace jidelna

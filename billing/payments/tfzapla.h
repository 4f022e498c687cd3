#pragma once
// The window "Zápis zaplacení": the payment of one diner for a month, the diner found by the variable
// symbol or by the diner picker. "Zapsat" replaces the payment stored on the diner's kind-1 month row
// (billing/payments/payments.h).
#include <QDialog>
#include <cstdint>
#include <functional>

#include "dbf/dataset/dataset_dbf.h"

class QLineEdit;
class QPushButton;
class QShowEvent;

namespace jidelna {

class MonthSpinner;
class NumberEdit;

class TFzapla : public QDialog {
  Q_OBJECT
 public:
  // The diner picker: the picked diner's ID, 0 when none was picked.
  using DinerPicker = std::function<int()>;

  // On the main window's connection, diner table, picker, meal kinds and school year.
  explicit TFzapla(QWidget* owner = nullptr);
  TFzapla(TDsDatabase& database, TDsDbfTable& dbfZa, DinerPicker picker, int16_t pocetJidel, int16_t skolniRokOd,
          int16_t skolniRokDo, QWidget* owner = nullptr);
  ~TFzapla() override;

  int Tag = 0;  // the diner loaded, 0 = none

  TDsDbfTable DbfJ;     // JIDLO.DBF, shared, open from loading a diner until "Zpět"
  TDsDbfTable DbfCeny;  // CENY.DBF, open while a symbol is decoded

  MonthSpinner* suiSpinEdit1;
  NumberEdit* suiNumberEdit2;  // the month's year, read-only
  QLineEdit* suiEditVS;        // variable symbol
  QLineEdit* EditTRIDA;
  QLineEdit* EditCISLO_ZAKA;
  QLineEdit* EditJMENO;
  QLineEdit* EditULICE;
  QLineEdit* EditPSC;
  QLineEdit* EditMESTO;
  QLineEdit* EditID;
  QLineEdit* EditUCET;
  QLineEdit* EditKOD_BANKY;
  QLineEdit* EditSS;
  QLineEdit* suiNumberEditCastka;    // "Dlužná částka", read-only
  QLineEdit* suiNumberEditUhrazeno;  // "Zaplaceno"
  QLineEdit* DateEdit1;              // "Dne"
  QPushButton* suiButton4;           // "?"
  QPushButton* suiButton1;           // "Zapsat"
  QPushButton* suiButton2;           // "Zpět"

  void FormShow();
  void suiEditVSExit();
  void suiButton4Click();
  void nacti();
  void suiButton1Click();
  void suiButton2Click();

 protected:
  void showEvent(QShowEvent* event) override;
  void done(int result) override;
  // Leaving the symbol box loads its diner every time, as typed or not.
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void Build();
  // No diner: fields empty, amounts 0, "Dne" today.
  void ClearDiner();

  TDsDbfTable& dbfZa_;
  DinerPicker picker_;
  int16_t pocetJidel_;
  int16_t skolniRokOd_;
  int16_t skolniRokDo_;
};

}  // namespace jidelna

#pragma once
// The school window "Škola": the school's address, bank and payment-file settings of [TFskola], all kept
// by the window's form storage. The organisation number is shown but not edited; it goes back to the
// file as it was loaded.
#include <QDialog>
#include <string>
#include <vector>

class QCheckBox;
class QLineEdit;
class QShowEvent;

namespace jidelna {

class NumberEdit;
class TFormStorage;

class TFskola : public QDialog {
  Q_OBJECT
 public:
  explicit TFskola(QWidget* owner = nullptr);
  ~TFskola() override;

  QLineEdit* suiEdit1;  // "Adresa" (school name)
  QLineEdit* suiEdit2;
  QLineEdit* suiEdit3;  // postcode
  QLineEdit* suiEdit4;  // town
  QLineEdit* suiEdit5;  // "Účet"
  QLineEdit* suiEdit6;  // "Název banky"
  QLineEdit* suiEdit7;  // "Sběrný účet sporožiro"
  QLineEdit* suiEdit8;  // "Číslo souboru složenky"
  QLineEdit* suiEdit9;  // "IČO", read-only
  NumberEdit* suiNumberEdit1;  // "Den zúčtování"
  NumberEdit* suiNumberEdit2;  // "Číslo souboru"
  NumberEdit* suiNumberEdit3;  // "Číslo organizace"
  NumberEdit* suiNumberEdit4;  // "Max. řádků v souboru"
  QCheckBox* suiCheckBoxSumarizovatUcty;
  TFormStorage* FormStorage1;

  void FormShow();
  static std::vector<std::string> StoredProperties();

 protected:
  void showEvent(QShowEvent* event) override;
  // A number billing cannot use keeps the window open (the form storage writes as it hides).
  void done(int result) override;

 private:
  void Build();
};

}  // namespace jidelna

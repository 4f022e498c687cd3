#pragma once
// The bank file window "Soubor do banky": shown after a bank billing run, it regroups the report feed per
// diner and shows how many rows and files there will be; "Vytvoř soubor" writes the reference table and
// the collection-order files (billing/payment_files/bank_orders.h) into the chosen folder.
#include <QDialog>
#include <string>

#include "billing/payment_files/bank_orders.h"
#include "platform/qt/directory_edit.h"

class QLabel;
class QPushButton;
class QShowEvent;

namespace jidelna {

class TDsDatabase;
class TFormStorage;

class TFbanka : public QDialog {
  Q_OBJECT
 public:
  // On the main window's connection.
  explicit TFbanka(QWidget* owner = nullptr);
  TFbanka(TDsDatabase& database, QWidget* owner = nullptr);

  // The billed month (1 to 12) and year (four digits) as the billing window shows them, and the run that
  // filled the feed with the diners it was made for.
  std::string Mesic;
  std::string Rok;
  FeedRun Run = FeedRun::Month;
  RunScope Scope;

  QLabel* Label1;                // "Soubor pro banku nahrát"
  DirectoryEdit* DirectoryEdit1;
  QLabel* Label2;                // "Počet vět"
  QLabel* suiEditPocetVet;
  QLabel* Label3;                // "Počet souborů"
  QLabel* suiEditPocetSouboru;
  QPushButton* suiButton1;       // "Vytvoř soubor"
  QPushButton* suiButton2;       // "Zpět"
  TFormStorage* FormStorage1;  // the folder, and the window's state and position

  void FormShow();
  void suiButton1Click();
  void suiButton2Click();

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void Build();

  TDsDatabase& database_;
  BankFileSettings settings_;
};

// What the billing window calls for "Soubor do banky": the window with the month, the year and the run,
// shown modally and freed.
void ShowBankFileWindow(QWidget* owner, const std::string& mesic, const std::string& rok, FeedRun run,
                        const RunScope& scope = {});

}  // namespace jidelna

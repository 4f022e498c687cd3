#pragma once
// The savings-bank file window "Soubor do spořitelny": shown after a savings-bank billing run, it regroups
// the report feed per diner and shows the number of the last file and of this one; "Vytvoř soubor" writes
// the order file into the chosen folder (billing/payment_files/savings_bank.h), keeps its number and previews the cover
// sheet "pruvo.pts".
#include <QDialog>
#include <string>

#include "billing/payment_files/savings_bank.h"
#include "dbf/dataset/dataset_dbf.h"
#include "platform/qt/directory_edit.h"
#include "platform/report/report.h"

class QLabel;
class QPushButton;
class QShowEvent;

namespace jidelna {

class TDsDatabase;
class TFormStorage;

class TFsporo : public QDialog {
  Q_OBJECT
 public:
  // On the main window's connection.
  explicit TFsporo(QWidget* owner = nullptr);
  explicit TFsporo(TDsDatabase& database, QWidget* owner = nullptr);

  QLabel* Label1;               // "Číslo posledního souboru:"
  QLabel* LabelCisloS;
  QLabel* Label2;               // "Číslo tohoto souboru:"
  QLabel* LabelNcisloS;
  QPushButton* suiButton3;      // "zvýšit"
  QLabel* Label3;               // "Soubor pro spořitelnu nahrát"
  DirectoryEdit* DirectoryEdit1;
  QPushButton* suiButton1;      // "Vytvoř soubor"
  QPushButton* suiButton2;      // "Zpět"
  TFormStorage* FormStorage1;  // the folder, and the window's state and position

  // The billed month and year as the billing window hands them over (text), and the run that filled the
  // feed with the diners it was made for.
  std::string Mesic;
  std::string Rok;
  FeedRun Run = FeedRun::Month;
  RunScope Scope;

  TDsDbfTable Dbf1;             // DISKETA.DBF, exclusive; open only for the cover sheet
  TSestava Sestava1;            // "pruvo.pts" over Dbf1

  void FormShow();
  void suiButton3Click();
  void suiButton1Click();
  void suiButton2Click();

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void Build();
  void PrintCoverSheet(const SavingsBankResult& result);

  TDsDatabase& database_;
  SavingsBankSettings settings_;
  int storedNumber_ = 0;
  int thisNumber_ = 0;

  // The identity of the feed of the run the window follows; nullopt when not opened from a run.
  std::optional<FeedIdentity> ExpectedRun() const;
};

// What the billing window calls for "Soubor do spořitelny": the window shown modally and freed.
void ShowSavingsBankFileWindow(QWidget* owner, const std::string& mesic, const std::string& rok,
                               FeedRun run = FeedRun::Month, const RunScope& scope = {});

}  // namespace jidelna

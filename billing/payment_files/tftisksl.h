#pragma once
// The slip window "Tisk složenek": shown after a slip billing run, it regroups the report feed to one slip
// per diner, keeps the month's slip reference table (billing/payment_files/postal_slips.h) and prints the slips through
// the template of the chosen printer.
#include <QDialog>
#include <string>

#include "billing/payment_files/billing_month.h"
#include "dbf/dataset/dataset_dbf.h"
#include "platform/report/report.h"

class QCheckBox;
class QComboBox;
class QPushButton;
class QShowEvent;

namespace jidelna {

class DbGrid;
class TDsDatabase;
class TFormStorage;

class TFtisksl : public QDialog {
  Q_OBJECT
 public:
  // On the main window's connection.
  explicit TFtisksl(QWidget* owner = nullptr);
  explicit TFtisksl(TDsDatabase& database, QWidget* owner = nullptr);
  ~TFtisksl() override;

  // The billed month (1 to 12) and year (four digits) as the billing window shows them, and the run that
  // filled the feed with the diners it was made for.
  std::string Mesic;
  std::string Rok;
  FeedRun Run = FeedRun::Month;
  RunScope Scope;

  TDsDbfTable Dbf1;  // DISKETA.DBF, exclusive; "kc>0" while the box is ticked
  TSestava Sestava1;

  DbGrid* DBGrid1;
  QCheckBox* suiCheckBox1;    // "bez nulových řádek"
  QComboBox* suiComboBox1;    // printer: the slip template
  QPushButton* suiButton2;    // "Tisk jedné"
  QPushButton* suiButton3;    // "Tisk všech"
  QPushButton* suiButton4;    // "Konec"
  TFormStorage* FormStorage1;

  void FormShow();
  void suiCheckBox1Click();
  void suiButton2Click();
  void suiButton3Click();
  void suiButton4Click();

  void done(int result) override;

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void Build();
  void PrintSlips(bool currentOnly);

  TDsDatabase& database_;
};

// What the billing window calls for "Tisk složenek": the window with the month, the year and the run, shown
// modally and freed.
void ShowSlipsWindow(QWidget* owner, const std::string& mesic, const std::string& rok, FeedRun run,
                     const RunScope& scope = {});
void ShowSlipsWindow(TDsDatabase& database, QWidget* owner, const std::string& mesic, const std::string& rok,
                     FeedRun run, const RunScope& scope = {});

}  // namespace jidelna

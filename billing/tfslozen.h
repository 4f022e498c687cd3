#pragma once
// The postal-payment window "Úhrada složenky": lists the postal payment files of the chosen folder, imports
// the selected one (billing/postal_payments.h) and previews the protocol "zsloz.pts".
#include <QDialog>

#include "platform/qt/directory_edit.h"
#include "platform/report.h"

class QLabel;
class QListWidget;
class QPushButton;
class QShowEvent;

namespace jidelna {

class TDsDatabase;
class TFormStorage;

class TFslozen : public QDialog {
  Q_OBJECT
 public:
  // On the main window's connection and school year.
  explicit TFslozen(QWidget* owner = nullptr);
  TFslozen(TDsDatabase& database, int skolniRokOd, int skolniRokDo, QWidget* owner = nullptr);
  ~TFslozen() override;

  QLabel* Label1;              // "Soubory složenek"
  DirectoryEdit* DirectoryEdit1;
  QLabel* LMDListBox1Header;   // "    Soubory "
  QListWidget* LMDListBox1;    // payment file names, sorted
  QPushButton* suiButton2;     // "Načíst"
  QPushButton* suiButton1;     // "Zpracování souboru"
  QPushButton* suiButton3;     // "Zpět" ("Tisk /ES")
  TFormStorage* FormStorage1;
  TSestava Sestava1;           // "zsloz.pts" over DISKETA.DBF

  void FormShow();
  void suiButton2Click();
  void suiButton1Click();
  void suiButton3Click();

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void Build();
  // The protocol over DISKETA.DBF: the preview, or the template editor.
  void ShowProtocol(bool edit);

  TDsDatabase& database_;
  int skolniRokOd_;
  int skolniRokDo_;
};

}  // namespace jidelna

#pragma once
// The statement import window "Úhrada z banky": lists the statement files of the chosen folder, imports the
// selected one (billing/bank_statement.h) and previews the protocol "zbanky.pts".
#include <QDialog>

#include "platform/qt/directory_edit.h"
#include "platform/report.h"

class QLabel;
class QListWidget;
class QPushButton;
class QShowEvent;

namespace jidelna {

class TDsDatabase;
class TDsDbfTable;
class TFormStorage;

class TFzbanky : public QDialog {
  Q_OBJECT
 public:
  // On the main window's connection and school year.
  explicit TFzbanky(QWidget* owner = nullptr);
  TFzbanky(TDsDatabase& database, int skolniRokOd, int skolniRokDo, QWidget* owner = nullptr);
  ~TFzbanky() override;

  QLabel* Label1;              // "Soubory z banky"
  DirectoryEdit* DirectoryEdit1;
  QLabel* LMDListBox1Header;   // "    Soubory "
  QListWidget* LMDListBox1;    // statement file names, sorted
  QPushButton* suiButton2;     // "Načíst"
  QPushButton* suiButton1;     // "Zpracování souboru"
  QPushButton* suiButton3;     // "Zpět" ("Tisk /ES")
  TFormStorage* FormStorage1;
  TSestava Sestava1;           // "zbanky.pts" over Dbf1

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

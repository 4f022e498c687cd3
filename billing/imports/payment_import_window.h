#pragma once
// What the two payment-import windows (bank statements, postal payments) share: the folder box, the list of
// the folder's payment files filled by "Načíst", the import of the selected file and the protocol over
// DISKETA.DBF. A window supplies its texts, how it finds its files and how it imports one.
#include <QDialog>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/qt/directory_edit.h"
#include "platform/report/report.h"

class QLabel;
class QListWidget;
class QPushButton;
class QShowEvent;

namespace jidelna {

class TDsDatabase;
class TFormStorage;

// The window's own texts (UTF-8).
struct PaymentImportTexts {
  const char* objectName;     // "Fzbanky"
  const char* title;
  const char* caption;        // of its message boxes
  const char* folderLabel;
  const char* templateName;   // of the protocol
  const char* noFileFound;
  const char* noFileMarked;
};

class PaymentImportWindow : public QDialog {
  Q_OBJECT
 public:
  ~PaymentImportWindow() override;

  QLabel* Label1;
  DirectoryEdit* DirectoryEdit1;
  QLabel* LMDListBox1Header;   // "    Soubory "
  QListWidget* LMDListBox1;    // file names, sorted
  QPushButton* suiButton2;     // "Načíst"
  QPushButton* suiButton1;     // "Zpracování souboru"
  QPushButton* suiButton3;     // "Zpět" ("Tisk /ES")
  TFormStorage* FormStorage1;  // the folder, and the window's state and position
  TSestava Sestava1;           // the protocol over DISKETA.DBF

  void FormShow();
  void suiButton2Click();
  void suiButton1Click();
  void suiButton3Click();

 protected:
  // What an import reports to the window.
  struct Outcome {
    bool ok = false;
    std::string error;      // cp1250: nothing was written
    std::string moveError;  // cp1250: written, but the file was not moved
    int payments = 0;       // of the file: the protocol's parameter line 1
  };

  PaymentImportWindow(TDsDatabase& database, int skolniRokOd, int skolniRokDo, const PaymentImportTexts& texts,
                      QWidget* owner);

  // The payment files of the folder, names as on disk (UTF-8), sorted.
  virtual std::vector<std::string> Files(const std::filesystem::path& folder) = 0;
  virtual Outcome Import(const std::filesystem::path& file) = 0;

  void showEvent(QShowEvent* event) override;

  TDsDatabase& database_;
  int skolniRokOd_;
  int skolniRokDo_;

 private:
  void Build();
  // The protocol over DISKETA.DBF: the preview, or the template editor.
  void ShowProtocol(bool edit);
  std::string Caption() const;

  PaymentImportTexts texts_;
};

}  // namespace jidelna

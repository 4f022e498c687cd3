#pragma once
// The backup window "Záloha dat": the user picks the folder for the archive and starts the backup
// (app/maintenance/backup.h). The chosen folder and the folder edit's start folder are kept by the form storage.
#include <QDialog>
#include <QString>

#include "platform/qt/directory_edit.h"

class QLabel;
class QPushButton;
class QShowEvent;

namespace jidelna {

class TFormStorage;

class TFzaloha : public QDialog {
  Q_OBJECT
 public:
  explicit TFzaloha(QWidget* owner = nullptr);

  QLabel* Label1;               // "Nastavení ukládání souboru pro zálohu"
  DirectoryEdit* DirectoryEdit1;
  QPushButton* suiButton1;      // "Zálohuj"
  QPushButton* suiButton2;      // "Zpět"
  TFormStorage* FormStorage1;

  void FormShow();
  // Backs up into the chosen folder; tells the user the outcome and closes the window on success.
  void suiButton1Click();
  void suiButton2Click();

 protected:
  void showEvent(QShowEvent* event) override;
};

}  // namespace jidelna

#pragma once
// The backup window "Záloha dat": the user picks the folder for the archive and starts the backup
// (app/backup.h). The chosen folder and the folder edit's start folder are kept by the form storage.
#include <QDialog>
#include <QString>

class QLabel;
class QLineEdit;
class QPushButton;
class QShowEvent;
class QToolButton;

namespace jidelna {

class TFormStorage;

// A folder edit: the folder as text, and a button that picks one in a folder dialog opened at the text's
// folder, or at initialDir when the text names none. Both are properties, so the form storage keeps them.
class DirectoryEdit : public QWidget {
  Q_OBJECT
  Q_PROPERTY(QString text READ text WRITE setText)
  Q_PROPERTY(QString initialDir READ initialDir WRITE setInitialDir)
 public:
  explicit DirectoryEdit(QWidget* parent = nullptr);

  QString text() const;
  void setText(const QString& text);
  QString initialDir() const { return initialDir_; }
  void setInitialDir(const QString& folder) { initialDir_ = folder; }

  // Opens the folder dialog (through the message service, so tests can answer it); a chosen folder
  // becomes the text and the next start folder.
  void Browse();

  QLineEdit* edit;
  QToolButton* button;

 private:
  QString initialDir_;
};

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

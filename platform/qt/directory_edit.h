#pragma once
#include <QString>
#include <QWidget>

class QLineEdit;
class QToolButton;

namespace jidelna {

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
  // The text, or empty while the box still shows its prompt (NewFolderBox) instead of a folder.
  QString folder() const;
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

// The folder box of a window that keeps the folder in its form storage as "DirectoryEdit1.Text": named
// DirectoryEdit1, it shows "Vyberte cíl" until a folder is chosen or restored.
DirectoryEdit* NewFolderBox(QWidget* window);

}  // namespace jidelna

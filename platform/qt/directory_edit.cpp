/*
 * Combines a line edit with a "..." button that opens a folder dialog through the message service.
 * A folder chosen there is written to the edit with native separators and kept as the next start
 * folder. folder() returns the text unless it is still the prompt that NewFolderBox puts there.
 */
#include "platform/qt/directory_edit.h"

#include <QDir>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QToolButton>

#include "platform/messages.h"

namespace jidelna {

DirectoryEdit::DirectoryEdit(QWidget* parent) : QWidget(parent) {
  edit = new QLineEdit(this);
  button = new QToolButton(this);
  button->setText("...");
  connect(button, &QToolButton::clicked, this, [this] { Browse(); });
  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(edit);
  layout->addWidget(button);
}

QString DirectoryEdit::text() const { return edit->text(); }
void DirectoryEdit::setText(const QString& text) { edit->setText(text); }

void DirectoryEdit::Browse() {
  // An empty text is checked for separately because QDir("") names the current folder, which
  // always exists.
  const QString start = QDir(text()).exists() && !text().isEmpty() ? text() : initialDir_;
  QFileDialog dialog(this, QString::fromUtf8("Vyberte složku"), start);
  dialog.setFileMode(QFileDialog::Directory);
  dialog.setOption(QFileDialog::ShowDirsOnly);
  // Cancelling or choosing nothing leaves both the text and the start folder as they were.
  if (Messages().ShowModal(dialog) != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return;
  const QString chosen = QDir::toNativeSeparators(dialog.selectedFiles().first());
  setText(chosen);
  initialDir_ = chosen;
}

namespace {

const char* const kPromptUtf8 = "Vyberte cíl";

}  // namespace

QString DirectoryEdit::folder() const {
  const QString shown = text();
  // The text must equal the prompt exactly to count as no folder.
  return shown == QString::fromUtf8(kPromptUtf8) ? QString() : shown;
}

DirectoryEdit* NewFolderBox(QWidget* window) {
  auto* box = new DirectoryEdit(window);
  box->setObjectName("DirectoryEdit1");
  box->setText(QString::fromUtf8(kPromptUtf8));
  return box;
}

}  // namespace jidelna

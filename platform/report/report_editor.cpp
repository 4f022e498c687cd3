/*
 * A dialog for editing a report template as plain text. The constructor strips CRs from the
 * initial text so the editor works with LF lines. Text() turns the edited lines back into CR LF.
 * Save() writes those bytes through RewriteFile and clears the modified flag, and reject() checks
 * that flag to offer saving before closing.
 */
#include "platform/report/report_editor.h"

#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "dbf/file_io.h"
#include "platform/codec.h"
#include "platform/codec_qt.h"
#include "platform/messages.h"

namespace jidelna {

TReportEditor::TReportEditor(std::filesystem::path path, const std::string& name, const std::string& initial,
                             const std::string& noteText, QWidget* parent)
    : QDialog(parent), path_(std::move(path)), name_(name) {
  setObjectName(QStringLiteral("TReportEditor"));
  setWindowTitle(ToQString(Utf8ToCp1250("Šablona sestavy ") + name));
  resize(800, 600);

  noteLabel = new QLabel(ToQString(noteText), this);
  noteLabel->setObjectName(QStringLiteral("noteLabel"));
  noteLabel->setWordWrap(true);
  noteLabel->setVisible(!noteText.empty());

  textEdit = new QPlainTextEdit(this);
  textEdit->setObjectName(QStringLiteral("textEdit"));
  textEdit->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
  textEdit->setLineWrapMode(QPlainTextEdit::NoWrap);
  std::string lines;
  // Only CR is dropped, so "a\r\nb" shows as "a\nb"; Text() adds the CRs back.
  for (char c : initial)
    if (c != '\r') lines += c;
  textEdit->setPlainText(ToQString(lines));
  // Starting unmodified means reject() asks only after the user actually edits.
  textEdit->document()->setModified(false);

  saveButton = new QPushButton(ToQString(Utf8ToCp1250("Uložit")), this);
  saveButton->setObjectName(QStringLiteral("saveButton"));
  closeButton = new QPushButton(ToQString(Utf8ToCp1250("Zavřít")), this);
  closeButton->setObjectName(QStringLiteral("closeButton"));
  // The lambda drops Save()'s result; a failure is already reported inside Save().
  connect(saveButton, &QPushButton::clicked, this, [this] { Save(); });
  connect(closeButton, &QPushButton::clicked, this, &TReportEditor::reject);

  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(saveButton);
  buttons->addWidget(closeButton);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(noteLabel);
  layout->addWidget(textEdit);
  layout->addLayout(buttons);
}

std::string TReportEditor::Text() const {
  std::string plain = FromQString(textEdit->toPlainText());
  std::string out;
  // The extra twentieth of the size leaves room for the CRs inserted before each LF.
  out.reserve(plain.size() + plain.size() / 20);
  for (char c : plain) {
    if (c == '\r') continue;
    if (c == '\n') out += '\r';
    out += c;
  }
  // A non-empty text always ends with a line end ("x" becomes "x\r\n"); an empty text stays empty.
  if (!out.empty() && out.back() != '\n') out += "\r\n";
  return out;
}

bool TReportEditor::Save() {
  const std::string bytes = Text();
  const bool written = RewriteFile(path_.string(), [&bytes](File& out) {
    // Any short write counts as a failure, so the file is never reported saved when incomplete.
    return out.Write(bytes.data(), static_cast<int64_t>(bytes.size())) == static_cast<int64_t>(bytes.size());
  });
  if (!written) {
    ShowError(Utf8ToCp1250("Šablonu sestavy ") + name_ + Utf8ToCp1250(" nelze uložit."));
    return false;
  }
  // Cleared only on success, so a failed save still triggers the question on close.
  textEdit->document()->setModified(false);
  return true;
}

void TReportEditor::reject() {
  // If the text is unchanged or the user answers "Ne", the dialog closes without saving.
  if (textEdit->document()->isModified() &&
      Ask(Utf8ToCp1250("Šablona sestavy ") + name_ + Utf8ToCp1250(" byla změněna. Uložit změny?"),
          kDefaultCaption, "Ano", "Ne") &&
      !Save())
    return;  // the failed save was reported; the text stays for another try
  QDialog::reject();
}

}  // namespace jidelna

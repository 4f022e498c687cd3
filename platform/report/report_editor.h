#pragma once
// The template editor that the print buttons open under "/ES": the template file as plain text, saved in
// cp1250 with CR LF line ends through a temporary file and a rename.
#include <QDialog>
#include <filesystem>
#include <string>

class QLabel;
class QPlainTextEdit;
class QPushButton;

namespace jidelna {

class TReportEditor : public QDialog {
  Q_OBJECT
 public:
  // `text` is what the editor starts with (cp1250); `note` a line above it (empty: none).
  TReportEditor(std::filesystem::path path, const std::string& name, const std::string& text,
                const std::string& note, QWidget* parent = nullptr);

  // The edited text in cp1250, line ends as the file gets them.
  std::string Text() const;
  // Writes the file; false after the error was shown.
  bool Save();

  // Closing with unsaved changes asks whether to save them first.
  void reject() override;

  QLabel* noteLabel;
  QPlainTextEdit* textEdit;
  QPushButton* saveButton;
  QPushButton* closeButton;

 private:
  std::filesystem::path path_;
  std::string name_;
};

}  // namespace jidelna

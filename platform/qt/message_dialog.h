#pragma once
// The program's message box: caption, icon, text and one to three captioned buttons, modal and centred on
// the screen. Button n (objectName "button<n>") ends the dialog with result n; the frame's close button
// with kMessageClosed.
#include <QDialog>

#include "platform/messages.h"

class QPushButton;

namespace jidelna {

class MessageDialog : public QDialog {
  Q_OBJECT
 public:
  explicit MessageDialog(const Message& message, QWidget* parent = nullptr);
  // Button 1..3 as shown, nullptr past the last one.
  QPushButton* Button(int number) const;

 private:
  std::vector<QPushButton*> buttons_;
};

// The real message service: MessageDialog for messages, the window's own modal loop for ShowModal.
class QtMessageService : public MessageService {
 public:
  int Show(const Message& message) override;
  int ShowModal(QDialog& window) override;
  using MessageService::Show;
};

}  // namespace jidelna

#include "platform/qt/scripted_messages.h"

#include <QDialog>
#include <QMetaObject>

namespace jidelna {

ScriptedMessages::ScriptedMessages() : previous_(SetMessageService(this)) {}
ScriptedMessages::~ScriptedMessages() { SetMessageService(previous_); }

std::vector<std::string> ScriptedMessages::Texts() const {
  std::vector<std::string> texts;
  for (const Message& m : shown_) texts.push_back(m.text);
  return texts;
}

void ScriptedMessages::Clear() {
  answers_.clear();
  handlers_.clear();
  shown_.clear();
  modal_windows_.clear();
}

int ScriptedMessages::Show(const Message& message) {
  shown_.push_back(message);
  if (answers_.empty()) return default_answer_;
  int result = answers_.front();
  answers_.pop_front();
  return result;
}

int ScriptedMessages::ShowModal(QDialog& window) {
  std::string name = window.metaObject()->className();
  if (auto colon = name.rfind("::"); colon != std::string::npos) name.erase(0, colon + 2);
  modal_windows_.push_back(name);

  // Taken off the queue first: the handler may show further windows, which take the next handlers.
  ModalHandler handler;
  if (!handlers_.empty()) {
    handler = std::move(handlers_.front());
    handlers_.pop_front();
  }
  window.setResult(0);
  window.show();
  if (handler) handler(window);
  // A window left open is closed as by its frame's close button.
  if (window.isVisible()) window.reject();
  return window.result();
}

}  // namespace jidelna

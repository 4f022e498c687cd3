#include "platform/messages.h"

#include "platform/qt/defaults.h"

namespace jidelna {
namespace {
MessageService* installed = nullptr;
}

int MessageService::Show(const std::string& caption, const std::string& text, MessageIcon icon,
                         std::vector<std::string> buttons) {
  return Show(Message{caption, text, icon, std::move(buttons)});
}

MessageService& Messages() { return installed ? *installed : detail::DefaultMessageService(); }

MessageService* SetMessageService(MessageService* service) {
  MessageService* previous = installed;
  installed = service;
  return previous;
}

void ShowError(const std::string& text, const std::string& caption) {
  Messages().Show(caption, text, MessageIcon::Stop, {"OK"});
}

bool Ask(const std::string& text, const std::string& caption, const std::string& yes, const std::string& no) {
  return Messages().Show(caption, text, MessageIcon::Warning, {yes, no}) == 1;
}

void ShowInfo(const std::string& text, const std::string& caption) {
  Messages().Show(caption, text, MessageIcon::Information, {"OK"});
}

}  // namespace jidelna

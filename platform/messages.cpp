#include "platform/messages.h"

#include "dbf/engine_types.h"
#include "platform/codec.h"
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

void ShowError(const std::exception& error, const std::string& caption) { ShowError(ErrorText(error), caption); }

std::string ErrorText(const std::exception& error, const std::string& kept) {
  const auto* database = dynamic_cast<const EDatabaseError*>(&error);
  const uint8_t code = database && database->Write() != TableWrite::None ? database->Code() : 0;
  if (code != DBF_CANNOT_SEEK && code != DBF_CANNOT_READ && code != DBF_CANNOT_WRITE)
    return kept.empty() ? std::string(error.what()) : error.what() + ("\n" + kept);
  const std::string file = Utf8ToCp1250(database->Table());
  std::string text;
  std::string keptHere;
  switch (database->Write()) {
    case TableWrite::Create:
      text = Utf8ToCp1250("Soubor ") + file +
             Utf8ToCp1250(" nelze založit (nemá jej otevřen jiný program? není disk plný?).");
      keptHere = Utf8ToCp1250("Tabulka nebyla založena.");
      break;
    case TableWrite::Pack:
    case TableWrite::Empty:
      // Both rewrite the file through a temporary one: the old one stays whole.
      text = Utf8ToCp1250("Do souboru ") + file + Utf8ToCp1250(" nelze zapsat (není disk plný?).");
      keptHere = Utf8ToCp1250("Soubor zůstal beze změny.");
      break;
    default:
      // No rollback: what the action wrote before stays.
      text = Utf8ToCp1250("Do souboru ") + file + Utf8ToCp1250(" nelze zapsat (není disk plný?).");
      keptHere = Utf8ToCp1250("Změna, při které se to stalo, nemusí být uložena; co bylo zapsáno před ní, zůstává.");
      break;
  }
  return text + "\n" + (kept.empty() ? keptHere : kept);
}

bool Ask(const std::string& text, const std::string& caption, const std::string& yes, const std::string& no) {
  return Messages().Show(caption, text, MessageIcon::Warning, {yes, no}) == 1;
}

void ShowInfo(const std::string& text, const std::string& caption) {
  Messages().Show(caption, text, MessageIcon::Information, {"OK"});
}

}  // namespace jidelna

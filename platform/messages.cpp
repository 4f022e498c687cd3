#include "platform/messages.h"

#include "dbf/engine_types.h"
#include "dbf/file_io.h"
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

namespace {

// Codes that say the file itself failed (and not that the program misused the engine).
bool FileFailed(uint8_t code) {
  switch (code) {
    case 1: case DBF_CANNOT_OPEN: case DBF_CANNOT_SEEK: case DBF_CANNOT_READ: case 5: case DBF_CANNOT_WRITE:
    case DBF_OBJECT_LOCKED: case DBF_CRYPTED: case DBF_INVALID_FILE:
      return true;
    default:
      return false;
  }
}

// Why, when the file system shows nothing wrong with the name: what the engine's code tells, and for an open
// or a lock that failed, whether another program holds the file.
std::string ReasonOfCode(const std::string& path, uint8_t code) {
  if ((code == DBF_CANNOT_OPEN || code == DBF_OBJECT_LOCKED) && HeldByAnotherOpen(path))
    return Utf8ToCp1250("má jej otevřen jiný program");
  switch (code) {
    case DBF_OBJECT_LOCKED:
      return Utf8ToCp1250("zapisuje do něj právě jiný program");
    case DBF_INVALID_FILE:
      return Utf8ToCp1250("není to tabulka dBASE");
    case DBF_CRYPTED:
      return Utf8ToCp1250("je zašifrovaný");
    default:
      return "";
  }
}

}  // namespace

std::string ErrorText(const std::exception& error, const std::string& kept) {
  const auto* database = dynamic_cast<const EDatabaseError*>(&error);
  const TableWrite doing = database && !database->Table().empty() ? database->Write() : TableWrite::None;
  const bool opening = doing == TableWrite::Open || doing == TableWrite::OpenToRead || doing == TableWrite::Read;
  if (doing == TableWrite::None || (!opening && !FileFailed(database->Code())))
    return kept.empty() ? std::string(error.what()) : error.what() + ("\n" + kept);
  const std::string& path = database->Table();
  const std::string file = Utf8ToCp1250(path);
  // Why, as the file system shows it now: what stands under the name, a missing file, missing permissions,
  // another program holding it.
  FileUse use = FileUse::Write;
  if (doing == TableWrite::Open || doing == TableWrite::OpenToRead) use = FileUse::Open;
  if (doing == TableWrite::Read) use = FileUse::Read;
  if (doing == TableWrite::Create || doing == TableWrite::Pack || doing == TableWrite::Empty) use = FileUse::Replace;
  std::string why = FileFailureReason(path, use, doing != TableWrite::OpenToRead && doing != TableWrite::Read);
  if (why.empty()) why = ReasonOfCode(path, database->Code());
  std::string text;
  std::string keptHere;
  switch (doing) {
    case TableWrite::Open:
    case TableWrite::OpenToRead:
    case TableWrite::Read:
      text = FileFailureText(file, use, why.empty() ? Utf8ToCp1250("je poškozený nebo jej nelze přečíst z disku") : why);
      break;
    case TableWrite::Create:
      text = Utf8ToCp1250("Soubor ") + file + Utf8ToCp1250(" nelze založit") +
             (why.empty() ? Utf8ToCp1250(" (nemá jej otevřen jiný program? není disk plný?).") : ": " + why + ".");
      keptHere = Utf8ToCp1250("Tabulka nebyla založena.");
      break;
    case TableWrite::Pack:
    case TableWrite::Empty:
      // Both rewrite the file through a temporary one: the old one stays whole.
      text = Utf8ToCp1250("Do souboru ") + file + Utf8ToCp1250(" nelze zapsat") +
             (why.empty() ? Utf8ToCp1250(" (není disk plný?).") : ": " + why + ".");
      keptHere = Utf8ToCp1250("Soubor zůstal beze změny.");
      break;
    default:
      // No rollback: what the action wrote before stays.
      text = Utf8ToCp1250("Do souboru ") + file + Utf8ToCp1250(" nelze zapsat") +
             (why.empty() ? Utf8ToCp1250(" (není disk plný?).") : ": " + why + ".");
      keptHere = Utf8ToCp1250("Změna, při které se to stalo, nemusí být uložena; co bylo zapsáno před ní, zůstává.");
      break;
  }
  const std::string& last = kept.empty() ? keptHere : kept;
  return last.empty() ? text : text + "\n" + last;
}

bool Ask(const std::string& text, const std::string& caption, const std::string& yes, const std::string& no) {
  return Messages().Show(caption, text, MessageIcon::Warning, {yes, no}) == 1;
}

void ShowInfo(const std::string& text, const std::string& caption) {
  Messages().Show(caption, text, MessageIcon::Information, {"OK"});
}

}  // namespace jidelna

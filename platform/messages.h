#pragma once
// The program's one message service: every message box and every modal showing of a window goes through
// Messages(), so tests install ScriptedMessages (platform/qt/scripted_messages.h) and never block.
// All texts are cp1250.
#include <exception>
#include <string>
#include <vector>

class QDialog;

namespace jidelna {

enum class MessageIcon { Information, Warning, Stop, Question };

// Result of a message box closed by its frame's close button (or Escape) instead of a button.
inline constexpr int kMessageClosed = 0;

inline constexpr const char* kDefaultCaption = "Pozor";

struct Message {
  std::string caption = kDefaultCaption;
  std::string text;  // lines separated by "\n" (a "\r" also breaks the line)
  MessageIcon icon = MessageIcon::Information;
  std::vector<std::string> buttons{"OK"};  // one to three captions; results 1, 2, 3 in this order

  friend bool operator==(const Message&, const Message&) = default;
};

class MessageService {
 public:
  virtual ~MessageService() = default;
  // Shows the box modally; returns 1..3 for the pressed button, kMessageClosed for the frame's close button.
  virtual int Show(const Message& message) = 0;
  // Shows the window modally and returns its result (QDialog::done); the window stays alive for the caller.
  virtual int ShowModal(QDialog& window) = 0;

  int Show(const std::string& caption, const std::string& text, MessageIcon icon,
           std::vector<std::string> buttons = {"OK"});
};

// The installed service; the Qt dialogs unless a test installed another.
MessageService& Messages();
// Installs a service for the whole program; nullptr restores the Qt dialogs. Returns the previous one.
MessageService* SetMessageService(MessageService* service);

// The program's three conventions.
// A refusal or an error: one button "OK", stop icon.
void ShowError(const std::string& text, const std::string& caption = kDefaultCaption);
// An error that ended an action, in the words of ErrorText.
void ShowError(const std::exception& error, const std::string& caption = kDefaultCaption);

// What the user reads of an error that ended an action: a table the storage layer could not open, read or
// write is named in Czech with the reason the file system shows at this moment (a folder, a pipe or a link
// of another account under its name, a missing file, no permission, another program holding it) and, for a
// write, what stayed as it was; its exception keeps the engine's message. Any other error reads as its
// message. An action that knows better what it kept (it took its writes back, say) says so in `kept`, which
// then stands in the last line.
std::string ErrorText(const std::exception& error, const std::string& kept = {});
// A question: two buttons, warning icon; true when the first (confirming) button was pressed.
bool Ask(const std::string& text, const std::string& caption = kDefaultCaption, const std::string& yes = "OK",
         const std::string& no = "Zp\xEC" "t");
// A success note: one button "OK", information icon.
void ShowInfo(const std::string& text, const std::string& caption = kDefaultCaption);

}  // namespace jidelna

#pragma once
// Test double of the message service: answers message boxes from a queue and records them, and instead of a
// modal loop hands each window shown modally to a scripted handler. Installs itself while it lives.
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "platform/messages.h"

namespace jidelna {

class ScriptedMessages : public MessageService {
 public:
  // Acts on the window as the user would (sets controls, clicks buttons) and closes it with a result
  // (done/accept/reject, or a button that does so).
  using ModalHandler = std::function<void(QDialog& window)>;

  ScriptedMessages();
  ~ScriptedMessages() override;
  ScriptedMessages(const ScriptedMessages&) = delete;
  ScriptedMessages& operator=(const ScriptedMessages&) = delete;

  // The result of the next unanswered message box; when the queue is empty the default answer (1) is given.
  void Answer(int result) { answers_.push_back(result); }
  void SetDefaultAnswer(int result) { default_answer_ = result; }
  // The handler of the next window shown modally. Without one the window is shown and closed at once (result 0).
  void OnModal(ModalHandler handler) { handlers_.push_back(std::move(handler)); }

  const std::vector<Message>& Shown() const { return shown_; }
  // Texts of the recorded messages, in order.
  std::vector<std::string> Texts() const;
  // Class names (without namespace) of the windows shown modally, in order.
  const std::vector<std::string>& ModalWindows() const { return modal_windows_; }
  // Answers and handlers queued but not used.
  size_t UnusedAnswers() const { return answers_.size(); }
  size_t UnusedHandlers() const { return handlers_.size(); }
  void Clear();

  int Show(const Message& message) override;
  // Shows the window (its show handler runs), runs the handler, closes the window if still open, and
  // returns the window's result. As with the real loop, the caller owns the window (no WA_DeleteOnClose).
  int ShowModal(QDialog& window) override;
  using MessageService::Show;

 private:
  std::deque<int> answers_;
  std::deque<ModalHandler> handlers_;
  int default_answer_ = 1;
  std::vector<Message> shown_;
  std::vector<std::string> modal_windows_;
  MessageService* previous_;
};

}  // namespace jidelna

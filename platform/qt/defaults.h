#pragma once
// The real services behind the global accessors, used when no test double is installed.
#include "platform/messages.h"
#include "platform/pause.h"
#include "platform/shell.h"
#include "platform/timer.h"

namespace jidelna::detail {

MessageService& DefaultMessageService();
Pauser& DefaultPauser();
DocumentOpener& DefaultDocumentOpener();
std::unique_ptr<Timer::Engine> MakeRealTimerEngine(Timer& timer);

}  // namespace jidelna::detail

#include "platform/timer.h"

#include <algorithm>

#include "platform/qt/defaults.h"

namespace jidelna {
namespace {
ManualTimers* manual = nullptr;
}

Timer::Timer() {
  if (manual) {
    manual->timers_.push_back(this);
  } else {
    engine_ = detail::MakeRealTimerEngine(*this);
  }
}

Timer::~Timer() {
  // A ManualTimers that outlives the timer must forget it; one installed later never knew it.
  for (ManualTimers* m = manual; m; m = m->previous_) {
    std::erase(m->timers_, this);
  }
}

void Timer::SetInterval(int milliseconds) {
  interval_ = milliseconds;
  if (active_ && engine_) engine_->Start(interval_);
}

void Timer::Start() {
  active_ = true;
  if (engine_) engine_->Start(interval_);
}

void Timer::Stop() {
  active_ = false;
  if (engine_) engine_->Stop();
}

void Timer::Fire() {
  if (active_ && handler_) handler_();
}

ManualTimers::ManualTimers() : previous_(manual) { manual = this; }

ManualTimers::~ManualTimers() { manual = previous_; }

int ManualTimers::FireActive() {
  // The handlers may stop, start or destroy timers; fire from a copy and check each is still known.
  std::vector<Timer*> snapshot = timers_;
  int fired = 0;
  for (Timer* timer : snapshot) {
    if (std::find(timers_.begin(), timers_.end(), timer) == timers_.end() || !timer->Active()) continue;
    timer->Fire();
    ++fired;
  }
  return fired;
}

}  // namespace jidelna

/*
 * Keeps one process-wide pointer to the installed clock, and CurrentClock falls back to the system
 * clock while that pointer is null. FixedClock installs itself when constructed and puts back the
 * clock it replaced when destroyed, so nested fixed clocks restore correctly only when they end in
 * reverse order.
 */
#include "platform/clock.h"

#include <chrono>
#include <ctime>

namespace jidelna {
namespace {
SystemClock system_clock;
Clock* installed = nullptr;
}  // namespace

TDateTime SystemClock::Now() const {
  auto now = std::chrono::system_clock::now();
  std::time_t seconds = std::chrono::system_clock::to_time_t(now);
  // The milliseconds within the current second, which to_time_t drops.
  int msec = static_cast<int>(
      std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000);
  std::tm local{};
  localtime_r(&seconds, &local);
  return EncodeDateTime(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min,
                        // a leap second shows as the last second of the minute
                        local.tm_sec > 59 ? 59 : local.tm_sec, msec);
}

FixedClock::FixedClock(TDateTime now) : now_(now), previous_(SetClock(this)) {}
FixedClock::~FixedClock() { SetClock(previous_); }

Clock& CurrentClock() { return installed ? *installed : system_clock; }

Clock* SetClock(Clock* clock) {
  Clock* previous = installed;
  installed = clock;
  return previous;
}

}  // namespace jidelna

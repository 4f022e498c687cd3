#pragma once
// "Today" and "now" of the program, injectable so tests run on a fixed date.
#include "dbf/datetime.h"

namespace jidelna {

class Clock {
 public:
  virtual ~Clock() = default;
  virtual TDateTime Now() const = 0;
  TDateTime Today() const { return DateOf(Now()); }
};

// The computer's local time.
class SystemClock : public Clock {
 public:
  TDateTime Now() const override;
};

// A clock that stands still until moved; installs itself while it lives.
class FixedClock : public Clock {
 public:
  explicit FixedClock(TDateTime now);
  ~FixedClock() override;
  FixedClock(const FixedClock&) = delete;
  FixedClock& operator=(const FixedClock&) = delete;

  TDateTime Now() const override { return now_; }
  void Set(TDateTime now) { now_ = now; }
  void AdvanceSeconds(double seconds) { now_.value += seconds / 86400.0; }

 private:
  TDateTime now_;
  Clock* previous_;
};

Clock& CurrentClock();
// nullptr restores the system clock. Returns the previous one.
Clock* SetClock(Clock* clock);

inline TDateTime Now() { return CurrentClock().Now(); }
inline TDateTime Today() { return CurrentClock().Today(); }

}  // namespace jidelna

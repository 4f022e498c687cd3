#pragma once
// A timer as the windows use it: interval, start, stop, a handler on timeout; it fires repeatedly until stopped.
// While a ManualTimers lives, new timers never fire by themselves: the test fires them by hand.
#include <functional>
#include <memory>
#include <vector>

namespace jidelna {

class Timer {
 public:
  Timer();
  ~Timer();
  Timer(const Timer&) = delete;
  Timer& operator=(const Timer&) = delete;

  void SetInterval(int milliseconds);
  int Interval() const { return interval_; }
  void SetOnTimeout(std::function<void()> handler) { handler_ = std::move(handler); }
  // Starts, or restarts the interval when running.
  void Start();
  void Stop();
  bool Active() const { return active_; }
  // Runs the handler as when the interval has passed; nothing when stopped.
  void Fire();

  // What really counts the time (a QTimer, or nothing under ManualTimers).
  class Engine {
   public:
    virtual ~Engine() = default;
    virtual void Start(int milliseconds) = 0;
    virtual void Stop() = 0;
  };

 private:
  int interval_ = 1000;
  bool active_ = false;
  std::function<void()> handler_;
  std::unique_ptr<Engine> engine_;
};

// Timers made while this lives are fired by hand; installs itself while it lives.
class ManualTimers {
 public:
  ManualTimers();
  ~ManualTimers();
  ManualTimers(const ManualTimers&) = delete;
  ManualTimers& operator=(const ManualTimers&) = delete;

  // Timers made under this and still alive, in order of making.
  const std::vector<Timer*>& Timers() const { return timers_; }
  // Fires every active timer once; returns how many fired.
  int FireActive();

 private:
  friend class Timer;
  std::vector<Timer*> timers_;
  ManualTimers* previous_;
};

}  // namespace jidelna

#pragma once
// Waits that keep the windows alive: a pause of N milliseconds that goes on processing window messages, and
// letting pending messages be processed once. Tests install RecordedPauses, which returns at once.
#include <functional>
#include <vector>

#include "platform/progress.h"

namespace jidelna {

class Pauser {
 public:
  virtual ~Pauser() = default;
  virtual void Pause(int milliseconds) = 0;
  virtual void ProcessMessages() = 0;
  // Ends the pauses running now (the waits have been left).
  virtual void EndRunningPauses() {}
};

// Returns from every pause at once, recording it; installs itself while it lives.
class RecordedPauses : public Pauser {
 public:
  RecordedPauses();
  ~RecordedPauses() override;
  RecordedPauses(const RecordedPauses&) = delete;
  RecordedPauses& operator=(const RecordedPauses&) = delete;

  void Pause(int milliseconds) override;
  void ProcessMessages() override { ++processed_; }

  // Called on every pause with its length, e.g. for a peer to answer during the wait or to move a FixedClock.
  void OnPause(std::function<void(int milliseconds)> hook) { hook_ = std::move(hook); }
  const std::vector<int>& Pauses() const { return pauses_; }
  long long TotalMilliseconds() const;
  int ProcessedCount() const { return processed_; }

 private:
  std::vector<int> pauses_;
  int processed_ = 0;
  std::function<void(int)> hook_;
  Pauser* previous_;
};

Pauser& CurrentPauser();
// nullptr restores the real one (Qt's event loop). Returns the previous one.
Pauser* SetPauser(Pauser* pauser);

// Leaving the waits: the user has closed the window whose run waits for a peer. From then on every pause,
// the running one too, returns at once as if its time had passed, until the run ends and calls
// ResumeWaits(); the run then ends as it does when no answer comes in time.
void LeaveWaits();
void ResumeWaits();
bool WaitsLeft();

inline void Pause(int milliseconds) {
  if (!WaitsLeft()) CurrentPauser().Pause(milliseconds);
}
inline void ProcessMessages() { CurrentPauser().ProcessMessages(); }

// A run's progress shown nowhere, but the window stays responsive: messages are processed at every step.
class ResponsiveProgress : public Progress {
 public:
  void Step(int) override { ProcessMessages(); }
};

}  // namespace jidelna

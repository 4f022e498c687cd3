/*
 * Holds the pauser the program uses now and a flag that makes every pause return at once. The flag
 * is process-wide and holds until ResumeWaits clears it.
 */
#include "platform/pause.h"

#include <numeric>

#include "platform/qt/defaults.h"

namespace jidelna {
namespace {
Pauser* installed = nullptr;
bool waitsLeft = false;
}  // namespace

// The flag is set first, so the pauses that follow return at once while the running ones are
// ended.
void LeaveWaits() {
  waitsLeft = true;
  CurrentPauser().EndRunningPauses();
}

void ResumeWaits() { waitsLeft = false; }

bool WaitsLeft() { return waitsLeft; }

// Installs itself on construction and restores the previous pauser on destruction, so nested
// instances must end in reverse order.
RecordedPauses::RecordedPauses() : previous_(SetPauser(this)) {}
RecordedPauses::~RecordedPauses() { SetPauser(previous_); }

void RecordedPauses::Pause(int milliseconds) {
  pauses_.push_back(milliseconds);
  if (hook_) hook_(milliseconds);
}

long long RecordedPauses::TotalMilliseconds() const {
  // The 0LL start makes the sum accumulate in long long.
  return std::accumulate(pauses_.begin(), pauses_.end(), 0LL);
}

Pauser& CurrentPauser() { return installed ? *installed : detail::DefaultPauser(); }

Pauser* SetPauser(Pauser* pauser) {
  Pauser* previous = installed;
  installed = pauser;
  return previous;
}

}  // namespace jidelna

#include "platform/freed_memory.h"

#include <malloc.h>

namespace jidelna {

void KeepFreedMemoryForNextRun() {
  // Blocks up to this size come from the process's own heap, and freed ones stay there until this much lies
  // free at its end: a run's rows and sort tables (tens of megabytes at 10,000 diners) are found again.
  constexpr int kKeptBlock = 64 << 20;
  mallopt(M_MMAP_THRESHOLD, kKeptBlock);
  mallopt(M_TRIM_THRESHOLD, 2 * kKeptBlock);
}

}  // namespace jidelna

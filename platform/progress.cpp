/*
 * A single static Progress whose default methods report nothing.
 */
#include "platform/progress.h"

namespace jidelna {

Progress& NoProgress() {
  static Progress none;
  return none;
}

}  // namespace jidelna

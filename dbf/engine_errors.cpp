#include "dbf/engine_types.h"

namespace jidelna {

namespace {
// Indexed by the engine's result code.
const char* const kEngineErrorMessages[] = {
    "",                                   // 0
    "Unknown error",                      // placeholder until the full table lands
};
}  // namespace

const char* EngineErrorMessage(uint8_t code) {
  const unsigned index = code & 0x7F;
  return index < sizeof kEngineErrorMessages / sizeof *kEngineErrorMessages ? kEngineErrorMessages[index]
                                                                              : "Unknown error";
}

void RaiseDbfError(uint8_t code) {
  if (code != 0) throw EDatabaseError(EngineErrorMessage(code));
}

}  // namespace jidelna

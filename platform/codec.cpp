#include "platform/codec.h"

namespace jidelna {
// Placeholder: the full table comes with the platform work.
std::string Cp1250ToUtf8(const std::string& cp1250) { return cp1250; }
std::string Utf8ToCp1250(const std::string& utf8) { return utf8; }
}  // namespace jidelna

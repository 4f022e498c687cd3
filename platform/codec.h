#pragma once
// The one conversion between the program's text (Windows code page 1250 bytes) and Unicode (UTF-8),
// used at the Qt widget boundary and in tests.
#include <string>

namespace jidelna {

std::string Cp1250ToUtf8(const std::string& cp1250);
std::string Utf8ToCp1250(const std::string& utf8);

}  // namespace jidelna

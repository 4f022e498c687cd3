#pragma once
// Trimming of the program's cp1250 text: the blanks that pad fixed-width fields, or any other given bytes.
#include <string>
#include <string_view>

namespace jidelna {

std::string TrimRight(std::string text, std::string_view bytes = " ");
std::string Trim(std::string text, std::string_view bytes = " ");

}  // namespace jidelna

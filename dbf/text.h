#pragma once
// Helpers for the program's cp1250 text: trimming the blanks that pad fixed-width fields (or any other given
// bytes), and the base letter of a letter with a diacritic.
#include <string>
#include <string_view>

namespace jidelna {

std::string TrimRight(std::string text, std::string_view bytes = " ");
std::string_view TrimRightView(std::string_view text, std::string_view bytes = " ");
std::string Trim(std::string text, std::string_view bytes = " ");

// The letter without its diacritic, in the same case ("Č" gives "C", "ů" gives "u"); every other byte
// (ASCII, punctuation, symbols, ß, ×, ÷, the undefined bytes) is returned as it is.
char BaseLetterCp1250(char c);

}  // namespace jidelna

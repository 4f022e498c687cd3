/*
 * Trims padding bytes from text and maps cp1250 bytes to their base letters. Bytes below 0x80
 * bypass the table, and the rest index it at byte - 0x80. Trim builds on TrimRight, which builds
 * on TrimRightView.
 */
#include "dbf/text.h"

#include <array>

namespace jidelna {

namespace {

// Replacement of each byte 0x80..0xFF; a byte that is not a letter with a diacritic maps to itself.
constexpr std::array<unsigned char, 128> kBaseLetter = {
    0x80, 0x81, 0x82, 0x83, 0x84, 0x85, 0x86, 0x87, 0x88, 0x89, 'S',  0x8B, 'S', 'T',  'Z',  'Z',   // 8_
    0x90, 0x91, 0x92, 0x93, 0x94, 0x95, 0x96, 0x97, 0x98, 0x99, 's',  0x9B, 's', 't',  'z',  'z',   // 9_
    0xA0, 0xA1, 0xA2, 'L',  0xA4, 'A',  0xA6, 0xA7, 0xA8, 0xA9, 'S',  0xAB, 0xAC, 0xAD, 0xAE, 'Z', // A_
    0xB0, 0xB1, 0xB2, 'l',  0xB4, 0xB5, 0xB6, 0xB7, 0xB8, 'a',  's',  0xBB, 'L', 0xBD, 'l',  'z',   // B_
    'R',  'A',  'A',  'A',  'A',  'L',  'C',  'C',  'C',  'E',  'E',  'E',  'E', 'I',  'I',  'D',   // C_
    'D',  'N',  'N',  'O',  'O',  'O',  'O',  0xD7, 'R',  'U',  'U',  'U',  'U', 'Y',  'T',  0xDF,  // D_
    'r',  'a',  'a',  'a',  'a',  'l',  'c',  'c',  'c',  'e',  'e',  'e',  'e', 'i',  'i',  'd',   // E_
    'd',  'n',  'n',  'o',  'o',  'o',  'o',  0xF7, 'r',  'u',  'u',  'u',  'u', 'y',  't',  0xFF,  // F_
};

}  // namespace

char BaseLetterCp1250(char c) {
  const auto byte = static_cast<unsigned char>(c);
  return byte < 0x80 ? c : static_cast<char>(kBaseLetter[byte - 0x80]);
}

std::string TrimRight(std::string text, std::string_view bytes) {
  // Shortens the owned string in place to the length of the trimmed view instead of building a new
  // string.
  text.resize(TrimRightView(text, bytes).size());
  return text;
}

std::string_view TrimRightView(std::string_view text, std::string_view bytes) {
  // npos means every byte is a trim byte, so the result is empty: "   " gives "", while "ab  "
  // gives "ab".
  const size_t last = text.find_last_not_of(bytes);
  return text.substr(0, last == std::string_view::npos ? 0 : last + 1);
}

std::string Trim(std::string text, std::string_view bytes) {
  // The right side is trimmed first, then the left: "  ab  " becomes "  ab", then "ab". An
  // all-blank text ends up empty.
  text = TrimRight(std::move(text), bytes);
  return text.erase(0, text.find_first_not_of(bytes) == std::string::npos ? text.size()
                                                                          : text.find_first_not_of(bytes));
}

}  // namespace jidelna

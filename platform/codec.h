#pragma once
// The one conversion between the program's text (Windows code page 1250 bytes) and Unicode, used at the
// Qt widget boundary (platform/codec_qt.h) and in tests.
//
// Every byte has a Unicode character: the five bytes that code page 1250 leaves undefined (0x81, 0x83,
// 0x88, 0x90, 0x98) stand for the C1 controls of the same number, so any byte string survives the way to
// UTF-8 and back unchanged. On the way back, a character that has no byte in code page 1250 and each
// malformed piece of UTF-8 become "?".
#include <string>

namespace jidelna {

std::string Cp1250ToUtf8(const std::string& cp1250);
std::string Utf8ToCp1250(const std::string& utf8);

// The character of one byte.
char32_t Cp1250ToUnicode(unsigned char byte);
// The byte of one character, or -1 when code page 1250 has none.
int UnicodeToCp1250(char32_t ch);

// What a character without a byte becomes.
inline constexpr char kCp1250Replacement = '?';

}  // namespace jidelna

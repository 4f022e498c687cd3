/*
 * Converts between cp1250 bytes and UTF-8 by way of Unicode code points. Decoding a byte is a
 * direct lookup in kHighHalf. Encoding a character searches Reverse, which holds the same table as
 * pairs sorted by character and is built once on first use. Utf8ToCp1250 reads one character at a
 * time with DecodeUtf8 and writes kCp1250Replacement for each malformed piece and for each
 * character that has no byte.
 */
#include "platform/codec.h"

#include <algorithm>
#include <array>
#include <utility>

namespace jidelna {

namespace {

// Characters of the bytes 0x80..0xFF; the undefined bytes keep their own number.
constexpr std::array<char16_t, 128> kHighHalf = {
    0x20AC, 0x0081, 0x201A, 0x0083, 0x201E, 0x2026, 0x2020, 0x2021,  // 80
    0x0088, 0x2030, 0x0160, 0x2039, 0x015A, 0x0164, 0x017D, 0x0179,  // 88
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,  // 90
    0x0098, 0x2122, 0x0161, 0x203A, 0x015B, 0x0165, 0x017E, 0x017A,  // 98
    0x00A0, 0x02C7, 0x02D8, 0x0141, 0x00A4, 0x0104, 0x00A6, 0x00A7,  // A0
    0x00A8, 0x00A9, 0x015E, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x017B,  // A8
    0x00B0, 0x00B1, 0x02DB, 0x0142, 0x00B4, 0x00B5, 0x00B6, 0x00B7,  // B0
    0x00B8, 0x0105, 0x015F, 0x00BB, 0x013D, 0x02DD, 0x013E, 0x017C,  // B8
    0x0154, 0x00C1, 0x00C2, 0x0102, 0x00C4, 0x0139, 0x0106, 0x00C7,  // C0
    0x010C, 0x00C9, 0x0118, 0x00CB, 0x011A, 0x00CD, 0x00CE, 0x010E,  // C8
    0x0110, 0x0143, 0x0147, 0x00D3, 0x00D4, 0x0150, 0x00D6, 0x00D7,  // D0
    0x0158, 0x016E, 0x00DA, 0x0170, 0x00DC, 0x00DD, 0x0162, 0x00DF,  // D8
    0x0155, 0x00E1, 0x00E2, 0x0103, 0x00E4, 0x013A, 0x0107, 0x00E7,  // E0
    0x010D, 0x00E9, 0x0119, 0x00EB, 0x011B, 0x00ED, 0x00EE, 0x010F,  // E8
    0x0111, 0x0144, 0x0148, 0x00F3, 0x00F4, 0x0151, 0x00F6, 0x00F7,  // F0
    0x0159, 0x016F, 0x00FA, 0x0171, 0x00FC, 0x00FD, 0x0163, 0x02D9,  // F8
};

using ReverseTable = std::array<std::pair<char16_t, unsigned char>, 128>;

const ReverseTable& Reverse() {
  static const ReverseTable table = [] {
    ReverseTable t{};
    for (int i = 0; i < 128; ++i) t[i] = {kHighHalf[i], static_cast<unsigned char>(0x80 + i)};
    // Sorting by character, then by byte, lets UnicodeToCp1250 binary-search the table with
    // lower_bound.
    std::sort(t.begin(), t.end());
    return t;
  }();
  return table;
}

// Writes at most three bytes, because every character it is given comes from Cp1250ToUnicode and
// is at most 0xFFFF. For example, 0xE9 gives 0xC3 0xA9.
void AppendUtf8(std::string& out, char32_t ch) {
  if (ch < 0x80) {
    out += static_cast<char>(ch);
  } else if (ch < 0x800) {
    out += static_cast<char>(0xC0 | (ch >> 6));
    out += static_cast<char>(0x80 | (ch & 0x3F));
  } else {
    out += static_cast<char>(0xE0 | (ch >> 12));
    out += static_cast<char>(0x80 | ((ch >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (ch & 0x3F));
  }
}

// Decodes one character at text[i] and advances i. A malformed sequence yields nothing (returns false)
// and advances only past its longest valid start, so the next character is not swallowed: each such
// piece becomes one replacement.
bool DecodeUtf8(const std::string& text, size_t& i, char32_t& ch) {
  auto byte = [&](size_t k) { return static_cast<unsigned char>(text[k]); };
  unsigned char lead = byte(i++);
  if (lead < 0x80) {
    ch = lead;
    return true;
  }
  int length;
  // The second byte's range rules out overlong forms, surrogates and values past U+10FFFF.
  unsigned char low = 0x80, high = 0xBF;
  // Lead bytes 0x80..0xC1 and 0xF5..0xFF fall through to the else branch and are refused after
  // only the lead byte is consumed.
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2, ch = lead & 0x1F;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3, ch = lead & 0x0F;
    if (lead == 0xE0) low = 0xA0;
    if (lead == 0xED) high = 0x9F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4, ch = lead & 0x07;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;
  } else {
    return false;
  }
  for (int k = 1; k < length; ++k) {
    // A bad or missing continuation byte is not consumed, so it starts the next decode: E2 82 41
    // gives one failure for E2 82 and then "A".
    if (i >= text.size()) return false;
    unsigned char b = byte(i);
    if (k == 1 ? (b < low || b > high) : (b & 0xC0) != 0x80) return false;
    ch = (ch << 6) | (b & 0x3F);
    ++i;
  }
  return true;
}

}  // namespace

char32_t Cp1250ToUnicode(unsigned char byte) { return byte < 0x80 ? byte : kHighHalf[byte - 0x80]; }

int UnicodeToCp1250(char32_t ch) {
  if (ch < 0x80) return static_cast<int>(ch);
  // Returning early for values above the table's 16-bit range also stops the char16_t cast below
  // from wrapping such a value onto an unrelated entry.
  if (ch > 0xFFFF) return -1;
  const ReverseTable& t = Reverse();
  auto it = std::lower_bound(t.begin(), t.end(), std::make_pair(static_cast<char16_t>(ch), uint8_t{0}));
  // lower_bound with byte 0 lands on the first pair for this character, if there is one.
  if (it == t.end() || it->first != ch) return -1;
  return it->second;
}

std::string Cp1250ToUtf8(const std::string& cp1250) {
  std::string out;
  // Leaves room for some multi-byte characters; this is only a reservation.
  out.reserve(cp1250.size() + cp1250.size() / 4);
  for (char c : cp1250) AppendUtf8(out, Cp1250ToUnicode(static_cast<unsigned char>(c)));
  return out;
}

std::string Utf8ToCp1250(const std::string& utf8) {
  std::string out;
  out.reserve(utf8.size());
  size_t i = 0;
  while (i < utf8.size()) {
    char32_t ch;
    // A valid four-byte sequence decodes to a value above 0xFFFF, so it also becomes the
    // replacement.
    int byte = DecodeUtf8(utf8, i, ch) ? UnicodeToCp1250(ch) : -1;
    out += byte < 0 ? kCp1250Replacement : static_cast<char>(byte);
  }
  return out;
}

}  // namespace jidelna

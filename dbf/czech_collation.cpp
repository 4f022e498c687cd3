#include "dbf/czech_collation.h"

#include <array>
#include <cstdint>

#include "dbf/filter_parser.h"
#include "dbf/text.h"

namespace jidelna {

namespace {

// Capitals of cp1250 that the Czech alphabet lists as letters of their own.
constexpr unsigned char kCapitalCCaron = 0xC8, kCapitalRCaron = 0xD8, kCapitalSCaron = 0x8A,
                        kCapitalZCaron = 0x8E;

// Per byte: its capital and the capital's base letter, made once from the program's case and base-letter
// tables.
struct LetterTables {
  std::array<unsigned char, 256> upper{};
  std::array<unsigned char, 256> base{};
  LetterTables() {
    for (int i = 0; i < 256; ++i) {
      upper[i] = static_cast<unsigned char>(UpperCp1250(static_cast<char>(i)));
      base[i] = static_cast<unsigned char>(BaseLetterCp1250(static_cast<char>(upper[i])));
    }
  }
};

const LetterTables& Letters() {
  static const LetterTables tables;
  return tables;
}

// One collation element on three levels: the letter, then its diacritic, then its case (small first).
struct Weight {
  uint16_t primary, secondary, tertiary;
};

uint16_t LetterWeight(unsigned char base) { return static_cast<uint16_t>(1000 + (base - 'A') * 4); }

// Walks a text element by element; "ch" is one element. Trailing blanks end the text unless they count.
class Elements {
 public:
  explicit Elements(std::string_view text, bool blanksCount = false) : text_(text) {
    if (blanksCount) return;
    while (!text_.empty() && text_.back() == ' ') text_.remove_suffix(1);
  }
  bool Next(Weight& w) {
    if (pos_ >= text_.size()) return false;
    const LetterTables& t = Letters();
    const auto c = static_cast<unsigned char>(text_[pos_]);
    const unsigned char u = t.upper[c], b = t.base[c];
    const uint16_t capital = c == u ? 1 : 0;
    ++pos_;
    if (b >= 'A' && b <= 'Z') {
      if (u == 'C' && pos_ < text_.size() && t.upper[static_cast<unsigned char>(text_[pos_])] == 'H') {
        const auto h = static_cast<unsigned char>(text_[pos_++]);
        w = {static_cast<uint16_t>(LetterWeight('H') + 2), 0,
             static_cast<uint16_t>(capital * 2 + (h == t.upper[h] ? 1 : 0))};
        return true;
      }
      const bool ownLetter =
          u == kCapitalCCaron || u == kCapitalRCaron || u == kCapitalSCaron || u == kCapitalZCaron;
      w = {static_cast<uint16_t>(LetterWeight(b) + (ownLetter ? 2 : 0)),
           static_cast<uint16_t>(ownLetter || u == b ? 0 : u), capital};
    } else if (b >= '0' && b <= '9') {
      w = {static_cast<uint16_t>(500 + (b - '0')), 0, 0};
    } else {
      // Blanks and punctuation before digits and letters.
      w = {u, 0, 0};
    }
    return true;
  }
  std::string_view Text() const { return text_; }

 private:
  std::string_view text_;
  size_t pos_ = 0;
};

// Compares one level of the two texts; most names differ on the first level within a few letters.
int CompareLevel(std::string_view a, std::string_view b, uint16_t Weight::*level, bool blanksCount = false) {
  Elements ea(a, blanksCount), eb(b, blanksCount);
  Weight wa{}, wb{};
  for (;;) {
    const bool moreA = ea.Next(wa), moreB = eb.Next(wb);
    if (!moreA || !moreB) return moreA == moreB ? 0 : moreA ? 1 : -1;
    if (wa.*level != wb.*level) return wa.*level < wb.*level ? -1 : 1;
  }
}

}  // namespace

int CompareCzech(std::string_view a, std::string_view b) {
  for (uint16_t Weight::*level : {&Weight::primary, &Weight::secondary, &Weight::tertiary})
    if (int r = CompareLevel(a, b, level)) return r;
  // Equal to the eye: the bytes decide, so that the order is always the same.
  const int r = Elements(a).Text().compare(Elements(b).Text());
  return r < 0 ? -1 : r > 0 ? 1 : 0;
}

int CompareCzechText(std::string_view a, std::string_view b, bool caseInsensitive) {
  for (uint16_t Weight::*level : {&Weight::primary, &Weight::secondary})
    if (int r = CompareLevel(a, b, level, true)) return r;
  if (caseInsensitive) return 0;
  if (int r = CompareLevel(a, b, &Weight::tertiary, true)) return r;
  const int r = a.compare(b);
  return r < 0 ? -1 : r > 0 ? 1 : 0;
}

}  // namespace jidelna

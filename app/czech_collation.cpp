/*
 * Orders cp1250 text the Czech way and registers that order with SQLite as the CZECH collation.
 * Each text, with its trailing blanks dropped, becomes a three-level key built from its
 * upper-cased and diacritic-free forms. The keys are compared level by level, and the raw bytes
 * break any remaining tie, so only texts equal apart from trailing blanks compare equal.
 */
#include "app/czech_collation.h"

#include <sqlite3.h>

#include <cstdint>
#include <string>
#include <vector>

#include "app/diacritics.h"
#include "dbf/engine_types.h"
#include "dbf/filter_parser.h"

namespace jidelna {

namespace {

// Capitals of cp1250 that the Czech alphabet lists as letters of their own.
constexpr unsigned char kCapitalCCaron = 0xC8, kCapitalRCaron = 0xD8, kCapitalSCaron = 0x8A,
                        kCapitalZCaron = 0x8E;

// Three levels, compared in turn: the letter, then its diacritic, then its case (small before capital).
struct SortKey {
  // One entry per key unit in each vector, all three of the same length; CH counts as one unit.
  std::vector<uint16_t> primary, secondary, tertiary;
};

// Letters are four apart so that a letter of its own fits after its base letter: C=1008, Č=1010,
// D=1012.
uint16_t LetterWeight(char base) { return static_cast<uint16_t>(1000 + (base - 'A') * 4); }

SortKey MakeKey(std::string_view text) {
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  const std::string upper = UpperCp1250(text);
  // The indexing below relies on both forms keeping the byte count of text.
  const std::string base = BezDiakritiky(upper);
  SortKey key;
  for (size_t i = 0; i < text.size(); ++i) {
    const auto u = static_cast<unsigned char>(upper[i]);
    const char b = base[i];
    // 1 for a capital and 0 for a small letter, so small sorts first; a character without case
    // counts as a capital.
    const uint16_t small = text[i] != upper[i] ? 0 : 1;
    if (b >= 'A' && b <= 'Z') {
      // CH sorts as its own letter after H; its tertiary weight holds both letters' case: CH=3,
      // Ch=2, cH=1, ch=0.
      if (b == 'C' && u == 'C' && i + 1 < text.size() && upper[i + 1] == 'H') {
        key.primary.push_back(LetterWeight('H') + 2);
        key.secondary.push_back(0);
        key.tertiary.push_back(small * 2 + (text[i + 1] != upper[i + 1] ? 0 : 1));
        ++i;
        continue;
      }
      const bool ownLetter =
          u == kCapitalCCaron || u == kCapitalRCaron || u == kCapitalSCaron || u == kCapitalZCaron;
      key.primary.push_back(LetterWeight(b) + (ownLetter ? 2 : 0));
      // Other accented letters share their base letter's weight and differ at the second level by
      // their cp1250 byte.
      key.secondary.push_back(ownLetter || u == static_cast<unsigned char>(b) ? 0 : u);
      key.tertiary.push_back(small);
    } else if (b >= '0' && b <= '9') {
      // Digits weigh 500 to 509, above punctuation (its byte, below 256) and below letters, which
      // start at 1000.
      key.primary.push_back(static_cast<uint16_t>(500 + (b - '0')));
      key.secondary.push_back(0);
      key.tertiary.push_back(0);
    } else {
      // Blanks and punctuation before digits and letters.
      key.primary.push_back(u);
      key.secondary.push_back(0);
      key.tertiary.push_back(0);
    }
  }
  return key;
}

template <class T>
int CompareSequences(const std::vector<T>& a, const std::vector<T>& b) {
  const size_t n = std::min(a.size(), b.size());
  for (size_t i = 0; i < n; ++i)
    if (a[i] != b[i]) return a[i] < b[i] ? -1 : 1;
  // A key that is a prefix of the other sorts first.
  if (a.size() != b.size()) return a.size() < b.size() ? -1 : 1;
  return 0;
}

int CollateCzech(void*, int sizeA, const void* a, int sizeB, const void* b) {
  return CompareCzech(std::string_view(static_cast<const char*>(a), static_cast<size_t>(sizeA)),
                      std::string_view(static_cast<const char*>(b), static_cast<size_t>(sizeB)));
}

}  // namespace

int CompareCzech(std::string_view a, std::string_view b) {
  const SortKey ka = MakeKey(a), kb = MakeKey(b);
  if (int r = CompareSequences(ka.primary, kb.primary)) return r;
  if (int r = CompareSequences(ka.secondary, kb.secondary)) return r;
  if (int r = CompareSequences(ka.tertiary, kb.tertiary)) return r;
  // Equal to the eye: the bytes decide, so that the order is always the same.
  while (!a.empty() && a.back() == ' ') a.remove_suffix(1);
  while (!b.empty() && b.back() == ' ') b.remove_suffix(1);
  // Compared without trailing blanks, so texts that differ only in them are equal.
  return a.compare(b) < 0 ? -1 : a.compare(b) > 0 ? 1 : 0;
}

void RegisterCzechCollation(sqlite3* db) {
  if (sqlite3_create_collation_v2(db, "CZECH", SQLITE_UTF8, nullptr, CollateCzech, nullptr) != SQLITE_OK)
    throw Exception(std::string("SQL: ") + sqlite3_errmsg(db));
}

}  // namespace jidelna

#include "billing/calculation/amount_words.h"

#include <cstdint>

namespace jidelna {

namespace {

// cp1250 words; index 0 unused.
const char* const kUnits[20] = {
    "",           "jeden",        "dva",         "t\xF8i",         "\xE8ty\xF8i",
    "p\xECt",     "\x9A" "est",   "sedm",        "osm",            "dev\xECt",
    "deset",      "jeden\xE1" "ct", "dvan\xE1" "ct", "t\xF8in\xE1" "ct", "\xE8trn\xE1" "ct",
    "patn\xE1" "ct", "\x9A" "estn\xE1" "ct", "sedmn\xE1" "ct", "osmn\xE1" "ct", "devaten\xE1" "ct",
};
const char* const kTens[10] = {
    "",                "deset",           "dvacet",          "t\xF8i" "cet",     "\xE8ty\xF8i" "cet",
    "pades\xE1t",      "\x9A" "edes\xE1t", "sedmdes\xE1t",   "osmdes\xE1t",     "devades\xE1t",
};
const char* const kHundreds[10] = {
    "",        "sto",           "dv\xECst\xEC", "t\xF8ista",     "\xE8ty\xF8ista",
    "p\xECtset", "\x9A" "estset", "sedmset",     "osmset",        "dev\xECtset",
};
const char* const kZero = "nula";
const char* const kThousand = "tis\xED" "c";
const char* const kMillion = "milion";
const char* const kMinus = "minus";

// Words of a group of up to three digits that has more digits in front or is itself more than one digit:
// a zero gives no words.
std::string GroupWords(int64_t group) {
  std::string words = kHundreds[group / 100];
  int n = static_cast<int>(group % 100);
  if (n >= 1 && n <= 19) {
    words += kUnits[n];
  } else if (n != 0) {
    words += kTens[n / 10];
    words += kUnits[n % 10];
  }
  return words;
}

std::string CrownWords(int64_t crowns) {
  if (crowns < 10) return crowns == 0 ? kZero : kUnits[crowns];
  if (crowns < 1000) return GroupWords(crowns);
  std::string words;
  int64_t upper = crowns / 1000;
  if (upper >= 1000) {
    words = CrownWords(upper / 1000) + kMillion;
    upper %= 1000;
    if (upper != 0) words += GroupWords(upper) + kThousand;
  } else {
    words = GroupWords(upper) + kThousand;
  }
  return words + GroupWords(crowns % 1000);
}

}  // namespace

std::string CastkaSlovy(Money amount) {
  // Whole crowns as the digits in front of the decimal point: -0.50 still carries its sign.
  int64_t hellers = amount.Hellers();
  uint64_t magnitude = hellers < 0 ? 0 - static_cast<uint64_t>(hellers) : static_cast<uint64_t>(hellers);
  std::string words = CrownWords(static_cast<int64_t>(magnitude / 100));
  return hellers < 0 ? kMinus + words : words;
}

std::string CastkaSlovy(double amount) { return CastkaSlovy(Money::FromDouble(amount)); }

}  // namespace jidelna

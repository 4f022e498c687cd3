#include "dbf/money.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>
#include <stdexcept>

namespace jidelna {

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\0'; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

constexpr int64_t kMax = std::numeric_limits<int64_t>::max();

// Appends one digit to a non-negative magnitude; false on overflow.
bool PushDigit(int64_t& value, char digit) {
  int d = digit - '0';
  if (value > (kMax - d) / 10) return false;
  value = value * 10 + d;
  return true;
}

}  // namespace

bool ScanDecimalText(std::string_view text, DecimalText& number) {
  size_t i = 0;
  size_t end = text.size();
  while (i < end && IsBlank(text[i])) ++i;
  while (end > i && IsBlank(text[end - 1])) --end;
  number = DecimalText();
  if (i < end && (text[i] == '-' || text[i] == '+')) {
    number.negative = text[i] == '-';
    ++i;
  }
  const size_t wholeStart = i;
  while (i < end && IsDigit(text[i])) ++i;
  number.whole = text.substr(wholeStart, i - wholeStart);
  if (i < end && (text[i] == '.' || text[i] == ',')) {
    number.separator = text[i];
    const size_t fractionStart = ++i;
    while (i < end && IsDigit(text[i])) ++i;
    number.fraction = text.substr(fractionStart, i - fractionStart);
  }
  number.digits = text.substr(wholeStart, i - wholeStart);
  return i == end && !(number.whole.empty() && number.fraction.empty());
}

double DecimalTextValue(const DecimalText& number) {
  double value = 0;
  if (number.separator == ',') {
    // The same digits with a point; a field holds at most 32 characters, typed text may hold more.
    std::string withPoint(number.digits);
    withPoint[number.whole.size()] = '.';
    std::from_chars(withPoint.data(), withPoint.data() + withPoint.size(), value);
  } else {
    // Digits only: a value beyond the range of a double leaves 0, and no field can hold one.
    std::from_chars(number.digits.data(), number.digits.data() + number.digits.size(), value);
  }
  return number.negative ? -value : value;
}

std::optional<Money> Money::TryParse(std::string_view text) {
  if (std::all_of(text.begin(), text.end(), IsBlank)) return Money();
  DecimalText number;
  if (!ScanDecimalText(text, number)) return std::nullopt;

  int64_t crowns = 0;
  for (char digit : number.whole)
    if (!PushDigit(crowns, digit)) return std::nullopt;
  int64_t hellers = 0;
  for (size_t k = 0; k < 2; ++k) hellers = hellers * 10 + (k < number.fraction.size() ? number.fraction[k] - '0' : 0);
  const bool roundUp = number.fraction.size() > 2 && number.fraction[2] >= '5';

  int64_t extra = hellers + (roundUp ? 1 : 0);
  if (crowns > (kMax - extra) / 100) return std::nullopt;
  int64_t total = crowns * 100 + extra;
  return Money(number.negative ? -total : total);
}

Money Money::Parse(std::string_view text) {
  std::optional<Money> m = TryParse(text);
  if (!m) throw std::invalid_argument("Not an amount: '" + std::string(text) + "'");
  return *m;
}

Money Money::FromDouble(double value) {
  if (!std::isfinite(value) || std::fabs(value) >= 9.0e16) {
    throw std::out_of_range("Amount out of range");
  }
  // 15 significant digits is what a double holds reliably; the decimal text is then rounded exactly.
  int magnitude = static_cast<int>(std::floor(std::log10(std::max(std::fabs(value), 1e-30))));
  int decimals = std::clamp(14 - magnitude, 0, 20);
  char buf[80];
  std::snprintf(buf, sizeof buf, "%.*f", decimals, value);
  std::optional<Money> m = TryParse(buf);
  if (!m) throw std::out_of_range("Amount out of range");
  return *m;
}

std::string Money::ToString(char decimalSeparator) const {
  // Magnitude as unsigned so that the most negative value does not overflow.
  uint64_t magnitude = hellers_ < 0 ? 0 - static_cast<uint64_t>(hellers_) : static_cast<uint64_t>(hellers_);
  std::string text = std::to_string(magnitude / 100);
  text += decimalSeparator;
  unsigned cents = static_cast<unsigned>(magnitude % 100);
  text += static_cast<char>('0' + cents / 10);
  text += static_cast<char>('0' + cents % 10);
  if (hellers_ < 0) text.insert(text.begin(), '-');
  return text;
}

}  // namespace jidelna

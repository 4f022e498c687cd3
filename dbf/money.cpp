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
  // Every numeric field of a scan comes through here: pointers, one pass.
  const char* p = text.data();
  const char* end = p + text.size();
  while (p < end && IsBlank(*p)) ++p;
  while (end > p && IsBlank(end[-1])) --end;
  bool negative = false;
  if (p < end && (*p == '-' || *p == '+')) negative = *p++ == '-';
  const char* digits = p;
  while (p < end && IsDigit(*p)) ++p;
  const char* wholeEnd = p;
  char separator = 0;
  if (p < end && (*p == '.' || *p == ',')) {
    separator = *p++;
    while (p < end && IsDigit(*p)) ++p;
  }
  const char* fraction = separator ? wholeEnd + 1 : wholeEnd;
  if (p != end || (wholeEnd == digits && p == fraction)) return false;
  number.negative = negative;
  number.whole = std::string_view(digits, static_cast<size_t>(wholeEnd - digits));
  number.fraction = std::string_view(fraction, static_cast<size_t>(p - fraction));
  number.digits = std::string_view(digits, static_cast<size_t>(p - digits));
  number.separator = separator;
  return true;
}

double DecimalTextValue(const DecimalText& number) {
  // Up to 15 digits are exact in a double, as are the powers of ten up to 1e22: one division then gives
  // the correctly rounded value, the one a full conversion gives.
  static constexpr double kPowersOfTen[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                            1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                            1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
  double value = 0;
  if (number.whole.size() + number.fraction.size() <= 15) {
    int64_t mantissa = 0;
    for (char c : number.whole) mantissa = mantissa * 10 + (c - '0');
    for (char c : number.fraction) mantissa = mantissa * 10 + (c - '0');
    value = static_cast<double>(mantissa) / kPowersOfTen[number.fraction.size()];
  } else if (number.separator == ',') {
    // The same digits with a point.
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

std::string Money::ToString(char decimalSeparator, char thousandsSeparator) const {
  // Magnitude as unsigned so that the most negative value does not overflow.
  uint64_t magnitude = hellers_ < 0 ? 0 - static_cast<uint64_t>(hellers_) : static_cast<uint64_t>(hellers_);
  std::string text = std::to_string(magnitude / 100);
  if (thousandsSeparator != '\0')
    for (int at = static_cast<int>(text.size()) - 3; at > 0; at -= 3) text.insert(static_cast<size_t>(at), 1, thousandsSeparator);
  text += decimalSeparator;
  unsigned cents = static_cast<unsigned>(magnitude % 100);
  text += static_cast<char>('0' + cents / 10);
  text += static_cast<char>('0' + cents % 10);
  if (hellers_ < 0) text.insert(text.begin(), '-');
  return text;
}

}  // namespace jidelna

#include "dbf/money.h"

#include <algorithm>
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

std::optional<Money> Money::TryParse(std::string_view text) {
  size_t i = 0;
  size_t end = text.size();
  while (i < end && IsBlank(text[i])) ++i;
  while (end > i && IsBlank(text[end - 1])) --end;
  if (i == end) return Money();

  bool negative = false;
  if (text[i] == '-' || text[i] == '+') {
    negative = text[i] == '-';
    ++i;
  }

  int64_t crowns = 0;
  size_t digits = 0;
  while (i < end && IsDigit(text[i])) {
    if (!PushDigit(crowns, text[i])) return std::nullopt;
    ++i;
    ++digits;
  }

  int64_t hellers = 0;
  int fractionDigits = 0;
  bool roundUp = false;
  if (i < end && (text[i] == '.' || text[i] == ',')) {
    ++i;
    while (i < end && IsDigit(text[i])) {
      if (fractionDigits < 2) {
        hellers = hellers * 10 + (text[i] - '0');
      } else if (fractionDigits == 2) {
        roundUp = text[i] >= '5';
      }
      ++fractionDigits;
      ++digits;
      ++i;
    }
  }
  if (i != end || digits == 0) return std::nullopt;
  while (fractionDigits < 2) {
    hellers *= 10;
    ++fractionDigits;
  }

  int64_t extra = hellers + (roundUp ? 1 : 0);
  if (crowns > (kMax - extra) / 100) return std::nullopt;
  int64_t total = crowns * 100 + extra;
  return Money(negative ? -total : total);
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

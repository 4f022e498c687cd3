#pragma once
// An amount of money in whole hellers (1/100 crown). Amounts are summed, compared and written exactly;
// doubles appear only where a computation is genuinely in floating point (rates, averages), and they
// come back through FromDouble, rounded half away from zero.
#include <compare>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace jidelna {

// A number written as text, as numeric fields store it and the user types an amount: optional blanks, an
// optional sign, digits with an optional "." or "," and decimals, optional blanks. This is the one reading
// of such text: a numeric field gives the same value as a number and as an amount.
struct DecimalText {
  bool negative = false;
  std::string_view whole;     // the digits before the separator
  std::string_view fraction;  // the digits after it
  std::string_view digits;    // the text from the first digit or the separator to the last digit
  char separator = 0;         // "." or ",", 0 without one
};
// False for text of any other form, blank or empty text included.
bool ScanDecimalText(std::string_view text, DecimalText& number);
// The value of decimal text as a double (to the nearest double).
double DecimalTextValue(const DecimalText& number);

class Money {
 public:
  constexpr Money() = default;

  static constexpr Money FromHellers(int64_t hellers) { return Money(hellers); }
  static constexpr Money FromCrowns(int64_t crowns) { return Money(crowns * 100); }

  // Reads the text of a numeric field or a typed amount (ScanDecimalText). Blank or empty text is zero.
  // Decimals beyond the hellers are rounded half away from zero. Anything else (letters, a second
  // separator, an exponent, the "*" that fills an overflowed field, a value beyond the range) gives nullopt.
  static std::optional<Money> TryParse(std::string_view text);
  // As TryParse; throws std::invalid_argument for text that is not an amount.
  static Money Parse(std::string_view text);

  // Rounds to whole hellers, half away from zero, after taking the double to 15 significant digits so
  // that 2.675 (stored as 2.67499999...) counts as the 2.675 it was meant to be.
  static Money FromDouble(double value);
  double ToDouble() const { return static_cast<double>(hellers_) / 100.0; }

  constexpr int64_t Hellers() const { return hellers_; }
  // Whole crowns, truncated toward zero.
  constexpr int64_t Crowns() const { return hellers_ / 100; }
  constexpr bool IsZero() const { return hellers_ == 0; }
  constexpr Money Abs() const { return Money(hellers_ < 0 ? -hellers_ : hellers_); }

  // "1197.64", "-0.50", "0.00": two decimals; a thousands separator only when one is given
  // ("1 197,64" with ',' and a blank).
  std::string ToString(char decimalSeparator = '.', char thousandsSeparator = '\0') const;

  constexpr Money operator-() const { return Money(-hellers_); }
  constexpr Money& operator+=(Money other) { hellers_ += other.hellers_; return *this; }
  constexpr Money& operator-=(Money other) { hellers_ -= other.hellers_; return *this; }
  constexpr Money& operator*=(int64_t count) { hellers_ *= count; return *this; }
  friend constexpr Money operator+(Money a, Money b) { return a += b; }
  friend constexpr Money operator-(Money a, Money b) { return a -= b; }
  friend constexpr Money operator*(Money a, int64_t count) { return a *= count; }
  friend constexpr Money operator*(int64_t count, Money a) { return a *= count; }
  friend constexpr bool operator==(Money a, Money b) = default;
  friend constexpr auto operator<=>(Money a, Money b) = default;

 private:
  constexpr explicit Money(int64_t hellers) : hellers_(hellers) {}
  int64_t hellers_ = 0;
};

}  // namespace jidelna

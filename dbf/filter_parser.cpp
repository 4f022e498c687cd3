/*
 * Evaluates filter expressions against the current record of a table handle and supplies the
 * cp1250 text, number and wildcard routines they rely on. TDsDbParser keeps the expression text
 * and turns it into a token vector on first evaluation. Each later Evaluate walks those tokens by
 * recursive descent (ParseExpression, ParseTerm, ParsePrimary, ParseFunction) and reads field
 * values fresh through FieldOperand. ApplyOperator converts mismatched operands and combines them;
 * a default FilterValue means "no value" and passes through every operator. SetFieldEquality
 * installs ready-made tokens plus a key list that IsTrue can check directly, without walking the
 * tokens.
 */
#include "dbf/filter_parser.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <deque>

#include "dbf/code_page_tables.h"
#include "dbf/czech_collation.h"
#include "dbf/datetime.h"
#include "dbf/engine.h"

namespace jidelna {

namespace {

// Nesting beyond this gives no value instead of exhausting the stack.
constexpr int kMaxNesting = 200;

// A function the expression language can call. ParseFunction reads argumentCount comma-separated
// expressions and passes them to callback. A callback that leaves its result untouched makes the
// call give no value.
struct FilterFunction {
  std::string name;
  uint16_t argumentCount = 0;
  FilterCallback callback = nullptr;
};
// Argument slots handed to a callback. A function registered with more arguments is still read but
// then gives no value.
constexpr int kMaxArguments = 3;

// One lexical unit. Literals carry their value; fields and functions carry a pointer to a member
// of the owner's header or of Impl::functions.
struct FilterToken {
  uint8_t kind = fkInvalid;
  FilterValue value;                           // literals
  // For a FIELD('name') literal this stays null when resolved is set but the table lacks the name,
  // so the call gives no value.
  const TDsCustomField* field = nullptr;       // fkField; on a FIELD('name') literal: the name resolved
  bool resolved = false;                       // field above was looked up for a FIELD('name') literal
  const FilterFunction* function = nullptr;    // fkFunction
};

bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool IsIdentStart(char c) { return IsLetter(c) || c == '_' || c == '$'; }
bool IsIdentChar(char c) { return IsIdentStart(c) || IsDigit(c); }
bool IsComparisonChar(char c) { return c == '<' || c == '=' || c == '>'; }

// Every string value passes through here, so texts longer than kFilterMaxString are silently
// shortened, concatenations included.
std::string_view CutString(std::string_view s) { return s.substr(0, std::min(s.size(), kFilterMaxString)); }

// Upper and lower case of cp1250: ASCII and the letters of the Central European range.
struct CaseTables {
  // Both maps start as the identity. Only the listed small/capital pairs change, so digits,
  // punctuation and unpaired bytes map to themselves.
  std::array<uint8_t, 256> upper{};
  std::array<uint8_t, 256> lower{};
  CaseTables() {
    for (int i = 0; i < 256; ++i) upper[i] = lower[i] = static_cast<uint8_t>(i);
    // Each pair sets one direction in each table: upper of the small letter and lower of the
    // capital. A capital's upper and a small letter's lower stay as they are.
    auto pair = [this](int small, int capital) {
      upper[small] = static_cast<uint8_t>(capital);
      lower[capital] = static_cast<uint8_t>(small);
    };
    for (int c = 'a'; c <= 'z'; ++c) pair(c, c - 32);
    pair(0x9A, 0x8A);  // š
    pair(0x9C, 0x8C);  // ś
    pair(0x9D, 0x8D);  // ť
    pair(0x9E, 0x8E);  // ž
    pair(0x9F, 0x8F);  // ź
    pair(0xB3, 0xA3);  // ł
    pair(0xB9, 0xA5);  // ą
    pair(0xBA, 0xAA);  // ş
    pair(0xBE, 0xBC);  // ľ
    pair(0xBF, 0xAF);  // ż
    // Maps 0xE0..0xFE onto 0xC0..0xDE; for example 0xE1 pairs with 0xC1.
    for (int c = 0xE0; c <= 0xFE; ++c)
      if (c != 0xF7) pair(c, c - 0x20);  // á..ţ, not the division sign
  }
};
// Built once on first use as a function-local static, so callers during static initialisation
// still get filled tables.
const CaseTables& Cases() {
  static const CaseTables tables;
  return tables;
}

// Wildcard matching ignores case through the capitals of code page 1251, as the language defines it, not
// through the user's locale. On every Czech letter of the program's cp1250 text (á č ď é ě í ň ó ř š ť ú
// ů ý ž and their capitals) the two code pages pair small and capital letters alike, so Czech names match
// whatever their case; letters of other languages follow 1251 (so Slovak "ľ" does not find "Ľ").
char UpperForWildcard(char c) {
  return static_cast<char>(code_page_tables::kUpperCp1251[static_cast<uint8_t>(c)]);
}

// ---- number, date and time texts -------------------------------------------------------------------

// Blanks, sign, digits with one decimal separator, optional exponent; nothing else.
bool ParseNumber(std::string_view s, char separator, bool trimTrailing, double& out) {
  // Leading blanks are always skipped. Trailing blanks only when trimTrailing is set, otherwise a
  // trailing blank makes the text fail the final end check.
  size_t i = 0;
  while (i < s.size() && s[i] == ' ') ++i;
  size_t end = s.size();
  if (trimTrailing)
    while (end > i && s[end - 1] == ' ') --end;
  // The text is rebuilt with '.' so from_chars can read it whatever separator the caller uses. For
  // example "  -12,5 " with ',' and trimTrailing becomes "-12.5".
  std::string plain;
  size_t j = i;
  if (j < end && (s[j] == '+' || s[j] == '-')) plain += s[j++];
  size_t digits = 0;
  while (j < end && IsDigit(s[j])) plain += s[j++], ++digits;
  if (j < end && s[j] == separator) {
    plain += '.';
    ++j;
    while (j < end && IsDigit(s[j])) plain += s[j++], ++digits;
  }
  // Integer and fraction digits count together, so "5." and ".5" are accepted but a lone sign or
  // separator is not.
  if (digits == 0) return false;
  if (j < end && (s[j] == 'e' || s[j] == 'E')) {
    plain += 'e';
    ++j;
    if (j < end && (s[j] == '+' || s[j] == '-')) plain += s[j++];
    size_t expDigits = 0;
    while (j < end && IsDigit(s[j])) plain += s[j++], ++expDigits;
    if (expDigits == 0) return false;
  }
  if (j != end) return false;
  const char* first = plain.data();
  // from_chars does not accept a leading '+', so it is stepped over.
  if (*first == '+') ++first;
  double value = 0;
  const auto result = std::from_chars(first, plain.data() + plain.size(), value);
  // Out-of-range texts such as "1e999" fail here rather than giving infinity.
  if (result.ec != std::errc() || !std::isfinite(value)) return false;
  out = value;
  return true;
}

// Reads up to maxDigits digits and advances i past them. "123" with maxDigits 2 yields 12 and
// leaves i on the '3'. Returns false only when no digit was read.
bool ReadUnsigned(std::string_view s, size_t& i, size_t maxDigits, int& out) {
  const size_t start = i;
  int value = 0;
  while (i < s.size() && IsDigit(s[i]) && i - start < maxDigits) value = value * 10 + (s[i++] - '0');
  out = value;
  return i > start;
}

// Day.month.year, the short date format of the office's systems.
bool ReadDate(std::string_view s, size_t& i, double& out) {
  int d = 0, m = 0, y = 0;
  if (!ReadUnsigned(s, i, 2, d) || i >= s.size() || s[i++] != '.') return false;
  if (!ReadUnsigned(s, i, 2, m) || i >= s.size() || s[i++] != '.') return false;
  const size_t yearStart = i;
  if (!ReadUnsigned(s, i, 4, y)) return false;
  // A year of one or two digits is windowed: 49 becomes 2049 and 50 becomes 1950. Three or four
  // digits are taken as written, so "5.3.024" is year 24.
  if (i - yearStart <= 2) y += y < 50 ? 2000 : 1900;
  TDateTime dt;
  // TryEncodeDate rejects impossible days and months such as 31.2., so no value results.
  if (!TryEncodeDate(y, m, d, dt)) return false;
  out = dt.value;
  return true;
}

// Hours:minutes[:seconds], the fraction of a day.
bool ReadTime(std::string_view s, size_t& i, double& out) {
  int h = 0, n = 0, sec = 0;
  if (!ReadUnsigned(s, i, 2, h) || i >= s.size() || s[i++] != ':') return false;
  if (!ReadUnsigned(s, i, 2, n)) return false;
  if (i < s.size() && s[i] == ':') {
    ++i;
    if (!ReadUnsigned(s, i, 2, sec)) return false;
  }
  if (h > 23 || n > 59 || sec > 59) return false;
  // Example: "12:30" gives (12*60+30)*60/86400 = 45000/86400, about 0.5208 of a day.
  out = ((h * 60.0 + n) * 60.0 + sec) / 86400.0;
  return true;
}

void SkipBlanks(std::string_view s, size_t& i) {
  while (i < s.size() && s[i] == ' ') ++i;
}

// The string side of a comparison with a date, time or date-time, read as that kind.
bool TextToDayCount(std::string_view s, uint8_t kind, double& out) {
  // kind decides the shape. fkTime needs a time alone. fkDate needs a date alone, since any
  // leftover fails the end check. fkDateTime takes a date optionally followed by blanks and a
  // time.
  size_t i = 0;
  SkipBlanks(s, i);
  double date = 0, time = 0;
  if (kind == fkTime) {
    if (!ReadTime(s, i, time)) return false;
    out = time;
  } else {
    if (!ReadDate(s, i, date)) return false;
    if (kind == fkDateTime) {
      const size_t beforeTime = i;
      SkipBlanks(s, i);
      // Once something other than blanks follows the date, it must read as a complete time.
      if (i < s.size() && !ReadTime(s, i, time)) return false;
      if (i == beforeTime) time = 0;
    }
    // For a negative day count the time is subtracted, so the fraction points away from zero like
    // the whole part does.
    out = date >= 0 ? date + time : date - time;
  }
  SkipBlanks(s, i);
  // Trailing blanks are allowed, any other leftover makes the text unreadable, and a result of
  // exactly -1.0 is also refused.
  return i == s.size() && out != -1.0;
}

// ---- operators -------------------------------------------------------------------------------------

bool IsComparison(uint8_t op) { return op >= fkEqual && op <= fkLessEqual; }
// The three kinds whose value is a day count in number.
bool IsDateKind(uint8_t kind) { return kind == fkDate || kind == fkTime || kind == fkDateTime; }
bool IsNumberKind(uint8_t kind) { return kind == fkInteger || kind == fkFloat; }

// Comparisons only; any other operator gives no value.
template <typename T>
FilterValue Compare(uint8_t op, T a, T b) {
  switch (op) {
    case fkEqual: return FilterValue::Boolean(a == b);
    case fkNotEqual: return FilterValue::Boolean(a != b);
    case fkGreater: return FilterValue::Boolean(a > b);
    case fkLess: return FilterValue::Boolean(a < b);
    case fkGreaterEqual: return FilterValue::Boolean(a >= b);
    case fkLessEqual: return FilterValue::Boolean(a <= b);
    default: return {};
  }
}

// With '=' and no kFilterWholeStrings the right side is a wildcard pattern, so 'NOV*' equals
// 'NOVAK'. '<>' and ordering always use the Czech collation, whose sign is compared with 0.
FilterValue CompareStrings(uint8_t op, const std::string& a, const std::string& b, uint8_t options) {
  const bool ci = options & kFilterCaseInsensitive;
  if (op == fkEqual && !(options & kFilterWholeStrings)) return FilterValue::Boolean(WildcardMatch(a, b, ci));
  return Compare(op, CompareText(a, b, ci), 0);
}

// Wraps on overflow, as 32-bit machine arithmetic does, without relying on signed overflow.
int32_t Wrap(uint32_t v) { return static_cast<int32_t>(v); }

// Either side without a value gives no value. NULL takes part only in '=' and '<>'; any other
// operator with NULL gives no value.
FilterValue ApplyOperator(uint8_t op, FilterValue l, FilterValue r, uint8_t options) {
  if (!l.IsValid() || !r.IsValid()) return {};
  if (l.kind == fkNull) {
    // NULL=NULL is true and NULL=anything else is false.
    if (op == fkEqual) return FilterValue::Boolean(r.kind == fkNull);
    if (op == fkNotEqual) return FilterValue::Boolean(r.kind != fkNull);
    return {};
  }
  if (r.kind == fkNull) {
    // With NULL on the right, an empty string on the left counts as null; every other value does
    // not.
    const bool empty = l.kind == fkString ? l.text.empty() : false;
    if (op == fkEqual) return FilterValue::Boolean(empty);
    if (op == fkNotEqual) return FilterValue::Boolean(!empty);
    return {};
  }
  // Conversions first.
  if (l.kind == fkString && IsNumberKind(r.kind)) {
    if (!ParseNumber(l.text, '.', false, l.number)) return {};
    l.kind = fkFloat;
  } else if (r.kind == fkString && IsNumberKind(l.kind)) {
    if (!ParseNumber(r.text, '.', false, r.number)) return {};
    r.kind = fkFloat;
  } else if (l.kind == fkString && IsDateKind(r.kind)) {
    if (!TextToDayCount(l.text, r.kind, l.number)) return {};
    l.kind = r.kind;
  } else if (r.kind == fkString && IsDateKind(l.kind)) {
    if (!TextToDayCount(r.text, l.kind, r.number)) return {};
    r.kind = l.kind;
  }
  // Mixed integer and float arithmetic is done in double.
  if (l.kind == fkInteger && r.kind == fkFloat) l = FilterValue::Float(l.integer);
  if (r.kind == fkInteger && l.kind == fkFloat) r = FilterValue::Float(r.integer);

  // Two strings compare, or concatenate with '+'. Every other operator on strings gives no value.
  if (l.kind == fkString && r.kind == fkString) {
    if (IsComparison(op)) return CompareStrings(op, l.text, r.text, options);
    if (op == fkPlus) return FilterValue::String(l.text + r.text);
    return {};
  }
  if (l.kind == fkInteger && r.kind == fkInteger) {
    // Arithmetic is done on uint32_t so overflow wraps instead of being undefined: 2147483647+1
    // gives -2147483648.
    const uint32_t a = static_cast<uint32_t>(l.integer), b = static_cast<uint32_t>(r.integer);
    switch (op) {
      case fkPlus: return FilterValue::Integer(Wrap(a + b));
      case fkMinus: return FilterValue::Integer(Wrap(a - b));
      case fkTimes: return FilterValue::Integer(Wrap(a * b));
      case fkDivide:
        if (r.integer == 0) return {};
        // Integer division always yields a float: 7/2 gives 3.5. Dividing by zero gives no value.
        return FilterValue::Float(static_cast<double>(l.integer) / r.integer);
      default: return Compare(op, l.integer, r.integer);
    }
  }
  if (l.kind == fkFloat && r.kind == fkFloat) {
    switch (op) {
      case fkPlus: return FilterValue::Float(l.number + r.number);
      case fkMinus: return FilterValue::Float(l.number - r.number);
      case fkTimes: return FilterValue::Float(l.number * r.number);
      case fkDivide:
        if (r.number == 0) return {};
        return FilterValue::Float(l.number / r.number);
      default: return Compare(op, l.number, r.number);
    }
  }
  // AND, OR and XOR need two booleans. Comparisons order false before true.
  if (l.kind == fkBoolean && r.kind == fkBoolean) {
    switch (op) {
      case fkAnd: return FilterValue::Boolean(l.boolean && r.boolean);
      case fkOr: return FilterValue::Boolean(l.boolean || r.boolean);
      case fkXor: return FilterValue::Boolean(l.boolean != r.boolean);
      default: return Compare(op, static_cast<int>(l.boolean), static_cast<int>(r.boolean));
    }
  }
  // A time combines only with a time. Two dates sum to a date, and any other mix of date and
  // date-time gives a date-time. Other operators compare the day counts.
  if (IsDateKind(l.kind) && IsDateKind(r.kind)) {
    uint8_t sumKind = 0;
    if (l.kind == fkTime || r.kind == fkTime) {
      if (l.kind != r.kind) return {};
      sumKind = fkTime;
    } else {
      sumKind = l.kind == fkDate && r.kind == fkDate ? fkDate : fkDateTime;
    }
    if (op == fkPlus) return FilterValue::OfKind(sumKind, l.number + r.number);
    if (op == fkMinus) return FilterValue::OfKind(sumKind, l.number - r.number);
    return Compare(op, l.number, r.number);
  }
  return {};
}

// ---- functions -------------------------------------------------------------------------------------

bool AsFloatArgument(const FilterValue& v, double& out) {
  // An integer argument is taken as its float value.
  if (v.kind == fkFloat) return out = v.number, true;
  // Integer arguments are widened, so TRUNC(7) gives 7.0.
  if (v.kind == fkInteger) return out = v.integer, true;
  return false;
}

// Like every Fn callback, it leaves r untouched when the argument has the wrong kind, so the call
// gives no value.
void FnTrunc(TDsDbParser&, const FilterValue* a, FilterValue& r) {
  double x;
  if (AsFloatArgument(a[0], x)) r = FilterValue::Float(std::trunc(x));
}

void FnRound(TDsDbParser&, const FilterValue* a, FilterValue& r) {
  double x;
  if (!AsFloatArgument(a[0], x)) return;
  double whole = std::floor(x);
  const double rest = x - whole;
  // Example: 2.5 gives 2, 3.5 gives 4, and -2.5 gives -2, since floor is -3, the rest is 0.5 and
  // -3 is odd.
  if (rest > 0.5 || (rest == 0.5 && std::fmod(whole, 2.0) != 0)) whole += 1;  // a half goes to the even one
  r = FilterValue::Float(whole);
}

void FnFrac(TDsDbParser&, const FilterValue* a, FilterValue& r) {
  double x;
  if (AsFloatArgument(a[0], x)) r = FilterValue::Float(x - std::trunc(x));
}

// Accepts blanks, an optional sign, then decimal digits or hex after '$', 'x' or "0x". "$FF" gives
// 255 and "-0x10" gives -16.
void FnStrToInt(TDsDbParser&, const FilterValue* a, FilterValue& r) {
  if (a[0].kind != fkString) return;
  const std::string& s = a[0].text;
  size_t i = 0;
  while (i < s.size() && s[i] == ' ') ++i;
  bool negative = false;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) negative = s[i++] == '-';
  int base = 10;
  if (i < s.size() && (s[i] == '$' || s[i] == 'x' || s[i] == 'X')) {
    base = 16, ++i;
  } else if (i + 1 < s.size() && s[i] == '0' && (s[i + 1] == 'x' || s[i + 1] == 'X')) {
    base = 16, i += 2;
  }
  uint64_t value = 0;
  const auto res = std::from_chars(s.data() + i, s.data() + s.size(), value, base);
  // The whole remainder must be digits. A second sign, as in "--5", is refused, as is an empty
  // remainder.
  if (res.ec != std::errc() || res.ptr != s.data() + s.size() || s[i] == '+' || s[i] == '-') return;
  // Hexadecimal texts may use all 32 bits; decimal ones must fit the signed range.
  const uint64_t limit = base == 16 ? 0xFFFFFFFFull : (negative ? 0x80000000ull : 0x7FFFFFFFull);
  if (value > limit) return;
  const uint32_t bits = static_cast<uint32_t>(value);
  // Negating in unsigned arithmetic lets 2147483648 with a minus sign become INT32_MIN without
  // signed overflow.
  r = FilterValue::Integer(Wrap(negative ? 0u - bits : bits));
}

// Unlike literals in the expression, this reads the user's decimal separator and tolerates
// trailing blanks.
void FnStrToFloat(TDsDbParser&, const FilterValue* a, FilterValue& r) {
  double x;
  if (a[0].kind == fkString && ParseNumber(a[0].text, kUserDecimalSeparator, true, x)) r = FilterValue::Float(x);
}

// Only a true integer is accepted; a float argument gives no value.
void FnIntToStr(TDsDbParser&, const FilterValue* a, FilterValue& r) {
  if (a[0].kind == fkInteger) r = FilterValue::String(std::to_string(a[0].integer));
}

void FnFloatToStr(TDsDbParser&, const FilterValue* a, FilterValue& r) {
  if (a[0].kind == fkFloat) r = FilterValue::String(FloatToText(a[0].number));
}

void FnUpper(TDsDbParser&, const FilterValue* a, FilterValue& r) {
  if (a[0].kind == fkString) r = FilterValue::String(UpperCp1250(a[0].text));
}

void FnLower(TDsDbParser&, const FilterValue* a, FilterValue& r) {
  if (a[0].kind == fkString) r = FilterValue::String(LowerCp1250(a[0].text));
}

// Looks the name up on every evaluation and applies no null test, so an all-blank field gives its
// plain value.
void FnField(TDsDbParser& parser, const FilterValue* a, FilterValue& r) {
  if (a[0].kind != fkString) return;
  if (const TDsCustomField* field = parser.FindFilterField(a[0].text)) r = FieldOperand(*field, false);
}

// 1-based like the language's strings: POS('b','abc') gives 2. It gives 0 when the text is absent
// or the needle is empty.
int32_t Position(const std::string& needle, const std::string& haystack) {
  if (needle.empty()) return 0;
  const size_t at = haystack.find(needle);
  return at == std::string::npos ? 0 : static_cast<int32_t>(at + 1);
}

void FnPos(TDsDbParser&, const FilterValue* a, FilterValue& r) {
  if (a[0].kind == fkString && a[1].kind == fkString) r = FilterValue::Integer(Position(a[0].text, a[1].text));
}

// Case-insensitive through the cp1250 capitals of both texts.
void FnPosText(TDsDbParser&, const FilterValue* a, FilterValue& r) {
  if (a[0].kind == fkString && a[1].kind == fkString)
    r = FilterValue::Integer(Position(UpperCp1250(a[0].text), UpperCp1250(a[1].text)));
}

// COPY('ABCDE',0,2) gives 'AB' because indices below 1 become 1. COPY('ABCDE',4,10) gives 'DE'
// because substr clamps the count. An index past the end or a count of 0 or less gives ''.
void FnCopy(TDsDbParser&, const FilterValue* a, FilterValue& r) {
  if (a[0].kind != fkString || a[1].kind != fkInteger || a[2].kind != fkInteger) return;
  const std::string& s = a[0].text;
  const int64_t index = std::max<int64_t>(a[1].integer, 1);
  const int64_t count = a[2].integer;
  if (count <= 0 || index > static_cast<int64_t>(s.size())) {
    r = FilterValue::String("");
    return;
  }
  r = FilterValue::String(std::string_view(s).substr(static_cast<size_t>(index - 1), static_cast<size_t>(count)));
}

void FnTrim(TDsDbParser&, const FilterValue* a, FilterValue& r) {
  if (a[0].kind != fkString) return;
  const std::string& s = a[0].text;
  // Every byte up to the space, control characters included, counts as blank. The unsigned cast
  // keeps bytes above 127 from counting.
  auto blank = [](char c) { return static_cast<uint8_t>(c) <= ' '; };
  size_t b = 0, e = s.size();
  while (b < e && blank(s[b])) ++b;
  while (e > b && blank(s[e - 1])) --e;
  r = FilterValue::String(std::string_view(s).substr(b, e - b));
}

}  // namespace

// ---- values ----------------------------------------------------------------------------------------

FilterValue FilterValue::String(std::string_view s) {
  // The text is cut to kFilterMaxString.
  FilterValue v;
  v.kind = fkString;
  v.text.assign(CutString(s));
  return v;
}
FilterValue FilterValue::Boolean(bool b) {
  FilterValue v;
  v.kind = fkBoolean;
  v.boolean = b;
  return v;
}
FilterValue FilterValue::Integer(int32_t i) {
  FilterValue v;
  v.kind = fkInteger;
  v.integer = i;
  return v;
}
FilterValue FilterValue::Float(double d) {
  FilterValue v;
  v.kind = fkFloat;
  v.number = d;
  return v;
}
// For date kinds, number holds the day count; the kind is taken as given.
FilterValue FilterValue::OfKind(uint8_t kind, double dayCount) {
  FilterValue v;
  v.kind = kind;
  v.number = dayCount;
  return v;
}
FilterValue FilterValue::Null() {
  FilterValue v;
  v.kind = fkNull;
  return v;
}

namespace {

// A field is null when it is all blanks, and an I, + or @ field also when its bytes are all zero. Asked
// without a value, the engine only counts blanks; the value's own null flag tells the rest.
bool IsNullOperand(const TDsCustomField& field, TFieldType type) {
  // Null here means the operand compares only as NULL (see ApplyOperator). Other types rely on the
  // blank test alone.
  if (field.IsNull()) return true;
  switch (type) {
    case ftInteger:
    case ftAutoInc:
    case ftDateTime: {
      alignas(8) uint8_t value[8];
      bool isNull = false;
      field.GetData(nullptr, value, isNull);
      return isNull;
    }
    default: return false;
  }
}

}  // namespace

// nullTest is true for a bare field name in an expression, and false for FIELD() and lookup keys.
// Field types outside the listed ones give no value.
FilterValue FieldOperand(const TDsCustomField& field, bool nullTest) {
  const TFieldType type = field.GetDataType();
  if (nullTest && IsNullOperand(field, type)) return FilterValue::Null();
  switch (type) {
    case ftString:
    case ftWideString: {
      std::string s = field.AsString();
      size_t end = s.size();
      while (end > 1 && s[end - 1] == ' ') --end;
      s.resize(end);
      return FilterValue::String(s);
    }
    case ftSmallint:
    case ftInteger:
    case ftWord:
    case ftAutoInc: return FilterValue::Integer(field.AsInteger());
    case ftBoolean: return FilterValue::Boolean(field.AsBoolean());
    case ftFloat:
    case ftCurrency:
    case ftBCD: return FilterValue::Float(field.AsFloat());
    case ftDate: return FilterValue::OfKind(fkDate, field.AsDateTime().value);
    case ftTime: return FilterValue::OfKind(fkTime, field.AsDateTime().value);
    case ftDateTime: return FilterValue::OfKind(fkDateTime, field.AsDateTime().value);
    default: return {};
  }
}

// ---- text routines ---------------------------------------------------------------------------------

char UpperCp1250(char c) { return static_cast<char>(Cases().upper[static_cast<uint8_t>(c)]); }
// Byte-wise through the shared tables; unpaired bytes pass unchanged.
char LowerCp1250(char c) { return static_cast<char>(Cases().lower[static_cast<uint8_t>(c)]); }

std::string UpperCp1250(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = UpperCp1250(c);
  return out;
}

// Case-insensitive equality as used for keywords and function names. Different lengths never
// match.
bool SameTextCp1250(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (UpperCp1250(a[i]) != UpperCp1250(b[i])) return false;
  return true;
}

std::string LowerCp1250(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = LowerCp1250(c);
  return out;
}

int CompareText(std::string_view a, std::string_view b, bool caseInsensitive) {
  return CompareCzechText(a, b, caseInsensitive);
}

// Takes and returns 1-based positions: 0 means not found, and a start of 0 counts as 1.
size_t CharPosFrom(char c, std::string_view text, size_t from) {
  if (from < 1) from = 1;
  for (size_t i = from - 1; i < text.size(); ++i)
    if (text[i] == c) return i + 1;
  return 0;
}

// Compares the first n characters only. A '?' in the pattern matches any single character. Folding
// uses the wildcard capitals only when caseInsensitive is set.
bool MatchFixedLength(std::string_view text, std::string_view pattern, size_t n, bool caseInsensitive) {
  if (text.size() < n || pattern.size() < n) return false;
  for (size_t i = 0; i < n; ++i) {
    const char p = pattern[i], t = text[i];
    if (p == '?' || p == t) continue;
    if (caseInsensitive && UpperForWildcard(p) == UpperForWildcard(t)) continue;
    return false;
  }
  return true;
}

// An empty pattern matches nothing, not even empty text. Each middle part takes its first
// occurrence. Example: "A*B*C" on "AXBYC" matches head "A", finds "B" in "XBYC", leaving "YC",
// then matches tail "C" at the end.
bool WildcardMatch(std::string_view text, std::string_view pattern, bool caseInsensitive) {
  if (pattern.empty()) return false;
  size_t star = CharPosFrom('*', pattern, 1);
  // Without a '*' the lengths must be equal, so '?' stands for exactly one character.
  if (star == 0)
    return text.size() == pattern.size() && MatchFixedLength(text, pattern, pattern.size(), caseInsensitive);
  // The part before the first "*" anchors at the start.
  const std::string_view head = pattern.substr(0, star - 1);
  if (!MatchFixedLength(text, head, head.size(), caseInsensitive)) return false;
  std::string_view rest = text.substr(head.size());
  size_t p = star - 1;  // 0-based index of the "*" run
  while (true) {
    while (p < pattern.size() && pattern[p] == '*') ++p;
    const size_t next = CharPosFrom('*', pattern, p + 1);
    if (next == 0) {
      // The part after the last "*" anchors at the end.
      const std::string_view tail = pattern.substr(p);
      // A trailing '*' leaves an empty tail, which matches whatever remains.
      if (tail.size() > rest.size()) return false;
      return MatchFixedLength(rest.substr(rest.size() - tail.size()), tail, tail.size(), caseInsensitive);
    }
    // A middle part: its first place in the rest of the text.
    const std::string_view part = pattern.substr(p, next - 1 - p);
    size_t at = 0;
    while (at + part.size() <= rest.size() && !MatchFixedLength(rest.substr(at), part, part.size(), caseInsensitive))
      ++at;
    if (at + part.size() > rest.size()) return false;
    rest = rest.substr(at + part.size());
    p = next - 1;
  }
}

bool ParseFilterFloat(std::string_view text, char decimalSeparator, double& out) {
  return ParseNumber(text, decimalSeparator, false, out);
}

// Up to 15 significant digits. Example: 1.5E-07 becomes "1,5E-7" with a comma separator, and 1E+20
// becomes "1E20".
std::string FloatToText(double value) {
  if (std::isnan(value)) return "NAN";
  if (std::isinf(value)) return value > 0 ? "INF" : "-INF";
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%.15G", value);
  // C writes 1.5E-07 where the general format wants 1.5E-7; the decimal point is the user's.
  std::string s;
  for (const char* c = buffer; *c; ++c) {
    if (*c == '.') {
      s += kUserDecimalSeparator;
    } else if (*c == 'E') {
      s += 'E';
      if (c[1] == '+') ++c;
      else if (c[1] == '-') s += *++c;
      while (c[1] == '0' && c[2] != '\0') ++c;
    } else {
      s += *c;
    }
  }
  return s;
}

// ---- the interpreter -------------------------------------------------------------------------------

struct TDsDbParser::Impl {
  TDsDbParser* self = nullptr;
  TDsCustomHandle* owner = nullptr;
  std::vector<FilterToken> tokens;
  size_t current = 0;
  std::string text;
  // Tokens keep pointers into this container, and a deque does not move existing elements on
  // push_back.
  std::deque<FilterFunction> functions;  // tokens point at these: no reallocation
  // True while tokens match text; clearing it makes the next Evaluate tokenize again.
  bool tokenized = false;
  uint8_t options = 0;
  int nesting = 0;
  // Compared by address to recognise FIELD tokens, both pre-resolved and built by
  // SetFieldEquality.
  const FilterFunction* fieldFunction = nullptr;
  // The keys of a lookup installed by SetFieldEquality; their tokens stand for the same conjunction.
  std::vector<FieldEquals> lookup;

  // The first registration of a name wins, so registering it again does not replace it.
  const FilterFunction* FindFunction(std::string_view name) const {
    for (const FilterFunction& f : functions)
      if (SameTextCp1250(f.name, name)) return &f;
    return nullptr;
  }

  void Add(uint8_t kind) {
    FilterToken t;
    t.kind = kind;
    tokens.push_back(std::move(t));
  }
  void AddValue(FilterValue v) {
    FilterToken t;
    t.kind = v.kind;
    t.value = std::move(v);
    tokens.push_back(std::move(t));
  }

  // One pass over text into tokens. Unknown characters are skipped. A fkInvalid sentinel always
  // ends the vector, so Current() stays in range. Starting a new tokenization drops any lookup
  // keys.
  void Tokenize() {
    tokens.clear();
    lookup.clear();
    const std::string& s = text;
    const size_t n = s.size();
    size_t i = 0;
    while (i < n) {
      const char c = s[i];
      switch (c) {
        case '(': Add(fkOpen); ++i; continue;
        case ')': Add(fkClose); ++i; continue;
        case ',': Add(fkComma); ++i; continue;
        case '*': Add(fkTimes); ++i; continue;
        case '+': Add(fkPlus); ++i; continue;
        case '/': Add(fkDivide); ++i; continue;
        case '=': Add(fkEqual); ++i; continue;
        case '<':
          if (i + 1 < n && s[i + 1] == '=') Add(fkLessEqual), i += 2;
          else if (i + 1 < n && s[i + 1] == '>') Add(fkNotEqual), i += 2;
          else Add(fkLess), ++i;
          continue;
        case '>':
          if (i + 1 < n && s[i + 1] == '=') Add(fkGreaterEqual), i += 2;
          else Add(fkGreater), ++i;
          continue;
        case '!':
          // A lone "!" means nothing in the language.
          if (i + 1 < n && s[i + 1] == '=') Add(fkNotEqual), i += 2;
          else Add(fkInvalid), ++i;
          continue;
        // Directly after the start or a comparison character '-' is a sign, so "A>-5" yields '>'
        // and -5. "= -5" with a blank keeps a minus token, which leaves the comparison with no
        // value.
        case '-':
          // A sign: dropped here, the number after it takes it.
          if (!(i == 0 || IsComparisonChar(s[i - 1]))) Add(fkMinus);
          ++i;
          continue;
        // An unterminated quote takes everything up to the end of the text.
        case '\'': {
          const size_t close = s.find('\'', i + 1);
          const size_t end = close == std::string::npos ? n : close;
          AddValue(FilterValue::String(std::string_view(s).substr(i + 1, end - i - 1)));
          i = close == std::string::npos ? n : close + 1;
          continue;
        }
        default: break;
      }
      if (IsDigit(c)) {
        size_t j = i;
        bool point = false;
        while (j < n && (IsDigit(s[j]) || s[j] == '.')) point |= s[j++] == '.';
        // Repeats the sign rule above: "A -5" gives A minus 5, while "A=-5" gives the literal -5.
        const bool negative = i >= 1 && s[i - 1] == '-' && (i == 1 || IsComparisonChar(s[i - 2]));
        AddValue(NumberToken(std::string_view(s).substr(i, j - i), point, negative));
        i = j;
      } else if (IsIdentStart(c)) {
        size_t j = i;
        while (j < n && IsIdentChar(s[j])) ++j;
        AddIdentifier(std::string_view(s).substr(i, j - i));
        i = j;
      } else {
        ++i;  // blanks, double quotes, a lone "." and everything else
      }
    }
    Add(fkInvalid);  // the end
    ResolveFieldLiterals();
    tokenized = true;
  }

  static FilterValue NumberToken(std::string_view run, bool point, bool negative) {
    if (point) {
      double d = 0;
      if (!ParseNumber(run, '.', false, d)) return {};
      return FilterValue::Float(negative ? -d : d);
    }
    int32_t v = 0;
    // Integers beyond the int32_t range give no value, so INT32_MIN cannot be written as a
    // literal.
    const auto res = std::from_chars(run.data(), run.data() + run.size(), v);
    if (res.ec != std::errc() || res.ptr != run.data() + run.size()) return {};
    return FilterValue::Integer(negative ? -v : v);
  }

  void AddIdentifier(std::string_view word) {
    // Literal and operator words come first, so a field named AND is reachable only through
    // FIELD('AND').
    if (SameTextCp1250(word, "TRUE")) return AddValue(FilterValue::Boolean(true));
    if (SameTextCp1250(word, "FALSE")) return AddValue(FilterValue::Boolean(false));
    if (SameTextCp1250(word, "NULL")) return AddValue(FilterValue::Null());
    static const std::pair<const char*, uint8_t> keywords[] = {
        {"AND", fkAnd}, {"OR", fkOr}, {"XOR", fkXor}, {"NOT", fkNot}};
    for (const auto& [name, kind] : keywords)
      if (SameTextCp1250(word, name)) return Add(kind);
    FilterToken t;
    // Field names win over function names. A word matching neither stays fkInvalid and spoils the
    // expression.
    if ((t.field = self->FindFilterField(word))) {
      t.kind = fkField;
    } else if ((t.function = FindFunction(word))) {
      t.kind = fkFunction;
    }
    tokens.push_back(std::move(t));
  }

  // FIELD('name') with a literal name is looked up once here, not for every record.
  void ResolveFieldLiterals() {
    // Matches exactly FIELD ( 'literal' ) as four tokens. A name the table lacks is still marked
    // resolved, with no field.
    for (size_t k = 0; k + 3 < tokens.size(); ++k) {
      if (tokens[k].kind == fkFunction && tokens[k].function == fieldFunction && tokens[k + 1].kind == fkOpen &&
          tokens[k + 2].kind == fkString && tokens[k + 3].kind == fkClose) {
        tokens[k + 2].field = self->FindFilterField(tokens[k + 2].value.text);
        tokens[k + 2].resolved = true;
      }
    }
  }

  // ---- evaluation ----

  const FilterToken& Current() const { return tokens[current]; }
  // Stops on the sentinel, so a parse that runs out of tokens keeps reading fkInvalid.
  void Advance() {
    if (current + 1 < tokens.size()) ++current;
  }
  // An expression must stop at the end, a ')' or a ','. "1 2" therefore gives no value.
  bool AtExpressionEnd() const {
    const uint8_t k = Current().kind;
    return k == fkInvalid || k == fkClose || k == fkComma;
  }

  FilterValue ParseExpression() {
    FilterValue left = ParseTerm();
    // Every kind in this range is applied left to right at one level, with no precedence among
    // them. Only '*' and '/' bind tighter, and parentheses group the rest.
    while (Current().kind >= fkEqual && Current().kind <= fkMinus) {
      const uint8_t op = Current().kind;
      Advance();
      FilterValue right = ParseTerm();
      left = ApplyOperator(op, std::move(left), std::move(right), options);
    }
    if (!AtExpressionEnd()) return {};
    return left;
  }

  FilterValue ParseTerm() {
    FilterValue left = ParsePrimary();
    while (Current().kind == fkTimes || Current().kind == fkDivide) {
      const uint8_t op = Current().kind;
      Advance();
      FilterValue right = ParsePrimary();
      left = ApplyOperator(op, std::move(left), std::move(right), options);
    }
    return left;
  }

  FilterValue ParsePrimary() {
    const FilterToken& t = Current();
    switch (t.kind) {
      case fkOpen: {
        if (nesting >= kMaxNesting) return SkipToEnd();
        Advance();
        ++nesting;
        FilterValue v = ParseExpression();
        --nesting;
        // A missing ')' discards the value, but the token is consumed anyway.
        if (Current().kind != fkClose) v = {};
        Advance();
        return v;
      }
      case fkFunction: return ParseFunction();
      case fkField: {
        Advance();
        return FieldOperand(*t.field, true);
      }
      case fkString:
      case fkBoolean:
      case fkInteger:
      case fkFloat:
      case fkNull:
        Advance();
        return t.value;
      default:
        Advance();
        return {};
    }
  }

  FilterValue ParseFunction() {
    const FilterFunction* f = Current().function;
    Advance();
    if (Current().kind != fkOpen) return {};
    // FIELD('name') resolved when the text was set.
    if (f == fieldFunction && tokens[current + 1].resolved) {
      const TDsCustomField* field = tokens[current + 1].field;
      current += 3;
      return field ? FieldOperand(*field, false) : FilterValue{};
    }
    if (nesting >= kMaxNesting) return SkipToEnd();
    Advance();
    ++nesting;
    std::array<FilterValue, kMaxArguments> args;
    // A comma before an argument is consumed. One comma too many leaves a ',' where ')' is
    // expected, so the call gives no value.
    for (uint16_t k = 0; k < f->argumentCount; ++k) {
      if (Current().kind == fkComma) Advance();
      FilterValue v = ParseExpression();
      if (k < kMaxArguments) args[k] = std::move(v);
    }
    --nesting;
    if (Current().kind != fkClose || f->argumentCount > kMaxArguments) return {};
    Advance();
    FilterValue result;
    // The callback always receives kMaxArguments slots; slots beyond argumentCount stay without a
    // value.
    f->callback(*self, args.data(), result);
    return result;
  }

  // Too deep: no value, and nothing further is read.
  FilterValue SkipToEnd() {
    // Jumps to the sentinel, so every enclosing level also sees the end.
    current = tokens.size() - 1;
    return {};
  }

  // Tokenizes only after text or functions changed. Field values are read anew on every call, so
  // the result follows the handle's current record.
  FilterValue Evaluate() {
    if (!tokenized) Tokenize();
    current = 0;
    nesting = 0;
    return ParseExpression();
  }
};

// POS and POSSTR share one callback. FIELD is remembered so ResolveFieldLiterals and
// SetFieldEquality can recognise it.
TDsDbParser::TDsDbParser(TDsCustomHandle* owner) : impl_(std::make_unique<Impl>()) {
  impl_->self = this;
  impl_->owner = owner;
  RegisterFilterFunction("TRUNC", 1, FnTrunc);
  RegisterFilterFunction("ROUND", 1, FnRound);
  RegisterFilterFunction("FRAC", 1, FnFrac);
  RegisterFilterFunction("STRTOINT", 1, FnStrToInt);
  RegisterFilterFunction("STRTOFLOAT", 1, FnStrToFloat);
  RegisterFilterFunction("INTTOSTR", 1, FnIntToStr);
  RegisterFilterFunction("FLOATTOSTR", 1, FnFloatToStr);
  RegisterFilterFunction("UPPER", 1, FnUpper);
  RegisterFilterFunction("LOWER", 1, FnLower);
  RegisterFilterFunction("FIELD", 1, FnField);
  RegisterFilterFunction("POS", 2, FnPos);
  RegisterFilterFunction("POSSTR", 2, FnPos);
  RegisterFilterFunction("POSTEXT", 2, FnPosText);
  RegisterFilterFunction("COPY", 3, FnCopy);
  RegisterFilterFunction("TRIM", 1, FnTrim);
  impl_->fieldFunction = impl_->FindFunction("FIELD");
}

TDsDbParser::~TDsDbParser() = default;

void TDsDbParser::SetExpression(const std::string& text) {
  // Setting the same text again keeps the current tokens, including those installed by
  // SetFieldEquality.
  if (text == impl_->text && impl_->tokenized) return;
  impl_->text = text;
  impl_->tokenized = false;
}

const std::string& TDsDbParser::Expression() const { return impl_->text; }
void TDsDbParser::SetOptions(uint8_t options) { impl_->options = options; }
uint8_t TDsDbParser::Options() const { return impl_->options; }
TDsCustomHandle* TDsDbParser::Owner() const { return impl_->owner; }

FilterValue TDsDbParser::Evaluate() { return impl_->Evaluate(); }

// A result that is no value or not a boolean counts as false.
bool TDsDbParser::IsTrue() {
  // A lookup is a chain of ANDs: once one condition is not true, the whole cannot be true.
  if (impl_->tokenized && !impl_->lookup.empty()) {
    for (const FieldEquals& key : impl_->lookup) {
      const FilterValue v = ApplyOperator(fkEqual, FieldOperand(*key.field, false), key.value, impl_->options);
      if (v.kind != fkBoolean || !v.boolean) return false;
    }
    return true;
  }
  const FilterValue v = impl_->Evaluate();
  return v.kind == fkBoolean && v.boolean;
}

// Evaluates against the current record, so the answer may differ on another record.
bool TDsDbParser::YieldsValue() { return impl_->Evaluate().IsValid(); }

void TDsDbParser::RegisterFilterFunction(const std::string& name, uint16_t argumentCount, FilterCallback callback) {
  // Names are cut to 64 characters. Tokens are rebuilt on the next evaluation so they can see the
  // new function.
  impl_->functions.push_back({name.substr(0, 64), argumentCount, callback});
  impl_->tokenized = false;
  impl_->fieldFunction = impl_->FindFunction("FIELD");
}

// Without an owner or header every identifier fails to resolve, so field references give no value.
const TDsCustomField* TDsDbParser::FindFilterField(std::string_view name) const {
  if (!impl_->owner || !impl_->owner->Header()) return nullptr;
  return impl_->owner->Header()->FindField(std::string(name));
}

// Builds the tokens of (FIELD('name')=value)AND... directly instead of tokenizing displayText,
// which is only stored for Expression(). Each name token is pre-resolved, so ParseFunction takes
// its short path.
void TDsDbParser::SetFieldEquality(const std::vector<FieldEquals>& keys, const std::string& displayText) {
  Impl& m = *impl_;
  m.text = displayText;
  m.tokens.clear();
  for (size_t k = 0; k < keys.size(); ++k) {
    if (k > 0) m.Add(fkAnd);
    m.Add(fkOpen);
    FilterToken fn;
    fn.kind = fkFunction;
    fn.function = m.fieldFunction;
    m.tokens.push_back(fn);
    m.Add(fkOpen);
    FilterToken name;
    name.kind = fkString;
    name.value = FilterValue::String(keys[k].field ? keys[k].field->GetName() : std::string());
    name.field = keys[k].field;
    name.resolved = true;
    m.tokens.push_back(std::move(name));
    m.Add(fkClose);
    m.Add(fkEqual);
    m.AddValue(keys[k].value);
    m.Add(fkClose);
  }
  m.Add(fkInvalid);
  m.tokenized = true;
  m.lookup = keys;
  std::erase_if(m.lookup, [](const FieldEquals& key) { return key.field == nullptr; });
  // With a null field the fast path in IsTrue is dropped. The tokens then give no value for that
  // key, so the whole lookup is false.
  if (m.lookup.size() != keys.size()) m.lookup.clear();  // a key without a field: only the tokens tell
}

}  // namespace jidelna

/*
 * Builds and parses the text exchanged with the terminal program: request lines with YYYYMMDD
 * dates, the fixed-width 70-character diner record, comma-separated status fields and the day
 * codes in both directions. oknoTerminalu ties the fourteen positions to the Monday of a week. The
 * day-code helpers take a position, so weekend positions 6, 7, 13 and 14 are handled alike by
 * every caller.
 */
#include "app/terminal/terminal_protocol.h"

#include <cstdio>

#include "app/text/diacritics.h"

namespace jidelna {
namespace {

// Cuts to width or pads with blanks, so the result is always exactly width characters: Fit("AB",
// 4) is "AB  " and Fit("ABCDEF", 4) is "ABCD".
std::string Fit(const std::string& text, size_t width) {
  std::string out = text.substr(0, width);
  out.resize(width, ' ');
  return out;
}

// The record's code fields fill with '*', which DayCodeIn reads back as no meal, so a short code
// string leaves the missing days without a meal.
std::string Fit(const std::string& text, size_t width, char fill) {
  std::string out = text.substr(0, width);
  out.resize(width, fill);
  return out;
}

}  // namespace

std::string FormatYmd(TDateTime day) {
  const DateParts p = DecodeDate(day);
  char text[16];
  std::snprintf(text, sizeof text, "%04d%02d%02d", p.year, p.month, p.day);
  return text;
}

namespace prikazTerminalu {
std::string FirstWeek(TDateTime monday) { return "W11" + FormatYmd(monday); }
// Both weeks are built from the same first Monday, and this one adds the seven days itself.
std::string SecondWeek(TDateTime monday) { return "W21" + FormatYmd(IncDay(monday, 7)); }
std::string RecordOfCard(const std::string& card) { return "P0001" + card; }
}  // namespace prikazTerminalu

oknoTerminalu oknoTerminalu::OfWeek(TDateTime today) {
  const TDateTime day = DateOf(today);
  // Steps back DayOfTheWeek(day) - 1 days from the date part alone: a day giving 1 is its own
  // start, and a day giving 7 moves back six days.
  return {IncDay(day, 1 - DayOfTheWeek(day))};
}

// Position 1 is pondeli itself, and position 14 is thirteen days later.
TDateTime oknoTerminalu::Day(int p) const { return IncDay(pondeli, p - 1); }

bool oknoTerminalu::Contains(TDateTime day) const {
  const TDateTime d = DateOf(day);
  // A half-open range on dates without time: pondeli plus 14 days is already outside.
  return d >= pondeli && d < IncDay(pondeli, kDays);
}

bool oknoTerminalu::IsWeekend(int p) { return p == 6 || p == 7 || p == 13 || p == 14; }

std::string vetaTerminalu::Encode() const {
  // Offsets: "Q0001" 0-4, card 5-12, group 13, codes 14-27, 28-41 and 42-55, name 56-69; 5 + 8 + 1
  // + 42 + 14 = 70 = kLength.
  return "Q0001" + Fit(karta, 8) + Fit(skupina, 1) + Fit(kody1, 14, '*') + Fit(kody2, 14, '*') +
         Fit(kody3, 14, '*') + Fit(jmeno, 14);
}

std::optional<vetaTerminalu> vetaTerminalu::Decode(const std::string& rawLine) {
  // A line of exactly 28 characters still holds indices 0-27, that is, the card and all fourteen
  // meal-1 codes.
  if (rawLine.size() < kMinLength || rawLine[0] != 'Q') return std::nullopt;
  std::string line = rawLine;
  // Pads to 56 with '*' and then to 70 with blanks, so every substr below is in range; a
  // 40-character line gains 16 '*' and 14 blanks.
  if (line.size() < 56) line.resize(56, '*');
  if (line.size() < kLength) line.resize(kLength, ' ');
  vetaTerminalu v;
  v.karta = line.substr(5, 8);
  v.skupina = line.substr(13, 1);
  v.kody1 = line.substr(14, 14);
  v.kody2 = line.substr(28, 14);
  v.kody3 = line.substr(42, 14);
  v.jmeno = line.substr(56, 14);
  return v;
}

std::string GroupForTerminal(const std::string& skupina) {
  // An empty group gives an empty substring and falls to "4", as do letters and digits above 3.
  const std::string text = skupina.substr(0, 1);
  if (text.size() == 1 && text[0] >= '0' && text[0] <= '3') return text;
  return "4";
}

std::string NameForTerminal(const std::string& jmeno) {
  std::string packed;
  // Blanks are removed before diacritics are stripped and the name is cut, so a long name loses
  // its end rather than its inner spaces.
  for (char c : jmeno)
    if (c != ' ') packed += c;
  return Fit(BezDiakritiky(packed), 14);
}

std::string RetiringLine(const std::string& oldRecordLine) {
  // 14 + 42 + 14 = 70: the old line's prefix, card and group are kept, padded with blanks if the
  // line is shorter, and all 42 day codes become '*'.
  return Fit(oldRecordLine, 14) + std::string(42, '*') + "CipZrusen     ";
}

std::optional<std::string> stavovyRadek::Field(int n) const {
  size_t start = 0;
  // Skips n commas. For "5,1", Field(0) is "5", Field(1) is "1" and Field(2) is nullopt.
  for (int i = 0; i < n; ++i) {
    const size_t comma = text.find(',', start);
    if (comma == std::string::npos) return std::nullopt;
    start = comma + 1;
  }
  const size_t end = text.find(',', start);
  // With no following comma the field runs to the end of the text, including any trailing '\r'.
  return text.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

std::optional<long> stavovyRadek::NumberField(int n) const {
  const std::optional<std::string> field = Field(n);
  if (!field) return std::nullopt;
  const std::string& f = *field;
  size_t i = 0;
  while (i < f.size() && f[i] == ' ') ++i;
  bool negative = false;
  if (i < f.size() && (f[i] == '+' || f[i] == '-')) negative = f[i++] == '-';
  const size_t digitsFrom = i;
  long value = 0;
  for (; i < f.size() && f[i] >= '0' && f[i] <= '9'; ++i) {
    // Checked before each further digit, so the value stays at most 1000000009 and fits a 32-bit
    // long; longer numbers give nullopt.
    if (value > 100000000) return std::nullopt;
    value = value * 10 + (f[i] - '0');
  }
  if (i == digitsFrom) return std::nullopt;
  while (i < f.size() && (f[i] == ' ' || f[i] == '\r')) ++i;
  if (i != f.size()) return std::nullopt;
  return negative ? -value : value;
}

bool IsBlankCode(const std::string& code) { return code.find_first_not_of(' ') == std::string::npos; }

std::string NormalizedOrderCode(const std::string& den, const std::string& jidlo, int position) {
  if (!IsBlankCode(den)) return "0";
  // A cancelled day goes out as "0". A served working day holding "0" or blanks becomes "1". A
  // weekend keeps its stored code, blank included.
  if ((jidlo == "0" || IsBlankCode(jidlo)) && !oknoTerminalu::IsWeekend(position)) return "1";
  return jidlo;
}

char DayCodeOut(const std::string& normalizedJidlo, int position, bool holiday, bool notRegistered) {
  // '*' overrides any code, and an empty code is sent as a blank.
  if (holiday || notRegistered || oknoTerminalu::IsWeekend(position)) return '*';
  return normalizedJidlo.empty() ? ' ' : normalizedJidlo[0];
}

DayFromTerminal DayCodeIn(char c, int position, bool holiday) {
  // Holidays and weekend positions clear both state and code whatever byte arrived. Any character
  // other than '0', '*' or 'N' becomes the code with a cleared state, so callers check
  // IsKnownDayCode first.
  if (holiday || oknoTerminalu::IsWeekend(position)) return {" ", " "};
  if (c == '0' || c == '*' || c == 'N') return {"X", "0"};
  return {" ", std::string(1, c)};
}

bool IsKnownDayCode(char c) {
  return c == '0' || c == '*' || c == 'N' || (c >= '1' && c <= '5') || (c >= 'A' && c <= 'F');
}

std::string DayCodeText(char c) {
  const auto byte = static_cast<unsigned char>(c);
  if (byte >= 0x21 && byte < 0x7F) return std::string("\"") + c + "\"";
  char text[16];
  // Bytes outside printable ASCII are shown in hex: a tab gives "0x09".
  std::snprintf(text, sizeof text, "0x%02X", byte);
  return text;
}

std::string MergeReceivedState(const std::string& newState, const std::string& oldState) {
  if (newState != "X") return " ";
  if (oldState == "i" || oldState == "S") return oldState;
  if (IsBlankCode(oldState) || oldState == "T") return "T";
  return "X";
}

bool IsLoggedOrderCode(const std::string& code) { return code.size() == 1 && code[0] >= '0' && code[0] <= '5'; }

}  // namespace jidelna

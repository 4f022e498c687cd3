#pragma once
// What the program and the terminal program say to each other through files: the request lines, the
// 70-character diner record, the status line, the fourteen days the terminals hold and the day codes
// in both directions. No files and no tables here.
#include <optional>
#include <string>
#include <vector>

#include "dbf/datetime.h"

namespace jidelna {

// "YYYYMMDD", as the request lines and the marker file carry dates.
std::string FormatYmd(TDateTime day);

// Request lines, one per line of a request file.
namespace prikazTerminalu {
inline const std::string kStop = "O00";
inline const std::string kClear = "C";
inline const std::string kStart = "O11";
inline const std::string kAllRecords = "Y";
// "W11" + the Monday of the load.
std::string FirstWeek(TDateTime monday);
// "W21" + the Monday a week later; takes the first Monday.
std::string SecondWeek(TDateTime monday);
// "P0001" + card: the record of one card.
std::string RecordOfCard(const std::string& card);
}  // namespace prikazTerminalu

// The fourteen days the terminals hold, Monday to the Sunday of the following week.
struct oknoTerminalu {
  static constexpr int kDays = 14;

  TDateTime pondeli;

  // The window that starts on the Monday of today's week.
  static oknoTerminalu OfWeek(TDateTime today);
  // Position p, 1 to 14.
  TDateTime Day(int p) const;
  bool Contains(TDateTime day) const;
  // Positions 6, 7, 13 and 14: never a meal day at the terminals, whatever the weekend setting says.
  static bool IsWeekend(int p);
};

// The diner record: "Q", "0001", card (8), group (1), 14 codes of meal kind 1, 14 of kind 2, 14 of kind 3,
// name (14).
struct vetaTerminalu {
  static constexpr size_t kLength = 70;

  std::string karta;
  std::string skupina;
  std::string kody1;
  std::string kody2 = std::string(14, '*');
  std::string kody3 = std::string(14, '*');
  std::string jmeno;

  // The shortest line that holds what a receive takes from a record: the card (6-13) and the meal-1 codes
  // (15-28).
  static constexpr size_t kMinLength = 28;

  // Every field is filled with blanks or cut to its width, so the line is always 70 characters.
  std::string Encode() const;
  // nullopt for a line that does not begin with "Q" or is shorter than kMinLength: nothing may be taken
  // from it. A shorter record than 70 characters (the terminal program drops the name's trailing blanks)
  // is completed: missing codes of meals 2 and 3 as "*", a missing name part as blanks.
  static std::optional<vetaTerminalu> Decode(const std::string& line);
};

// The group as the record carries it: the digit of groups 0-3, "4" for anything else.
std::string GroupForTerminal(const std::string& skupina);
// The name without blanks and diacritics, filled with blanks or cut to 14 characters.
std::string NameForTerminal(const std::string& jmeno);
// The line that retires a replaced card: the first 14 characters of its record as the terminals returned
// it, 42 "*" and "CipZrusen     ".
std::string RetiringLine(const std::string& oldRecordLine);

// The first line of the status file. Field n is the text between the n-th and the (n+1)-th comma
// (the last field runs to the end of the line), not trimmed.
struct stavovyRadek {
  std::string text;

  std::optional<std::string> Field(int n) const;
  // The field as a decimal integer; nullopt when the field is missing or is not a number, which every
  // count check treats as a wrong count.
  std::optional<long> NumberField(int n) const;
};

// True for a day state or order code that holds no character but blanks.
bool IsBlankCode(const std::string& code);

// The order code stored for a window day before it is sent: a cancelled day holds "0", a served day that
// holds "0" or nothing gets "1" (weekend positions are left as they are).
std::string NormalizedOrderCode(const std::string& den, const std::string& jidlo, int position);

// The character sent for a window day: "*" for a holiday, a weekend position or a month in which the diner
// is not registered, otherwise the (normalised) order code.
char DayCodeOut(const std::string& normalizedJidlo, int position, bool holiday, bool notRegistered);

struct DayFromTerminal {
  std::string state;  // " " or "X"
  std::string code;
};
// The state and code that a terminal's character c means for a window day.
DayFromTerminal DayCodeIn(char c, int position, bool holiday);

// Whether the exchange knows a day code from the terminals: "0", "*" and "N" (no meal), "1" to "5"
// (ordered) and "A" to "F" (issued). Any other byte is reported and never stored.
bool IsKnownDayCode(char c);
// A day code as a report shows it: the character in quotes, or its byte value when it is not printable.
std::string DayCodeText(char c);

// The stored day state after a full receive: a terminal "no meal" keeps a web or permanent cancellation,
// turns a served or terminal-cancelled day into "T" and keeps any other cancellation as "X"; a meal clears
// the state.
std::string MergeReceivedState(const std::string& newState, const std::string& oldState);

// True for the order codes that the change log records from a receive: "0" to "5".
bool IsLoggedOrderCode(const std::string& code);

}  // namespace jidelna

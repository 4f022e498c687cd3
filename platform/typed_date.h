#pragma once
// How every date field of the program reads a typed date: day, month and year joined by dots ("d.m.yyyy",
// "dd.mm.yyyy"), blanks around ignored. A year of four digits is one of 1900-2099; a year of two digits
// lies in the century window 1930-2029 ("96" is 1996, "08" 2008, "29" 2029, "30" 1930). Any other year is
// none the program can mean, and is refused as such.
#include <string>

#include "dbf/datetime.h"

namespace jidelna {

constexpr int kFirstTypedYear = 1900;
constexpr int kLastTypedYear = 2099;
constexpr int kTwoDigitYearsFrom = 1930;  // "30".."99": 1930-1999, "00".."29": 2000-2029

enum class TypedDate {
  kDate,
  kNotADate,   // no day, month and year, or a day the month does not have
  kYearRefused // a year outside the years above
};

// The date of a typed text; `out` is set only for kDate.
TypedDate ReadTypedDate(const std::string& text, TDateTime& out);

// How a year is written, as the refusals of a year say it (cp1250).
std::string TypedYearRule();

// The refusals of a typed text, the same in every date field, naming the field by its caption (cp1250;
// no caption, no name): a text that is no date, a year not taken (followed by the rule), and whichever of
// the two ReadTypedDate gives the text (empty for a date).
std::string NotADateText(const std::string& caption, const std::string& typed);
std::string DateYearRefusedText(const std::string& caption, const std::string& typed);
std::string TypedDateRefusal(const std::string& caption, const std::string& typed);

}  // namespace jidelna

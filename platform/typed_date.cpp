/*
 * Reads a typed day.month.year into a TDateTime and words the Czech refusals of anything else.
 * ReadTypedDate sorts a text into kDate, kNotADate or kYearRefused. TypedDateRefusal runs it and
 * picks NotADateText or DateYearRefusedText; the latter appends TypedYearRule, whose figures are
 * all computed from the year constants. The fixed wording is written in UTF-8 and converted with
 * Utf8ToCp1250, while the caption and the typed text are joined as they come.
 */
#include "platform/typed_date.h"

#include "platform/codec.h"

namespace jidelna {

namespace {

bool Digits(const std::string& text) {
  return !text.empty() && text.find_first_not_of("0123456789") == std::string::npos;
}

// Digits only, one to `most` of them; -1 otherwise.
int Number(const std::string& text, size_t most) {
  // Limiting the digits to most (2 or 4 here) also keeps the int from overflowing.
  if (!Digits(text) || text.size() > most) return -1;
  int value = 0;
  for (char c : text) value = value * 10 + (c - '0');
  return value;
}

// "Caption: " in front of a message, or nothing without a caption.
std::string About(const std::string& caption) { return caption.empty() ? std::string() : caption + ": "; }

// Czech low-high quotation marks around the text as typed.
std::string Quoted(const std::string& typed) { return Utf8ToCp1250("\u201E") + typed + Utf8ToCp1250("\u201C"); }

}  // namespace

TypedDate ReadTypedDate(const std::string& text, TDateTime& out) {
  const size_t first = text.find_first_not_of(" \t");
  if (first == std::string::npos) return TypedDate::kNotADate;
  // Only blanks and tabs are trimmed. The text is known to hold another character, so
  // find_last_not_of finds one.
  const std::string trimmed = text.substr(first, text.find_last_not_of(" \t") + 1 - first);
  const size_t dot1 = trimmed.find('.');
  const size_t dot2 = dot1 == std::string::npos ? std::string::npos : trimmed.find('.', dot1 + 1);
  // Fewer than two dots is no date. A third dot stays in the year text, which then is not all
  // digits.
  if (dot2 == std::string::npos) return TypedDate::kNotADate;
  // Day and month take one or two digits; their ranges are left to TryEncodeDate.
  const int day = Number(trimmed.substr(0, dot1), 2);
  const int month = Number(trimmed.substr(dot1 + 1, dot2 - dot1 - 1), 2);
  const std::string yearText = trimmed.substr(dot2 + 1);
  if (day < 0 || month < 0 || !Digits(yearText)) return TypedDate::kNotADate;
  // A year of more than four digits gives -1 here, but its length refuses it below anyway.
  int year = Number(yearText, 4);
  if (yearText.size() == 2) {
    const int pivot = kTwoDigitYearsFrom % 100;
    // With the window starting at 1930 the pivot is 30. So 96 becomes 96 + 1900 = 1996, and 08
    // becomes 8 + 1900 + 100 = 2008.
    year += kTwoDigitYearsFrom - pivot + (year < pivot ? 100 : 0);
  } else if (yearText.size() != 4 || year < kFirstTypedYear || year > kLastTypedYear) {
    // Digits of any other length, or four digits outside the range, are a refused year rather than
    // no date, for example 1.1.123 or 1.1.2100.
    return TypedDate::kYearRefused;
  }
  TDateTime date;
  // A failed encoding is kNotADate and leaves out untouched.
  if (!TryEncodeDate(year, month, day, date)) return TypedDate::kNotADate;
  out = date;
  return TypedDate::kDate;
}

std::string TypedYearRule() {
  const int pivot = kTwoDigitYearsFrom % 100;
  // Pads to two digits. With the window at 1930, the rule reads 30 to 99 as 1930 to 1999 and 00 to
  // 29 as 2000 to 2029.
  auto two = [](int yy) { return (yy < 10 ? "0" : "") + std::to_string(yy); };
  return Utf8ToCp1250("Rok pište čtyřmi číslicemi (" + std::to_string(kFirstTypedYear) + " až " +
                      std::to_string(kLastTypedYear) + ") nebo dvěma (" + two(pivot) + " až 99 je " +
                      std::to_string(kTwoDigitYearsFrom) + " až " + std::to_string(kTwoDigitYearsFrom - pivot + 99) +
                      ", 00 až " + two(pivot - 1) + " je " + std::to_string(kTwoDigitYearsFrom - pivot + 100) +
                      " až " + std::to_string(kTwoDigitYearsFrom + 99) + ").");
}

std::string NotADateText(const std::string& caption, const std::string& typed) {
  return About(caption) + Quoted(typed) + Utf8ToCp1250(" není platné datum (dd.mm.rrrr).");
}

std::string DateYearRefusedText(const std::string& caption, const std::string& typed) {
  return About(caption) + Utf8ToCp1250("v datu ") + Quoted(typed) + Utf8ToCp1250(" je rok, který program nepřijme.\n") +
         TypedYearRule();
}

// Empty only for a text that reads as a date.
std::string TypedDateRefusal(const std::string& caption, const std::string& typed) {
  TDateTime date;
  switch (ReadTypedDate(typed, date)) {
    case TypedDate::kDate: return {};
    case TypedDate::kYearRefused: return DateYearRefusedText(caption, typed);
    case TypedDate::kNotADate: break;
  }
  return NotADateText(caption, typed);
}

}  // namespace jidelna

#pragma once
// Czech alphabetical order of cp1250 text, for pick lists sorted by name and the filter language's string
// comparisons: "Č" after "C", "Ch" after "H", "Ř", "Š" and "Ž" after their base letters; other diacritics
// and case only break ties.
#include <string_view>

namespace jidelna {

// <0, 0, >0. Trailing blanks (the padding of character fields) do not count.
int CompareCzech(std::string_view a, std::string_view b);

// The same order over whole texts, as the filter language compares strings: every blank counts, and with
// caseInsensitive texts that differ only in case are equal. Otherwise only equal texts compare equal.
int CompareCzechText(std::string_view a, std::string_view b, bool caseInsensitive);

}  // namespace jidelna

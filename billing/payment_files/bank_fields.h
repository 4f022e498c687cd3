#pragma once
// What a bank accepts in the numeric fields of a payment order. A letter or an overlong value makes the
// bank refuse the whole file, so the files are checked before anything is written and the office is told
// which diners to correct.
//
//   std::vector<std::string> problems;
//   if (!IsBankSymbol(vs)) problems.push_back(DinerLabel(trida, jmeno) + ": ...");
//   if (!problems.empty()) error = DinersToCorrect("Soubor do banky nelze vytvořit.", problems);
#include <string>
#include <vector>

namespace jidelna {

// A variable or specific symbol: 1 to 10 digits.
bool IsBankSymbol(const std::string& symbol);
// An account number: up to 10 digits, optionally after a prefix of up to 6 digits and "-".
bool IsBankAccount(const std::string& account);
// A bank code: exactly 4 digits.
bool IsBankCode(const std::string& code);

// "1A#Novák Jan", the way the files' messages name a diner.
std::string DinerLabel(const std::string& trida, const std::string& jmeno);

// The message (cp1250) for the diners whose data cannot go into a file: `headline` (UTF-8; none when
// empty), the first 20 problems one a line, how many more there are, and what to do.
std::string DinersToCorrect(const char* headline, const std::vector<std::string>& problems);

}  // namespace jidelna

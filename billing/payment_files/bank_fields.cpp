/*
 * Checks bank fields as non-empty digit strings of bounded length and builds the message that
 * lists diners whose data must be corrected. Symbols hold 1 to 10 digits. Accounts hold up to 10
 * digits, with an optional prefix of up to 6 digits before a dash, and bank codes hold exactly 4
 * digits.
 */
#include "billing/payment_files/bank_fields.h"

#include <algorithm>

#include "platform/codec.h"

namespace jidelna {
namespace {

bool Digits(const std::string& s, size_t most) {
  return !s.empty() && s.size() <= most &&
         std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// Problems beyond this number are not listed but counted.
constexpr size_t kListedProblems = 20;

}  // namespace

bool IsBankSymbol(const std::string& symbol) { return Digits(symbol, 10); }

bool IsBankAccount(const std::string& account) {
  const size_t dash = account.find('-');
  if (dash == std::string::npos) return Digits(account, 10);
  // For example, "19-2000145399" passes with a 2-digit prefix and a 10-digit tail; a second dash
  // fails the tail's digit check.
  return Digits(account.substr(0, dash), 6) && Digits(account.substr(dash + 1), 10);
}

bool IsBankCode(const std::string& code) { return code.size() == 4 && Digits(code, 4); }

std::string DinerLabel(const std::string& trida, const std::string& jmeno) { return trida + "#" + jmeno; }

std::string DinersToCorrect(const char* headline, const std::vector<std::string>& problems) {
  std::string text = Utf8ToCp1250(headline);
  for (size_t i = 0; i < problems.size() && i < kListedProblems; ++i)
    text += (text.empty() ? "" : "\n") + problems[i];
  if (problems.size() > kListedProblems)
    text += "\n" + Utf8ToCp1250("… a další (") + std::to_string(problems.size() - kListedProblems) + ")";
  return text + Utf8ToCp1250("\nOpravte údaje těchto strávníků a soubor vytvořte znovu; nic nebylo zapsáno.");
}

}  // namespace jidelna

#pragma once
// Payments recorded by hand. A month's payment lives in one place only: UHRAZENO and DAT_UHRADY of the
// diner's meal-kind-1 row of JIDLO.DBF for the month. Recording replaces what is stored there; it never
// adds to an earlier payment. What a diner owes for a month is the sum of CASTKA over meal kinds 1..n.
//
// The tables handed in are configured (database, table name); each function says which it leaves open.
#include <optional>
#include <string>
#include <vector>

#include "dbf/datetime.h"
#include "dbf/money.h"

namespace jidelna {

class Progress;
class TDsDbfTable;

// ---- what the user types

// A typed amount: blanks and no-break spaces between the digits (the shown thousands separators) are
// skipped, "," or "." before at most two decimals; empty is zero. nullopt for anything else, or for an
// amount too large for the amount fields (N 12.2).
std::optional<Money> ParseTypedAmount(const std::string& text);
// "1 234,50" with a no-break space between the thousands, as the payment windows show amounts.
std::string FormatAmount(Money amount);

// A typed date as every date field takes it (ReadTypedDate); empty text is no date. False for anything else.
bool ParseTypedDate(const std::string& text, std::optional<TDateTime>& date);

// The refusals (cp1250).
// A text that ParseTypedAmount refuses: not an amount, or an amount outside the amount fields.
std::string BadAmountText(const std::string& typed);
// The refusal of a typed date that ParseTypedDate refuses, as every date field words it, naming "Dne".
std::string BadDateText(const std::string& typed);

// ---- one diner (TFzapla)

// The parts of a variable symbol YYMMCCCNN, taken by position as typed: month (characters 3-4), class code
// (5-7) and the number within the class (8-9).
struct SymbolParts {
  int month = 0;
  std::string vars;
  std::string cisloZaka;  // as typed, "05"
};
// nullopt when the month is not a number 1..12 or the number within the class is not a number.
std::optional<SymbolParts> DecodeSymbol(const std::string& symbol);
std::string BadSymbolText(const std::string& symbol);

struct SymbolMatch {
  std::string trida;  // the class with the code, empty when no class has it
  int id = 0;         // the diner, 0 when not found
};
// The class whose VARS is the code (compared whole, as typed) and its diner with that number. Opens and
// closes both tables.
SymbolMatch FindBySymbol(TDsDbfTable& ceny, TDsDbfTable& zaci, const SymbolParts& parts);

// The diner record as the payment window shows it.
struct PayerDetails {
  int id = 0;
  std::string jmeno, ulice, psc, mesto, trida, cisloZaka, ucet, kodBanky, specSymb;
};
// The diner with the ID; nullopt when there is none. Opens and closes the table.
std::optional<PayerDetails> ReadPayer(TDsDbfTable& zaci, int id);

// What a diner owes for a month and what is recorded as paid.
struct MonthPayment {
  Money due;                        // CASTKA over the meal kinds 1..mealKinds found
  Money paid;                       // UHRAZENO of the kind-1 row
  std::optional<TDateTime> paidOn;  // DAT_UHRADY of the kind-1 row
  bool hasPaymentRow = false;       // the kind-1 row exists
};
// Opens JIDLO.DBF when closed and leaves it open.
MonthPayment ReadMonthPayment(TDsDbfTable& jidlo, int id, int month, int mealKinds);

// Replaces the payment of the diner's kind-1 row of the month. False, with nothing written, when the row
// does not exist. Opens JIDLO.DBF when closed and leaves it open.
bool RecordPayment(TDsDbfTable& jidlo, int id, int month, Money amount, std::optional<TDateTime> paidOn);

// The refusals of "Zapsat" (cp1250).
std::string NoPayerText();
std::string NoPaymentRowText(int month);

// ---- many diners (TFzaplaFa, TFzaplaSpo)

// Who is paid for: the invoice payers of a class (UCET begins with "F"), or every diner whose bank code
// is the savings bank's "0800".
struct PayerSelection {
  enum class Kind { ClassInvoices, SavingsBank };
  Kind kind = Kind::SavingsBank;
  std::string trida;  // ClassInvoices: the class

  static PayerSelection ClassInvoices(std::string trida) { return {Kind::ClassInvoices, std::move(trida)}; }
  static PayerSelection SavingsBank() { return {Kind::SavingsBank, {}}; }
  bool Selects(const std::string& trida, const std::string& ucet, const std::string& kodBanky) const;
};

struct PayersTotal {
  int count = 0;
  Money due;

  friend bool operator==(const PayersTotal&, const PayersTotal&) = default;
};

// Counts the selected diners and sums what they owe for the month ("Načíst"). Opens and closes both
// tables; progress follows the diner table's record numbers.
PayersTotal LoadPayers(TDsDbfTable& zaci, TDsDbfTable& jidlo, const PayerSelection& selection, int month,
                       int mealKinds, Progress& progress);

struct PayersWrite {
  bool written = false;  // false: the selection no longer gives what was loaded, nothing was written
  PayersTotal found;     // the selection as it stands
};

// Records for each selected diner the payment of what that diner owes ("Zapsat"), dated paidOn. The
// selection is counted and summed again first: when it no longer gives `loaded` (another class or month
// than was loaded, or amounts billed since), nothing is written. Opens and closes both tables.
PayersWrite RecordPayers(TDsDbfTable& zaci, TDsDbfTable& jidlo, const PayerSelection& selection, int month,
                         int mealKinds, std::optional<TDateTime> paidOn, const PayersTotal& loaded,
                         Progress& progress);

// The messages of the bulk windows (cp1250): the typed total against the loaded total, and one refusal per
// difference between the selection as loaded and as it stands at "Zapsat".
std::string TotalMismatchText();
std::vector<std::string> MismatchTexts(const PayersTotal& loaded, const PayersTotal& found);

}  // namespace jidelna

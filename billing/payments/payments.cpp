/*
 * Implements hand-recorded payments. It parses and refuses typed amounts and dates, finds one
 * diner by variable symbol, and reads or records that diner's month payment. It also counts, sums
 * and records payments for a selection of many diners. The bulk functions read the month's JIDLO
 * rows once into a map keyed by (diner ID, meal kind) and then walk the diner table, so LoadPayers
 * and RecordPayers reach their totals the same way. RecordPayers writes only when its recount
 * equals the loaded total and no selected diner has a deletion or first save pending. Every write
 * goes through WritePayment, which cancels the edit when any step fails.
 */
#include "billing/payments/payments.h"

#include <algorithm>
#include <cctype>
#include <functional>
#include <map>
#include <utility>

#include "app/diners/diner_card.h"
#include "app/settings/tables.h"
#include "dbf/dataset/dataset_dbf.h"
#include "platform/codec.h"
#include "platform/progress.h"
#include "platform/typed_date.h"

namespace jidelna {
namespace {

// Byte 0xA0 is the no-break space in cp1250, the encoding these texts use.
constexpr char kNoBreakSpace = '\xA0';
// ParseTypedAmount compares the amount's text length against this width, which includes the sign
// and the decimal point.
constexpr size_t kAmountFieldWidth = 12;  // UHRAZENO, CASTKA: N 12.2
constexpr const char* kSavingsBankCode = "0800";

std::string C(const char* utf8) { return Utf8ToCp1250(utf8); }

// DBF character fields come padded with blanks. Trailing spaces and no-break spaces are dropped so
// values compare as typed.
std::string TrimRight(std::string text) {
  while (!text.empty() && (text.back() == ' ' || text.back() == kNoBreakSpace)) text.pop_back();
  return text;
}

// Empty text is not all digits, so an empty symbol part is refused.
bool AllDigits(const std::string& text) {
  return !text.empty() && std::all_of(text.begin(), text.end(), [](unsigned char c) { return std::isdigit(c); });
}

void EnsureOpen(TDsDbfTable& table) {
  if (!table.Active()) table.Open();
}

bool LocateMonthRow(TDsDbfTable& jidlo, int id, int month, int kind) {
  // The month-order key is ID, month and meal kind, with the kind passed as text because the field
  // stores text.
  return jidlo.Locate(keys::kMonthOrder,
                      {Variant(int64_t{id}), Variant(int64_t{month}), Variant(std::to_string(kind))});
}

void WritePayment(TDsDbfTable& jidlo, Money amount, std::optional<TDateTime> paidOn) {
  // When a step fails, Cancel keeps the record from staying in edit state, and the rethrow lets
  // the caller report the failure. A nullopt date clears DAT_UHRADY instead of leaving the old
  // date.
  jidlo.Edit();
  try {
    jidlo.FieldByName("UHRAZENO").SetAsMoney(amount);
    if (paidOn) jidlo.FieldByName("DAT_UHRADY").SetAsDateTime(*paidOn);
    else jidlo.FieldByName("DAT_UHRADY").Clear();
    jidlo.Post();
  } catch (...) {
    jidlo.Cancel();
    throw;
  }
}

// The month rows of meal kinds 1..mealKinds, each (diner, kind) at the first row a Locate would find, read
// in one pass so that a run over many diners stays linear.
struct MonthRow {
  int recNo = 0;
  Money castka;
};
using MonthRows = std::map<std::pair<int64_t, int>, MonthRow>;

// Rows of other months are skipped. emplace keeps the first row of a (diner, kind) pair, so later
// duplicates in table order are ignored. For example, a JIDLO value of "2 " trims to "2" and
// matches kind 2 when mealKinds is at least 2, while "02" matches no kind.
MonthRows ReadMonthRows(TDsDbfTable& jidlo, int month, int mealKinds) {
  MonthRows rows;
  TField &id = jidlo.FieldByName("ID"), &mesic = jidlo.FieldByName("MESIC"), &kind = jidlo.FieldByName("JIDLO"),
         &castka = jidlo.FieldByName("CASTKA");
  for (jidlo.First(); !jidlo.Eof(); jidlo.Next()) {
    if (mesic.AsInteger() != month) continue;
    // The kind is text ("1"), compared whole as a Locate compares it.
    const std::string k = TrimRight(kind.AsString());
    for (int wanted = 1; wanted <= mealKinds; ++wanted)
      if (k == std::to_string(wanted))
        rows.emplace(std::pair(int64_t{id.AsInteger()}, wanted), MonthRow{jidlo.RecNo(), castka.AsMoney()});
  }
  return rows;
}

// Walks the diner table and calls `payer` with the ID of each selected diner.
template <class Payer>
void WalkPayers(TDsDbfTable& zaci, const PayerSelection& selection, Progress& progress, Payer payer) {
  TField &id = zaci.FieldByName("ID"), &trida = zaci.FieldByName("TRIDA"), &ucet = zaci.FieldByName("UCET"),
         &kodBanky = zaci.FieldByName("KOD_BANKY");
  // Progress is stepped by record number, with the table's record count as its end.
  progress.Begin(zaci.RecordCount());
  for (zaci.First(); !zaci.Eof(); zaci.Next()) {
    progress.Step(zaci.RecNo());
    if (selection.Selects(trida.AsString(), ucet.AsString(), kodBanky.AsString())) payer(int64_t{id.AsInteger()});
  }
  progress.End();
}

Money DueOf(const MonthRows& rows, int64_t id, int mealKinds) {
  Money due;
  // A missing kind adds nothing. With kinds 1 and 3 at 50 and 20 and mealKinds 3, the diner owes
  // 70.
  for (int kind = mealKinds; kind >= 1; --kind) {
    auto row = rows.find({id, kind});
    if (row != rows.end()) due += row->second.castka;
  }
  return due;
}

PayersTotal CountPayers(TDsDbfTable& zaci, const MonthRows& rows, const PayerSelection& selection, int mealKinds,
                        Progress& progress) {
  PayersTotal total;
  WalkPayers(zaci, selection, progress, [&](int64_t id) {
    ++total.count;
    total.due += DueOf(rows, id, mealKinds);
  });
  return total;
}

}  // namespace

// ---- what the user types

namespace {

// The typed text without its blanks when it is written as an amount (a sign, digits, "," or "." and at
// most two decimals), whatever its size; nullopt otherwise.
std::optional<std::string> WrittenAsAmount(const std::string& text) {
  // Trace: "1 250,5" compacts to "1250,5" with 5 digits and 1 decimal, and is accepted. "1,234"
  // has 3 decimals and is refused. A lone "-" has no digits and is refused. Empty text stays
  // empty, which is zero. ",5" counts its decimal as a digit and is accepted.
  std::string compact;
  for (char c : text)
    if (c != ' ' && c != kNoBreakSpace) compact += c;
  size_t i = 0;
  if (i < compact.size() && compact[i] == '-') ++i;
  size_t digits = 0;
  while (i < compact.size() && std::isdigit(static_cast<unsigned char>(compact[i]))) ++i, ++digits;
  if (i < compact.size() && (compact[i] == ',' || compact[i] == '.')) {
    ++i;
    size_t decimals = 0;
    while (i < compact.size() && std::isdigit(static_cast<unsigned char>(compact[i]))) ++i, ++decimals, ++digits;
    if (decimals > 2) return std::nullopt;  // no hellers are rounded away behind the user's back
  }
  if (i != compact.size() || (digits == 0 && !compact.empty())) return std::nullopt;
  return compact;
}

}  // namespace

std::optional<Money> ParseTypedAmount(const std::string& text) {
  const std::optional<std::string> compact = WrittenAsAmount(text);
  if (!compact) return std::nullopt;
  std::optional<Money> amount = Money::TryParse(*compact);
  // The range check is on the text length. "999999999.99" has 12 characters and fits; 1000000000
  // needs 13 and is refused.
  if (amount && amount->ToString().size() > kAmountFieldWidth) return std::nullopt;
  return amount;
}

std::string FormatAmount(Money amount) { return amount.ToString(',', kNoBreakSpace); }

bool ParseTypedDate(const std::string& text, std::optional<TDateTime>& date) {
  std::string trimmed = TrimRight(text);
  // Leading plain spaces are erased. When the text is all blanks, find_first_not_of gives npos,
  // which min clamps to the size, so everything is erased.
  trimmed.erase(0, std::min(trimmed.find_first_not_of(' '), trimmed.size()));
  if (trimmed.empty()) {
    date.reset();
    return true;
  }
  TDateTime parsed;
  // Only a result of kDate is accepted. Every other outcome of ReadTypedDate is refused.
  if (ReadTypedDate(trimmed, parsed) != TypedDate::kDate) return false;
  date = parsed;
  return true;
}

std::string BadAmountText(const std::string& typed) {
  // Text shaped like an amount failed only on range, so it gets the range message. Any other text
  // gets the format message.
  if (WrittenAsAmount(typed))
    return C("Zaplaceno: \"") + typed +
           C("\" je mimo rozsah částek.\nČástka musí být od -99\u00A0999\u00A0999,99 do 999\u00A0999\u00A0999,99.");
  return C("Zaplaceno: \"") + typed + C("\" není částka.\nZapište ji s nejvýše dvěma desetinnými místy, např. 1250,50.");
}

std::string BadDateText(const std::string& typed) { return TypedDateRefusal("Dne", typed); }

// ---- one diner

std::optional<SymbolParts> DecodeSymbol(const std::string& symbol) {
  // A part starting past the end is empty, and substr cuts a part that runs past the end. For
  // "2603ABC05", the month is "03" (3), the class code "ABC" and the number "05". The year
  // characters are not checked.
  auto part = [&](size_t from, size_t length) { return from < symbol.size() ? symbol.substr(from, length) : std::string(); };
  const std::string month = part(2, 2);
  const std::string cislo = part(7, 2);
  // Both parts are checked as digits first, so the stoi calls below cannot throw.
  if (!AllDigits(month) || !AllDigits(cislo)) return std::nullopt;
  SymbolParts parts{std::stoi(month), TrimRight(part(4, 3)), cislo};
  if (parts.month < 1 || parts.month > 12) return std::nullopt;
  return parts;
}

std::string BadSymbolText(const std::string& symbol) {
  return C("Variabilní symbol \"") + symbol +
         C("\" není platný.\nMá tvar RRMMKKKCC: rok, měsíc, kód třídy a číslo žáka ve třídě.");
}

SymbolMatch FindBySymbol(TDsDbfTable& ceny, TDsDbfTable& zaci, const SymbolParts& parts) {
  SymbolMatch match;
  {
    OpenForRun open(ceny);
    // Compared whole: a typed "*" or "?" is no wildcard for some other class.
    TField& vars = ceny.FieldByName("VARS");
    // Stops at the first class whose trimmed VARS equals the code.
    for (ceny.First(); !ceny.Eof(); ceny.Next())
      if (TrimRight(vars.AsString()) == parts.vars) {
        match.trida = ceny.FieldByName("TRIDA").AsString();
        break;
      }
  }
  // A code no class has names no diner, not even one without a class.
  if (match.trida.empty()) return match;
  OpenForRun open(zaci);
  // "05" converts to 5 for the lookup by class and pupil number.
  if (zaci.Locate(keys::kDinerPupil, {Variant(match.trida), Variant(int64_t{std::stoi(parts.cisloZaka)})}))
    match.id = zaci.FieldByName("ID").AsInteger();
  return match;
}

std::optional<PayerDetails> ReadPayer(TDsDbfTable& zaci, int id) {
  OpenForRun open(zaci);
  // OpenForRun leaves the table as it found it when the function returns.
  if (!zaci.Locate(keys::kDiner, Variant(int64_t{id}))) return std::nullopt;
  auto text = [&](const char* field) { return zaci.FieldByName(field).AsString(); };
  PayerDetails d;
  d.id = zaci.FieldByName("ID").AsInteger();
  d.jmeno = text("JMENO");
  d.ulice = text("ULICE");
  d.psc = text("PSC");
  d.mesto = text("MESTO");
  d.trida = text("TRIDA");
  d.cisloZaka = text("CISLO_ZAKA");
  d.ucet = text("UCET");
  d.kodBanky = text("KOD_BANKY");
  d.specSymb = text("SPEC_SYMB");
  return d;
}

MonthPayment ReadMonthPayment(TDsDbfTable& jidlo, int id, int month, int mealKinds) {
  EnsureOpen(jidlo);
  MonthPayment payment;
  // CASTKA is summed over every kind found. Only the kind-1 row gives paid and paidOn, and
  // hasPaymentRow stays false when that row is missing.
  for (int kind = 1; kind <= mealKinds; ++kind) {
    if (!LocateMonthRow(jidlo, id, month, kind)) continue;
    payment.due += jidlo.FieldByName("CASTKA").AsMoney();
    if (kind != 1) continue;
    payment.hasPaymentRow = true;
    payment.paid = jidlo.FieldByName("UHRAZENO").AsMoney();
    const TField& date = jidlo.FieldByName("DAT_UHRADY");
    if (!date.IsNull()) payment.paidOn = date.AsDateTime();
  }
  return payment;
}

namespace {

// Nothing of a diner whose deletion or first save is still to be finished may change: a payment for him is
// refused before anything is written.
void RefusePending(TDsDbfTable& table, const std::function<bool(int id)>& concerns, const std::string& notWritten) {
  // A table without a database is not checked for pending diners.
  if (!table.Database()) return;
  const std::string refusal = PendingDinerRefusal(*table.Database(), concerns);
  if (!refusal.empty()) throw Exception(refusal + notWritten);
}

}  // namespace

bool RecordPayment(TDsDbfTable& jidlo, int id, int month, Money amount, std::optional<TDateTime> paidOn) {
  // The refusal throws before the table is opened or searched, so nothing is written.
  RefusePending(jidlo, [id](int pending) { return pending == id; }, C("\nÚhrada nebyla zapsána."));
  EnsureOpen(jidlo);
  if (!LocateMonthRow(jidlo, id, month, 1)) return false;
  WritePayment(jidlo, amount, paidOn);
  return true;
}

std::string NoPayerText() { return C("Není načten žádný strávník.\nÚhrada nebyla zapsána."); }

std::string NoPaymentRowText(int month) {
  return C("Strávník nemá záznam za měsíc ") + std::to_string(month) + C(".\nÚhrada nebyla zapsána.");
}

// ---- many diners

bool PayerSelection::Selects(const std::string& rowTrida, const std::string& ucet, const std::string& kodBanky) const {
  // The savings-bank selection ignores class and account. The invoice selection needs the trimmed
  // class to match and UCET to begin with 'F'; UCET is not trimmed, so a leading blank fails.
  if (kind == Kind::SavingsBank) return TrimRight(kodBanky) == kSavingsBankCode;
  return TrimRight(rowTrida) == TrimRight(trida) && !ucet.empty() && ucet[0] == 'F';
}

PayersTotal LoadPayers(TDsDbfTable& zaci, TDsDbfTable& jidlo, const PayerSelection& selection, int month,
                       int mealKinds, Progress& progress) {
  OpenForRun openJidlo(jidlo);
  OpenForRun openZaci(zaci);
  const MonthRows rows = ReadMonthRows(jidlo, month, mealKinds);
  return CountPayers(zaci, rows, selection, mealKinds, progress);
}

PayersWrite RecordPayers(TDsDbfTable& zaci, TDsDbfTable& jidlo, const PayerSelection& selection, int month,
                         int mealKinds, std::optional<TDateTime> paidOn, const PayersTotal& loaded,
                         Progress& progress) {
  OpenForRun openJidlo(jidlo);
  OpenForRun openZaci(zaci);
  const MonthRows rows = ReadMonthRows(jidlo, month, mealKinds);
  PayersWrite result;
  // Payments confirmed for one class and month must not land on another, nor replace earlier payments
  // with amounts billed since: what was confirmed is checked before anything is written.
  result.found = CountPayers(zaci, rows, selection, mealKinds, progress);
  // PayersTotal compares count and sum together. On any difference the caller gets the recount
  // with written false.
  if (result.found != loaded) return result;
  // The check locates each pending diner in zaci, which moves its cursor. WalkPayers starts again
  // from First, so the write pass is not affected.
  RefusePending(zaci, [&](int id) {
    return zaci.Locate("ID", Variant(int64_t{id})) &&
           selection.Selects(zaci.FieldByName("TRIDA").AsString(), zaci.FieldByName("UCET").AsString(),
                             zaci.FieldByName("KOD_BANKY").AsString());
  }, C("\nÚhrady nebyly zapsány."));

  result.written = true;
  WalkPayers(zaci, selection, progress, [&](int64_t id) {
    const Money due = DueOf(rows, id, mealKinds);
    auto kind1 = rows.find({id, 1});
    // A selected diner without a kind-1 row was counted but gets no write.
    if (kind1 == rows.end()) return;
    // The record number kept in the map positions the table without a Locate for each diner.
    jidlo.SetRecNo(kind1->second.recNo);
    // The stored payment is replaced by the full amount owed over all meal kinds.
    WritePayment(jidlo, due, paidOn);
  });
  return result;
}

std::string TotalMismatchText() { return C("Částka není shodná!"); }

std::vector<std::string> MismatchTexts(const PayersTotal& loaded, const PayersTotal& found) {
  std::vector<std::string> texts;
  const std::string nothing = C("\nNic nebylo zapsáno, načtěte znovu.");
  // A difference in the sum and one in the count give one text each, so up to two texts are
  // returned. When the totals match, the list is empty.
  if (found.due != loaded.due) texts.push_back(C("Chyba při zápisu!\nČástka není shodná.") + nothing);
  if (found.count != loaded.count) texts.push_back(C("Chyba při zápisu!\nPočet není shodný.") + nothing);
  return texts;
}

}  // namespace jidelna

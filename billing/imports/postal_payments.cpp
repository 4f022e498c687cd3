#include "billing/imports/postal_payments.h"

#include <algorithm>
#include <map>
#include <optional>
#include <system_error>

#include "platform/text_files.h"
#include "app/web/web_error_log.h"
#include "billing/calculation/calculation.h"
#include "billing/payment_files/postal_slips.h"
#include "dbf/dataset/database.h"
#include "dbf/dataset/dataset_dbf.h"
#include "dbf/paths.h"
#include "dbf/text.h"
#include "platform/codec.h"

namespace jidelna {
namespace {

namespace fs = std::filesystem;

std::string U(const char* utf8) { return Utf8ToCp1250(utf8); }

bool AllDigits(const std::string& s) {
  return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// Characters at 1-based position `from`, `width` of them; a line that ends early reads as blanks there.
std::string Field(const std::string& line, size_t from, size_t width) {
  if (line.size() < from) return "";
  return line.substr(from - 1, width);
}

constexpr size_t kNameWidth = 30;  // JMENO and ULICE of the feed

// "5.11.2012" or "05.11.12" (a two-digit year is of this century).
std::optional<TDateTime> ParsePaymentDate(const std::string& text) {
  std::vector<std::string> parts;
  size_t start = 0;
  for (size_t dot; (dot = text.find('.', start)) != std::string::npos; start = dot + 1)
    parts.push_back(text.substr(start, dot - start));
  parts.push_back(text.substr(start));
  if (parts.size() != 3 || !AllDigits(parts[0]) || !AllDigits(parts[1]) || !AllDigits(parts[2]) ||
      parts[0].size() > 2 || parts[1].size() > 2 || (parts[2].size() != 2 && parts[2].size() != 4))
    return std::nullopt;
  int year = std::stoi(parts[2]);
  if (parts[2].size() == 2) year += 2000;
  TDateTime date;
  if (!TryEncodeDate(year, std::stoi(parts[1]), std::stoi(parts[0]), date)) return std::nullopt;
  return date;
}

// The largest amount the feed's and the month rows' amount fields (N 12.2) hold.
constexpr int64_t kMaxHellers = 99999999999LL;

// A row of a slip reference table, as the import needs it.
struct SlipRow {
  Money kc;
  FeedValue id, mesic;
  std::string jmeno, trida, rok;
};
// The slips of a table by symbol, each symbol's in table order.
using SlipTable = std::map<std::string, std::vector<SlipRow>>;

SlipTable ReadSlipTable(const fs::path& sloFolder, const std::string& name) {
  ReferenceTableFile file(sloFolder, name, "Dbf2slo");
  TDsDbfTable& table = file.Table();
  TField &vs = table.FieldByName("VS"), &kc = table.FieldByName("KC"), &id = table.FieldByName("ID"),
         &mesic = table.FieldByName("MESIC"), &jmeno = table.FieldByName("JMENO"),
         &trida = table.FieldByName("TRIDA"), &rok = table.FieldByName("ROK");
  SlipTable rows;
  for (table.First(); !table.Eof(); table.Next()) {
    SlipRow row;
    row.kc = kc.AsMoney();
    row.id = WholeNumberOf(id);
    row.mesic = WholeNumberOf(mesic);
    row.jmeno = Trim(jmeno.AsString(), " \t");
    row.trida = Trim(trida.AsString(), " \t");
    row.rok = Trim(rok.AsString(), " \t");
    rows[Trim(vs.AsString(), " \t")].push_back(std::move(row));
  }
  return rows;
}

FeedRow PaymentRow(const PostalPayment& payment) {
  FeedRow row;
  row.Set(Feed::DAT_UHRADY, payment.date);
  row.Set(Feed::KC, payment.amount);
  row.Set(Feed::VS, payment.symbol);
  row.Set(Feed::SPEC_SYMB, payment.specific);
  row.Set(Feed::JMENO, payment.payer);
  row.Set(Feed::ULICE, payment.street);
  return row;
}

// Matches the payment against the slips of its month: the status, and for a match the diner's ID, name,
// class, month and year, the slip's amount and the payment as UHRAZENO.
void Match(FeedRow& row, const PostalPayment& payment, const SlipTable* slips) {
  if (!slips) {
    row.Set(Feed::SLOVY, kStatusNoSlipTable);
    return;
  }
  const SlipRow* first = nullptr;
  Money sum;
  if (auto it = slips->find(payment.symbol); it != slips->end()) {
    first = &it->second.front();
    for (const SlipRow& slip : it->second) sum += slip.kc.Abs();
  }
  if (payment.amount.Abs() != sum) {
    if (first) {
      row.SetValue(Feed::MESIC, first->mesic);
      row.Set(Feed::ROK, first->rok);
    }
    row.Set(Feed::SLOVY, kStatusAmountDiffers);
    return;
  }
  if (!first) {
    row.Set(Feed::SLOVY, kStatusNoSymbol);
    return;
  }
  row.SetValue(Feed::ID, first->id);
  row.Set(Feed::JMENO, first->jmeno);
  row.Set(Feed::TRIDA, first->trida);
  row.SetValue(Feed::MESIC, first->mesic);
  row.Set(Feed::ROK, first->rok);
  row.Set(Feed::CASTKA, first->kc);
  row.Set(Feed::UHRAZENO, payment.amount);
  if (IsDepositSymbol(payment.symbol)) row.Set(Feed::SLOVY, kStatusDepositPaid);
  else row.Set(Feed::SLOVY, payment.amount == first->kc ? kStatusOk : kStatusDiffersFromFirstSlip);
}

// The month key YYMM of a symbol: its first four characters, after the "9" of a deposit symbol.
std::string MonthKeyOf(const std::string& symbol) {
  return IsDepositSymbol(symbol) ? symbol.substr(1, 4) : symbol.substr(0, 4);
}

char UpperAscii(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

// "*" any run of characters, "?" one character; ASCII letters in either case.
bool WildcardMatch(const std::string& name, const std::string& pattern) {
  size_t n = 0, p = 0, star = std::string::npos, resume = 0;
  while (n < name.size()) {
    if (p < pattern.size() && (pattern[p] == '?' || UpperAscii(pattern[p]) == UpperAscii(name[n]))) {
      ++n, ++p;
    } else if (p < pattern.size() && pattern[p] == '*') {
      star = p++, resume = n;
    } else if (star != std::string::npos) {
      p = star + 1, n = ++resume;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  return p == pattern.size();
}

}  // namespace

ParsedPostalFile ParsePostalFile(const std::vector<std::string>& lines) {
  ParsedPostalFile result;
  for (size_t i = 0; i < lines.size(); ++i) {
    const std::string& text = lines[i];
    if (text.empty() || text[0] != '2') continue;
    const std::string where = U("Řádek ") + std::to_string(i + 1) + U(" souboru složenek není platná úhrada: ");
    PostalPayment payment;
    payment.lineNumber = static_cast<int>(i + 1);
    const std::string dateText = Field(text, 8, 10);
    const std::optional<TDateTime> date = ParsePaymentDate(Trim(dateText, " \t"));
    if (!date) {
      result.error = where + U("datum \"") + dateText + U("\" není platné.");
      return result;
    }
    payment.date = *date;
    const std::string amountText = Field(text, 23, 11);
    const std::optional<Money> amount = Trim(amountText, " \t").empty() ? std::nullopt : Money::TryParse(amountText);
    if (!amount || amount->Abs().Hellers() > kMaxHellers) {
      result.error = where + U("částka \"") + amountText + U("\" není částka v korunách.");
      return result;
    }
    payment.amount = *amount;
    payment.symbol = Trim(Field(text, 38, 10), " \t");
    payment.specific = Trim(Field(text, 48, 10), " \t");
    payment.payer = TrimRight(Field(text, 58, 35).substr(0, kNameWidth), " \t");
    payment.street = TrimRight(Field(text, 93, 35).substr(0, kNameWidth), " \t");
    result.payments.push_back(std::move(payment));
  }
  result.ok = true;
  return result;
}

PostalImport ImportPostalFile(TDsDatabase& database, const fs::path& file, int skolniRokOd, int skolniRokDo) {
  PostalImport result;
  const std::string name = Utf8ToCp1250(file.filename().string());
  const ImportLock lock(database);  // held to the end: one import at a time, after what one left is taken back
  const std::optional<std::vector<std::string>> text = LoadTextLines(file);
  if (!text) {
    result.error = U("Soubor úhrad složenek ") + name + U(" nelze přečíst.");
    return result;
  }
  const ParsedPostalFile parsed = ParsePostalFile(*text);
  if (!parsed.ok) {
    result.error = parsed.error + U("\nSoubor ") + name + U(" nebyl zpracován, nic nebylo zapsáno.");
    return result;
  }
  // An empty file or one of another kind holds no payment: processing it would empty the protocol and move
  // the file away as done.
  if (parsed.payments.empty()) {
    result.error = U("Soubor ") + name + U(" neobsahuje žádnou úhradu (řádek začínající 2), ") +
                   U("není to soubor úhrad složenek.\n") +
                   U("Soubor nebyl zpracován a zůstal na svém místě, nic nebylo zapsáno.");
    return result;
  }
  const fs::path slo = LocalPath(kSlipReferenceFolder);
  const fs::path pslo = LocalPath(kProcessedPostalFolder);
  result.error = MissingImportFolder({{slo, "kontrolní tabulky složenek"}, {pslo, "zpracované soubory složenek"}});
  if (!result.error.empty()) return result;

  // Every slip table is read and both tables are taken before anything is written, so a table that cannot
  // be read or is held elsewhere leaves everything as it was.
  const std::vector<std::string> yearMonths = SchoolYearMonthKeys(skolniRokOd, skolniRokDo);
  std::vector<std::string> monthKeys, depositKeys;
  for (const PostalPayment& payment : parsed.payments)
    (IsDepositSymbol(payment.symbol) ? depositKeys : monthKeys).push_back(MonthKeyOf(payment.symbol));
  using Tables = std::map<std::string, std::optional<SlipTable>>;  // by YYMM; nullopt: no table
  const Tables slipTables =
      ReadMonthTables<SlipTable>(monthKeys, yearMonths, slo, kSlipReferencePrefix, ReadSlipTable);
  const Tables depositTables =
      ReadMonthTables<SlipTable>(depositKeys, yearMonths, slo, kDepositSlipReferencePrefix, ReadSlipTable);
  auto slipsOf = [&](const std::string& symbol) -> const SlipTable* {
    const Tables& tables = IsDepositSymbol(symbol) ? depositTables : slipTables;
    auto it = tables.find(MonthKeyOf(symbol));
    return it != tables.end() && it->second ? &*it->second : nullptr;
  };

  ProtocolFeed feed(database);
  PaymentMonthRows months(database);

  for (const PostalPayment& payment : parsed.payments) {
    FeedRow row = PaymentRow(payment);
    Match(row, payment, slipsOf(payment.symbol));
    result.payments.push_back(std::move(row));
  }
  // Recorded in file order, so a payment repeated within the file finds the first one recorded.
  for (size_t i = 0; i < result.payments.size(); ++i) {
    FeedRow& row = result.payments[i];
    const PostalPayment& payment = parsed.payments[i];
    // A deposit has no month row to be recorded on.
    if (row.Int(Feed::ID) <= 0 || IsDepositSymbol(payment.symbol)) continue;
    if (!months.Find(row.Int(Feed::ID), row.Int(Feed::MESIC), row.Text(Feed::ROK))) {
      row.Set(Feed::SLOVY, kStatusNoMonthRow);
    } else if (months.Paid() == payment.amount) {
      const std::optional<TDateTime> paidOn = months.PaidOn();
      row.Set(Feed::SLOVY, std::string(kStatusAlreadyPaid) + (paidOn ? FormatShortDateTime(*paidOn) : ""));
    } else if (!months.Paid().IsZero()) {
      // A payment recorded before, by hand or from another file, stays.
      row.Set(Feed::SLOVY, AlreadyPaidStatus(months.Paid(), months.PaidOn()));
    } else {
      months.Record(payment.amount, payment.date);
    }
  }

  // Nothing has been written so far: the payments, the protocol and the file's move go together.
  result.moveError = RecordImport(database, feed, months, result.payments, file, pslo / file.filename(), name, "pslo",
                                  "složenek");
  result.ok = true;
  return result;
}

std::vector<std::string> PostalFiles(const fs::path& folder, const std::string& stem) {
  std::vector<std::string> names;
  std::error_code error;
  for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
    if (!it->is_regular_file(error)) continue;
    const std::string diskName = it->path().filename().string();
    const std::string name = Utf8ToCp1250(diskName);
    // "<stem>.*" also matches a name that is the stem alone.
    if (WildcardMatch(name, stem + ".*") || WildcardMatch(name, stem)) names.push_back(diskName);
  }
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace jidelna

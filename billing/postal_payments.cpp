#include "billing/postal_payments.h"

#include <algorithm>
#include <map>
#include <optional>
#include <system_error>
#include <tuple>

#include "app/exchange/terminal_files.h"
#include "app/exchange/web_error_log.h"
#include "app/tables.h"
#include "billing/bank_statement.h"
#include "billing/postal_slips.h"
#include "dbf/database.h"
#include "dbf/dataset_dbf.h"
#include "dbf/file_io.h"
#include "dbf/paths.h"
#include "platform/codec.h"

namespace jidelna {
namespace {

namespace fs = std::filesystem;

std::string U(const char* utf8) { return Utf8ToCp1250(utf8); }

std::string TrimRight(std::string s) {
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.pop_back();
  return s;
}

std::string Trim(std::string s) {
  s = TrimRight(std::move(s));
  size_t i = 0;
  while (i < s.size() && (s[i] == ' ' || s[i] == '\t')) ++i;
  return s.substr(i);
}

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

FeedValue NumberOf(const TField& f) {
  if (f.IsNull()) return {};
  return static_cast<int64_t>(f.AsMoney().Crowns());
}

SlipTable ReadSlipTable(const fs::path& sloFolder, const std::string& name) {
  TDsDatabase connection;  // the reference tables have a folder of their own
  connection.SetName("DsDatabase2");
  connection.SetDatabaseName(sloFolder.string());
  TDsDbfTable table;
  table.SetName("Dbf2slo");
  table.SetDatabase(&connection);
  table.SetTableName(name);
  table.SetExclusive(true);
  table.Open();
  table.DisableControls();
  TField &vs = table.FieldByName("VS"), &kc = table.FieldByName("KC"), &id = table.FieldByName("ID"),
         &mesic = table.FieldByName("MESIC"), &jmeno = table.FieldByName("JMENO"),
         &trida = table.FieldByName("TRIDA"), &rok = table.FieldByName("ROK");
  SlipTable rows;
  for (table.First(); !table.Eof(); table.Next()) {
    SlipRow row;
    row.kc = kc.AsMoney();
    row.id = NumberOf(id);
    row.mesic = NumberOf(mesic);
    row.jmeno = Trim(jmeno.AsString());
    row.trida = Trim(trida.AsString());
    row.rok = Trim(rok.AsString());
    rows[Trim(vs.AsString())].push_back(std::move(row));
  }
  table.Close();
  return rows;
}

// The meal-kind-1 month rows of JIDLO.DBF, found by diner, month and year without a scan per payment.
class MonthRows {
 public:
  explicit MonthRows(TDsDatabase& database) {
    table_.SetName("DbfJ");
    table_.SetDatabase(&database);
    table_.SetTableName(TableFileName(CanteenTable::Jidlo));
    table_.SetExclusive(true);
    table_.Open();
    table_.DisableControls();
    TField &id = table_.FieldByName("ID"), &mesic = table_.FieldByName("MESIC"), &rok = table_.FieldByName("ROK"),
           &jidlo = table_.FieldByName("JIDLO");
    for (table_.First(); !table_.Eof(); table_.Next()) {
      if (Trim(jidlo.AsString()) != "1") continue;
      // The first such row counts, as a locate finds it.
      rows_.emplace(Key{id.AsMoney().Crowns(), mesic.AsMoney().Crowns(), Trim(rok.AsString())}, table_.GetBookmark());
    }
  }
  ~MonthRows() { table_.Close(); }

  // Moves to the row; false when the diner has none for that month.
  bool Find(int64_t id, int64_t mesic, const std::string& rok) {
    auto it = rows_.find(Key{id, mesic, rok});
    if (it == rows_.end()) return false;
    table_.GotoBookmark(it->second);
    return true;
  }
  Money Paid() const { return table_.FieldByName("UHRAZENO").AsMoney(); }
  std::optional<TDateTime> PaidOn() const {
    const TField& f = table_.FieldByName("DAT_UHRADY");
    if (f.IsNull()) return std::nullopt;
    return f.AsDateTime();
  }
  void Record(Money amount, TDateTime date) {
    table_.Edit();
    table_.FieldByName("UHRAZENO").SetAsMoney(amount);
    table_.FieldByName("DAT_UHRADY").SetAsDateTime(date);
    table_.Post();
  }

 private:
  using Key = std::tuple<int64_t, int64_t, std::string>;
  TDsDbfTable table_;
  std::map<Key, TBookmark> rows_;
};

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

Money Abs(Money m) { return m.Hellers() < 0 ? -m : m; }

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
    for (const SlipRow& slip : it->second) sum += Abs(slip.kc);
  }
  if (Abs(payment.amount) != sum) {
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
  row.Set(Feed::SLOVY, payment.amount == first->kc ? kStatusOk : kStatusDiffersFromFirstSlip);
}

bool FolderExists(const fs::path& folder) {
  std::error_code error;
  return fs::is_directory(folder, error);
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
    const std::optional<TDateTime> date = ParsePaymentDate(Trim(dateText));
    if (!date) {
      result.error = where + U("datum \"") + dateText + U("\" není platné.");
      return result;
    }
    payment.date = *date;
    const std::string amountText = Field(text, 23, 11);
    const std::optional<Money> amount = Trim(amountText).empty() ? std::nullopt : Money::TryParse(amountText);
    if (!amount || Abs(*amount).Hellers() > kMaxHellers) {
      result.error = where + U("částka \"") + amountText + U("\" není částka v korunách.");
      return result;
    }
    payment.amount = *amount;
    payment.symbol = Trim(Field(text, 38, 10));
    payment.specific = Trim(Field(text, 48, 10));
    payment.payer = TrimRight(Field(text, 58, 35).substr(0, kNameWidth));
    payment.street = TrimRight(Field(text, 93, 35).substr(0, kNameWidth));
    result.payments.push_back(std::move(payment));
  }
  result.ok = true;
  return result;
}

PostalImport ImportPostalFile(TDsDatabase& database, const fs::path& file, int skolniRokOd, int skolniRokDo) {
  PostalImport result;
  const std::string name = Utf8ToCp1250(file.filename().string());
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
  const fs::path slo = LocalPath(kSlipReferenceFolder);
  const fs::path pslo = LocalPath(kProcessedPostalFolder);
  for (const auto& [folder, use] :
       {std::pair{slo, "kontrolní tabulky složenek"}, std::pair{pslo, "zpracované soubory složenek"}}) {
    if (!FolderExists(folder)) {
      result.error = U("Ve složce programu chybí složka ") + folder.filename().string() + U(" pro ") + U(use) +
                     U(".\nZaložte ji a soubor zpracujte znovu.");
      return result;
    }
  }

  // Every slip table is read and both tables are taken before anything is written, so a table that cannot
  // be read or is held elsewhere leaves everything as it was.
  const std::vector<std::string> yearMonths = SchoolYearMonthKeys(skolniRokOd, skolniRokDo);
  std::map<std::string, std::optional<SlipTable>> slipTables;  // by YYMM; nullopt: no table
  for (const PostalPayment& payment : parsed.payments) {
    const std::string key = payment.symbol.substr(0, 4);
    if (std::find(yearMonths.begin(), yearMonths.end(), key) == yearMonths.end() || slipTables.count(key)) continue;
    const std::string tableName = "SLO" + key + ".dbf";
    std::optional<SlipTable> table;
    if (fs::exists(FindCaseInsensitive(slo / tableName))) table = ReadSlipTable(slo, tableName);
    slipTables.emplace(key, std::move(table));
  }
  auto slipsOf = [&](const std::string& symbol) -> const SlipTable* {
    auto it = slipTables.find(symbol.substr(0, 4));
    return it != slipTables.end() && it->second ? &*it->second : nullptr;
  };

  TDsDbfTable feed;
  feed.SetName("Dbf1");
  feed.SetDatabase(&database);
  feed.SetTableName(TableFileName(CanteenTable::Disketa));
  feed.SetExclusive(true);
  feed.Open();
  MonthRows months(database);

  for (const PostalPayment& payment : parsed.payments) {
    FeedRow row = PaymentRow(payment);
    Match(row, payment, slipsOf(payment.symbol));
    result.payments.push_back(std::move(row));
  }
  // Recorded in file order, so a payment repeated within the file finds the first one recorded.
  for (size_t i = 0; i < result.payments.size(); ++i) {
    FeedRow& row = result.payments[i];
    const PostalPayment& payment = parsed.payments[i];
    if (row.Int(Feed::ID) <= 0) continue;
    if (!months.Find(row.Int(Feed::ID), row.Int(Feed::MESIC), row.Text(Feed::ROK))) {
      row.Set(Feed::SLOVY, kStatusNoMonthRow);
    } else if (months.Paid() == payment.amount) {
      const std::optional<TDateTime> paidOn = months.PaidOn();
      row.Set(Feed::SLOVY, std::string(kStatusAlreadyPaid) + (paidOn ? FormatShortDateTime(*paidOn) : ""));
    } else {
      months.Record(payment.amount, payment.date);  // an earlier, different payment is replaced
    }
  }

  feed.EmptyTable();
  feed.PackTable();
  const std::vector<TField*> fields = FeedFieldsOf(feed);
  for (const FeedRow& row : result.payments) AppendFeedRow(feed, fields, row);
  feed.Close();
  result.ok = true;

  // Move the file: it leaves the chosen folder only once its copy in pslo is whole. A file chosen in pslo
  // itself is already where it belongs and must not be deleted.
  std::error_code same;
  if (fs::equivalent(file.parent_path(), pslo, same)) return result;
  if (CopyFileReplacing(file.string(), (pslo / file.filename()).string(), true) != CopyStatus::Ok) {
    result.moveError = U("Soubor ") + name + U(" se nepodařilo přesunout do složky pslo; zůstal ve složce složenek.");
  } else {
    std::error_code error;
    if (!fs::remove(file, error))
      result.moveError =
          U("Soubor ") + name + U(" je zkopírován do složky pslo, ale ze složky složenek ho nelze smazat.");
  }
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

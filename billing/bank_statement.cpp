/*
 * Imports a bank statement text file and records its payments against the canteen's month rows.
 * ParseStatement turns each "075" record into a StatementLine; ImportStatement then reads every
 * needed KB reference table into memory and only afterwards takes the feed and JIDLO tables
 * exclusively. Each line's variable symbol is matched by amount against its month's reference
 * rows, and a matching payment is written into the meal-kind-1 month row through MonthRows. Every
 * line becomes one protocol row in the emptied feed table. The statement file is then moved into
 * the processed-statements folder.
 */
#include "billing/bank_statement.h"

#include <algorithm>
#include <map>
#include <optional>
#include <system_error>
#include <tuple>

#include "app/exchange/terminal_files.h"
#include "app/tables.h"
#include "billing/bank_orders.h"
#include "dbf/database.h"
#include "dbf/dataset_dbf.h"
#include "dbf/file_io.h"
#include "dbf/paths.h"
#include "platform/codec.h"

namespace jidelna {
namespace {

namespace fs = std::filesystem;

std::string U(const char* utf8) { return Utf8ToCp1250(utf8); }

// Removes spaces and tabs from both ends. Trailing ones go first, so an all-blank string is
// already empty before the leading scan; "  12 \t" gives "12".
std::string Trim(std::string s) {
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.pop_back();
  size_t i = 0;
  while (i < s.size() && (s[i] == ' ' || s[i] == '\t')) ++i;
  return s.substr(i);
}

// Pads a single digit only: 7 gives "07", while 123 stays "123".
std::string TwoDigits(int n) {
  std::string s = std::to_string(n);
  return s.size() < 2 ? "0" + s : s;
}

// An empty string fails, so an amount field of blanks is rejected rather than read as zero.
bool AllDigits(const std::string& s) {
  return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// Characters at 1-based position `from`, `width` of them.
std::string Field(const std::string& line, size_t from, size_t width) { return line.substr(from - 1, width); }

// ParseStatement checks a line's length against this before calling Field, which keeps every
// substr inside the line; the date at 123, six wide, ends at 128.
constexpr size_t kRecordLength = 128;  // the last field read ends here

// "dd.mm.yy"
std::string ShortDate(TDateTime date) {
  // A zero date gives no text. 15 October 2008 gives "15.10.08".
  if (date.value == 0) return "";
  const DateParts d = DecodeDate(date);
  return TwoDigits(d.day) + "." + TwoDigits(d.month) + "." + TwoDigits(d.year % 100);
}

// An amount as the program writes a number into a text: "520", "520,5", "-60,25".
std::string NumberText(Money amount) {
  // Trailing zeros and then a bare comma are dropped: "520,50" gives "520,5", and "520,00" gives
  // "520".
  std::string text = amount.ToString(',');
  while (text.back() == '0') text.pop_back();
  if (text.back() == ',') text.pop_back();
  return text;
}

// A row of a reference table, as the import needs it.
struct ReferenceRow {
  std::string vs;
  Money kc;
  // ownId is the diner whose month row is paid: OBJ3 when it is filled, else the row's own ID.
  FeedValue id, mesic, ownId;
  std::string jmeno, trida, rok;
};

using ReferenceTable = std::vector<ReferenceRow>;

// A null field gives an empty FeedValue; any other value is taken as its whole crowns.
FeedValue NumberOf(const TField& f) {
  if (f.IsNull()) return {};
  return static_cast<int64_t>(f.AsMoney().Crowns());
}

// Uses a connection of its own on the reference folder. It reads every row into memory and closes
// the table, so the table is not held while the canteen tables are written.
ReferenceTable ReadReferenceTable(const fs::path& kbFolder, const std::string& name) {
  TDsDatabase connection;  // the reference tables have a folder of their own
  connection.SetName("DsDatabase2");
  connection.SetDatabaseName(kbFolder.string());
  TDsDbfTable table;
  table.SetName("Dbf2kb");
  table.SetDatabase(&connection);
  table.SetTableName(name);
  table.SetExclusive(true);
  table.Open();
  table.DisableControls();
  TField &vs = table.FieldByName("VS"), &kc = table.FieldByName("KC"), &id = table.FieldByName("ID"),
         &mesic = table.FieldByName("MESIC"), &obj3 = table.FieldByName("OBJ3"), &jmeno = table.FieldByName("JMENO"),
         &trida = table.FieldByName("TRIDA"), &rok = table.FieldByName("ROK");
  ReferenceTable rows;
  for (table.First(); !table.Eof(); table.Next()) {
    ReferenceRow row;
    row.vs = Trim(vs.AsString());
    row.kc = kc.AsMoney();
    row.id = NumberOf(id);
    row.mesic = NumberOf(mesic);
    row.ownId = obj3.IsNull() ? row.id : NumberOf(obj3);
    row.jmeno = Trim(jmeno.AsString());
    row.trida = Trim(trida.AsString());
    row.rok = Trim(rok.AsString());
    rows.push_back(std::move(row));
  }
  table.Close();
  return rows;
}

// The meal-kind-1 month rows of JIDLO.DBF by diner, month and year.
using MonthKey = std::tuple<int64_t, int64_t, std::string>;

// Keeps JIDLO open exclusively for its whole life. Paid, PaidOn and Record act on the current
// record, so they are only meaningful after a Find that returned true.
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
      // Only meal kind 1 rows are indexed.
      if (Trim(jidlo.AsString()) != "1") continue;
      // emplace ignores a repeated key, so a later duplicate row for the same diner, month and
      // year is never found.
      rows_.emplace(MonthKey{id.AsMoney().Crowns(), mesic.AsMoney().Crowns(), Trim(rok.AsString())},
                    table_.GetBookmark());  // the first such row counts, as a locate finds it
    }
  }
  ~MonthRows() { table_.Close(); }

  // Moves to the row; false when the diner has none for that month.
  bool Find(int64_t id, int64_t mesic, const std::string& rok) {
    auto it = rows_.find(MonthKey{id, mesic, rok});
    if (it == rows_.end()) return false;
    table_.GotoBookmark(it->second);
    return true;
  }
  Money Paid() const { return table_.FieldByName("UHRAZENO").AsMoney(); }
  TDateTime PaidOn() const {
    const TField& f = table_.FieldByName("DAT_UHRADY");
    return f.IsNull() ? TDateTime() : f.AsDateTime();
  }
  // Overwrites both the paid amount and the payment date of the row Find moved to.
  void Record(Money amount, TDateTime date) {
    table_.Edit();
    table_.FieldByName("UHRAZENO").SetAsMoney(amount);
    table_.FieldByName("DAT_UHRADY").SetAsDateTime(date);
    table_.Post();
  }

 private:
  TDsDbfTable table_;
  std::map<MonthKey, TBookmark> rows_;
};

// An empty value gives 0.
int64_t IntOf(const FeedValue& v) {
  if (auto* i = std::get_if<int64_t>(&v)) return *i;
  return 0;
}

// SLOVY starts as the constant symbol, but every path in ImportStatement replaces it with a
// status.
FeedRow TransactionRow(const StatementLine& line) {
  FeedRow row;
  row.Set(Feed::UCET, line.account);
  row.Set(Feed::KC, line.amount);
  row.Set(Feed::TYPPLATBY, line.accounting);
  row.Set(Feed::VS, line.symbol);
  row.Set(Feed::KOD_BANKY, line.bankCode);
  row.Set(Feed::SLOVY, line.constant);
  row.Set(Feed::SPEC_SYMB, line.specific);
  row.Set(Feed::DNI, line.dateText);
  return row;
}

void CopyDiner(FeedRow& row, const ReferenceRow& ref) {
  row.Set(Feed::JMENO, ref.jmeno);
  row.Set(Feed::TRIDA, ref.trida);
  row.SetValue(Feed::MESIC, ref.mesic);
  row.Set(Feed::ROK, ref.rok);
}

// The error_code overload turns a missing or unreadable path into false instead of an exception.
bool FolderExists(const fs::path& folder) {
  std::error_code error;
  return fs::is_directory(folder, error);
}

// Looks up the feed fields once, then appends the rows in the order given.
void WriteProtocol(TDsDbfTable& feed, const std::vector<FeedRow>& rows) {
  const std::vector<TField*> fields = FeedFieldsOf(feed);
  for (const FeedRow& row : rows) AppendFeedRow(feed, fields, row);
}

}  // namespace

// Lines not starting with "075" are skipped. The first bad record stops the parse with ok false
// and an error naming its 1-based line, so a statement is taken whole or not at all.
ParsedStatement ParseStatement(const std::vector<std::string>& lines) {
  ParsedStatement result;
  for (size_t i = 0; i < lines.size(); ++i) {
    const std::string& text = lines[i];
    if (text.compare(0, 3, "075") != 0) continue;
    const std::string where = U("Řádek ") + std::to_string(i + 1) + U(" výpisu není platný záznam 075: ");
    if (text.size() < kRecordLength) {
      result.error = where + U("je příliš krátký.");
      return result;
    }
    StatementLine line;
    line.lineNumber = static_cast<int>(i + 1);
    const std::string amount = Trim(Field(text, 49, 12));
    // Twelve digits always fit in long long, so stoll cannot throw here. The amount is in hellers:
    // "000000052050" is 520.50, and an accounting code "1" at position 61 makes it -520.50.
    if (!AllDigits(amount) || std::stoll(amount) > 2147483647LL) {
      result.error = where + U("částka \"") + Field(text, 49, 12) + U("\" není celé číslo v haléřích.");
      return result;
    }
    line.accounting = Field(text, 61, 1);
    line.amount = Money::FromHellers(std::stoll(amount));
    if (line.accounting == "1") line.amount = -line.amount;
    line.dateText = Field(text, 123, 6);
    // The digit check short-circuits before any stoi. The date is ddmmyy in the 2000s: "151008" is
    // 15 October 2008, and "310208" fails because that day does not exist.
    if (!AllDigits(line.dateText) ||
        !TryEncodeDate(2000 + std::stoi(line.dateText.substr(4, 2)), std::stoi(line.dateText.substr(2, 2)),
                       std::stoi(line.dateText.substr(0, 2)), line.date)) {
      result.error = where + U("datum \"") + line.dateText + U("\" neexistuje.");
      return result;
    }
    line.account = Trim(Field(text, 20, 16));
    // Kept untrimmed at ten characters, so ImportStatement can cut it at fixed positions:
    // characters 2–5 are the YYMM of the reference table.
    line.symbol = Field(text, 62, 10);
    line.bankCode = Trim(Field(text, 74, 4));
    line.constant = Trim(Field(text, 78, 4));
    line.specific = Trim(Field(text, 82, 10));
    result.lines.push_back(std::move(line));
  }
  result.ok = true;
  return result;
}

// September to December take the starting year, the other months the ending one. For 2008/2009,
// October gives "0810" and March "0903".
std::vector<std::string> SchoolYearMonthKeys(int skolniRokOd, int skolniRokDo) {
  std::vector<std::string> keys;
  for (int month : SchoolYearMonths())
    keys.push_back(TwoDigits((month >= 9 ? skolniRokOd : skolniRokDo) % 100) + TwoDigits(month));
  return keys;
}

StatementImport ImportStatement(TDsDatabase& database, const fs::path& statement, int skolniRokOd,
                                int skolniRokDo) {
  StatementImport result;
  const std::string name = Utf8ToCp1250(statement.filename().string());
  const std::optional<std::vector<std::string>> text = LoadTextLines(statement);
  if (!text) {
    result.error = U("Soubor úhrad z banky ") + name + U(" nelze přečíst.");
    return result;
  }
  const ParsedStatement parsed = ParseStatement(*text);
  if (!parsed.ok) {
    result.error = parsed.error + U("\nSoubor ") + name + U(" nebyl zpracován, nic nebylo zapsáno.");
    return result;
  }
  const fs::path kb = LocalPath(kReferenceFolder);
  const fs::path gpc = LocalPath(kProcessedStatementsFolder);
  // Both folders must exist before any table is read or written.
  for (const auto& [folder, use] : {std::pair{kb, "kontrolní tabulky banky"}, std::pair{gpc, "zpracované výpisy"}}) {
    if (!FolderExists(folder)) {
      result.error = U("Ve složce programu chybí složka ") + folder.filename().string() + U(" pro ") + U(use) +
                     U(".\nZaložte ji a soubor zpracujte znovu.");
      return result;
    }
  }

  // Everything is read and both tables are taken before anything is written, so a table that cannot be
  // read or is held elsewhere leaves everything as it was.
  const std::vector<std::string> yearMonths = SchoolYearMonthKeys(skolniRokOd, skolniRokDo);
  std::map<std::string, std::optional<ReferenceTable>> references;  // by YYMM; nullopt: no table
  for (const StatementLine& line : parsed.lines) {
    // A symbol outside the school year, or a month already handled, is skipped, so each table is
    // read once. A missing table is stored as nullopt and its lines get kStatusNoReferenceTable.
    const std::string key = line.symbol.substr(1, 4);
    if (std::find(yearMonths.begin(), yearMonths.end(), key) == yearMonths.end() || references.count(key)) continue;
    const std::string tableName = "KB" + key + ".dbf";
    std::optional<ReferenceTable> table;
    if (fs::exists(FindCaseInsensitive(kb / tableName))) table = ReadReferenceTable(kb, tableName);
    references.emplace(key, std::move(table));
  }
  auto referenceOf = [&](const std::string& key) -> const ReferenceTable* {
    auto it = references.find(key);
    return it != references.end() && it->second ? &*it->second : nullptr;
  };

  TDsDbfTable feed;
  feed.SetName("Dbf1");
  feed.SetDatabase(&database);
  feed.SetTableName(TableFileName(CanteenTable::Disketa));
  feed.SetExclusive(true);
  feed.Open();
  // Opens JIDLO exclusively after the feed, so both are held before any write.
  MonthRows months(database);

  for (const StatementLine& line : parsed.lines) {
    FeedRow row = TransactionRow(line);
    const ReferenceTable* reference = referenceOf(line.symbol.substr(1, 4));
    if (!reference) {
      row.Set(Feed::SLOVY, kStatusNoReferenceTable);
      result.transactions.push_back(std::move(row));
      continue;
    }
    // Characters 2–10 of the symbol, trimmed, are compared with each reference row's VS.
    const std::string symbol = Trim(line.symbol.substr(1, 9));
    std::vector<const ReferenceRow*> matching;
    Money sum;
    for (const ReferenceRow& ref : *reference)
      if (ref.vs == symbol) matching.push_back(&ref), sum += ref.kc;
    // Rows of one account are ordered as one net amount, so a sibling's refund lowers the sum.
    const Money expected = sum.Hellers() < 0 ? -sum : sum;
    const Money paid = line.amount.Hellers() < 0 ? -line.amount : line.amount;
    // The amount is checked before the match count. With no matching rows the sum is zero, so a
    // non-zero line reads as an amount difference with no diner filled in, and only a zero line
    // reaches kStatusNoSymbol.
    if (paid != expected) {
      if (!matching.empty()) CopyDiner(row, *matching.front());
      row.Set(Feed::SLOVY, kStatusAmountDiffers);
    } else if (matching.empty()) {
      row.Set(Feed::SLOVY, kStatusNoSymbol);
    } else {
      const ReferenceRow& first = *matching.front();
      row.SetValue(Feed::ID, first.id);
      CopyDiner(row, first);
      row.Set(Feed::DAT_UHRADY, line.date);
      row.Set(Feed::CASTKA, first.kc);
      row.Set(Feed::UHRAZENO, line.amount);
      if (matching.size() == 1) {
        if (!months.Find(IntOf(first.ownId), IntOf(first.mesic), first.rok)) {
          row.Set(Feed::SLOVY, kStatusNoMonthRow);
        } else if (!months.Paid().IsZero()) {
          row.Set(Feed::SLOVY, ShortDate(months.PaidOn()) + " uhr. " + NumberText(months.Paid()));
        } else {
          months.Record(line.amount, line.date);
          row.Set(Feed::SLOVY, kStatusOk);
        }
      } else {
        // One account paying for several diners: each gets its own share, replacing what was recorded.
        for (const ReferenceRow* ref : matching)
          if (months.Find(IntOf(ref->ownId), IntOf(ref->mesic), ref->rok)) months.Record(ref->kc, line.date);
        row.Set(Feed::SLOVY, kStatusOk);
      }
    }
    result.transactions.push_back(std::move(row));
  }

  // The protocol replaces whatever the feed held before.
  feed.EmptyTable();
  feed.PackTable();
  WriteProtocol(feed, result.transactions);
  feed.Close();
  // The import counts as done before the move, so a failed move only sets moveError.
  result.ok = true;

  // Move the statement: it leaves the chosen folder only once its copy in gpc is whole. A statement
  // chosen in gpc itself is already where it belongs.
  const fs::path copy = FindCaseInsensitive(gpc / statement.filename());
  std::error_code same;
  // An error from equivalent reads as false, and the copy is then tried.
  if (fs::equivalent(statement.parent_path(), gpc, same)) return result;
  if (CopyFileReplacing(statement.string(), copy.string(), true) != CopyStatus::Ok) {
    result.moveError = U("Soubor ") + name + U(" se nepodařilo přesunout do složky gpc; zůstal ve složce výpisů.");
  } else {
    std::error_code error;
    // The original is removed only after the copy succeeded, so the statement always survives in
    // at least one folder.
    if (!fs::remove(statement, error))
      result.moveError = U("Soubor ") + name + U(" je zkopírován do složky gpc, ale ze složky výpisů ho nelze smazat.");
  }
  return result;
}

// Lists regular files whose extension is .GPC in any case, sorted by name. A directory error ends
// the listing with the names found so far.
std::vector<std::string> StatementFiles(const fs::path& folder) {
  std::vector<std::string> names;
  std::error_code error;
  for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
    if (!it->is_regular_file(error)) continue;
    std::string ext = it->path().extension().string();
    // The cast to unsigned char keeps toupper defined for cp1250 bytes above 127.
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::toupper(c); });
    if (ext == ".GPC") names.push_back(it->path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace jidelna

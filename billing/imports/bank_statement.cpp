#include "billing/imports/bank_statement.h"

#include <algorithm>
#include <map>
#include <optional>
#include <system_error>

#include "platform/text_files.h"
#include "billing/calculation/calculation.h"
#include "billing/payment_files/bank_orders.h"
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

// Characters at 1-based position `from`, `width` of them.
std::string Field(const std::string& line, size_t from, size_t width) { return line.substr(from - 1, width); }

constexpr size_t kRecordLength = 128;  // the last field read ends here

// A row of a reference table, as the import needs it.
struct ReferenceRow {
  std::string vs;
  Money kc;
  FeedValue id, mesic, ownId;
  int64_t filesSince = 0;  // OBJ2: bank files of the month made after the one that ordered this row
  std::string jmeno, trida, rok;
};

using ReferenceTable = std::vector<ReferenceRow>;

int64_t IntOf(const FeedValue& v) {
  if (auto* i = std::get_if<int64_t>(&v)) return *i;
  return 0;
}

ReferenceTable ReadReferenceTable(const fs::path& kbFolder, const std::string& name) {
  ReferenceTableFile file(kbFolder, name, "Dbf2kb");
  TDsDbfTable& table = file.Table();
  TField &vs = table.FieldByName("VS"), &kc = table.FieldByName("KC"), &id = table.FieldByName("ID"),
         &mesic = table.FieldByName("MESIC"), &obj3 = table.FieldByName("OBJ3"), &obj2 = table.FieldByName("OBJ2"),
         &jmeno = table.FieldByName("JMENO"), &trida = table.FieldByName("TRIDA"), &rok = table.FieldByName("ROK");
  ReferenceTable rows;
  for (table.First(); !table.Eof(); table.Next()) {
    ReferenceRow row;
    row.vs = Trim(vs.AsString(), " \t");
    row.kc = kc.AsMoney();
    row.id = WholeNumberOf(id);
    row.mesic = WholeNumberOf(mesic);
    row.ownId = obj3.IsNull() ? row.id : WholeNumberOf(obj3);
    row.filesSince = IntOf(WholeNumberOf(obj2));
    row.jmeno = Trim(jmeno.AsString(), " \t");
    row.trida = Trim(trida.AsString(), " \t");
    row.rok = Trim(rok.AsString(), " \t");
    rows.push_back(std::move(row));
  }
  return rows;
}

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

// The rows of the order a line of `paid` pays under `symbol`. The rows of one order are summed: those of one
// account are ordered as one net amount, so a sibling's refund lowers it. A later bank file for fewer diners
// leaves the earlier files' orders beside its own, so one symbol may stand for several orders: the newest
// whose amount is the line's is paid, or when none is, the newest.
std::vector<const ReferenceRow*> OrderPaid(const ReferenceTable& reference, const std::string& symbol, Money paid) {
  std::map<int64_t, std::vector<const ReferenceRow*>> orders;  // by files made since, newest first
  for (const ReferenceRow& ref : reference)
    if (ref.vs == symbol) orders[ref.filesSince].push_back(&ref);
  for (const auto& [since, rows] : orders) {
    Money sum;
    for (const ReferenceRow* ref : rows) sum += ref->kc;
    if (sum.Abs() == paid.Abs()) return rows;
  }
  return orders.empty() ? std::vector<const ReferenceRow*>{} : orders.begin()->second;
}

void CopyDiner(FeedRow& row, const ReferenceRow& ref) {
  row.Set(Feed::JMENO, ref.jmeno);
  row.Set(Feed::TRIDA, ref.trida);
  row.SetValue(Feed::MESIC, ref.mesic);
  row.Set(Feed::ROK, ref.rok);
}

// Plans a matched transaction's payments on the meal-kind-1 month rows and adds its protocol rows. One
// account may pay for several diners: each gets its own share. A month that already holds a payment keeps it
// (the same statement twice, or a payment recorded by hand) and the status says so. A line says "ok" only
// when every share was recorded; when its shares fared differently each diner gets a row of its own, with
// its own ID, its share and what became of it, so the protocol still adds up to the statement.
void zapisUhrady(PaymentMonthRows& months, const std::vector<const ReferenceRow*>& matching,
                 const StatementLine& line, FeedRow row, std::vector<FeedRow>& protocol) {
  enum class Share { Recorded, NoMonthRow, PaidBefore };
  const bool single = matching.size() == 1;
  std::vector<Share> shares;
  std::vector<std::string> statuses;  // per diner
  std::optional<TDateTime> paidOn;
  Money paidBefore;
  for (const ReferenceRow* ref : matching) {
    if (!months.Find(IntOf(ref->ownId), IntOf(ref->mesic), ref->rok)) {
      shares.push_back(Share::NoMonthRow);
      statuses.push_back(kStatusNoMonthRow);
    } else if (!months.Paid().IsZero()) {
      if (!paidOn) paidOn = months.PaidOn().value_or(TDateTime());
      paidBefore += months.Paid();
      shares.push_back(Share::PaidBefore);
      statuses.push_back(AlreadyPaidStatus(months.Paid(), months.PaidOn()));
    } else {
      months.Record(single ? line.amount : ref->kc, line.date);
      shares.push_back(Share::Recorded);
      statuses.push_back(kStatusOk);
    }
  }
  if (std::all_of(shares.begin(), shares.end(), [&](Share s) { return s == shares.front(); })) {
    switch (shares.front()) {
      case Share::Recorded: row.Set(Feed::SLOVY, kStatusOk); break;
      case Share::NoMonthRow: row.Set(Feed::SLOVY, kStatusNoMonthRow); break;
      case Share::PaidBefore: row.Set(Feed::SLOVY, AlreadyPaidStatus(paidBefore, paidOn)); break;
    }
    protocol.push_back(std::move(row));
    return;
  }
  for (size_t i = 0; i < matching.size(); ++i) {
    FeedRow share = row;
    const ReferenceRow& ref = *matching[i];
    share.SetValue(Feed::ID, ref.ownId);
    CopyDiner(share, ref);
    share.Set(Feed::KC, ref.kc);
    share.Set(Feed::CASTKA, ref.kc);
    share.Set(Feed::UHRAZENO, ref.kc);
    share.Set(Feed::SLOVY, statuses[i]);
    protocol.push_back(std::move(share));
  }
}

}  // namespace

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
    const std::string amount = Trim(Field(text, 49, 12), " \t");
    if (!AllDigits(amount) || std::stoll(amount) > 2147483647LL) {
      result.error = where + U("částka \"") + Field(text, 49, 12) + U("\" není celé číslo v haléřích.");
      return result;
    }
    line.accounting = Field(text, 61, 1);
    line.amount = Money::FromHellers(std::stoll(amount));
    if (line.accounting == "1") line.amount = -line.amount;
    line.dateText = Field(text, 123, 6);
    if (!AllDigits(line.dateText) ||
        !TryEncodeDate(2000 + std::stoi(line.dateText.substr(4, 2)), std::stoi(line.dateText.substr(2, 2)),
                       std::stoi(line.dateText.substr(0, 2)), line.date)) {
      result.error = where + U("datum \"") + line.dateText + U("\" neexistuje.");
      return result;
    }
    line.account = Trim(Field(text, 20, 16), " \t");
    line.symbol = Field(text, 62, 10);
    line.bankCode = Trim(Field(text, 74, 4), " \t");
    line.constant = Trim(Field(text, 78, 4), " \t");
    line.specific = Trim(Field(text, 82, 10), " \t");
    result.lines.push_back(std::move(line));
  }
  result.ok = true;
  return result;
}

StatementImport ImportStatement(TDsDatabase& database, const fs::path& statement, int skolniRokOd,
                                int skolniRokDo) {
  StatementImport result;
  const std::string name = Utf8ToCp1250(statement.filename().string());
  const ImportLock lock(database);  // held to the end: one import at a time, after what one left is taken back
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
  // An empty file or one of another kind is no statement: processing it would empty the protocol and move
  // the file away as done.
  if (parsed.lines.empty()) {
    result.error = U("Soubor ") + name + U(" neobsahuje žádnou platbu (záznam 075), není to výpis z banky.\n") +
                   U("Soubor nebyl zpracován a zůstal na svém místě, nic nebylo zapsáno.");
    return result;
  }
  const fs::path kb = LocalPath(kReferenceFolder);
  const fs::path gpc = LocalPath(kProcessedStatementsFolder);
  result.error = MissingImportFolder({{kb, "kontrolní tabulky banky"}, {gpc, "zpracované výpisy"}});
  if (!result.error.empty()) return result;

  // Everything is read and both tables are taken before anything is written, so a table that cannot be
  // read or is held elsewhere leaves everything as it was.
  const std::vector<std::string> yearMonths = SchoolYearMonthKeys(skolniRokOd, skolniRokDo);
  // The symbol's characters 2-5 name the month; a deposit symbol ("9" first) its deposit run.
  std::vector<std::string> monthKeys, depositKeys;
  for (const StatementLine& line : parsed.lines)
    (IsDepositSymbol(line.symbol) ? depositKeys : monthKeys).push_back(line.symbol.substr(1, 4));
  using Tables = std::map<std::string, std::optional<ReferenceTable>>;  // by YYMM; nullopt: no table
  const Tables references =
      ReadMonthTables<ReferenceTable>(monthKeys, yearMonths, kb, kReferencePrefix, ReadReferenceTable);
  const Tables deposits =
      ReadMonthTables<ReferenceTable>(depositKeys, yearMonths, kb, kDepositReferencePrefix, ReadReferenceTable);
  auto referenceOf = [&](const StatementLine& line) -> const ReferenceTable* {
    const Tables& tables = IsDepositSymbol(line.symbol) ? deposits : references;
    auto it = tables.find(line.symbol.substr(1, 4));
    return it != tables.end() && it->second ? &*it->second : nullptr;
  };

  result.payments = static_cast<int>(parsed.lines.size());
  ProtocolFeed feed(database);
  PaymentMonthRows months(database);

  for (const StatementLine& line : parsed.lines) {
    FeedRow row = TransactionRow(line);
    const ReferenceTable* reference = referenceOf(line);
    if (!reference) {
      row.Set(Feed::SLOVY, kStatusNoReferenceTable);
      result.transactions.push_back(std::move(row));
      continue;
    }
    const bool deposit = IsDepositSymbol(line.symbol);
    const std::string symbol = deposit ? line.symbol : Trim(line.symbol.substr(1, 9), " \t");
    const std::vector<const ReferenceRow*> matching = OrderPaid(*reference, symbol, line.amount);
    Money sum;
    for (const ReferenceRow* ref : matching) sum += ref->kc;
    if (line.amount.Abs() != sum.Abs()) {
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
      if (!deposit) {
        zapisUhrady(months, matching, line, std::move(row), result.transactions);
        continue;
      }
      row.Set(Feed::SLOVY, kStatusDepositPaid);
    }
    result.transactions.push_back(std::move(row));
  }

  // Nothing has been written so far: the payments, the protocol and the statement's move go together.
  result.moveError = RecordImport(database, feed, months, result.transactions, statement,
                                  FindCaseInsensitive(gpc / statement.filename()), name, "gpc", "výpisů");
  result.ok = true;
  return result;
}

std::vector<std::string> StatementFiles(const fs::path& folder) {
  std::vector<std::string> names;
  std::error_code error;
  for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
    if (!it->is_regular_file(error)) continue;
    std::string ext = it->path().extension().string();
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::toupper(c); });
    if (ext == ".GPC") names.push_back(it->path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace jidelna

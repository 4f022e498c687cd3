#include "billing/payment_files/bank_orders.h"

#include <algorithm>
#include <system_error>

#include "platform/text_files.h"
#include "app/settings/settings.h"
#include "app/settings/tables.h"
#include "billing/calculation/calculation.h"
#include "billing/calculation/feed_per_diner.h"
#include "billing/payment_files/bank_fields.h"
#include "billing/payment_files/payment_file_folder.h"
#include "billing/payment_files/reference_table.h"
#include "dbf/dataset/database.h"
#include "dbf/dataset/dataset_dbf.h"
#include "dbf/engine_types.h"
#include "dbf/file_io.h"
#include "dbf/paths.h"
#include "dbf/text.h"
#include "platform/codec.h"
#include "platform/messages.h"

namespace jidelna {
namespace {

namespace fs = std::filesystem;

std::string U(const char* utf8) { return Utf8ToCp1250(utf8); }

constexpr size_t kGroupItems = 25;
constexpr const char* kCaption = "Soubor do banky";

std::string TwoDigits(int n) {
  std::string s = std::to_string(n);
  return s.size() < 2 ? "0" + s : s;
}

std::string Ddmmyy(TDateTime date) {
  const DateParts d = DecodeDate(date);
  return TwoDigits(d.day) + TwoDigits(d.month) + TwoDigits(d.year % 100);
}

bool SameBy(const FeedRow& a, const FeedRow& b, std::initializer_list<Feed> columns) {
  for (Feed f : columns)
    if (CompareFeedValues(a.Value(f), b.Value(f), IsTextFeedField(f)) != 0) return false;
  return true;
}

// The diner a row belongs to: OBJ3 once the feed was regrouped (summing by account gives the rows of
// one account the first diner's ID), the row's ID before.
FeedValue OwnId(const FeedRow& row) { return row.Has(Feed::OBJ3) ? row.Value(Feed::OBJ3) : row.Value(Feed::ID); }

// One row per diner and account with the diner's total over the meal kinds (the rows with an amount).
std::vector<FeedRow> SumPerDiner(TDsDbfTable& feed) {
  // A diner's own ID right after the account's: siblings summed by account share the first one's ID and
  // symbol, and must keep their order when the window regroups its own result again.
  std::vector<Feed> key = kFeedDinerKey;
  key.insert(std::find(key.begin(), key.end(), Feed::ID) + 1, Feed::OBJ3);
  return ReadSummedFeedRows(feed, key, [](FeedRow& row) {
    if (row.Amount(Feed::KC).IsZero()) return false;
    row.SetValue(Feed::OBJ3, OwnId(row));
    return true;
  });
}

bool SameAccount(const FeedRow& a, const FeedRow& b) {
  return SameBy(a, b, {Feed::KOD_BANKY, Feed::UCET, Feed::SPEC_SYMB});
}

// Rows of one account (bank code, account, specific symbol) take the symbol and ID of its first row.
void MarkAccountGroups(std::vector<FeedRow>& rows) {
  const FeedRow* first = nullptr;
  for (FeedRow& row : rows) {
    if (first && SameAccount(*first, row)) {
      row.SetValue(Feed::VS, first->Value(Feed::VS));
      row.SetValue(Feed::ID, first->Value(Feed::ID));
    } else {
      first = &row;
    }
  }
}

// The position (1-based) of the last row with an amount of the account whose rows start at `first`.
int64_t LastOfAccount(const std::vector<FeedRow>& rows, size_t first) {
  size_t last = first;
  for (size_t j = first + 1; j < rows.size() && SameAccount(rows[first], rows[j]); ++j)
    if (!rows[j].Amount(Feed::KC).IsZero()) last = j;
  return static_cast<int64_t>(last + 1);
}

// OBJ1 := batch of each row with an amount; record positions count the rows without one. With `keepAccounts`
// the rows of one account stay in one batch, as they become one order: a batch ends before an account
// whose rows would run past its last position, and the next batch counts its rows from that account on.
int NumberBatches(std::vector<FeedRow>& rows, int maxRows, bool keepAccounts) {
  int64_t counter = 1;
  int64_t end = maxRows;  // the last position of the current batch
  const FeedRow* previous = nullptr;
  for (size_t i = 0; i < rows.size(); ++i) {
    if (rows[i].Amount(Feed::KC).IsZero()) continue;
    const int64_t p = static_cast<int64_t>(i + 1);
    if (!(keepAccounts && previous && SameAccount(*previous, rows[i]))) {
      if (p > end) {
        ++counter;
        // After an account longer than a batch, the next batch starts at this row, not further back.
        end = keepAccounts ? std::max(end + maxRows, p - 1 + maxRows) : end + maxRows;
      } else if (keepAccounts && previous && LastOfAccount(rows, i) > end) {
        ++counter;
        end = p - 1 + maxRows;
      }
    }
    rows[i].Set(Feed::OBJ1, counter);
    previous = &rows[i];
  }
  return static_cast<int>(counter);
}

// The rows of one account within one batch summed into one order (the first diner's symbol and ID).
std::vector<FeedRow> SumPerAccount(const std::vector<FeedRow>& rows) {
  return SumFeedRows(rows, {Feed::KOD_BANKY, Feed::UCET, Feed::SPEC_SYMB, Feed::VS, Feed::ID, Feed::OBJ1});
}

// The diners whose order the bank would refuse, one line each naming what is wrong.
std::vector<std::string> OrdersToCorrect(const std::vector<FeedRow>& rows) {
  std::vector<std::string> problems;
  for (const FeedRow& row : rows) {
    std::string wrong;
    auto add = [&wrong](const char* what, const std::string& value) {
      wrong += (wrong.empty() ? "" : ", ") + U(what) + " \"" + value + "\"";
    };
    if (!IsBankAccount(row.Text(Feed::UCET))) add("účet", row.Text(Feed::UCET));
    if (!IsBankCode(row.Text(Feed::KOD_BANKY))) add("kód banky", row.Text(Feed::KOD_BANKY));
    if (!IsBankSymbol(row.Text(Feed::VS))) add("variabilní symbol", row.Text(Feed::VS));
    if (!wrong.empty()) problems.push_back(DinerLabel(row.Text(Feed::TRIDA), row.Text(Feed::JMENO)) + ": " + wrong);
  }
  return problems;
}

bool AllDigits(const std::string& t) {
  return !t.empty() && std::all_of(t.begin(), t.end(), [](char c) { return c >= '0' && c <= '9'; });
}

struct DueDayValue {
  bool ok = false;
  int day = 0;
};
DueDayValue ParseDueDay(const std::string& text) {
  const std::string t = Trim(text, " \t");
  if (t.size() > 2 || !AllDigits(t)) return {};
  const int day = std::stoi(t);
  if (day < 1 || day > 31) return {};
  return {true, day};
}

std::string DueDayError(const std::string& text) {
  return U("Den splatnosti v nastavení školy musí být číslo od 1 do 31, je tam: ") + text;
}

// The group due date: the due day of this month, one day later for each further batch; a day past the
// month's end runs on into the next month.
std::string DueDate(int dueDay, int batch, TDateTime today) {
  const DateParts t = DecodeDate(today);
  int day = dueDay + batch - 1, month = t.month, year = t.year;
  while (day > DaysInMonth(year, month)) {
    day -= DaysInMonth(year, month);
    if (++month > 12) month = 1, ++year;
  }
  return TwoDigits(day) + TwoDigits(month) + TwoDigits(year % 100);
}

struct OrderFile {
  std::vector<std::string> lines;
  Money total;
};

// A refund (1501) or collection (1502) part: its header, groups of at most 25 items each closed by "3 +",
// and "5 +". Nothing without items.
void AppendPart(OrderFile& file, const std::vector<const FeedRow*>& items, bool refunds,
                const BankFileSettings& settings, const std::string& dueDate) {
  if (items.empty()) return;
  file.lines.push_back(std::string(refunds ? "1 1501 001" : "1 1502 002") + "001 " +
                       SchoolBankCode(settings.schoolAccount));
  const std::string account = SchoolAccountNumber(settings.schoolAccount);
  for (size_t start = 0; start < items.size(); start += kGroupItems) {
    const size_t end = std::min(items.size(), start + kGroupItems);
    Money sum;
    for (size_t i = start; i < end; ++i) sum += items[i]->Amount(Feed::KC);
    const int64_t groupHellers = sum.Hellers() < 0 ? -sum.Hellers() : sum.Hellers();
    file.lines.push_back("2 " + account + " " + std::to_string(groupHellers) + " " + dueDate);
    for (size_t i = start; i < end; ++i) {
      const FeedRow& row = *items[i];
      const int64_t hellers = row.Amount(Feed::KC).Hellers();
      file.lines.push_back(TrimRight(row.Text(Feed::UCET), " \t") + " " + std::to_string(hellers < 0 ? -hellers : hellers) +
                           " " + TrimRight(row.Text(Feed::VS), " \t") + " " + TrimRight(row.Text(Feed::KOD_BANKY), " \t") +
                           "0558 " + std::to_string(row.Int(Feed::ID)));
    }
    file.lines.push_back("3 +");
    file.total += sum;
  }
  file.lines.push_back("5 +");
}

std::string Header(const BankFileSettings& settings, TDateTime day) {
  std::string name = settings.schoolName.substr(0, std::min<size_t>(20, settings.schoolName.size()));
  name.resize(20, ' ');
  return "UHL1" + Ddmmyy(day) + name + "7777777777001999";
}

bool FolderExists(const fs::path& folder) {
  std::error_code error;
  return fs::is_directory(folder, error);
}

}  // namespace

BankFileSettings ReadBankFileSettings() {
  const IniFile ini = OpenSettings();
  BankFileSettings s;
  s.schoolName = settings::Read(ini, settings::kSchoolName, settings::kSchoolNameDefaultBankFiles);
  s.schoolAccount = settings::Read(ini, settings::kSchoolAccount, settings::kAccountDefault);
  s.dueDay = settings::DueDay(ini);
  s.sumAccounts = settings::SumAccounts(ini);
  // A setting that is not a number must not quietly become the default: the files would come out in
  // batches or with due dates the office never chose.
  const std::string maxRows = Trim(settings::Read(ini, settings::kBankFileMaxRows,
                                                  std::to_string(settings::kBankFileMaxRowsDefault)), " \t");
  if (!AllDigits(maxRows) || maxRows.size() > 9)
    s.error = U("Max. řádků v souboru v nastavení školy musí být celé číslo, je tam: ") + maxRows;
  else
    s.maxRows = std::stoi(maxRows);
  if (!ParseDueDay(s.dueDay).ok) s.error = DueDayError(s.dueDay);
  return s;
}

std::string SchoolAccountNumber(const std::string& schoolAccount) {
  return schoolAccount.size() > 5 ? schoolAccount.substr(0, schoolAccount.size() - 5) : "";
}

std::string SchoolBankCode(const std::string& schoolAccount) {
  return schoolAccount.size() > 4 ? schoolAccount.substr(schoolAccount.size() - 4) : schoolAccount;
}

BankFeedCounts PrepareBankFeed(TDsDatabase& database, const BankFileSettings& settings, Progress& progress,
                               const std::optional<FeedIdentity>& expected) {
  RunFeedCheck check(database, expected);
  TDsDbfTable feed;
  OpenFeedTable(feed, database);
  if (const std::string error = check.Check(); !error.empty()) throw Exception(error);
  std::vector<FeedRow> rows = SumPerDiner(feed);
  if (settings.sumAccounts) MarkAccountGroups(rows);
  BankFeedCounts counts;
  counts.rows = static_cast<int>(rows.size());
  // A batch of fewer than one row would leave batch 1 empty and give every row a file of its own.
  counts.batches = NumberBatches(rows, std::max(1, settings.maxRows), settings.sumAccounts);
  check.Regrouped(ReplaceFeedRows(database, feed, rows, progress));
  return counts;
}

std::string ReferenceTableName(int month, int year, FeedRun run) {
  return std::string(run == FeedRun::Deposit ? kDepositReferencePrefix : kReferencePrefix) +
         TwoDigits(year % 100) + TwoDigits(month) + ".dbf";
}

BankFilesResult WriteBankFiles(TDsDatabase& database, const BankFileSettings& settings, int month, int year,
                               FeedRun run, const std::string& targetFolder, TDateTime today,
                               const RunScope& scope) {
  BankFilesResult result;
  if (!settings.error.empty()) {
    result.error = settings.error;
    return result;
  }
  const DueDayValue due = ParseDueDay(settings.dueDay);
  if (!due.ok) {
    result.error = DueDayError(settings.dueDay);
    return result;
  }
  const fs::path kb = LocalPath(kReferenceFolder);
  if (!FolderExists(kb)) {
    result.error = U("Ve složce programu chybí složka kb pro kontrolní tabulky banky.\n"
                     "Založte ji a soubor vytvořte znovu.");
    return result;
  }
  result.error = TargetFolderError(targetFolder, U("soubor do banky"));
  if (!result.error.empty()) return result;
  const std::optional<fs::path> target = ExistingTypedFolder(targetFolder);

  // A feed that another run replaced would give files without the month's orders and a reference table that
  // forgets them.
  const std::optional<FeedIdentity> expected = ExpectedFeed(rzBanky, month, year, run, scope);
  RunFeedCheck check(database, expected);
  // Held to the last file, so that the reference table is the feed that was read. Taking it also proves
  // nobody else holds it.
  TDsDbfTable feed;
  OpenFeedTable(feed, database);
  result.error = check.Check();
  if (!result.error.empty()) return result;
  std::vector<FeedRow> rows = ReadFeedRows(feed, {Feed::KC, Feed::UCET, Feed::KOD_BANKY, Feed::SPEC_SYMB, Feed::VS,
                                                  Feed::ID, Feed::OBJ1, Feed::TRIDA, Feed::JMENO, Feed::MESIC,
                                                  Feed::ROK});
  // The rows with an amount (the filter kc<>0); showing the window already left out the others.
  std::erase_if(rows, [](const FeedRow& row) { return row.Amount(Feed::KC).IsZero(); });
  if (!HasRowsOfMonth(rows, month, year)) {
    // The run's own feed without an order says what it holds; any other holds nothing of the month.
    constexpr const char* kNoBankAmount =
        "platí inkasem z banky a má k úhradě nebo k vrácení jinou částku než 0 Kč";
    result.error = expected ? NothingToMakeText(*expected, kNoBankAmount) : MonthNotBilledMessage(month, year);
    return result;
  }
  // A bank refuses a whole file for one symbol with a letter in it (a class code "01A" gives "081001A04").
  if (const std::vector<std::string> problems = OrdersToCorrect(rows); !problems.empty()) {
    result.error = DinersToCorrect("Soubor do banky nelze vytvořit, tito strávníci mají údaje, které banka "
                                   "nepřijme (účet: nejvýš 10 číslic, případně za předčíslím do 6 číslic a "
                                   "pomlčkou; kód banky: 4 číslice; variabilní symbol: nejvýš 10 číslic):",
                                   problems);
    return result;
  }
  // A deposit run keeps its own table: the month's, which the month's statement is matched against, stays.
  const fs::path reference =
      LocalPath(std::string(kReferenceFolder) + "\\" + ReferenceTableName(month, year, run));
  // The reference table is the feed as prepared, one row per diner.
  if (WriteReferenceTable(database, reference, scope) != CopyStatus::Ok) {
    result.error = U("Kontrolní tabulku ") + reference.filename().string() + U(" nelze zapsat do složky kb.");
    return result;
  }
  // Summed orders are written to the files only: the feed keeps one row per diner, so that making the file
  // again does not give a whole account's payment to its first diner.
  if (settings.sumAccounts) rows = SumPerAccount(rows);

  int batches = 1;
  for (const FeedRow& row : rows) batches = std::max<int>(batches, static_cast<int>(row.Int(Feed::OBJ1)));
  const bool split = SchoolBankCode(settings.schoolAccount) == kSplitFilesBank;

  for (int b = 1; b <= batches; ++b) {
    const TDateTime day = IncDay(today, b - 1);
    const DateParts d = DecodeDate(day);
    const std::string mmdd = TwoDigits(d.month) + TwoDigits(d.day);
    const std::string dueDate = DueDate(due.day, b, today);
    std::vector<const FeedRow*> refunds, collections;
    for (const FeedRow& row : rows) {
      if (row.Int(Feed::OBJ1) != b) continue;
      const Money kc = row.Amount(Feed::KC);
      if (kc.Hellers() < 0) refunds.push_back(&row);
      else if (kc.Hellers() > 0) collections.push_back(&row);
    }

    auto save = [&](const OrderFile& file, const char* workName, const std::string& suffix) {
      const fs::path work = LocalPath(workName);
      const fs::path to = FindCaseInsensitive(*target / ("abo" + mmdd + suffix + ".kpc"));
      // The work file is written again for every batch; the copy in the target folder is the one kept.
      if (!RewriteTextLines(work, file.lines, FileSync::None)) {
        result.error = U("Pracovní soubor ") + workName + U(" nelze zapsat.");
        return false;
      }
      if (CopyFileReplacing(work.string(), to.string(), false) != CopyStatus::Ok) {
        result.error = PaymentFileNotWrittenText(to, targetFolder);
        return false;
      }
      result.files.push_back(to);
      ShowInfo(U("Součet dávky č. ") + std::to_string(b) + U(" je ") + CurrencyText(file.total), U(kCaption));
      return true;
    };

    const std::string header = Header(settings, day);
    if (!split) {
      OrderFile file{{header}, {}};
      AppendPart(file, refunds, true, settings, dueDate);
      AppendPart(file, collections, false, settings, dueDate);
      if (!save(file, "abo.txt", "")) return result;
      continue;
    }
    if (!refunds.empty()) {
      OrderFile file{{header}, {}};
      AppendPart(file, refunds, true, settings, dueDate);
      if (!save(file, "abop.txt", "p")) return result;
    }
    if (!collections.empty()) {
      OrderFile file{{header}, {}};
      AppendPart(file, collections, false, settings, dueDate);
      if (!save(file, "aboi.txt", "i")) return result;
    }
    // A batch without any order still gets its file with the header alone, as for the other banks.
    if (refunds.empty() && collections.empty() && !save(OrderFile{{header}, {}}, "abo.txt", "")) return result;
  }
  result.ok = true;
  return result;
}

std::string CurrencyText(Money amount) { return amount.ToString(',', '\xA0') + U(" Kč"); }

}  // namespace jidelna

/*
 * Turns the regrouped report feed into the savings bank's order file. PrepareSavingsBankFeed first
 * rewrites DISKETA.DBF to one row per diner with a nonzero total. MakeSavingsBankFile then checks
 * the settings and the target folder, reads the feed, builds the lines, writes them to a work file
 * in the program's folder and copies that into the chosen folder. Both steps run a RunFeedCheck
 * against the expected run when one is given. The file number is stored in the settings only after
 * the copy succeeds, so a failed run leaves the last number unchanged.
 */
#include "billing/payment_files/savings_bank.h"

#include <algorithm>

#include "app/text/diacritics.h"
#include "platform/text_files.h"
#include "app/settings/settings.h"
#include "billing/calculation/feed_per_diner.h"
#include "billing/payment_files/bank_fields.h"
#include "billing/payment_files/payment_file_folder.h"
#include "billing/payments/payments.h"
#include "dbf/dataset/dataset_dbf.h"
#include "dbf/engine_types.h"
#include "dbf/file_io.h"
#include "dbf/paths.h"
#include "dbf/text.h"
#include "platform/codec.h"

namespace jidelna {
namespace {

namespace fs = std::filesystem;

// Messages are written here in UTF-8 and converted to cp1250, the encoding of the returned errors.
std::string U(const char* utf8) { return Utf8ToCp1250(utf8); }

// Fixed positions of the order line.
constexpr size_t kAmountWidth = 15;
constexpr size_t kAccountWidth = 10;
constexpr size_t kSymbolWidth = 10;
constexpr size_t kCountWidth = 7;
// Transaction codes of an order line: a positive total is collected under "32", a negative one is
// refunded under "11".
constexpr const char* kCollection = "32";
constexpr const char* kRefund = "11";
// The code that ends the header line.
constexpr const char* kHeaderCode = "0001";

// A numeric field of a fixed width: "0" in front up to the width; a longer value keeps its last characters.
std::string Fixed(const std::string& value, size_t width) {
  // Fixed("7", 2) gives "07"; Fixed("12345", 3) keeps the last characters and gives "345".
  if (value.size() >= width) return value.substr(value.size() - width);
  return std::string(width - value.size(), '0') + value;
}
// Callers pass only non-negative values: counts, date parts, and hellers already made positive.
std::string Fixed(int64_t value, size_t width) { return Fixed(std::to_string(value), width); }

bool AllDigits(const std::string& s) {
  // An empty string is not all digits, so an empty due day or file number is refused.
  return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// The due day 1..31 as two digits; nullopt for any other text.
std::optional<std::string> DueDayDigits(const std::string& text) {
  const std::string t = Trim(text);
  // The length check comes before std::stoi so the conversion stays small; "031" is refused
  // although 31 is a valid day.
  if (!AllDigits(t) || t.size() > 2) return std::nullopt;
  const int day = std::stoi(t);
  if (day < 1 || day > 31) return std::nullopt;
  return Fixed(day, 2);
}

// Two-digit year and month: October 2012 gives "1210".
std::string Yymm(const DateParts& d) { return Fixed(d.year % 100, 2) + Fixed(d.month, 2); }

// What stops the file before anything is written: a setting it cannot be made from.
std::string SettingsError(const SavingsBankSettings& settings) {
  // Checking the due day here means MakeSavingsBankFile never reaches the "00" fallback in
  // BuildSavingsBankLines.
  if (!DueDayDigits(settings.dueDay))
    return U("Den splatnosti v nastavení školy musí být číslo od 1 do 31, je tam: ") + settings.dueDay;
  // The dashes are removed before the check, exactly as the file and its name will use the
  // account.
  const std::string account = CollectionAccount(settings.collectionAccount);
  // The file is named from the account, so the account must give a plain file name.
  if (account.empty() || !IsPlainFileName(SavingsBankFileName(account)))
    return U("Sběrný účet sporožiro v nastavení školy není platné číslo účtu: ") + settings.collectionAccount;
  // An empty text means the settings are usable; MakeSavingsBankFile tests for emptiness.
  return "";
}

}  // namespace

// Each field is kept as the stored text; the file number is parsed later with ParseFileNumber.
SavingsBankSettings ReadSavingsBankSettings() {
  const IniFile ini = OpenSettings();
  SavingsBankSettings s;
  s.schoolName = settings::Read(ini, settings::kSchoolName, settings::kSchoolNameDefaultBankFiles);
  s.collectionAccount = settings::Read(ini, settings::kSavingsBankAccount, settings::kAccountDefault);
  s.dueDay = settings::DueDay(ini);
  s.lastFileNumber = settings::LastSavingsBankFile(ini);
  s.customerNumber = settings::SavingsBankCustomer(ini);
  return s;
}

std::string CollectionAccount(const std::string& stored) {
  std::string account = stored;
  // "192-000145399" becomes "192000145399".
  account.erase(std::remove(account.begin(), account.end(), '-'), account.end());
  return account;
}

std::string SavingsBankFileName(const std::string& account) {
  // For "12345", last10 is "12345", its first eight are "12345" and last2 is "45", which gives
  // "12345.45a".
  const std::string last10 = account.size() > 10 ? account.substr(account.size() - 10) : account;
  const std::string last2 = account.size() > 2 ? account.substr(account.size() - 2) : account;
  return last10.substr(0, std::min<size_t>(8, last10.size())) + "." + last2 + "a";
}

std::optional<int> ParseFileNumber(const std::string& text) {
  const std::string t = Trim(text);
  // At most seven digits, so the value always fits an int and ranges over 0..9999999.
  if (!AllDigits(t) || t.size() > 7) return std::nullopt;
  return std::stoi(t);
}

int PrepareSavingsBankFeed(TDsDatabase& database, Progress& progress, const std::optional<FeedIdentity>& expected) {
  RunFeedCheck check(database, expected);
  TDsDbfTable feed;
  OpenFeedTable(feed, database);
  // Unlike MakeSavingsBankFile, which returns the check's error, this throws it as an Exception.
  if (const std::string error = check.Check(); !error.empty()) throw Exception(error);
  // Rows are summed per diner key, so KC becomes the diner's total over the meal kinds.
  std::vector<FeedRow> rows = ReadSummedFeedRows(feed, kFeedDinerKey);
  std::erase_if(rows, [](const FeedRow& row) { return row.Amount(Feed::KC).IsZero(); });
  SortFeedRowsInPlace(rows, {Feed::TRIDA, Feed::JMENO, Feed::ID});
  // The check is told that the feed was rewritten. The returned count is taken after the zero
  // totals were dropped.
  check.Regrouped(ReplaceFeedRows(database, feed, rows, progress));
  return static_cast<int>(rows.size());
}

SavingsBankLines BuildSavingsBankLines(const std::vector<FeedRow>& rows, const SavingsBankSettings& settings,
                                       int fileNumber, TDateTime today) {
  SavingsBankLines out;
  const DateParts d = DecodeDate(today);
  // Today's YYMM followed by the due day: on a day in October 2012 with due day "15" this gives
  // "121015".
  const std::string dueDate = Yymm(d) + DueDayDigits(settings.dueDay).value_or("00");
  // Header: the account without dashes, "01", the file number in two digits (file 2 gives "02",
  // 123 gives "23"), today as YYMMDD, YYMM again, the trimmed customer number and the closing
  // code.
  out.lines.push_back("UZ:N" + CollectionAccount(settings.collectionAccount) + "01" + Fixed(fileNumber, 2) +
                      Yymm(d) + Fixed(d.day, 2) + Yymm(d) + Trim(settings.customerNumber) + kHeaderCode);
  out.lines.push_back("NP:" + BezDiakritiky(settings.schoolName));

  // The savings bank refuses a whole file for one account or symbol it cannot read: every diner to
  // correct is named before anything is written.
  std::vector<std::string> problems;
  for (const FeedRow& row : rows) {
    // Rows of zero are skipped here and in the writing loop, so a feed that was not regrouped is
    // treated the same.
    if (row.Amount(Feed::KC).IsZero()) continue;
    const std::string label = DinerLabel(row.Text(Feed::TRIDA), row.Text(Feed::JMENO));
    const std::string account = row.Text(Feed::UCET);
    // The account fills its field: ten digits, no prefix.
    if (account.size() != kAccountWidth || account.find('-') != std::string::npos || !IsBankAccount(account))
      problems.push_back(U("Špatný účet u ") + label);
    if (!IsBankSymbol(row.Text(Feed::VS)))
      problems.push_back(U("Špatný variabilní symbol u ") + label + ": " + row.Text(Feed::VS));
    // An empty specific symbol gives way to the diner's number; a given one must be digits.
    if (const std::string symbol = row.Text(Feed::SPEC_SYMB); !symbol.empty() && !IsBankSymbol(symbol))
      problems.push_back(U("Špatný specifický symbol u ") + label + ": " + symbol);
  }
  // On any problem the lines are cleared and ok stays false, so nothing can be written from a
  // partial list.
  if (!problems.empty()) {
    out.error = DinersToCorrect("", problems);
    out.lines.clear();
    return out;
  }

  SavingsBankTotals& t = out.totals;
  for (const FeedRow& row : rows) {
    const Money kc = row.Amount(Feed::KC);
    if (kc.IsZero()) continue;
    // The sign selects the code, and the amount is always written as a positive number: KC of
    // -125,50 gives 12550 hellers and the refund code "11".
    const bool refund = kc.Hellers() < 0;
    const int64_t hellers = refund ? -kc.Hellers() : kc.Hellers();
    // The comma operator keeps both updates under the if and under the else.
    if (refund) ++t.refunds, t.refunded += Money::FromHellers(hellers);
    else ++t.collections, t.collected += kc;
    const std::string account = row.Text(Feed::UCET);
    // An empty specific symbol is replaced by the diner's ID: ID 4711 is written as "0000004711".
    const std::string symbol = row.Text(Feed::SPEC_SYMB).empty() ? std::to_string(row.Int(Feed::ID))
                                                                  : row.Text(Feed::SPEC_SYMB);
    // The account is written without padding because it was checked to be exactly ten digits.
    out.lines.push_back(std::string("BZ:") + (refund ? kRefund : kCollection) + Fixed(hellers, kAmountWidth) +
                        dueDate + "0000800" + "000000" + account + Fixed(symbol, kSymbolWidth) + "0308");
    out.lines.push_back("TE:Jidelna");
    out.lines.push_back("VK:" + row.Text(Feed::VS));
  }
  // Closing line: the refund count (7 digits), refunded hellers (15), the collection count (7) and
  // collected hellers (15).
  out.lines.push_back("KZ:" + Fixed(t.refunds, kCountWidth) + Fixed(t.refunded.Hellers(), kAmountWidth) +
                      Fixed(t.collections, kCountWidth) + Fixed(t.collected.Hellers(), kAmountWidth));
  out.ok = true;
  return out;
}

SavingsBankResult MakeSavingsBankFile(TDsDatabase& database, const SavingsBankSettings& settings, int fileNumber,
                                      const std::string& targetFolder, TDateTime today,
                                      std::optional<BillingMonth> billed,
                                      const std::optional<FeedIdentity>& expected) {
  SavingsBankResult result;
  // Settings and folder are checked before the feed is touched, so a refusal here leaves
  // everything as it was.
  result.error = SettingsError(settings);
  if (!result.error.empty()) return result;
  result.error = TargetFolderError(targetFolder, U("soubor do spořitelny"));
  if (!result.error.empty()) return result;

  RunFeedCheck check(database, expected);
  TDsDbfTable feed;
  OpenFeedTable(feed, database);
  result.error = check.Check();
  if (!result.error.empty()) return result;
  // Only the columns the lines and the month check use are read.
  const std::vector<FeedRow> rows =
      ReadFeedRows(feed, {Feed::KC, Feed::TRIDA, Feed::JMENO, Feed::UCET, Feed::VS, Feed::SPEC_SYMB, Feed::ID,
                              Feed::MESIC, Feed::ROK});
  // A file without the month's diners would go to the savings bank as if nobody owed anything.
  const bool anyOrder =
      std::any_of(rows.begin(), rows.end(), [](const FeedRow& row) { return !row.Amount(Feed::KC).IsZero(); });
  // A feed with no nonzero amount, or with no row of the billed month, is refused before anything
  // is built.
  if (!anyOrder || (billed && !HasRowsOfMonth(rows, billed->month, billed->year))) {
    // The run's own feed without an order says what it holds (showing the window left out the amounts of 0).
    result.error = expected ? NothingToMakeText(*expected, "platí inkasem ze sporožira a má k úhradě nebo k vrácení "
                                                           "jinou částku než 0 Kč")
                 : billed ? MonthNotBilledMessage(billed->month, billed->year)
                          : U("V podkladech (DISKETA.DBF) není žádný strávník k inkasu.\n"
                              "Měsíc je nutné nejdříve vyúčtovat. Nic nebylo zapsáno.");
    return result;
  }
  // Building can still fail on a diner's account or symbol, and then nothing is written.
  const SavingsBankLines file = BuildSavingsBankLines(rows, settings, fileNumber, today);
  if (!file.ok) {
    result.error = file.error;
    return result;
  }
  result.fileName = SavingsBankFileName(CollectionAccount(settings.collectionAccount));
  result.totals = file.totals;
  const fs::path work = LocalPath(kSavingsBankWorkFile);
  // The work file is written again on every run; the copy in the target folder is the one kept.
  if (!RewriteTextLines(work, file.lines, FileSync::None)) {
    result.error = U("Pracovní soubor ") + kSavingsBankWorkFile + U(" nelze zapsat.");
    return result;
  }
  // The folder box text is cp1250; the path is made from it converted to UTF-8.
  result.file = LocalPath(Cp1250ToUtf8(FolderTextWithSeparator(targetFolder) + result.fileName));
  if (CopyFileReplacing(work.string(), result.file.string(), false) != CopyStatus::Ok) {
    result.error = PaymentFileNotWrittenText(result.file, targetFolder);
    return result;
  }
  // ok is set before the number is stored, so a settings failure does not undo the written file.
  // That failure is reported only through settingsError.
  result.ok = true;

  try {
    IniFile ini = OpenSettings();
    settings::StoreLastSavingsBankFile(ini, fileNumber);
    ini.UpdateFile();
  } catch (const EIniFileError& error) {
    result.settingsError = U("Soubor byl vytvořen, ale jeho číslo ") + std::to_string(fileNumber) +
                           U(" se nepodařilo uložit do nastavení:\n") + error.what();
  }
  return result;
}

std::vector<std::string> CoverSheetParameters(const SavingsBankSettings& settings, const SavingsBankResult& result,
                                              int fileNumber) {
  // The totals come from the result, so a failed result gives counts and sums of zero.
  return {settings.schoolName,
          result.fileName,
          CollectionAccount(settings.collectionAccount),
          std::to_string(result.totals.collections),
          FormatAmount(result.totals.collected),
          std::to_string(result.totals.refunds),
          FormatAmount(result.totals.refunded),
          std::to_string(fileNumber)};
}

}  // namespace jidelna

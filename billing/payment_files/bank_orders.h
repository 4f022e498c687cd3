#pragma once
// The bank collection-order files (ABO/KPC) of a bank billing run, and the bank reference table
// kb\KB<YYMM>.dbf (kb\KBJ<YYMM>.dbf for a deposit run) that the statement import matches payments against.
//
//   BankFeedCounts counts = PrepareBankFeed(database, settings);        // when the window is shown
//   BankFilesResult result = WriteBankFiles(database, settings, 2, 2009, FeedRun::Month, folder, Today());
//
// PrepareBankFeed regroups DISKETA.DBF to one row per diner and account and numbers the batches (files);
// WriteBankFiles copies the feed as the reference table and writes one order file per batch (two for a
// school at bank 2010: refunds and collections apart). Files are cp1250 lines ending in CR LF.
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "billing/payment_files/billing_month.h"
#include "dbf/datetime.h"
#include "dbf/money.h"
#include "platform/progress.h"

namespace jidelna {

class TDsDatabase;

// The school's bank whose files carry refunds and collections apart.
inline constexpr const char* kSplitFilesBank = "2010";
// Folder of the reference tables, in the program's folder; the program never creates it.
inline constexpr const char* kReferenceFolder = "kb";
// The reference tables of a month's billing (KB<YYMM>.dbf) and of its deposit run (KBJ<YYMM>.dbf).
inline constexpr const char* kReferencePrefix = "KB";
inline constexpr const char* kDepositReferencePrefix = "KBJ";

// The [TFskola] settings the bank files read.
struct BankFileSettings {
  std::string schoolName = "nazev skoly";
  std::string schoolAccount = "ucet/banka";  // "<account>/<bank code>"
  std::string dueDay = "15";                 // day of the month, as stored
  int maxRows = 180;                          // feed rows per file
  bool sumAccounts = false;                   // diners paying from one account share one order
  std::string error;  // cp1250: a due day or batch size that is not a number; no file can be made
};
BankFileSettings ReadBankFileSettings();

// The school's account without the bank code, and the bank code (the last four characters).
std::string SchoolAccountNumber(const std::string& schoolAccount);
std::string SchoolBankCode(const std::string& schoolAccount);

struct BankFeedCounts {
  int rows = 0;     // rows of the regrouped feed, also those whose amount nets to 0
  int batches = 1;  // files to write (1 for an empty feed)
};

// Regroups DISKETA.DBF (opened exclusively) to one row per diner and account with the diner's total, marks
// the rows of one account with the first diner's symbol when summing by account, and numbers the batches
// in OBJ1 (when summing, an account's rows never part between two batches, since the bank gets them as one
// order). Running it again on its own result changes nothing. With `expected` (a window opened from a run)
// it works under the folder's CalculationLock and throws Exception (cp1250), changing nothing, when the feed
// is not that run's; the regrouped feed keeps the run's identity.
BankFeedCounts PrepareBankFeed(TDsDatabase& database, const BankFileSettings& settings,
                               Progress& progress = NoProgress(),
                               const std::optional<FeedIdentity>& expected = std::nullopt);

// "KB0902.dbf" for February 2009, "KBJ0902.dbf" for its deposit run.
std::string ReferenceTableName(int month, int year, FeedRun run);

struct BankFilesResult {
  bool ok = false;
  std::string error;                          // cp1250, when not ok
  std::vector<std::filesystem::path> files;   // the order files written into the target folder
};

// Copies the prepared feed to the run's reference table in kb and writes the order files of every batch into
// `targetFolder` (the folder box's text, cp1250), each first as its work file in the working directory.
// After each file the batch sum is shown as an information box. Nothing is written when the settings,
// the kb folder or the target folder are wrong, when the feed holds no row of the month, or when a diner's account, bank code or variable symbol is
// not digits that fit the file's field (the error names those diners). A run for fewer than all diners
// (`scope`) adds its orders to the reference table and keeps the earlier orders the bank may still collect
// (WriteReferenceTable). A scope with a run's stamp makes the files only from that run's feed, under the
// folder's CalculationLock; the run's own feed without an order says so.
BankFilesResult WriteBankFiles(TDsDatabase& database, const BankFileSettings& settings, int month, int year,
                               FeedRun run, const std::string& targetFolder, TDateTime today,
                               const RunScope& scope = {});

// An amount as Czech currency: "1 234,50 Kč" (no-break space between thousands), cp1250.
std::string CurrencyText(Money amount);

}  // namespace jidelna

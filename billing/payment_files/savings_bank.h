#pragma once
// The savings-bank order file of a savings-bank billing run: a header, the school's name, three lines per
// diner (the order "BZ:", "TE:Jidelna", the variable symbol "VK:") and a closing line with counts and
// totals. Lines are cp1250 ending in CR LF; amounts whole hellers in zero-padded fixed-width fields.
//
//   PrepareSavingsBankFeed(database);                    // when the window is shown
//   SavingsBankResult r = MakeSavingsBankFile(database, ReadSavingsBankSettings(), 2, folder, Today());
//   if (r.ok) ... CoverSheetParameters(settings, r) ...
//
// The file is first saved as "spori.txt" in the working directory and then copied into the chosen folder
// under a name made from the collection account; only then is its number kept as the last file's number.
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "billing/calculation/feed_row.h"
#include "billing/payment_files/billing_month.h"
#include "dbf/datetime.h"
#include "dbf/money.h"
#include "platform/progress.h"

namespace jidelna {

class TDsDatabase;

inline constexpr const char* kSavingsBankWorkFile = "spori.txt";
inline constexpr const char* kCoverSheetTemplate = "pruvo.pts";

// The [TFskola] settings the file reads, as stored.
struct SavingsBankSettings {
  std::string schoolName = "nazev skoly";
  std::string collectionAccount = "ucet/banka";
  std::string dueDay = "15";
  std::string lastFileNumber = "1";
  std::string customerNumber = "00000";
};
SavingsBankSettings ReadSavingsBankSettings();

// The collection account as the file writes it: every "-" removed.
std::string CollectionAccount(const std::string& stored);
// From the account's last ten characters: their first eight, ".", the account's last two and "a"
// ("192000145399" gives "20001453.99a").
std::string SavingsBankFileName(const std::string& account);
// A file number as the settings keep it ("01", "7"); nullopt for anything but a whole number 0..9999999.
std::optional<int> ParseFileNumber(const std::string& text);

// Regroups DISKETA.DBF (opened exclusively) to one row per diner with the diner's total over the meal
// kinds, dropping those whose total is 0, in order of class, name and number. Returns the number of rows.
// With `expected` (a window opened from a run) as PrepareBankFeed: only that run's feed.
int PrepareSavingsBankFeed(TDsDatabase& database, Progress& progress = NoProgress(),
                           const std::optional<FeedIdentity>& expected = std::nullopt);

struct SavingsBankTotals {
  int collections = 0;
  Money collected;  // sum of the collections
  int refunds = 0;
  Money refunded;   // sum of the refunds, as a positive amount
};

struct SavingsBankLines {
  bool ok = false;
  std::string error;  // cp1250, when not ok
  std::vector<std::string> lines;
  SavingsBankTotals totals;
};
// The file's lines for the feed rows in their order; rows without an amount are left out. A diner account
// that is not exactly ten digits ("Špatný účet u <class>#<name>"), or a variable symbol or a specific symbol
// (when given) that is not 1 to 10 digits stops it; the error names every such diner.
SavingsBankLines BuildSavingsBankLines(const std::vector<FeedRow>& rows, const SavingsBankSettings& settings,
                                       int fileNumber, TDateTime today);

struct SavingsBankResult {
  bool ok = false;             // the file is in the chosen folder
  std::string error;           // cp1250, when not ok; nothing was written into the folder then
  std::string settingsError;   // the file was made but its number could not be kept in the settings
  std::string fileName;
  std::filesystem::path file;  // where it was written
  SavingsBankTotals totals;
};
// Writes the prepared feed as order file number `fileNumber` into `targetFolder` (the folder box's text,
// cp1250) and keeps the number in [TFskola] suiNumberEdit2_Text. A feed without a diner to collect from or
// refund to, or (when the billed month is given) without a row of that month, is refused. On an error the
// chosen folder (a file of that name included) and the number stay as they were. With `expected` the file
// is made only from that run's feed, under the folder's CalculationLock.
SavingsBankResult MakeSavingsBankFile(TDsDatabase& database, const SavingsBankSettings& settings, int fileNumber,
                                      const std::string& targetFolder, TDateTime today,
                                      std::optional<BillingMonth> billed = std::nullopt,
                                      const std::optional<FeedIdentity>& expected = std::nullopt);

// The cover sheet's parameter lines: school name, file name, collection account, number of collections,
// their total, number of refunds, their total, file number (totals as "1 234,50").
std::vector<std::string> CoverSheetParameters(const SavingsBankSettings& settings, const SavingsBankResult& result,
                                              int fileNumber);

}  // namespace jidelna

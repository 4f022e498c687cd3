#pragma once
// What the bank-statement and the postal-payment imports share: the statuses of the protocol rows, the
// months of the school year, the reference tables of the months, the meal-kind-1 month rows a payment is
// recorded on, the protocol in DISKETA.DBF and the move of a processed file.
#include <algorithm>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "billing/calculation/feed_row.h"
#include "dbf/dataset/database.h"
#include "dbf/dataset/dataset_dbf.h"
#include "dbf/datetime.h"
#include "dbf/money.h"
#include "dbf/paths.h"

namespace jidelna {

// Statuses of a payment, kept in SLOVY of its protocol row.
inline constexpr const char* kStatusOk = "ok";
inline constexpr const char* kStatusAmountDiffers = "rozdil Kc v souctu";
inline constexpr const char* kStatusNoSymbol = "nenasel VS";
inline constexpr const char* kStatusNoMonthRow = "nenasel mesic";
// A deposit run's symbol matched with the deposit's amount. Deposits have no month row to be recorded on:
// the protocol names the diner and nothing is written.
inline constexpr const char* kStatusDepositPaid = "zaloha JRZ zaplacena";

// The YYMM keys of the school year skolniRokOd/skolniRokDo, September first.
std::vector<std::string> SchoolYearMonthKeys(int skolniRokOd, int skolniRokDo);

// The error text when one of the program's folders an import needs is missing; "" when all are there.
// `folders` pairs each folder with what it is for (UTF-8, "zpracované výpisy").
std::string MissingImportFolder(const std::vector<std::pair<std::filesystem::path, const char*>>& folders);

// A reference table of `folder` (a folder with a connection of its own), taken exclusively while this
// lives; `componentName` names the table component.
class ReferenceTableFile {
 public:
  ReferenceTableFile(const std::filesystem::path& folder, const std::string& tableName, const char* componentName);
  ~ReferenceTableFile();
  ReferenceTableFile(const ReferenceTableFile&) = delete;
  ReferenceTableFile& operator=(const ReferenceTableFile&) = delete;

  TDsDbfTable& Table() { return table_; }

 private:
  TDsDatabase connection_;
  TDsDbfTable table_;
};

// The reference tables (prefix + YYMM + ".dbf" in folder) of the given month keys that belong to the school
// year, each read once by read(folder, tableName); nullopt for a month whose table is missing.
template <class Table, class Read>
std::map<std::string, std::optional<Table>> ReadMonthTables(const std::vector<std::string>& monthKeys,
                                                             const std::vector<std::string>& schoolYearMonths,
                                                             const std::filesystem::path& folder,
                                                             const std::string& prefix, Read&& read) {
  std::map<std::string, std::optional<Table>> tables;
  for (const std::string& key : monthKeys) {
    if (std::find(schoolYearMonths.begin(), schoolYearMonths.end(), key) == schoolYearMonths.end() ||
        tables.count(key))
      continue;
    const std::string tableName = prefix + key + ".dbf";
    std::optional<Table> table;
    if (std::filesystem::exists(FindCaseInsensitive(folder / tableName))) table = read(folder, tableName);
    tables.emplace(key, std::move(table));
  }
  return tables;
}

// A number field as a whole number; a blank one stays empty.
FeedValue WholeNumberOf(const TField& field);

// The meal-kind-1 month rows of JIDLO.DBF (taken exclusively), found by diner, month and year without a
// scan per payment.
class PaymentMonthRows {
 public:
  explicit PaymentMonthRows(TDsDatabase& database);
  ~PaymentMonthRows();
  PaymentMonthRows(const PaymentMonthRows&) = delete;
  PaymentMonthRows& operator=(const PaymentMonthRows&) = delete;

  // Moves to the row; false when the diner has none for that month.
  bool Find(int64_t id, int64_t mesic, const std::string& rok);
  Money Paid() const;
  std::optional<TDateTime> PaidOn() const;
  // The payment replaces what the row held, it is never added to it.
  void Record(Money amount, TDateTime date);

 private:
  using Key = std::tuple<int64_t, int64_t, std::string>;
  TDsDbfTable table_;
  std::map<Key, TBookmark> rows_;
};

// DISKETA.DBF, taken exclusively when constructed, so that nothing is recorded while another window holds it.
class ProtocolFeed {
 public:
  explicit ProtocolFeed(TDsDatabase& database);
  // Empties the feed and leaves the rows in it, one per payment.
  void Replace(const std::vector<FeedRow>& rows);

 private:
  TDsDbfTable feed_;
};

// Moves a processed file to `copy` in the folder of processed files (named `processedFolder`, "gpc"): it
// leaves its folder only once the copy is whole; a file chosen in that folder itself stays. The error text
// (cp1250) or "". `name` is the file's name (cp1250), `sourceFolder` names the folder it came from
// ("výpisů", UTF-8).
std::string MoveProcessedFile(const std::filesystem::path& file, const std::filesystem::path& copy,
                              const std::string& name, const char* processedFolder, const char* sourceFolder);

}  // namespace jidelna

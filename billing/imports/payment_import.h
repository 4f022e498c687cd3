#pragma once
// What the bank-statement and the postal-payment imports share: the statuses of the protocol rows, the
// months of the school year, the reference tables of the months, the meal-kind-1 month rows a payment is
// recorded on, the protocol in DISKETA.DBF and the move of a processed file.
#include <algorithm>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "billing/calculation/feed_row.h"
#include "dbf/dataset/database.h"
#include "dbf/dataset/dataset_dbf.h"
#include "dbf/datetime.h"
#include "dbf/file_io.h"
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

// What a meal-kind-1 month row holds as its payment.
struct RecordedPayment {
  Money amount;
  std::optional<TDateTime> date;
  bool amountBlank = false;  // the field held nothing at all, which is not the same as 0.00
  friend bool operator==(const RecordedPayment&, const RecordedPayment&) = default;
};

// A payment an import records on a month row, with what the row held before.
struct PaymentChange {
  int64_t id = 0, mesic = 0;
  std::string rok;
  RecordedPayment before, after;
};

// "dd.mm.yy uhr. <amount>": the month already holds a payment, which stays; nothing was written.
std::string AlreadyPaidStatus(Money paid, std::optional<TDateTime> paidOn);

// The meal-kind-1 month rows of JIDLO.DBF (taken exclusively), found by diner, month and year without a
// scan per payment. An import plans its payments here first and writes them only once the whole file is
// matched (RecordImport).
class PaymentMonthRows {
 public:
  explicit PaymentMonthRows(TDsDatabase& database);
  ~PaymentMonthRows();
  PaymentMonthRows(const PaymentMonthRows&) = delete;
  PaymentMonthRows& operator=(const PaymentMonthRows&) = delete;

  // Moves to the row; false when the diner has none for that month.
  bool Find(int64_t id, int64_t mesic, const std::string& rok);
  // What the row holds, or what this import is to record on it.
  Money Paid() const;
  std::optional<TDateTime> PaidOn() const;
  // Plans the payment: it replaces what the row held, it is never added to it.
  void Record(Money amount, TDateTime date);
  const std::vector<PaymentChange>& Planned() const { return planned_; }
  // Writes the planned payments and lets the table go.
  void Write();
  // Puts back what the rows held before the changes, on the rows that still hold what was written.
  void Revert(const std::vector<PaymentChange>& changes);
  void Close() { table_.Close(); }

 private:
  using Key = std::tuple<int64_t, int64_t, std::string>;
  RecordedPayment Stored() const;
  void Store(const RecordedPayment& payment);

  TDsDbfTable table_;
  std::map<Key, TBookmark> rows_;
  std::map<Key, size_t> plannedIndex_;
  std::vector<PaymentChange> planned_;
  Key current_;
};

// DISKETA.DBF, taken exclusively when constructed, so that nothing is recorded while another window holds it.
class ProtocolFeed {
 public:
  explicit ProtocolFeed(TDsDatabase& database);
  // Empties the feed and leaves the rows in it, one per payment.
  void Replace(const std::vector<FeedRow>& rows);
  void Close() { feed_.Close(); }
  std::filesystem::path Path() const { return feed_.TablePath(); }

 private:
  TDsDbfTable feed_;
};

// Records a matched import of `database` whole or not at all: the planned payments, the protocol rows and
// the move of the processed file to `copy` in the folder of processed files (named `processedFolder`,
// "gpc"). A journal beside the tables, with a copy of the protocol as it was, lets RecoverInterruptedImport
// take back an import that was killed before its file left the folder, so that processing the file again
// reports what an uninterrupted run reports. A file chosen in the processed folder itself stays. Gives the
// error text of the move (cp1250), "" when the file moved: the payments stay recorded either way. `name`
// is the file's name (cp1250), `sourceFolder` names the folder it came from ("výpisů", UTF-8). An error
// while recording is thrown once what was written has been taken back.
std::string RecordImport(TDsDatabase& database, ProtocolFeed& feed, PaymentMonthRows& months,
                         const std::vector<FeedRow>& protocol,
                         const std::filesystem::path& file, const std::filesystem::path& copy,
                         const std::string& name, const char* processedFolder, const char* sourceFolder);

// One import at a time on a data directory: the lock of the directory's lock file (uhrady.lck), held by an
// import from its start to its end, also against another computer sharing the folder. Taking it takes back
// what an interrupted import left (RecoverInterruptedImport). Throws Exception with a Czech text when
// another import holds the lock: nothing is written then.
class ImportLock {
 public:
  explicit ImportLock(TDsDatabase& database);
  ~ImportLock();
  ImportLock(const ImportLock&) = delete;
  ImportLock& operator=(const ImportLock&) = delete;

 private:
  std::unique_ptr<File> file_;
};

// Finishes what an interrupted import left in the data directory of `database`: an import killed before its
// file left the folder is taken back (the payments it wrote, the protocol as it was before), one killed
// while moving its file is completed. Nothing when no import was interrupted, and nothing while an import
// is running (it holds the lock; its journal is no interrupted one). Throws the storage layer's error when a
// table is held by another window, and Exception when the journal cannot be read.
void RecoverInterruptedImport(TDsDatabase& database);

}  // namespace jidelna

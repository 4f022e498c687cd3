#pragma once
// The report feed DISKETA.DBF regrouped by the payment-file windows: a billing run leaves one row per diner
// and meal kind; the windows want one row per diner with the diner's total.
//
//   std::vector<FeedRow> rows = SumFeedRows(ReadFeedRows(database), kFeedDinerKey);
//   std::stable_sort(rows.begin(), rows.end(), <the window's own order>);
//   ReplaceFeedRows(database, rows, progress);
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "billing/calculation/feed_row.h"
#include "platform/progress.h"

namespace jidelna {

class TDsDatabase;
class TDsDbfTable;

// The columns that set one diner's rows (and account) apart from the others'.
inline const std::vector<Feed> kFeedDinerKey = {Feed::KOD_BANKY, Feed::UCET, Feed::SPEC_SYMB,
                                                Feed::ID,        Feed::VS,   Feed::JMENO,
                                                Feed::TRIDA,     Feed::MESIC, Feed::ROK};

// Every row of DISKETA.DBF in file order: texts without trailing blanks, blank fields empty, numbers with
// decimals as amounts. The table is opened exclusively (as "Dbf1"), so a feed that another window holds
// raises the storage layer's error.
std::vector<FeedRow> ReadFeedRows(TDsDatabase& database);
// The same with only the fields a run uses decoded; the others stay empty.
std::vector<FeedRow> ReadFeedRows(TDsDatabase& database, const std::vector<Feed>& fields);
// The same of an open table with the feed's layout (a copy of the feed, or the feed held by OpenFeedTable),
// from its first row; all fields, or only `fields`.
std::vector<FeedRow> ReadFeedRows(TDsDbfTable& table);
std::vector<FeedRow> ReadFeedRows(TDsDbfTable& table, const std::vector<Feed>& fields);

// Opens DISKETA.DBF of `database` exclusively (as "Dbf1"), so that nobody else reads or writes it while a
// payment file is made from it; the functions below that take it work on it as held.
void OpenFeedTable(TDsDbfTable& feed, TDsDatabase& database);

// One row per distinct value of the key columns, in the order of those columns (as SortFeedRowsInPlace), holding
// the key columns and KC, the exact sum of the rows' KC. Groups that sum to 0 are kept.
std::vector<FeedRow> SumFeedRows(const std::vector<FeedRow>& rows, const std::vector<Feed>& key);

// SumFeedRows of the rows of DISKETA.DBF (opened exclusively) that `take` keeps, after what it changes in
// them (the key columns and KC only: no other column is read or kept).
std::vector<FeedRow> ReadSummedFeedRows(TDsDatabase& database, const std::vector<Feed>& key,
                                        const std::function<bool(FeedRow&)>& take = {});
std::vector<FeedRow> ReadSummedFeedRows(TDsDbfTable& feed, const std::vector<Feed>& key,
                                        const std::function<bool(FeedRow&)>& take = {});

// Whether any row is of the month and year (MESIC, ROK): every billing run of a month, its deposit run too,
// leaves its rows marked so.
bool HasRowsOfMonth(const std::vector<FeedRow>& rows, int month, int year);
// What a payment file says (cp1250) when the feed holds nothing of its month: nothing was written.
std::string MonthNotBilledMessage(int month, int year);

// Replaces the rows of DISKETA.DBF (held exclusively) with `rows`, the file rewritten whole: a program stopped
// on the way leaves the old rows. A step of `progress` after each row. Gives the hash of the feed as written
// (FeedFileHash), taken while it is still held.
std::optional<uint64_t> ReplaceFeedRows(TDsDatabase& database, const std::vector<FeedRow>& rows,
                                        Progress& progress = NoProgress());
// The same in the feed of `database` held by OpenFeedTable, which stays held.
std::optional<uint64_t> ReplaceFeedRows(TDsDatabase& database, TDsDbfTable& feed, const std::vector<FeedRow>& rows,
                                        Progress& progress = NoProgress());

}  // namespace jidelna

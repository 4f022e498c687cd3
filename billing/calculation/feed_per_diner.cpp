#include "billing/calculation/feed_per_diner.h"

#include <algorithm>
#include <optional>

#include "app/settings/tables.h"
#include "billing/calculation/feed_identity.h"
#include "dbf/dataset/database.h"
#include "dbf/dataset/dataset_dbf.h"
#include "dbf/text.h"
#include "platform/codec.h"

namespace jidelna {
namespace {

void OpenFeed(TDsDbfTable& feed, TDsDatabase& database) {
  feed.SetName("Dbf1");
  feed.SetDatabase(&database);
  feed.SetTableName(TableFileName(CanteenTable::Disketa));
  feed.SetExclusive(true);
  // The feed is read in blocks of a few hundred records, not a read per ten.
  feed.SetBufferRecords(512);
  feed.Open();
  feed.DisableControls();
}

// A field of the feed as the open table holds it, looked up once per read.
struct FeedColumn {
  const TField* field = nullptr;
  char type = 0;
  int decimals = 0;
};

// Every field of the feed, or only `wanted` when it names any.
std::vector<FeedColumn> FeedColumnsOf(const TDsDbfTable& table, const std::vector<Feed>& wanted) {
  const std::vector<TField*> fields = FeedFieldsOf(table);
  std::vector<FeedColumn> columns(kFeedFieldCount);
  for (int i = 0; i < kFeedFieldCount; ++i) {
    if (!fields[i]) continue;
    if (!wanted.empty() && std::find(wanted.begin(), wanted.end(), static_cast<Feed>(i)) == wanted.end()) continue;
    columns[i] = {fields[i], table.NativeType(*fields[i]), table.NativeDecimals(*fields[i])};
  }
  return columns;
}

void ReadRow(const TDsDbfTable& table, const std::vector<FeedColumn>& columns, FeedRow& row) {
  for (int i = 0; i < kFeedFieldCount; ++i) {
    const FeedColumn& column = columns[i];
    if (!column.field) continue;
    const TField& field = *column.field;
    const Feed f = static_cast<Feed>(i);
    if (column.type == 'N' || column.type == 'F') {
      // Amounts from their text, exactly.
      const std::optional<Money> amount = table.FieldAmount(field);
      if (!amount) continue;
      if (column.decimals > 0) row.Set(f, *amount);
      else row.Set(f, static_cast<int64_t>(amount->Crowns()));
      continue;
    }
    if (column.type == 'C') {
      const std::optional<std::string_view> text = table.FieldText(field);
      if (text) row.Set(f, TrimRightView(*text, " \t"));
      continue;
    }
    // Every other field decoded once: empty when null.
    Variant value = field.Value();
    if (IsEmpty(value)) continue;
    if (const auto* date = std::get_if<TDateTime>(&value)) {
      row.Set(f, *date);
    } else if (column.type == 'D') {
      row.Set(f, field.AsDateTime());
    } else if (auto* text = std::get_if<std::string>(&value)) {
      row.Set(f, TrimRight(std::move(*text), " \t"));
    } else {
      row.Set(f, TrimRight(field.AsString(), " \t"));
    }
  }
}

std::vector<FeedRow> ReadRows(TDsDbfTable& table, const std::vector<Feed>& wanted) {
  const std::vector<FeedColumn> columns = FeedColumnsOf(table, wanted);
  std::vector<FeedRow> rows;
  rows.reserve(static_cast<size_t>(std::max(0, table.RecordCount())));
  for (table.First(); !table.Eof(); table.Next()) ReadRow(table, columns, rows.emplace_back());
  return rows;
}

int CompareBy(const FeedRow& a, const FeedRow& b, const std::vector<Feed>& columns) {
  for (Feed f : columns)
    if (const int c = CompareFeedColumn(a, b, f); c != 0) return c;
  return 0;
}

}  // namespace

std::vector<FeedRow> ReadFeedRows(TDsDatabase& database) { return ReadFeedRows(database, {}); }

std::vector<FeedRow> ReadFeedRows(TDsDatabase& database, const std::vector<Feed>& fields) {
  TDsDbfTable feed;
  OpenFeed(feed, database);
  std::vector<FeedRow> rows = ReadRows(feed, fields);
  feed.Close();
  return rows;
}

std::vector<FeedRow> ReadFeedRows(TDsDbfTable& table) { return ReadRows(table, {}); }

std::vector<FeedRow> ReadFeedRows(TDsDbfTable& table, const std::vector<Feed>& fields) {
  return ReadRows(table, fields);
}

void OpenFeedTable(TDsDbfTable& feed, TDsDatabase& database) { OpenFeed(feed, database); }

namespace {

// A row holding only the key columns of `row` and KC := `kc`.
FeedRow KeyRow(const FeedRow& row, const std::vector<Feed>& key, Money kc) {
  FeedRow summed;
  for (Feed f : key) summed.SetValue(f, row.Value(f));
  summed.Set(Feed::KC, kc);
  return summed;
}

// Sums runs of rows equal in the key that lie one after another (a billing run leaves a diner's meal kinds
// together): `first` of a run keeps its first row's values, its amount the run's sum.
class RunSums {
 public:
  // `rows`: how many rows at most, so that the runs are never moved while they grow (a row is large).
  RunSums(const std::vector<Feed>& key, size_t rows) : key_(key) { runs_.reserve(rows); }
  void Add(const FeedRow& row) {
    if (!runs_.empty() && CompareBy(runs_.back(), row, key_) == 0) {
      runs_.back().Set(Feed::KC, runs_.back().Amount(Feed::KC) + row.Amount(Feed::KC));
      return;
    }
    runs_.push_back(KeyRow(row, key_, row.Amount(Feed::KC)));
  }
  // The runs ordered by the key and equal ones summed, as SumFeedRows gives them.
  std::vector<FeedRow> Sorted() && {
    std::vector<FeedRow> out;
    out.reserve(runs_.size());
    for (size_t i : SortedFeedOrder(runs_, key_)) {
      FeedRow& run = runs_[i];
      if (!out.empty() && CompareBy(out.back(), run, key_) == 0) {
        out.back().Set(Feed::KC, out.back().Amount(Feed::KC) + run.Amount(Feed::KC));
      } else {
        out.push_back(std::move(run));
      }
    }
    return out;
  }

 private:
  const std::vector<Feed>& key_;
  std::vector<FeedRow> runs_;
};

}  // namespace

std::vector<FeedRow> SumFeedRows(const std::vector<FeedRow>& rows, const std::vector<Feed>& key) {
  RunSums sums(key, rows.size());
  for (const FeedRow& row : rows) sums.Add(row);
  return std::move(sums).Sorted();
}

std::vector<FeedRow> ReadSummedFeedRows(TDsDatabase& database, const std::vector<Feed>& key,
                                        const std::function<bool(FeedRow&)>& take) {
  TDsDbfTable feed;
  OpenFeed(feed, database);
  std::vector<FeedRow> rows = ReadSummedFeedRows(feed, key, take);
  feed.Close();
  return rows;
}

std::vector<FeedRow> ReadSummedFeedRows(TDsDbfTable& feed, const std::vector<Feed>& key,
                                        const std::function<bool(FeedRow&)>& take) {
  std::vector<Feed> fields = key;
  fields.push_back(Feed::KC);
  const std::vector<FeedColumn> columns = FeedColumnsOf(feed, fields);
  RunSums sums(key, static_cast<size_t>(std::max(0, feed.RecordCount())));
  FeedRow row;  // one row read into again and again: a row is large
  for (feed.First(); !feed.Eof(); feed.Next()) {
    for (Feed f : fields) row.SetValue(f, {});
    ReadRow(feed, columns, row);
    if (!take || take(row)) sums.Add(row);
  }
  return std::move(sums).Sorted();
}

bool HasRowsOfMonth(const std::vector<FeedRow>& rows, int month, int year) {
  const std::string rok = std::to_string(year);
  return std::any_of(rows.begin(), rows.end(), [&](const FeedRow& row) {
    return row.Int(Feed::MESIC) == month && Trim(row.Text(Feed::ROK), " \t") == rok;
  });
}

std::string MonthNotBilledMessage(int month, int year) {
  return Utf8ToCp1250("V podkladech (DISKETA.DBF) není vyúčtování za ") + std::to_string(month) + "/" +
         std::to_string(year) + Utf8ToCp1250(".\nMěsíc je nutné nejdříve vyúčtovat. Nic nebylo zapsáno.");
}

std::optional<uint64_t> ReplaceFeedRows(TDsDatabase& database, const std::vector<FeedRow>& rows,
                                        Progress& progress) {
  TDsDbfTable feed;
  OpenFeed(feed, database);
  const std::optional<uint64_t> hash = ReplaceFeedRows(database, feed, rows, progress);
  feed.Close();
  return hash;
}

std::optional<uint64_t> ReplaceFeedRows(TDsDatabase& database, TDsDbfTable& feed, const std::vector<FeedRow>& rows,
                                        Progress& progress) {
  ProgressRun run(progress, static_cast<int>(rows.size()));
  // Whole: a program stopped on the way leaves the old feed, never an empty or a half one.
  feed.ReplaceRecords([&] { AppendFeedRows(feed, rows, [&](int n) { progress.Step(n); }); });
  return FeedFileHash(database);
}

}  // namespace jidelna

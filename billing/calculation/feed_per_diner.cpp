#include "billing/calculation/feed_per_diner.h"

#include <algorithm>

#include "app/settings/tables.h"
#include "dbf/dataset/database.h"
#include "dbf/dataset/dataset_dbf.h"
#include "dbf/text.h"

namespace jidelna {
namespace {

void OpenFeed(TDsDbfTable& feed, TDsDatabase& database) {
  feed.SetName("Dbf1");
  feed.SetDatabase(&database);
  feed.SetTableName(TableFileName(CanteenTable::Disketa));
  feed.SetExclusive(true);
  feed.Open();
  feed.DisableControls();
}

FeedRow ReadRow(const TDsDbfTable& table, const std::vector<TField*>& fields) {
  FeedRow row;
  for (int i = 0; i < kFeedFieldCount; ++i) {
    const TField* field = fields[i];
    if (!field) continue;
    const Feed f = static_cast<Feed>(i);
    const char type = table.NativeType(*field);
    if (type == 'N' || type == 'F') {
      // Amounts from their text, exactly.
      if (field->IsNull()) continue;
      if (table.NativeDecimals(*field) > 0) row.Set(f, field->AsMoney());
      else row.Set(f, static_cast<int64_t>(field->AsMoney().Crowns()));
      continue;
    }
    // Every other field decoded once: empty when null.
    const Variant value = field->Value();
    if (IsEmpty(value)) continue;
    if (const auto* date = std::get_if<TDateTime>(&value)) {
      row.Set(f, *date);
    } else if (type == 'D') {
      row.Set(f, field->AsDateTime());
    } else if (const auto* text = std::get_if<std::string>(&value)) {
      row.Set(f, TrimRight(*text, " \t"));
    } else {
      row.Set(f, TrimRight(field->AsString(), " \t"));
    }
  }
  return row;
}

int CompareBy(const FeedRow& a, const FeedRow& b, const std::vector<Feed>& columns) {
  for (Feed f : columns)
    if (const int c = CompareFeedColumn(a, b, f); c != 0) return c;
  return 0;
}

// The rows' order by the columns, as positions: a row is large, so it is not moved while sorting.
std::vector<size_t> SortedOrder(const std::vector<FeedRow>& rows, const std::vector<Feed>& columns) {
  std::vector<size_t> order(rows.size());
  for (size_t i = 0; i < order.size(); ++i) order[i] = i;
  std::stable_sort(order.begin(), order.end(),
                   [&](size_t a, size_t b) { return CompareBy(rows[a], rows[b], columns) < 0; });
  return order;
}

}  // namespace

std::vector<FeedRow> ReadFeedRows(TDsDatabase& database) {
  TDsDbfTable feed;
  OpenFeed(feed, database);
  std::vector<FeedRow> rows = ReadFeedRows(feed);
  feed.Close();
  return rows;
}

std::vector<FeedRow> ReadFeedRows(TDsDbfTable& table) {
  const std::vector<TField*> fields = FeedFieldsOf(table);
  std::vector<FeedRow> rows;
  for (table.First(); !table.Eof(); table.Next()) rows.push_back(ReadRow(table, fields));
  return rows;
}

void SortFeedRows(std::vector<FeedRow>& rows, const std::vector<Feed>& columns) {
  std::vector<FeedRow> sorted;
  sorted.reserve(rows.size());
  for (size_t i : SortedOrder(rows, columns)) sorted.push_back(std::move(rows[i]));
  rows = std::move(sorted);
}

std::vector<FeedRow> SumFeedRows(const std::vector<FeedRow>& rows, const std::vector<Feed>& key) {
  std::vector<FeedRow> out;
  for (size_t i : SortedOrder(rows, key)) {
    const FeedRow& row = rows[i];
    if (!out.empty() && CompareBy(out.back(), row, key) == 0) {
      out.back().Set(Feed::KC, out.back().Amount(Feed::KC) + row.Amount(Feed::KC));
      continue;
    }
    FeedRow summed;
    for (Feed f : key) summed.SetValue(f, row.Value(f));
    summed.Set(Feed::KC, row.Amount(Feed::KC));
    out.push_back(std::move(summed));
  }
  return out;
}

void ReplaceFeedRows(TDsDatabase& database, const std::vector<FeedRow>& rows, Progress& progress) {
  TDsDbfTable feed;
  OpenFeed(feed, database);
  feed.EmptyTable();
  feed.PackTable();
  const std::vector<TField*> fields = FeedFieldsOf(feed);
  ProgressRun run(progress, static_cast<int>(rows.size()));
  int n = 0;
  TDbfRecordWriter writer(feed);
  for (const FeedRow& row : rows) {
    AppendFeedRow(writer, fields, row);
    progress.Step(++n);
  }
  writer.Finish();
  feed.Close();
}

}  // namespace jidelna

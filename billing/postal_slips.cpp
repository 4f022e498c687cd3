/*
 * Rewrites the feed table so that each diner has one row per postal slip, then stores a copy of it
 * as the month's reference table in the slo folder. PrepareSlips first checks that the slo folder
 * exists, so a missing folder leaves the feed untouched. It then reads every feed row's slip
 * columns and amount, sorts and sums them per slip key, and adds the total in words. Next it
 * empties and packs the feed and appends the summed rows. Reading must finish before ReplaceFeed
 * empties the table, because the new rows are built only from what was read.
 */
#include "billing/postal_slips.h"

#include <algorithm>
#include <initializer_list>
#include <system_error>
#include <vector>

#include "app/tables.h"
#include "billing/amount_words.h"
#include "billing/feed_row.h"
#include "dbf/database.h"
#include "dbf/dataset_dbf.h"
#include "dbf/file_io.h"
#include "dbf/paths.h"
#include "platform/codec.h"

namespace jidelna {
namespace {

namespace fs = std::filesystem;

std::string U(const char* utf8) { return Utf8ToCp1250(utf8); }

// Pads a single digit with a leading zero: 7 gives "07" and 12 stays "12".
std::string TwoDigits(int n) {
  std::string s = std::to_string(n);
  return s.size() < 2 ? "0" + s : s;
}

// Strips trailing blanks, so text that differs only in its padding sorts and groups as one key.
std::string TrimRight(std::string s) {
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.pop_back();
  return s;
}

// A slip is the diner's rows summed over these columns, ordered by them (class, name and ID first).
const std::initializer_list<Feed> kSlipKey = {Feed::TRIDA, Feed::JMENO, Feed::ID,         Feed::VS,
                                              Feed::MESIC, Feed::ROK,   Feed::CISLO_ZAKA, Feed::ULICE,
                                              Feed::MESTO, Feed::PSC};

// Every access to the feed is set up here, so the read, the rewrite and the copy all address the
// same table, opened exclusively.
void ConfigureFeed(TDsDbfTable& feed, TDsDatabase& database) {
  feed.SetName("Dbf1");
  feed.SetDatabase(&database);
  feed.SetTableName(TableFileName(CanteenTable::Disketa));
  feed.SetExclusive(true);
}

// The slip columns and the amount of every feed row; a blank number stays empty, as the in-memory copy
// holds it.
std::vector<FeedRow> ReadFeedRows(TDsDatabase& database) {
  TDsDbfTable feed;
  ConfigureFeed(feed, database);
  feed.Open();
  feed.DisableControls();
  const std::vector<TField*> fields = FeedFieldsOf(feed);
  std::vector<FeedRow> rows;
  for (feed.First(); !feed.Eof(); feed.Next()) {
    FeedRow row;
    for (Feed f : kSlipKey) {
      const TField* field = fields[static_cast<size_t>(f)];
      // A missing field or a null value leaves that column unset in the row.
      if (!field || field->IsNull()) continue;
      if (IsTextFeedField(f)) row.Set(f, TrimRight(field->AsString()));
      else row.Set(f, static_cast<int64_t>(field->AsMoney().Crowns()));
    }
    const TField* kc = fields[static_cast<size_t>(Feed::KC)];
    if (kc && !kc->IsNull()) row.Set(Feed::KC, kc->AsMoney());
    rows.push_back(std::move(row));
  }
  feed.Close();
  return rows;
}

// Returns the first non-zero comparison in kSlipKey order, so 0 means all ten key columns match;
// the amount is not part of the key.
int CompareBy(const FeedRow& a, const FeedRow& b) {
  for (Feed f : kSlipKey)
    if (int c = CompareFeedValues(a.Value(f), b.Value(f), IsTextFeedField(f)); c != 0) return c;
  return 0;
}

std::vector<FeedRow> SumPerDiner(std::vector<FeedRow> rows) {
  // Grouping below only looks at the previous slip, so equal keys must be adjacent; the stable
  // sort keeps rows with equal keys in feed order.
  std::stable_sort(rows.begin(), rows.end(), [](const FeedRow& a, const FeedRow& b) { return CompareBy(a, b) < 0; });
  std::vector<FeedRow> slips;
  for (FeedRow& row : rows) {
    // Two rows of one diner with 120 and 80 crowns merge into one slip carrying 200.
    if (!slips.empty() && CompareBy(slips.back(), row) == 0) {
      slips.back().Set(Feed::KC, slips.back().Amount(Feed::KC) + row.Amount(Feed::KC));
      continue;
    }
    // The first row of a slip stores KC as Amount reads it, the same way the sums above do.
    row.Set(Feed::KC, row.Amount(Feed::KC));
    slips.push_back(std::move(row));
  }
  // The words are written after summing, so they spell the slip's total rather than one row's
  // amount.
  for (FeedRow& slip : slips) slip.Set(Feed::SLOVY, CastkaSlovy(slip.Amount(Feed::KC)));
  return slips;
}

void ReplaceFeed(TDsDatabase& database, const std::vector<FeedRow>& rows, Progress& progress) {
  TDsDbfTable feed;
  ConfigureFeed(feed, database);
  feed.Open();
  feed.DisableControls();
  // Emptying and packing clear out the old rows physically before the summed rows are appended.
  feed.EmptyTable();
  feed.PackTable();
  const std::vector<TField*> fields = FeedFieldsOf(feed);
  progress.Begin(static_cast<int>(rows.size()));
  int n = 0;
  for (const FeedRow& row : rows) {
    AppendFeedRow(feed, fields, row);
    progress.Step(++n);
  }
  progress.End();
  feed.Close();
}

}  // namespace

// Month 9 of 2012 gives "SLO1209.dbf".
std::string SlipReferenceTableName(int month, int year) {
  return "SLO" + TwoDigits(year % 100) + TwoDigits(month) + ".dbf";
}

// Indexes 1 and 2 select their own templates; any other value, including 0, selects tisl.pts.
std::string SlipTemplate(int printerIndex) {
  switch (printerIndex) {
    case 1: return "tisl2.pts";
    case 2: return "tisl3.pts";
    default: return "tisl.pts";
  }
}

SlipsResult PrepareSlips(TDsDatabase& database, int month, int year, Progress& progress) {
  SlipsResult result;
  const fs::path slo = LocalPath(kSlipReferenceFolder);
  std::error_code error;
  // With the error_code overload, a missing or unreadable path yields false instead of throwing.
  if (!fs::is_directory(slo, error)) {
    result.error = U("Ve složce programu chybí složka slo pro kontrolní tabulky složenek.\n"
                     "Bez ní nelze úhrady složenek spárovat. Založte ji a tisk složenek otevřete znovu.");
    return result;
  }
  const std::vector<FeedRow> slips = SumPerDiner(ReadFeedRows(database));
  ReplaceFeed(database, slips, progress);
  // The feed is already rewritten at this point, so the slip count stays set even when the copy
  // below fails.
  result.slips = static_cast<int>(slips.size());

  // Only configured, never opened: it supplies the table's path for the copy.
  TDsDbfTable feed;
  ConfigureFeed(feed, database);
  const fs::path reference = slo / SlipReferenceTableName(month, year);
  // Read under a shared lock: a feed that another window holds is not copied half-written.
  if (CopyFileReplacing(feed.TablePath().string(), FindCaseInsensitive(reference).string(), false,
                        FileLock::Shared) != CopyStatus::Ok) {
    result.error = U("Kontrolní tabulku ") + reference.filename().string() + U(" nelze zapsat do složky slo.");
    return result;
  }
  result.ok = true;
  return result;
}

}  // namespace jidelna

#include "billing/payment_files/postal_slips.h"

#include <algorithm>
#include <system_error>
#include <vector>

#include "app/settings/tables.h"
#include "billing/calculation/amount_words.h"
#include "billing/calculation/calculation.h"
#include "billing/calculation/feed_per_diner.h"
#include "billing/payment_files/reference_table.h"
#include "dbf/dataset/database.h"
#include "dbf/dataset/dataset_dbf.h"
#include "dbf/file_io.h"
#include "dbf/paths.h"
#include "platform/codec.h"

namespace jidelna {
namespace {

namespace fs = std::filesystem;

std::string U(const char* utf8) { return Utf8ToCp1250(utf8); }

std::string TwoDigits(int n) {
  std::string s = std::to_string(n);
  return s.size() < 2 ? "0" + s : s;
}

// A slip is the diner's rows summed over these columns, ordered by them (class, name and ID first).
const std::vector<Feed> kSlipKey = {Feed::TRIDA, Feed::JMENO, Feed::ID,         Feed::VS,
                                    Feed::MESIC, Feed::ROK,   Feed::CISLO_ZAKA, Feed::ULICE,
                                    Feed::MESTO, Feed::PSC};

std::vector<FeedRow> SumPerDiner(TDsDbfTable& feed) {
  std::vector<FeedRow> slips = ReadSummedFeedRows(feed, kSlipKey);
  for (FeedRow& slip : slips) slip.Set(Feed::SLOVY, CastkaSlovy(slip.Amount(Feed::KC)));
  return slips;
}

}  // namespace

std::string SlipReferenceTableName(int month, int year, FeedRun run) {
  return std::string(run == FeedRun::Deposit ? kDepositSlipReferencePrefix : kSlipReferencePrefix) +
         TwoDigits(year % 100) + TwoDigits(month) + ".dbf";
}

std::string SlipTemplate(int printerIndex) {
  switch (printerIndex) {
    case 1: return "tisl2.pts";
    case 2: return "tisl3.pts";
    default: return "tisl.pts";
  }
}

SlipsResult PrepareSlips(TDsDatabase& database, int month, int year, FeedRun run, const RunScope& scope,
                         Progress& progress) {
  SlipsResult result;
  const std::optional<FeedIdentity> expected = ExpectedFeed(rzSlozenky, month, year, run, scope);
  RunFeedCheck check(database, expected);
  // Held to the reference table, so that it holds the slips that were read.
  TDsDbfTable feed;
  OpenFeedTable(feed, database);
  result.error = check.Check();
  if (!result.error.empty()) return result;
  const std::vector<FeedRow> slips = SumPerDiner(feed);
  // Slips of another month's feed (or of an empty one) would replace the month's reference table; the run's
  // own feed without a slip says what it holds.
  if (!HasRowsOfMonth(slips, month, year)) {
    result.error = expected ? NothingToMakeText(*expected, "platí složenkou") : MonthNotBilledMessage(month, year);
    return result;
  }
  const fs::path slo = LocalPath(kSlipReferenceFolder);
  // The first slips of an installation make the folder; without it the payments could not be matched.
  std::error_code error;
  if (!fs::is_directory(slo, error) && (!fs::create_directory(slo, error) || error)) {
    result.error = U("Ve složce programu nelze založit složku slo pro kontrolní tabulky složenek.\n"
                     "Bez ní nelze úhrady složenek spárovat, složenky se proto netisknou.");
    return result;
  }
  check.Regrouped(ReplaceFeedRows(database, feed, slips, progress));
  result.slips = static_cast<int>(slips.size());

  // A deposit run keeps its own table: the month's, which the month's payments are matched against, stays.
  const fs::path reference = slo / SlipReferenceTableName(month, year, run);
  // The feed is held here, so nobody writes it while it is copied.
  if (WriteReferenceTable(database, reference, scope) != CopyStatus::Ok) {
    result.error = U("Kontrolní tabulku ") + reference.filename().string() + U(" nelze zapsat do složky slo.");
    return result;
  }
  result.ok = true;
  return result;
}

}  // namespace jidelna

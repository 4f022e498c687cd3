#include "billing/payment_files/reference_table.h"

#include <exception>
#include <map>
#include <set>
#include <system_error>
#include <utility>
#include <vector>

#include "app/settings/tables.h"
#include "billing/calculation/feed_per_diner.h"
#include "dbf/dataset/database.h"
#include "dbf/dataset/dataset_dbf.h"
#include "dbf/paths.h"
#include "dbf/text.h"

namespace jidelna {
namespace {

namespace fs = std::filesystem;

// A table of `folder` through a connection of its own, opened exclusively while this lives.
class FolderTable {
 public:
  FolderTable(const fs::path& file) {
    connection_.SetDatabaseName(file.parent_path().string());
    table_.SetDatabase(&connection_);
    table_.SetTableName(file.filename().string());
    table_.SetExclusive(true);
    table_.Open();
  }
  ~FolderTable() {
    table_.Close();
    connection_.Close();
  }
  FolderTable(const FolderTable&) = delete;
  FolderTable& operator=(const FolderTable&) = delete;
  TDsDbfTable& Table() { return table_; }

 private:
  TDsDatabase connection_;
  TDsDbfTable table_;
};

int64_t OwnDiner(const FeedRow& row) { return row.Has(Feed::OBJ3) ? row.Int(Feed::OBJ3) : row.Int(Feed::ID); }

// The rows of one order: one symbol of one file.
std::pair<int64_t, std::string> OrderOf(const FeedRow& row) {
  return {row.Int(Feed::OBJ2), Trim(row.Text(Feed::VS), " ")};
}

}  // namespace

CopyStatus WriteReferenceTable(TDsDatabase& database, const fs::path& reference, const RunScope& scope,
                               FileLock feedLock) {
  const fs::path feedPath = [&] {
    TDsDbfTable feed;
    feed.SetDatabase(&database);
    feed.SetTableName(TableFileName(CanteenTable::Disketa));
    return feed.TablePath();
  }();
  const fs::path existing = FindCaseInsensitive(reference);
  std::error_code error;
  if (scope.All() || !fs::exists(existing, error))
    return CopyFileReplacing(feedPath.string(), existing.string(), false, feedLock);

  // The new rows go into a copy of the feed beside the table, the earlier rows that stay after them; the
  // copy then replaces the table whole. The bank may still collect what an earlier file ordered, so an
  // earlier order stays whole unless the new rows stand for every diner of it: an account's order for
  // several diners stays beside a new order for one of them. A diner of the run (also one who changed class
  // since) keeps no order of its own from before. OBJ2 of an earlier row counts the files made since, which
  // tells apart two orders under one symbol.
  const fs::path merged = existing.parent_path() / (existing.stem().string() + ".new.dbf");
  CopyStatus status = CopyStatus::WriteFailed;
  try {
    std::vector<FeedRow> kept;
    {
      FolderTable old(existing);
      kept = ReadFeedRows(old.Table());
    }
    status = CopyFileReplacing(feedPath.string(), merged.string(), false, feedLock);
    if (status == CopyStatus::Ok) {
      {
        FolderTable table(merged);
        std::set<int64_t> runDiners;
        for (const FeedRow& row : ReadFeedRows(table.Table())) runDiners.insert(OwnDiner(row));
        auto covered = [&](const FeedRow& row) {
          return runDiners.count(OwnDiner(row)) > 0 || scope.Covers(OwnDiner(row), row.Text(Feed::TRIDA));
        };
        std::map<std::pair<int64_t, std::string>, bool> replaced;  // by order
        for (const FeedRow& row : kept) {
          bool& all = replaced.try_emplace(OrderOf(row), true).first->second;
          all = all && covered(row);
        }
        std::erase_if(kept, [&](const FeedRow& row) { return replaced.at(OrderOf(row)); });
        for (FeedRow& row : kept) row.Set(Feed::OBJ2, row.Int(Feed::OBJ2) + 1);
        AppendFeedRows(table.Table(), kept);
      }
      status = CopyFileReplacing(merged.string(), existing.string(), false);
    }
  } catch (const std::exception&) {
    status = CopyStatus::WriteFailed;  // the table is held elsewhere or cannot be read: it stays as it was
  }
  fs::remove(merged, error);
  return status;
}

}  // namespace jidelna

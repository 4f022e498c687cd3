#include "billing/payment_files/reference_table.h"

#include <exception>
#include <system_error>
#include <vector>

#include "app/settings/tables.h"
#include "billing/calculation/feed_per_diner.h"
#include "dbf/dataset/database.h"
#include "dbf/dataset/dataset_dbf.h"
#include "dbf/paths.h"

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

  // The new rows go into a copy of the feed beside the table, the other diners' rows after them; the copy
  // then replaces the table whole.
  const fs::path merged = existing.parent_path() / (existing.stem().string() + ".new.dbf");
  CopyStatus status = CopyStatus::WriteFailed;
  try {
    std::vector<FeedRow> kept;
    {
      FolderTable old(existing);
      kept = ReadFeedRows(old.Table());
    }
    std::erase_if(kept, [&](const FeedRow& row) { return scope.Covers(OwnDiner(row), row.Text(Feed::TRIDA)); });
    status = CopyFileReplacing(feedPath.string(), merged.string(), false, feedLock);
    if (status == CopyStatus::Ok) {
      {
        FolderTable table(merged);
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

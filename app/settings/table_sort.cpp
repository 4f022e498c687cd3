#include "app/settings/table_sort.h"

#include <filesystem>
#include <memory>
#include <utility>

#include "dbf/dataset/dataset_dbf.h"
#include "dbf/file_io.h"
#include "dbf/paths.h"
#include "platform/codec.h"
#include "platform/sql_memtable.h"

namespace jidelna {

namespace {

bool ReplaceWithCopy(const std::filesystem::path& from, const std::filesystem::path& to) {
  return CopyFileReplacing(from.string(), to.string(), false) == CopyStatus::Ok;
}

void Configure(TDsDbfTable& t, const TDsDbfTable& like, const std::string& tableName) {
  t.SetName(like.Name());
  t.SetDatabase(like.Database());
  t.SetTableName(tableName);
  t.SetCodePage(like.CodePage());
  t.SetExclusive(true);
}

constexpr const char* kWorkTableSuffix = "_srt";

std::string WorkTableName(const std::string& tableName) {
  return std::filesystem::path(tableName).stem().string() + kWorkTableSuffix;
}

// What a killed sort of the table left: its work table and the temporary files of the copies. Only called
// while the table is held exclusively, so no other sort of it is running.
void RemoveLeftovers(const std::filesystem::path& tablePath, const std::filesystem::path& workPath) {
  std::error_code ignored;
  std::filesystem::remove(workPath, ignored);
  RemoveStaleRewriteFiles(workPath.string());
  RemoveStaleRewriteFiles(tablePath.string());
}

std::string OrderClause(const std::vector<std::string>& orderBy) {
  std::string clause;
  for (const std::string& column : orderBy) clause += column + ",";
  return clause + "rowid";  // ties keep their stored order
}

[[noreturn]] void SortFailed(const std::string& tableName) {
  throw Exception(Utf8ToCp1250("Tabulku ") + tableName +
                  Utf8ToCp1250(" se nepodařilo seřadit, zůstala beze změny."));
}

// Puts the caller's components back however the run ends.
class SortRun {
 public:
  SortRun(TDsDbfTable& table, SqlMemTable& scratch, SqlMemQuery& query)
      : table_(table), scratch_(scratch), query_(query), reopen_(table.Active()) {
    table_.Close();
  }
  ~SortRun() {
    query_.Close();
    scratch_.Close();
    if (!workPath_.empty()) {
      std::error_code ignored;
      std::filesystem::remove(workPath_, ignored);
    }
    if (reopen_) {
      try {
        table_.Open();
      } catch (...) {
        // The run's own error, if any, is the one the user sees; a table left closed says the rest.
      }
    }
  }
  SortRun(const SortRun&) = delete;
  SortRun& operator=(const SortRun&) = delete;

  void RemoveAtEnd(std::filesystem::path path) { workPath_ = std::move(path); }
  // On success the reopening may fail loudly.
  void Reopen() {
    if (reopen_) {
      reopen_ = false;
      table_.Open();
    }
  }

 private:
  TDsDbfTable& table_;
  SqlMemTable& scratch_;
  SqlMemQuery& query_;
  bool reopen_;
  std::filesystem::path workPath_;
};

}  // namespace

bool IsSortWorkTable(const std::filesystem::path& file) {
  const std::string stem = file.stem().string();
  const std::string suffix = kWorkTableSuffix;
  return SameTextAscii(file.extension().string(), ".dbf") && stem.size() > suffix.size() &&
         SameTextAscii(stem.substr(stem.size() - suffix.size()), suffix);
}

void SortTableFile(TDsDbfTable& table, const std::vector<std::string>& orderBy, SqlMemTable& scratch,
                   SqlMemQuery& query) {
  SortRun run(table, scratch, query);
  {
    // The source stays open exclusively until its file has been replaced, so nobody writes in between.
    TDsDbfTable source;
    Configure(source, table, table.TableName());
    source.Open();
    TDsDbfTable work;
    Configure(work, table, WorkTableName(table.TableName()));
    const std::filesystem::path tablePath = source.TablePath();
    const std::filesystem::path workPath = work.TablePath();
    RemoveLeftovers(tablePath, workPath);
    // The memo file would not follow the rows; such a table is left as it is.
    for (int f = 0; f < source.FieldCount(); ++f)
      if (source.Fields(f).IsBlob()) SortFailed(table.TableName());
    scratch.CopyFrom(source);
    query.SQL = "select * from " + scratch.TableName() + "\n order by " + OrderClause(orderBy);
    query.Open();

    run.RemoveAtEnd(workPath);
    // The work table starts as a copy of the file, so it has exactly the file's layout.
    if (!ReplaceWithCopy(tablePath, workPath)) SortFailed(table.TableName());
    work.Open();
    work.EmptyTable();
    std::vector<std::pair<int, TField*>> columns;
    for (int c = 0; c < static_cast<int>(query.ColumnNames().size()); ++c)
      if (TField* field = work.FindField(query.ColumnNames()[c])) columns.emplace_back(c, field);
    for (const std::vector<Variant>& row : query.Rows()) {
      work.Append();
      for (auto [column, field] : columns) field->SetValue(row[column]);
      work.Post();
    }
    int written = 0;
    for (work.First(); !work.Eof(); work.Next()) ++written;
    work.Close();
    if (written != query.RecordCount()) SortFailed(table.TableName());
    if (!ReplaceWithCopy(workPath, tablePath)) SortFailed(table.TableName());
  }
  run.Reopen();
}

}  // namespace jidelna

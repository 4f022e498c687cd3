#pragma once
// The in-memory SQL table and query: a dataset's structure and rows are copied into a table of an SQLite
// ":memory:" database and read back through SELECTs in SQLite's syntax ("||" joins text, text in single
// quotes). Windows use it to sort and to build pick lists; every value from data or the user is bound as a
// parameter (?1, ?2, ...), never written into the SQL text.
#include <memory>
#include <string>
#include <vector>

#include "dbf/engine_types.h"
#include "dbf/variant.h"

struct sqlite3;

namespace jidelna {

class TDataSet;

struct SqlColumn {
  std::string name;
  TFieldType type = ftString;
};

// One table (by default "pom") in its own in-memory database.
class SqlMemTable {
 public:
  explicit SqlMemTable(std::string tableName = "pom");
  // A further table in the database of `first`, so that one query can join both; `first` must outlive it.
  SqlMemTable(SqlMemTable& first, std::string tableName);
  ~SqlMemTable();
  SqlMemTable(const SqlMemTable&) = delete;
  SqlMemTable& operator=(const SqlMemTable&) = delete;

  const std::string& TableName() const { return table_name_; }

  // Replaces the table by the dataset's fields (blob fields left out) and all its visible rows, read from
  // the first record on; the dataset is left after its last record. Blank text goes in as ''.
  // With field names, only those fields, in that order.
  void CopyFrom(TDataSet& source, const std::vector<std::string>& fieldNames = {});
  // The same from columns and rows given directly.
  void Create(const std::vector<SqlColumn>& columns);
  void Insert(const std::vector<Variant>& row);

  bool Active() const { return !columns_.empty(); }
  const std::vector<SqlColumn>& Columns() const { return columns_; }
  // Drops the table.
  void Close();

  // Runs a statement that returns no rows (for example an UPDATE of the scratch table).
  void Execute(const std::string& sql, const std::vector<Variant>& params = {});

  sqlite3* Database() const { return db_; }

 private:
  std::string table_name_;
  sqlite3* db_ = nullptr;
  bool ownsDatabase_ = true;
  std::vector<SqlColumn> columns_;
  struct Inserter;
  std::unique_ptr<Inserter> inserter_;
};

// A SELECT over an SqlMemTable's database, read whole when opened; a cursor walks its rows.
class SqlMemQuery {
 public:
  explicit SqlMemQuery(SqlMemTable& table) : table_(table) {}

  // The statement; replaced by every user.
  std::string SQL;

  // Runs SQL with the parameters bound to ?1, ?2, ...; raises Exception with SQLite's message on an error.
  void Open(const std::vector<Variant>& params = {});
  void Close();
  bool Active() const { return active_; }

  const std::vector<std::string>& ColumnNames() const { return column_names_; }
  int RecordCount() const { return static_cast<int>(rows_.size()); }
  const std::vector<std::vector<Variant>>& Rows() const { return rows_; }

  void First() { row_ = 0; }
  void Next() { if (row_ < RecordCount()) ++row_; }
  bool Eof() const { return row_ >= RecordCount(); }
  // 0-based position of the current row; setting it past the end gives Eof.
  int RecNo() const { return row_; }
  void SetRecNo(int row) { row_ = row < 0 ? 0 : row; }

  // Column by name, case-insensitive; -1 when absent.
  int ColumnIndex(const std::string& name) const;
  // Value of the named column in the current row; raises Exception for an unknown column or at Eof.
  const Variant& FieldByName(const std::string& name) const;
  // Text of a value: "" for null, whole numbers without decimals.
  std::string AsString(const std::string& name) const;
  int64_t AsInteger(const std::string& name) const;

 private:
  SqlMemTable& table_;
  bool active_ = false;
  std::vector<std::string> column_names_;
  std::vector<std::vector<Variant>> rows_;
  int row_ = 0;
};

// Registers the Czech alphabetical order (CompareCzech) on the database as the collation "CZECH"
// ("order by jmeno collate czech").
void RegisterCzechCollation(sqlite3* db);

}  // namespace jidelna

/*
 * Copies a dataset's rows into a table of an SQLite in-memory database and reads SELECT results
 * back as Variants. SqlMemTable owns or shares the sqlite3 handle, builds a CREATE and one
 * prepared INSERT from its columns, and Insert reuses that statement for each row; CopyFrom runs
 * Create and all inserts as one transaction. SqlMemQuery prepares its SQL on the table's database,
 * reads every result row into memory at Open, and then moves a row index over them. Every SQLite
 * failure becomes an Exception carrying sqlite3_errmsg.
 */
#include "platform/sql_memtable.h"

#include <sqlite3.h>

#include <cmath>

#include "dbf/czech_collation.h"
#include "dbf/dataset/dataset.h"
#include "dbf/dataset/fields.h"
#include "dbf/filter_parser.h"
#include "dbf/paths.h"

namespace jidelna {

namespace {

// The declared names give SQLite's column affinity and are read back by ReadColumn to restore
// Booleans and dates; any field type not listed becomes TEXT.
const char* DeclaredType(TFieldType type) {
  switch (type) {
    case ftSmallint:
    case ftInteger:
    case ftWord:
    case ftAutoInc:
      return "INTEGER";
    case ftFloat:
    case ftCurrency:
    case ftBCD:
    case ftFMTBcd:
      return "REAL";
    case ftBoolean:
      return "BOOLEAN";
    case ftDate:
      return "DATE";
    case ftTime:
      return "TIME";
    case ftDateTime:
      return "DATETIME";
    default:
      return "TEXT";
  }
}

// Insert stores a null of these types as '' rather than NULL.
bool IsTextType(TFieldType type) {
  return type == ftString || type == ftWideString || type == ftMemo || type == ftFmtMemo;
}

// Embedded quotes are doubled, so a"b becomes "a""b" and cannot end the identifier early.
std::string QuoteIdentifier(const std::string& name) {
  std::string quoted = "\"";
  for (char c : name) {
    if (c == '"') quoted += '"';
    quoted += c;
  }
  return quoted + "\"";
}

// The message is read from the connection, so this must follow the failing call before anything
// else runs on db.
[[noreturn]] void Fail(sqlite3* db, const std::string& what) {
  throw Exception(what + ": " + sqlite3_errmsg(db));
}

struct Statement {
  sqlite3_stmt* stmt = nullptr;
  Statement(sqlite3* db, const std::string& sql) {
    if (sqlite3_prepare_v2(db, sql.c_str(), static_cast<int>(sql.size()), &stmt, nullptr) != SQLITE_OK)
      Fail(db, "SQL");
  }
  ~Statement() { sqlite3_finalize(stmt); }
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;
};

// TDateTime goes in as its double; ReadColumn restores it for DATE, TIME and DATETIME columns.
// SQLITE_TRANSIENT makes SQLite copy the text, so the string need not outlive the call.
void Bind(sqlite3* db, sqlite3_stmt* stmt, int index, const Variant& value) {
  int rc = SQLITE_OK;
  if (std::holds_alternative<std::monostate>(value)) {
    rc = sqlite3_bind_null(stmt, index);
  } else if (auto* b = std::get_if<bool>(&value)) {
    rc = sqlite3_bind_int(stmt, index, *b ? 1 : 0);
  } else if (auto* i = std::get_if<int64_t>(&value)) {
    rc = sqlite3_bind_int64(stmt, index, *i);
  } else if (auto* d = std::get_if<double>(&value)) {
    rc = sqlite3_bind_double(stmt, index, *d);
  } else if (auto* s = std::get_if<std::string>(&value)) {
    rc = sqlite3_bind_text(stmt, index, s->data(), static_cast<int>(s->size()), SQLITE_TRANSIENT);
  } else if (auto* t = std::get_if<TDateTime>(&value)) {
    rc = sqlite3_bind_double(stmt, index, t->value);
  }
  if (rc != SQLITE_OK) Fail(db, "SQL");
}

void BindAll(sqlite3* db, sqlite3_stmt* stmt, const std::vector<Variant>& params) {
  // SQL parameters count from 1: params[0] binds ?1.
  for (size_t i = 0; i < params.size(); ++i) Bind(db, stmt, static_cast<int>(i) + 1, params[i]);
}

// One step only; SQLITE_ROW counts as success and any further rows are left unread.
void Step(sqlite3* db, sqlite3_stmt* stmt) {
  int rc = sqlite3_step(stmt);
  if (rc != SQLITE_DONE && rc != SQLITE_ROW) Fail(db, "SQL");
}

// decltype is null for computed columns such as count(*), which keep SQLite's storage type.
bool SameDeclared(const char* declared, const char* name) {
  return declared != nullptr && SameTextAscii(declared, name);
}

// A column value back as the dataset's kind of value: the declared type of a copied column restores
// Booleans and dates, which SQLite stores as numbers.
Variant ReadColumn(sqlite3_stmt* stmt, int column) {
  const char* declared = sqlite3_column_decltype(stmt, column);
  switch (sqlite3_column_type(stmt, column)) {
    case SQLITE_NULL:
      return std::monostate{};
    case SQLITE_INTEGER: {
      int64_t value = sqlite3_column_int64(stmt, column);
      if (SameDeclared(declared, "BOOLEAN")) return value != 0;
      if (SameDeclared(declared, "DATE") || SameDeclared(declared, "DATETIME") || SameDeclared(declared, "TIME"))
        return TDateTime(static_cast<double>(value));
      return value;
    }
    case SQLITE_FLOAT: {
      double value = sqlite3_column_double(stmt, column);
      if (SameDeclared(declared, "DATE") || SameDeclared(declared, "DATETIME") || SameDeclared(declared, "TIME"))
        return TDateTime(value);
      return value;
    }
    // TEXT and BLOB are read by byte count, so embedded zero bytes are kept.
    default: {
      const unsigned char* text = sqlite3_column_text(stmt, column);
      int size = sqlite3_column_bytes(stmt, column);
      return std::string(reinterpret_cast<const char*>(text), static_cast<size_t>(size));
    }
  }
}

// SQLite passes the texts as pointer and length without a terminator, hence the string_views;
// CompareCzech's sign gives the order.
int CollateCzech(void*, int sizeA, const void* a, int sizeB, const void* b) {
  return CompareCzech(std::string_view(static_cast<const char*>(a), static_cast<size_t>(sizeA)),
                      std::string_view(static_cast<const char*>(b), static_cast<size_t>(sizeB)));
}

}  // namespace

// Holds the INSERT prepared for the current columns; replaced by each Create and released before
// the table is dropped or the database closed.
struct SqlMemTable::Inserter {
  explicit Inserter(sqlite3* db, const std::string& sql) : statement(db, sql) {}
  Statement statement;
};

SqlMemTable::SqlMemTable(std::string tableName) : table_name_(std::move(tableName)) {
  // A handle may exist even when opening fails, so it is closed before throwing; a null handle
  // means allocation failed.
  if (sqlite3_open(":memory:", &db_) != SQLITE_OK) {
    std::string message = db_ ? sqlite3_errmsg(db_) : "out of memory";
    sqlite3_close(db_);
    throw Exception("SQL: " + message);
  }
}

// Shares the handle without owning it, so the destructor leaves it open and first must be
// destroyed last.
SqlMemTable::SqlMemTable(SqlMemTable& first, std::string tableName)
    : table_name_(std::move(tableName)), db_(first.db_), ownsDatabase_(false) {}

SqlMemTable::~SqlMemTable() {
  // The prepared INSERT is finalized first, since sqlite3_close refuses a connection with
  // unfinalized statements.
  inserter_.reset();
  if (ownsDatabase_) sqlite3_close(db_);
}

void SqlMemTable::Close() {
  // The statement is released before the table it refers to is dropped.
  inserter_.reset();
  Execute("DROP TABLE IF EXISTS " + QuoteIdentifier(table_name_));
  columns_.clear();
}

void SqlMemTable::Create(const std::vector<SqlColumn>& columns) {
  // An existing table of this name is dropped first, so Create replaces it instead of failing.
  Close();
  if (columns.empty()) throw Exception("SQL: a table needs at least one column");
  std::string create = "CREATE TABLE " + QuoteIdentifier(table_name_) + " (";
  std::string insert = "INSERT INTO " + QuoteIdentifier(table_name_) + " VALUES (";
  for (size_t i = 0; i < columns.size(); ++i) {
    if (i > 0) {
      create += ", ";
      insert += ", ";
    }
    create += QuoteIdentifier(columns[i].name) + " " + DeclaredType(columns[i].type);
    // Columns A and B give INSERT INTO "pom" VALUES (?1, ?2).
    insert += "?" + std::to_string(i + 1);
  }
  Execute(create + ")");
  columns_ = columns;
  // Built only after CREATE succeeds; when CREATE throws, columns_ stays empty and Active() is
  // false.
  inserter_ = std::make_unique<Inserter>(db_, insert + ")");
}

void SqlMemTable::CopyFrom(TDataSet& source, const std::vector<std::string>& fieldNames) {
  std::vector<SqlColumn> columns;
  std::vector<TField*> fields;
  auto add = [&](TField& field) {
    columns.push_back({field.FieldName(), field.DataType()});
    fields.push_back(&field);
  };
  if (fieldNames.empty()) {
    for (int i = 0; i < source.FieldCount(); ++i)
      if (!source.Fields(i).IsBlob()) add(source.Fields(i));
  } else {
    for (const std::string& name : fieldNames) add(source.FieldByName(name));
  }
  Create(columns);
  // On any failure the inserted rows are rolled back and the just-created table is left empty.
  Execute("BEGIN");
  try {
    // One vector is reused for every record; the text copy made while binding keeps this safe.
    std::vector<Variant> row(fields.size());
    for (source.First(); !source.Eof(); source.Next()) {
      for (size_t i = 0; i < fields.size(); ++i) row[i] = fields[i]->Value();
      Insert(row);
    }
  } catch (...) {
    Execute("ROLLBACK");
    throw;
  }
  Execute("COMMIT");
}

void SqlMemTable::Insert(const std::vector<Variant>& row) {
  if (!inserter_) throw Exception("SQL: the table " + table_name_ + " is not open");
  if (row.size() != columns_.size()) throw Exception("SQL: wrong number of values for " + table_name_);
  sqlite3_stmt* stmt = inserter_->statement.stmt;
  // The statement was stepped for the previous row, so it is reset first; clear_bindings leaves no
  // old value behind.
  sqlite3_reset(stmt);
  sqlite3_clear_bindings(stmt);
  for (size_t i = 0; i < row.size(); ++i) {
    const Variant& value = row[i];
    // A null name in a text column is stored as '' so that jmeno = '' matches; null numbers stay
    // NULL.
    bool blankText = IsTextType(columns_[i].type) && std::holds_alternative<std::monostate>(value);
    Bind(db_, stmt, static_cast<int>(i) + 1, blankText ? Variant(std::string()) : value);
  }
  Step(db_, stmt);
}

void SqlMemTable::Execute(const std::string& sql, const std::vector<Variant>& params) {
  // Prepared on each call and finalized on return, also when binding or stepping throws.
  Statement statement(db_, sql);
  BindAll(db_, statement.stmt, params);
  Step(db_, statement.stmt);
}

void SqlMemQuery::Open(const std::vector<Variant>& params) {
  // Earlier results are discarded first, so a failed Open leaves the query inactive and empty.
  Close();
  sqlite3* db = table_.Database();
  Statement statement(db, SQL);
  BindAll(db, statement.stmt, params);
  int count = sqlite3_column_count(statement.stmt);
  // Names come from the prepared statement before stepping, so a result without rows still has its
  // columns.
  for (int c = 0; c < count; ++c) column_names_.emplace_back(sqlite3_column_name(statement.stmt, c));
  for (;;) {
    int rc = sqlite3_step(statement.stmt);
    if (rc == SQLITE_DONE) break;
    if (rc != SQLITE_ROW) {
      // Partial results are cleared before throwing; active_ is already false from Close.
      column_names_.clear();
      rows_.clear();
      Fail(db, "SQL");
    }
    std::vector<Variant> row;
    row.reserve(count);
    for (int c = 0; c < count; ++c) row.push_back(ReadColumn(statement.stmt, c));
    rows_.push_back(std::move(row));
  }
  active_ = true;
  // The cursor starts on the first row; with no rows, Eof is true at once.
  row_ = 0;
}

void SqlMemQuery::Close() {
  active_ = false;
  column_names_.clear();
  rows_.clear();
  row_ = 0;
}

int SqlMemQuery::ColumnIndex(const std::string& name) const {
  for (size_t i = 0; i < column_names_.size(); ++i)
    if (SameTextAscii(column_names_[i], name)) return static_cast<int>(i);
  return -1;
}

const Variant& SqlMemQuery::FieldByName(const std::string& name) const {
  int column = ColumnIndex(name);
  if (column < 0) throw Exception("Field '" + name + "' not found");
  // The name is checked first, so an unknown column is reported even at Eof.
  if (Eof()) throw Exception("SQL: no current row");
  return rows_[row_][column];
}

std::string SqlMemQuery::AsString(const std::string& name) const {
  const Variant& value = FieldByName(name);
  if (auto* s = std::get_if<std::string>(&value)) return *s;
  if (auto* i = std::get_if<int64_t>(&value)) return std::to_string(*i);
  if (auto* b = std::get_if<bool>(&value)) return *b ? "True" : "False";
  if (auto* d = std::get_if<double>(&value)) return FloatToText(*d);
  if (auto* t = std::get_if<TDateTime>(&value)) return FormatDate(*t);
  return "";
}

int64_t SqlMemQuery::AsInteger(const std::string& name) const {
  const Variant& value = FieldByName(name);
  if (auto* i = std::get_if<int64_t>(&value)) return *i;
  // Rounds halves away from zero: 2.5 gives 3 and -2.5 gives -3.
  if (auto* d = std::get_if<double>(&value)) return static_cast<int64_t>(std::llround(*d));
  if (auto* b = std::get_if<bool>(&value)) return *b ? 1 : 0;
  if (auto* s = std::get_if<std::string>(&value)) {
    try {
      // stoll reads a leading number: "12abc" gives 12, while "abc" or an out-of-range text gives
      // 0.
      return std::stoll(*s);
    } catch (const std::exception&) {
      return 0;
    }
  }
  return 0;
}

void RegisterCzechCollation(sqlite3* db) {
  // Collations belong to a connection, so one call covers every table sharing this database; it
  // must come before SQL using collate czech is prepared.
  if (sqlite3_create_collation_v2(db, "CZECH", SQLITE_UTF8, nullptr, CollateCzech, nullptr) != SQLITE_OK)
    throw Exception(std::string("SQL: ") + sqlite3_errmsg(db));
}

}  // namespace jidelna

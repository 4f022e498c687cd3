/*
 * Adapts two kinds of data to SearchSource. DataSetSource forwards each call to a TDataSet, while
 * QuerySource walks the rows of an SqlMemQuery by record number and does its own lookup. The
 * SearchOver overloads choose the adapter. Each adapter keeps only a reference to the data, so the
 * data must outlive it. Numeric fields are looked up by the typed text read as a number, and text
 * fields by comparing upper-cased text.
 */
#include "app/search/search_source.h"

#include <cmath>

#include "dbf/dataset/dataset.h"
#include "dbf/dataset/fields.h"
#include "dbf/filter_parser.h"
#include "platform/sql_memtable.h"

namespace jidelna {

namespace {

bool IsIntegerType(TFieldType type) {
  return type == ftSmallint || type == ftInteger || type == ftWord || type == ftAutoInc;
}

bool IsFloatType(TFieldType type) {
  return type == ftFloat || type == ftCurrency || type == ftBCD || type == ftFMTBcd;
}

bool IsNumericType(TFieldType type) { return IsIntegerType(type) || IsFloatType(type); }

// The typed text as a number; false when it is none.
bool TypedNumber(const std::string& text, double& value) { return TryStrToFloat(text, value); }

// A whole number below 9e15 in magnitude becomes an int64_t key, so 42.0 gives 42 while 2.5 stays
// a double; below that bound a double still holds every integer exactly, so the cast loses
// nothing.
Variant NumberKey(double value) {
  if (std::floor(value) == value && std::fabs(value) < 9e15) return static_cast<int64_t>(value);
  return value;
}

class DataSetSource : public SearchSource {
 public:
  explicit DataSetSource(TDataSet& dataSet) : ds_(dataSet) {}

  std::vector<SearchField> Fields() const override {
    std::vector<SearchField> fields;
    for (int i = 0; i < ds_.FieldCount(); ++i) {
      const TField& f = ds_.Fields(i);
      const TFieldType type = f.DataType();
      // A field is locatable unless it is calculated, and suitable unless it is a blob or a raw
      // byte field.
      fields.push_back({f.FieldName(), f.DisplayName(), type, !f.Calculated(),
                        !f.IsBlob() && type != ftBytes && type != ftVarBytes});
    }
    return fields;
  }
  void First() override { ds_.First(); }
  void Next() override { ds_.Next(); }
  bool Eof() const override { return ds_.Eof(); }
  // An empty dataset has no bookmark, so 0 stands for none; GotoBookmark ignores 0 and skips
  // moving to the record it already stands on.
  int64_t Bookmark() const override { return ds_.IsEmpty() ? 0 : ds_.GetBookmark(); }
  void GotoBookmark(int64_t bookmark) override {
    if (bookmark != 0 && bookmark != ds_.GetBookmark()) ds_.GotoBookmark(static_cast<TBookmark>(bookmark));
  }
  std::string Text(const SearchField& field) const override { return ds_.FieldByName(field.name).AsString(); }
  bool Locate(const SearchField& field, const std::string& text) override {
    // For a numeric field, text that does not parse as a number returns false without moving.
    if (!IsNumericType(field.type)) return ds_.Locate(field.name, Variant(text), loCaseInsensitive);
    double number;
    if (!TypedNumber(text, number)) return false;
    return ds_.Locate(field.name, NumberKey(number), loCaseInsensitive);
  }
  void DisableControls() override { ds_.DisableControls(); }
  void EnableControls() override { ds_.EnableControls(); }

 private:
  TDataSet& ds_;
};

class QuerySource : public SearchSource {
 public:
  explicit QuerySource(SqlMemQuery& query) : q_(query) {
    const auto& names = q_.ColumnNames();
    // Query columns have only a name, so it serves as the label too; the type is judged once here
    // from the values present at construction.
    for (size_t c = 0; c < names.size(); ++c) fields_.push_back({names[c], names[c], ColumnType(c)});
  }

  std::vector<SearchField> Fields() const override { return fields_; }
  void First() override { q_.First(); }
  void Next() override { q_.Next(); }
  bool Eof() const override { return q_.Eof(); }
  // The record number serves as the bookmark, and since rows are numbered from 0 here, 0 is a real
  // row.
  int64_t Bookmark() const override { return q_.RecNo(); }
  void GotoBookmark(int64_t bookmark) override { q_.SetRecNo(static_cast<int>(bookmark)); }
  std::string Text(const SearchField& field) const override { return q_.AsString(field.name); }
  bool Locate(const SearchField& field, const std::string& text) override {
    const int column = q_.ColumnIndex(field.name);
    if (column < 0) return false;
    const auto& rows = q_.Rows();
    // An int64_t or double cell matches when it is equal as a double; any other cell gives NaN,
    // which equals nothing. The position moves only on a match.
    if (IsNumericType(field.type)) {
      double number;
      if (!TypedNumber(text, number)) return false;
      for (size_t r = 0; r < rows.size(); ++r)
        if (NumberOf(rows[r][column]) == number) return MoveTo(r);
      return false;
    }
    // Text columns compare each row's formatted text, so the walk moves the position row by row;
    // `keep` puts it back when nothing matches, so a failed lookup leaves the position where it
    // was.
    const std::string typed = UpperCp1250(text);
    const int keep = q_.RecNo();
    for (size_t r = 0; r < rows.size(); ++r) {
      q_.SetRecNo(static_cast<int>(r));
      if (UpperCp1250(q_.AsString(field.name)) == typed) return true;
    }
    q_.SetRecNo(keep);
    return false;
  }

 private:
  static double NumberOf(const Variant& value) {
    if (auto* i = std::get_if<int64_t>(&value)) return static_cast<double>(*i);
    if (auto* d = std::get_if<double>(&value)) return *d;
    return std::nan("");
  }
  bool MoveTo(size_t row) {
    q_.SetRecNo(static_cast<int>(row));
    return true;
  }
  // A column is numeric only when every non-empty value is an int64_t or double and at least one
  // is; a single other value, or only empty ones, makes it a string column. For example 1, 2.5,
  // empty gives ftFloat, and 1, "x" gives ftString.
  TFieldType ColumnType(size_t column) const {
    bool anyNumber = false;
    for (const auto& row : q_.Rows()) {
      const Variant& v = row[column];
      if (IsEmpty(v)) continue;
      if (std::holds_alternative<int64_t>(v)) {
        anyNumber = true;
      } else if (std::holds_alternative<double>(v)) {
        anyNumber = true;
      } else {
        return ftString;
      }
    }
    return anyNumber ? ftFloat : ftString;
  }

  SqlMemQuery& q_;
  std::vector<SearchField> fields_;
};

}  // namespace

std::unique_ptr<SearchSource> SearchOver(TDataSet& dataSet) { return std::make_unique<DataSetSource>(dataSet); }
std::unique_ptr<SearchSource> SearchOver(SqlMemQuery& query) { return std::make_unique<QuerySource>(query); }

// Judges single characters only: for an integer field '7' and '-' pass but ',' does not, and a
// float field also takes ',', '.', 'E' and 'e'.
bool AcceptsChar(TFieldType type, char c) {
  const bool digitOrSign = (c >= '0' && c <= '9') || c == '+' || c == '-';
  if (IsIntegerType(type)) return digitOrSign;
  if (IsFloatType(type)) return digitOrSign || c == ',' || c == '.' || c == 'E' || c == 'e';
  return true;
}

}  // namespace jidelna

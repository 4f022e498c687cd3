/*
 * Reads a report's source into ReportData before layout, and gives each cell's text and sum value
 * per column format. ReadReportData copies fields and rows from a dataset, keeping beside each
 * numeric value its exact amount. From an in-memory query it types each column by its first value
 * of a known kind. FormatReportValue and ReportSumValue read cells through IntegerOf, MoneyOf and
 * StatementDate, falling back to PlainText when a conversion fails.
 */
#include "platform/report/report_data.h"

#include <cmath>

#include "dbf/dataset/dataset.h"
#include "dbf/filter_parser.h"
#include "dbf/paths.h"
#include "dbf/text.h"
#include "platform/sql_memtable.h"

namespace jidelna {
namespace {

// Only fractional types; integer fields get no exact amount and 0 decimals.
bool IsNumericType(TFieldType type) {
  return type == ftFloat || type == ftCurrency || type == ftBCD || type == ftFMTBcd;
}

std::vector<ReportCell> ReadRecord(const std::vector<TField*>& fields) {
  std::vector<ReportCell> row;
  row.reserve(fields.size());
  for (TField* field : fields) {
    ReportCell cell{field->Value(), std::nullopt};
    if (IsNumericType(field->DataType()) && !field->IsNull()) {
      try {
        cell.money = field->AsMoney();
      } catch (const std::exception&) {
        // an overflowed field ("***") or more decimals than hellers: the value itself is shown
      }
    }
    row.push_back(std::move(cell));
  }
  return row;
}

// The field's type as far as the query's values tell it.
TFieldType TypeOfValue(const Variant& value) {
  if (std::holds_alternative<int64_t>(value)) return ftInteger;
  if (std::holds_alternative<double>(value)) return ftFloat;
  if (std::holds_alternative<bool>(value)) return ftBoolean;
  if (std::holds_alternative<TDateTime>(value)) return ftDateTime;
  if (std::holds_alternative<std::string>(value)) return ftString;
  return ftUnknown;
}

std::optional<int64_t> IntegerOf(const ReportCell& cell) {
  const Variant& v = cell.value;
  // llround rounds halves away from zero: 2050 hellers are 20.5, giving 21; 2049 give 20. Dates
  // give no integer.
  if (cell.money) return std::llround(static_cast<double>(cell.money->Hellers()) / 100.0);
  if (auto* i = std::get_if<int64_t>(&v)) return *i;
  if (auto* d = std::get_if<double>(&v)) return std::llround(*d);
  if (auto* b = std::get_if<bool>(&v)) return *b ? 1 : 0;
  if (auto* s = std::get_if<std::string>(&v)) {
    int64_t i = 0;
    if (TryStrToInt(Trim(*s), i)) return i;
  }
  return std::nullopt;
}

std::optional<Money> MoneyOf(const ReportCell& cell) {
  const Variant& v = cell.value;
  // The exact amount wins; integers count as whole crowns, texts must parse, and booleans and
  // dates give none.
  if (cell.money) return cell.money;
  if (auto* i = std::get_if<int64_t>(&v)) return Money::FromCrowns(*i);
  if (auto* d = std::get_if<double>(&v)) return Money::FromDouble(*d);
  if (auto* s = std::get_if<std::string>(&v)) return Money::TryParse(*s);
  return std::nullopt;
}

std::string PlainText(const Variant& v) {
  if (auto* s = std::get_if<std::string>(&v)) return TrimRight(*s);
  if (auto* i = std::get_if<int64_t>(&v)) return std::to_string(*i);
  if (auto* d = std::get_if<double>(&v)) return FloatToText(*d);
  if (auto* b = std::get_if<bool>(&v)) return *b ? "Ano" : "Ne";
  if (auto* t = std::get_if<TDateTime>(&v)) return t->value == 0 ? "" : FormatDate(*t);
  return "";
}

// A text of six digits DDMMYY, as bank statements give dates: that day in 20YY.
std::optional<TDateTime> StatementDate(const Variant& v) {
  const auto* s = std::get_if<std::string>(&v);
  if (!s) return std::nullopt;
  const std::string t = Trim(*s);
  // A trimmed " 150324 " gives day 15, month 3, year 2024; another length, a non-digit, or a date
  // TryEncodeDate refuses gives none.
  if (t.size() != 6 || t.find_first_not_of("0123456789") != std::string::npos) return std::nullopt;
  TDateTime date;
  if (!TryEncodeDate(2000 + std::stoi(t.substr(4, 2)), std::stoi(t.substr(2, 2)), std::stoi(t.substr(0, 2)), date))
    return std::nullopt;
  return date;
}

}  // namespace

int ReportData::FieldIndex(const std::string& name) const {
  for (size_t i = 0; i < fields.size(); ++i)
    if (SameTextAscii(fields[i].name, name)) return static_cast<int>(i);
  return -1;
}

ReportData ReadReportData(TDataSet& dataSet, bool currentRecordOnly) {
  ReportData data;
  if (!dataSet.Active()) return data;
  std::vector<TField*> fields;
  for (int i = 0; i < dataSet.FieldCount(); ++i) {
    TField& field = dataSet.Fields(i);
    // Blobs are skipped in both lists, keeping `fields`, `data.fields` and each row's cells
    // index-aligned.
    if (field.IsBlob()) continue;
    fields.push_back(&field);
    // For numeric types the field's Size is stored as its decimals; every other type keeps 0.
    data.fields.push_back({field.FieldName(), field.DataType(), IsNumericType(field.DataType()) ? field.Size() : 0});
  }
  if (dataSet.IsEmpty()) return data;
  if (currentRecordOnly) {
    data.rows.push_back(ReadRecord(fields));
    return data;
  }
  // Walking from First to Eof moves the cursor, so the position is saved and controls are disabled
  // meanwhile; a zero or no longer valid bookmark is not gone back to, leaving the dataset at Eof.
  TBookmark at = dataSet.GetBookmark();
  dataSet.DisableControls();
  try {
    for (dataSet.First(); !dataSet.Eof(); dataSet.Next()) data.rows.push_back(ReadRecord(fields));
    if (at != 0 && dataSet.BookmarkValid(at)) dataSet.GotoBookmark(at);
  } catch (...) {
    dataSet.EnableControls();
    throw;
  }
  dataSet.EnableControls();
  return data;
}

ReportData ReadReportData(const SqlMemQuery& query, bool currentRecordOnly) {
  ReportData data;
  if (!query.Active()) return data;
  for (const std::string& name : query.ColumnNames()) data.fields.push_back({name, ftUnknown, 0});
  const auto& rows = query.Rows();
  // RecNo serves directly as a zero-based index into Rows(); a value past the last row, or a
  // negative one cast to size_t, yields no rows.
  size_t first = currentRecordOnly ? static_cast<size_t>(query.RecNo()) : 0;
  size_t end = currentRecordOnly ? first + 1 : rows.size();
  for (size_t r = first; r < end && r < rows.size(); ++r) {
    std::vector<ReportCell> row;
    for (size_t c = 0; c < rows[r].size(); ++c) {
      row.push_back({rows[r][c], std::nullopt});
      // An empty value keeps ftUnknown, so a later row may still type the column.
      if (c < data.fields.size() && data.fields[c].type == ftUnknown) data.fields[c].type = TypeOfValue(rows[r][c]);
    }
    data.rows.push_back(std::move(row));
  }
  return data;
}

std::string FormatReportValue(const ReportCell& cell, ReportFormat format) {
  // A case returns only on a successful conversion; otherwise break falls through to PlainText, so
  // letters in a money column print as written.
  if (IsEmpty(cell.value)) return "";
  switch (format) {
    case ReportFormat::Integer:
      if (auto i = IntegerOf(cell)) return std::to_string(*i);
      break;
    case ReportFormat::Money:
      if (auto m = MoneyOf(cell)) return m->ToString(',');
      break;
    case ReportFormat::Amount:
      if (auto m = MoneyOf(cell)) return m->ToString(',', '\xA0');
      break;
    case ReportFormat::Date:
      if (auto* t = std::get_if<TDateTime>(&cell.value)) return t->value == 0 ? "" : FormatDate(*t);
      if (auto d = StatementDate(cell.value)) return FormatDate(*d);
      break;
    // Only cells with an exact amount are shaped here: 2000 hellers print "20", 2050 go through
    // ToString(','); other values take their plain text.
    case ReportFormat::Text:
      // an amount reads as written: whole crowns without decimals, otherwise with both
      if (cell.money) return cell.money->Hellers() % 100 == 0 ? std::to_string(cell.money->Crowns())
                                                              : cell.money->ToString(',');
      break;
  }
  return PlainText(cell.value);
}

std::optional<Money> ReportSumValue(const ReportCell& cell, ReportFormat format) {
  // Date and Text columns, empty cells and unconvertible values add nothing.
  if (IsEmpty(cell.value)) return std::nullopt;
  if (format == ReportFormat::Integer) {
    // An integer column adds the rounded whole value as crowns: a cell of 20.50 adds 21 crowns.
    if (auto i = IntegerOf(cell)) return Money::FromCrowns(*i);
    return std::nullopt;
  }
  if (format == ReportFormat::Money || format == ReportFormat::Amount) return MoneyOf(cell);
  return std::nullopt;
}

}  // namespace jidelna

#pragma once
// The records a report prints, read from its data source (a dataset or an in-memory query) before the layout,
// and the texts of their values in the report's formats.
#include <optional>
#include <string>
#include <vector>

#include "dbf/engine_types.h"
#include "dbf/money.h"
#include "dbf/variant.h"
#include "platform/report/report_template.h"

namespace jidelna {

class TDataSet;
class SqlMemQuery;

struct ReportCell {
  Variant value;
  std::optional<Money> money;  // the exact amount of a numeric field, read from its stored text
};

struct ReportField {
  std::string name;
  TFieldType type = ftUnknown;
  int decimals = 0;  // numeric fields of a table
};

struct ReportData {
  std::vector<ReportField> fields;
  std::vector<std::vector<ReportCell>> rows;

  // Case-insensitive; -1 when absent.
  int FieldIndex(const std::string& name) const;
};

// The visible records from the first on, or only the current one; the dataset is left on the record it
// stood on. An empty or closed dataset gives no rows (a closed one no fields either). Blob fields are left out.
ReportData ReadReportData(TDataSet& dataSet, bool currentRecordOnly);
// The query's rows (or its current row); its cursor does not move.
ReportData ReadReportData(const SqlMemQuery& query, bool currentRecordOnly);

// The value's text in a column of the given format, without padding; "" for an empty value. A value that
// has no meaning in the format (letters in a money column) comes back as its plain text. As text, an amount
// reads "20" or "20,50", a number "20,5", a date "dd.mm.yyyy", a logical "Ano" or "Ne".
std::string FormatReportValue(const ReportCell& cell, ReportFormat format);
// The amount a cell adds to a sum: whole units for integer columns (as crowns), hellers for money.
std::optional<Money> ReportSumValue(const ReportCell& cell, ReportFormat format);

}  // namespace jidelna

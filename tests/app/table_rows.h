// A table's whole content as text, for tests that compare a table before and after a run.
#pragma once
#include <map>
#include <string>
#include <vector>

#include "dbf/dataset/dataset_dbf.h"

namespace jidelna::test {

using TableRow = std::map<std::string, std::string>;
using TableRows = std::vector<TableRow>;

// Every field of every row, by field name; the table is opened and closed again.
inline TableRows ReadTableRows(TDsDbfTable& table) {
  table.Open();
  TableRows rows;
  for (table.First(); !table.Eof(); table.Next()) {
    TableRow row;
    for (int f = 0; f < table.FieldCount(); ++f) row[table.Fields(f).FieldName()] = table.Fields(f).AsString();
    rows.push_back(row);
  }
  table.Close();
  return rows;
}

}  // namespace jidelna::test

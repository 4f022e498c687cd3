/*
 * Sets up dBASE tables on a connection. ConfigureExclusive only names a table and marks it
 * exclusive with the ANSI code page. ScopedTable also opens the table as its Open mode asks and
 * closes it when it leaves scope.
 */
#include "app/settings/table_setup.h"

#include "dbf/text.h"

namespace jidelna {

void ConfigureExclusive(TDsDbfTable& table, const char* name, TDsDatabase& database, const std::string& fileName) {
  table.SetName(name);
  table.SetDatabase(&database);
  table.SetTableName(fileName);
  table.SetExclusive(true);
  table.SetCodePage(ascii_ANSI);
}

void ConfigureExclusive(TDsDbfTable& table, const char* name, TDsDatabase& database, CanteenTable which) {
  ConfigureExclusive(table, name, database, TableFileName(which));
}

ScopedTable::ScopedTable(TDsDatabase& database, const char* name, CanteenTable table, Open open) {
  t.SetName(name);
  t.SetDatabase(&database);
  t.SetTableName(TableFileName(table));
  // Open::Later returns before the exclusive flag is set, so a later Open by the caller is shared
  // unless the caller sets the flag.
  if (open == Open::Later) return;
  if (open == Open::Exclusive) t.SetExclusive(true);
  t.Open();
}

ScopedTable::~ScopedTable() {
  if (t.Active()) t.Close();
}

// The field's text with its trailing blanks cut by TrimRight.
std::string ScopedTable::Text(const std::string& field) { return TrimRight(t.FieldByName(field).AsString()); }

}  // namespace jidelna

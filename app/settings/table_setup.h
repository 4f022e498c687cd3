#pragma once
// Naming a table of the data directory on a connection, in the two ways the runs and windows need it.
#include <string>

#include "app/settings/tables.h"
#include "dbf/dataset/dataset_dbf.h"

namespace jidelna {

// Names the table on the connection, to be opened alone (exclusive) and read as cp1250: for the windows
// that rewrite a table or fill the report feed. Nothing is opened here.
void ConfigureExclusive(TDsDbfTable& table, const char* name, TDsDatabase& database, const std::string& fileName);
void ConfigureExclusive(TDsDbfTable& table, const char* name, TDsDatabase& database, CanteenTable which);

// A table held for one run, closed when the run leaves its scope (also on an exception).
class ScopedTable {
 public:
  enum class Open { Later, Shared, Exclusive };

  ScopedTable(TDsDatabase& database, const char* name, CanteenTable table, Open open = Open::Later);
  ~ScopedTable();
  ScopedTable(const ScopedTable&) = delete;
  ScopedTable& operator=(const ScopedTable&) = delete;

  TDsDbfTable& operator*() { return t; }
  TDsDbfTable* operator->() { return &t; }
  // The field's text without its trailing blanks.
  std::string Text(const std::string& field);

  TDsDbfTable t;
};

}  // namespace jidelna

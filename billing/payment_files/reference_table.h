#pragma once
// The month's reference tables of the payment files (kb\KB<YYMM>.dbf of the bank files, slo\SLO<YYMM>.dbf of
// the slips): a copy of the report feed as the payment file was made from it, which the imports match the
// month's payments against.
//
//   if (WriteReferenceTable(database, kb / "KB1210.dbf", scope) != CopyStatus::Ok) ... nothing was changed
#include <filesystem>

#include "billing/payment_files/billing_month.h"
#include "dbf/file_io.h"

namespace jidelna {

class TDsDatabase;

// Writes `reference` from DISKETA.DBF of `database` (read under `feedLock`). A run for every diner replaces
// the table; a run for fewer keeps the rows of the diners it did not cover (a row's diner is its OBJ3, or its
// ID where OBJ3 is blank). The table ends up whole: new, or as it was when anything fails.
CopyStatus WriteReferenceTable(TDsDatabase& database, const std::filesystem::path& reference, const RunScope& scope,
                               FileLock feedLock = FileLock::None);

}  // namespace jidelna

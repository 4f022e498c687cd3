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
// the table; a run for fewer adds its rows and keeps every earlier order (the rows of one symbol) that still
// stands for a diner it did not cover (a row's diner is its OBJ3, or its ID where OBJ3 is blank). OBJ2 of a
// kept row counts the runs made since its own, so that the import tells apart two orders under one symbol.
// The table ends up whole: new, or as it was when anything fails.
CopyStatus WriteReferenceTable(TDsDatabase& database, const std::filesystem::path& reference, const RunScope& scope,
                               FileLock feedLock = FileLock::None);

}  // namespace jidelna

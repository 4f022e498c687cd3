#pragma once
// Keeps a table stored in a sort order: the rows go through the in-memory SQL table, come back ordered,
// are written into a work table beside the file, and that work table takes the file's place by a rename.
// Whatever interrupts the run, the file holds either the old rows or all of them sorted, never fewer.
//
//   SortTableFile(DbfSv, {"mesic", "den"}, Form1->SQLMemTable1(), Form1->SQLMemQuery1());
#include <filesystem>
#include <string>
#include <vector>

namespace jidelna {

class SqlMemQuery;
class SqlMemTable;
class TDsDbfTable;

// Sorts the file of `table` (its connection and table name; a table with memo fields is refused) by the named
// columns, ties kept in their stored order; records flagged deleted are dropped. An open table is closed
// for the run and opened again at the end, on its first record. `scratch` is replaced by a copy of the
// table and `query` by the ordered select; both are closed at the end. Engine errors come through as they
// are; a failed replacement raises Exception with a Czech message, and the file stays as it was.
void SortTableFile(TDsDbfTable& table, const std::vector<std::string>& orderBy, SqlMemTable& scratch,
                   SqlMemQuery& query);

// Whether a file is a sort's work table ("CENY_srt.dbf"), which only a killed sort leaves behind; the next
// sort of its table removes it.
bool IsSortWorkTable(const std::filesystem::path& file);

}  // namespace jidelna

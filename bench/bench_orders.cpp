// The order runs over whole classes and the school: a class's month read for the grid and written back,
// a class cancelled over a fortnight, and the permanent cancellations of a month.
#include <optional>

#include "app/orders/class_cancellations.h"
#include "app/orders/permanent_cancellations.h"
#include "bench/run_bench.h"
#include "dbf/dataset/dataset_dbf.h"
#include "platform/progress.h"
#include "platform/sql_memtable.h"

namespace jidelna {
namespace {

using T = CanteenTable;

std::vector<ClassMonthRow> ReadFirstClass(RunContext& c) {
  return ReadClassMonth(c.school.db, c.school.FirstClass(), 10, 3);
}

const bool registered = [] {
  RegisterRun({.name = "ClassGrid/Load",
               .reads = {T::Zaci, T::Jidlo},
               .run = [](RunContext& c) {
                 const ClassDayCells grid = BuildClassGrid(BuildMonthDays(10, kBenchYear, {}), ReadFirstClass(c));
                 c.Check(grid.RowCount() > ClassDayCells::kFirstDataRow, "empty grid");
               }});

  // The grid is read and one day of every row toggled untimed; saving walks the month rows once and writes the
  // class's rows (a save writes only what was toggled).
  static std::optional<ClassDayCells> grid;
  RegisterRun({.name = "ClassGrid/Save",
               .reads = {T::Jidlo},
               .writes = {T::Jidlo},
               .prepare =
                   [](RunContext& c) {
                     grid = BuildClassGrid(BuildMonthDays(10, kBenchYear, {}), ReadFirstClass(c));
                     for (int row = ClassDayCells::kFirstDataRow; row < grid->RowCount(); ++row)
                       for (int column = grid->FirstDayColumn(); column < grid->ColumnCount(); ++column)
                         if (ToggleClassGridCell(*grid, row, column)) break;
                   },
               .run = [](RunContext& c) { c.Check(SaveClassGrid(c.school.db, *grid) > 0, "nothing saved"); }});

  RegisterRun({.name = "ClassCancellation",
               .reads = {T::Svatky, T::Zaci, T::Jidlo},
               .writes = {T::Jidlo},
               .run = [](RunContext& c) {
                 const ClassCancellation request{EncodeDate(kBenchYear, 10, 20), EncodeDate(kBenchYear, 11, 2),
                                                 c.school.FirstClass(), {1, 2, 3}, kBenchYear};
                 c.Check(CancelClasses(c.school.db, request, NoProgress()).rows > 0, "nothing cancelled");
               }});

  // November: the sample school's permanent flags become "S" days.
  RegisterRun({.name = "PermanentCancellations",
               .reads = {T::Neprit, T::Jidlo, T::Svatky, T::Zaci},
               .writes = {T::Jidlo, T::Disketa},
               .run = [](RunContext& c) {
                 TDsDbfTable neprit, jidlo, svatky, zaci, disketa;
                 for (auto [table, which] : {std::pair{&neprit, T::Neprit}, {&jidlo, T::Jidlo}, {&svatky, T::Svatky},
                                             {&zaci, T::Zaci}, {&disketa, T::Disketa}}) {
                   table->SetDatabase(&c.school.db);
                   table->SetTableName(TableFileName(which));
                 }
                 for (TDsDbfTable* exclusive : {&neprit, &jidlo, &svatky, &disketa}) exclusive->SetExclusive(true);
                 SqlMemTable scratch;
                 SqlMemQuery query(scratch);
                 const PermanentResult result = ApplyPermanentCancellations({neprit, jidlo, svatky, zaci, disketa}, 11,
                                                                            kBenchYear, scratch, query, NoProgress());
                 c.Check(result.daysSet > 0, "no day set");
               }});
  return true;
}();

}  // namespace
}  // namespace jidelna

int main(int argc, char** argv) { return jidelna::RunBenchmarks(argc, argv); }

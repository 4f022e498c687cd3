// The class windows' runs on a sample school of 1,000 and 5,000 diners with two meal kinds: a class's month
// read for the grid, the grid written back, and a class cancelled over a fortnight. Each reads its tables
// once, so the time grows with the school, not with the school times the class.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <memory>

#include "app/orders/class_cancellations.h"
#include "app/settings/tables.h"
#include "dbf/dataset/database.h"
#include "dbf/dataset/dataset_dbf.h"
#include "platform/progress.h"
#include "platform/qt/scripted_messages.h"
#include "tools/lib/installation.h"
#include "tools/lib/sample_school.h"

namespace jidelna {
namespace {

namespace fs = std::filesystem;

struct School {
  fs::path folder;
  TDsDatabase db;
  std::string trida;  // the class of the first diner
  explicit School(int count)
      : folder(fs::temp_directory_path() / ("jidelna_bench_classes_" + std::to_string(::getpid()) + "_" +
                                            std::to_string(count))) {
    fs::remove_all(folder);
    fs::create_directories(folder);
    const fs::path data = MakeDataDirectory(folder, 2008);
    FillSampleSchool(data, {.diners = count, .mealKinds = 2});
    db.SetDatabaseName(data.string());
    TDsDbfTable zaci;
    zaci.SetDatabase(&db);
    zaci.SetTableName(TableFileName(CanteenTable::Zaci));
    zaci.Open();
    trida = zaci.FieldByName("TRIDA").AsString();
    zaci.Close();
  }
  ~School() {
    db.Close();
    std::error_code ec;
    fs::remove_all(folder, ec);
  }
};

School& SchoolOf(int count) {
  static std::map<int, std::unique_ptr<School>> schools;
  auto& school = schools[count];
  if (!school) school = std::make_unique<School>(count);
  return *school;
}

void BM_ClassGridLoad(benchmark::State& state) {
  School& school = SchoolOf(static_cast<int>(state.range(0)));
  const MonthDays days = BuildMonthDays(10, 2008, {});
  for (auto _ : state) {
    ClassDayCells grid = BuildClassGrid(days, ReadClassMonth(school.db, school.trida, 10, 2));
    benchmark::DoNotOptimize(grid.RowCount());
  }
}

void BM_ClassGridSave(benchmark::State& state) {
  School& school = SchoolOf(static_cast<int>(state.range(0)));
  const ClassDayCells grid =
      BuildClassGrid(BuildMonthDays(10, 2008, {}), ReadClassMonth(school.db, school.trida, 10, 2));
  for (auto _ : state) benchmark::DoNotOptimize(SaveClassGrid(school.db, grid));
  state.counters["rows"] = grid.RowCount() - 2;
}

void BM_ClassCancellation(benchmark::State& state) {
  School& school = SchoolOf(static_cast<int>(state.range(0)));
  ScriptedMessages messages;
  const ClassCancellation request{EncodeDate(2008, 10, 20), EncodeDate(2008, 11, 2), school.trida, {1, 2}, 2008};
  for (auto _ : state) benchmark::DoNotOptimize(CancelClasses(school.db, request, NoProgress()).rows);
}

BENCHMARK(BM_ClassGridLoad)->Arg(1000)->Arg(5000)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ClassGridSave)->Arg(1000)->Arg(5000)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ClassCancellation)->Arg(1000)->Arg(5000)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
}  // namespace jidelna

BENCHMARK_MAIN();

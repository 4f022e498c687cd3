// The diner picker on a school of 5,000 diners: opening the pick list (the copy of ZACI.DBF into the memory
// table, the list in Czech order and the search dialog filled with it), and one keystroke of part search.
// The run benchmark DinerPicker times the pick list without the dialog on the run benchmarks' schools.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <QApplication>
#include <QLineEdit>
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>

#include "app/search/diner_picker.h"
#include "app/search/search.h"
#include "bench/run_bench.h"
#include "dbf/czech_collation.h"
#include "dbf/dataset/database.h"
#include "dbf/dataset/dataset_dbf.h"
#include "platform/qt/scripted_messages.h"
#include "platform/sql_memtable.h"
#include "tools/lib/installation.h"
#include "tools/lib/sample_school.h"

namespace jidelna {
namespace {

namespace fs = std::filesystem;

// A sample school per size, in a folder removed at exit.
struct School {
  fs::path folder;
  TDsDatabase db;
  TDsDbfTable diners;
  explicit School(int count)
      : folder(fs::temp_directory_path() / ("jidelna_bench_search_" + std::to_string(::getpid()) + "_" +
                                            std::to_string(count))) {
    fs::remove_all(folder);
    fs::create_directories(folder);
    const fs::path data = MakeDataDirectory(folder, 2008);
    FillSampleSchool(data, {.diners = count, .cancellations = false});
    db.SetDatabaseName(data.string());
    diners.SetDatabase(&db);
    diners.SetTableName("ZACI.DBF");
  }
  ~School() {
    diners.Close();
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

// The picker as the main menu runs it; the dialog is filled and shown, then closed unanswered.
void BM_OpenPickList(benchmark::State& state) {
  School& school = SchoolOf(static_cast<int>(state.range(0)));
  SqlMemTable table;
  SqlMemQuery query(table);
  ScriptedMessages messages;
  const DinerSearch search = DinerSearchDialog(nullptr);
  for (auto _ : state) benchmark::DoNotOptimize(PickDiner(school.diners, table, query, search));
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_OpenPickList)->Arg(1000)->Arg(5000)->Unit(benchmark::kMillisecond);

// The same without the dialog: the copy and the sorted query alone.
void BM_PickListQuery(benchmark::State& state) {
  School& school = SchoolOf(static_cast<int>(state.range(0)));
  SqlMemTable table;
  SqlMemQuery query(table);
  const DinerSearch none = [](SqlMemQuery&, const std::string&) { return false; };
  for (auto _ : state) benchmark::DoNotOptimize(PickDiner(school.diners, table, query, none));
}
BENCHMARK(BM_PickListQuery)->Arg(5000)->Unit(benchmark::kMillisecond);

// The pick list's order alone: the names of the school sorted in Czech order.
void BM_CzechSort(benchmark::State& state) {
  School& school = SchoolOf(static_cast<int>(state.range(0)));
  std::vector<std::string> names;
  school.diners.Open();
  for (school.diners.First(); !school.diners.Eof(); school.diners.Next())
    names.push_back(school.diners.FieldByName("JMENO").AsString());
  school.diners.Close();
  for (auto _ : state) {
    std::vector<std::string> sorted = names;
    std::sort(sorted.begin(), sorted.end(),
              [](const std::string& a, const std::string& b) { return CompareCzech(a, b) < 0; });
    benchmark::DoNotOptimize(sorted.data());
  }
}
BENCHMARK(BM_CzechSort)->Arg(5000)->Unit(benchmark::kMillisecond);

// One character typed in part search, and one deleted, over the open list.
void BM_PartSearchKeystroke(benchmark::State& state) {
  School& school = SchoolOf(static_cast<int>(state.range(0)));
  SqlMemTable table;
  SqlMemQuery query(table);
  ScriptedMessages messages;
  int64_t narrowed = 0;
  messages.OnModal([&](QDialog& window) {
    auto& form = *qobject_cast<TSearchForm2*>(&window);
    form.edtemplate->setText("no");
    for (auto _ : state) {
      form.edtemplate->setText("nov");
      narrowed = form.ListCount();
      form.edtemplate->setText("no");
    }
  });
  PickDiner(school.diners, table, query, DinerSearchDialog(nullptr));
  state.counters["listed"] = static_cast<double>(narrowed);
}
BENCHMARK(BM_PartSearchKeystroke)->Arg(5000)->Unit(benchmark::kMicrosecond);

const bool registered = [] {
  RegisterRun({.name = "DinerPicker",
               .reads = {CanteenTable::Zaci},
               .run = [](RunContext& c) {
                 TDsDbfTable diners;
                 diners.SetDatabase(&c.school.db);
                 diners.SetTableName(TableFileName(CanteenTable::Zaci));
                 SqlMemTable table;
                 SqlMemQuery query(table);
                 int listed = 0;
                 PickDiner(diners, table, query, [&](SqlMemQuery& q, const std::string&) {
                   for (q.First(); !q.Eof(); q.Next()) ++listed;
                   return false;
                 });
                 c.Check(listed == c.Diners(), "not every diner listed");
               }});
  return true;
}();

}  // namespace
}  // namespace jidelna

int main(int argc, char** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  QApplication app(argc, argv);
  return jidelna::RunBenchmarks(argc, argv);
}

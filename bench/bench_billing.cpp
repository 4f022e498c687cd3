// Billing a month of a sample school: the bank run (counts, diner data, amounts due written to JIDLO.DBF,
// symbols, order, payment-type filter) and the portion counts of a month by group, on 1,000 and 5,000
// diners with three meal kinds.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <memory>

#include "billing/calculation/calculation.h"
#include "dbf/dataset/database.h"
#include "platform/qt/scripted_messages.h"
#include "tools/lib/installation.h"
#include "tools/lib/sample_school.h"

namespace jidelna {
namespace {

namespace fs = std::filesystem;

struct School {
  fs::path folder;
  TDsDatabase db;
  explicit School(int count)
      : folder(fs::temp_directory_path() / ("jidelna_bench_billing_" + std::to_string(::getpid()) + "_" +
                                            std::to_string(count))) {
    fs::remove_all(folder);
    fs::create_directories(folder);
    const fs::path data = MakeDataDirectory(folder, 2008);
    FillSampleSchool(data, {.diners = count, .mealKinds = 3});
    db.SetDatabaseName(data.string());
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

void RunMode(benchmark::State& state, CalculationRequest request) {
  School& school = SchoolOf(static_cast<int>(state.range(0)));
  ScriptedMessages messages;
  CalculationEnvironment env;
  env.pocetJidel = 3;
  for (auto _ : state) {
    Calculation run(school.db, request, env);
    run.Run();
    benchmark::DoNotOptimize(run.Rows().size());
  }
  state.counters["diners"] = static_cast<double>(state.range(0));
}

void BM_BillMonthBanks(benchmark::State& state) {
  CalculationRequest request;
  request.Rezim = rzBanky;
  request.VypMesic = 10;
  request.VypRok = 2008;
  RunMode(state, request);
}

void BM_PortionCountsOfAMonth(benchmark::State& state) {
  CalculationRequest request;
  request.Rezim = rzPorceSkupiny;
  request.DatumOd = EncodeDate(2008, 10, 1);
  request.DatumDo = EncodeDate(2008, 10, 31);
  RunMode(state, request);
}

BENCHMARK(BM_BillMonthBanks)->Arg(1000)->Arg(5000)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_PortionCountsOfAMonth)->Arg(1000)->Arg(5000)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
}  // namespace jidelna

BENCHMARK_MAIN();

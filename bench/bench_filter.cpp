// The filter language over a month-order table: a filtered walk over 100,000 rows, and the lookups a
// run makes per diner, month and meal kind.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>
#include <vector>

#include <unistd.h>

#include "dbf/dbf_api.h"
#include "dbf/dbf_handle.h"

namespace jidelna {
namespace {

namespace fs = std::filesystem;

// Month-order rows: per diner, months 1-12 in turn (September first) and meal kinds 1..kinds.
// The generated tables live in a folder of their own, removed at exit.
struct ScratchFolder {
  // The process id in the folder name keeps two bench processes running at once from writing into
  // the same folder.
  fs::path dir = fs::temp_directory_path() / ("jidelna_bench_filter_" + std::to_string(::getpid()));
  ScratchFolder() { fs::create_directories(dir); }
  // The error_code overload of remove_all reports failure through ec instead of throwing, so a
  // folder that cannot be removed does not throw from a destructor that runs at program exit.
  ~ScratchFolder() {
    std::error_code ec;
    fs::remove_all(dir, ec);
  }
};

std::string BuildMonthOrders(const std::string& name, int diners, int months, int kinds) {
  // A function-local static, so the folder is made on the first table built and removed once, when
  // static objects are destroyed at exit.
  static const ScratchFolder folder;
  const fs::path& dir = folder.dir;
  const std::string path = (dir / name).string();
  OpenParams params;
  params.create = 1;
  {
    auto creator = TDbfHandle::CreateNew(path, &params);
    creator->AddFieldDef("ID", ftFloat, false, 0, 0);
    creator->AddFieldDef("MESIC", ftFloat, false, 0, 0);
    creator->AddFieldDef("ROK", ftString, false, 0, 4);
    creator->AddFieldDef("JIDLO", ftString, false, 0, 10);
    creator->AddFieldDef("ZRUSEN", ftString, false, 0, 1);
    creator->AddFieldDef("SAZBA", ftFloat, false, 0, 0);
    // Fields are numbered from 1 in the order they are added: ID 1 to SAZBA 6, DEN1..DEN31 are
    // 7..37, DAT_UHRADY 38, UHRAZENO 39, CASTKA 40, MESIC_JRZ 41 and JIDLO1..JIDLO31 are 42..72.
    // The DbfSetFieldData numbers below rely on this order.
    for (int d = 1; d <= 31; ++d) creator->AddFieldDef("DEN" + std::to_string(d), ftString, false, 0, 1);
    creator->AddFieldDef("DAT_UHRADY", ftDate, false, 0, 0);
    creator->AddFieldDef("UHRAZENO", ftFloat, false, 0, 0);
    creator->AddFieldDef("CASTKA", ftFloat, false, 0, 0);
    creator->AddFieldDef("MESIC_JRZ", ftFloat, false, 0, 0);
    for (int d = 1; d <= 31; ++d) creator->AddFieldDef("JIDLO" + std::to_string(d), ftString, false, 0, 1);
    creator->FinishCreate();
  }
  TDbfHandle* h = nullptr;
  DbfOpenTable(path, false, true, nullptr, h);
  std::vector<uint8_t> record(static_cast<size_t>(h->GetRecordLength()));
  for (int id = 1; id <= diners; ++id) {
    for (int m = 0; m < months; ++m) {
      for (int kind = 1; kind <= kinds; ++kind) {
        // The one buffer is re-initialised for each row, so fields this loop never sets, such as
        // ZRUSEN, DEN1..DEN31 and DAT_UHRADY, take their initial values and not the previous
        // row's.
        DbfInitRecord(h, record.data());
        // The month is (m + 8) % 12 + 1, so m = 0 gives 9, m = 3 gives 12, m = 4 gives 1 and m =
        // 11 gives 8. CASTKA is -64 when (id + m) % 7 == 0; for example id 1 with m 6 gives a
        // refund row in month 3.
        const double idValue = id, month = (m + 8) % 12 + 1, price = 32, due = (id + m) % 7 == 0 ? -64 : 640;
        DbfSetFieldData(h, 1, record.data(), &idValue);
        DbfSetFieldData(h, 2, record.data(), &month);
        // Months 9 to 12 fall in "2024" and months 1 to 8 in "2025".
        DbfSetFieldData(h, 3, record.data(), month >= 9 ? "2024" : "2025");
        DbfSetFieldData(h, 4, record.data(), std::to_string(kind).c_str());
        DbfSetFieldData(h, 6, record.data(), &price);
        DbfSetFieldData(h, 40, record.data(), &due);
        // JIDLO d is "0" when (id + d) % 5 == 0 and "1" otherwise; for diner 1 that is days 4, 9,
        // 14 and so on.
        for (int d = 1; d <= 31; ++d) DbfSetFieldData(h, 41 + d, record.data(), (id + d) % 5 ? "1" : "0");
        DbfAppendRecord(h, record.data());
      }
    }
  }
  DbfCloseTable(h);
  return path;
}

const std::string& LargeTable() {  // 8,334 diners x 12 months = 100,008 rows
  static const std::string path = BuildMonthOrders("large.dbf", 8334, 12, 1);
  return path;
}

const std::string& SchoolTable() {  // 1,000 diners x 10 months x 2 meal kinds = 20,000 rows
  static const std::string path = BuildMonthOrders("school.dbf", 1000, 10, 2);
  return path;
}

void FilteredWalk(benchmark::State& state, const char* filter) {
  TDbfHandle* h = nullptr;
  DbfOpenTable(LargeTable(), true, false, nullptr, h);
  std::vector<uint8_t> record(static_cast<size_t>(h->GetRecordLength()));
  int64_t shown = 0, rows = 0;
  for (auto _ : state) {
    // The filter is set inside the timed loop, so each iteration's time includes applying it; an
    // empty string is the unfiltered baseline.
    DbfSetFilter(h, filter, 0);
    DbfFirst(h);
    // The count is reset on each pass, so the shown counter reports the rows of a single pass and
    // not the sum over all iterations.
    shown = 0;
    while (DbfNext(h, record.data(), nullptr) == DBF_OK) ++shown;
    // The record count is summed over every iteration; kIsRate divides this total by the elapsed
    // time to give rows per second.
    rows += h->GetRecordCount();
  }
  state.counters["shown"] = static_cast<double>(shown);
  state.counters["rows/s"] = benchmark::Counter(static_cast<double>(rows), benchmark::Counter::kIsRate);
  DbfCloseTable(h);
}

void BM_FilterMonth(benchmark::State& state) { FilteredWalk(state, "mesic=3"); }
// The large table is built with one meal kind, so every row's JIDLO is "1".
void BM_FilterMealKind(benchmark::State& state) { FilteredWalk(state, "jidlo=\"1\""); }
// The CASTKA < 0 rows are the -64 rows written when (id + m) % 7 == 0, narrowed here to month 3.
void BM_FilterRefunds(benchmark::State& state) { FilteredWalk(state, "(castka<0) and (mesic=3)"); }
void BM_NoFilter(benchmark::State& state) { FilteredWalk(state, ""); }

// 2,000 lookups by (ID, MESIC, JIDLO), spread over the diners, as a billing run makes them.
void BM_Locate2000(benchmark::State& state) {
  TDbfHandle* h = nullptr;
  DbfOpenTable(SchoolTable(), true, false, nullptr, h);
  int found = 0;
  for (auto _ : state) {
    found = 0;
    for (int i = 0; i < 2000; ++i) {
      // The factor 7919 scatters the 2,000 ids over diners 1..1000. For i % 10 = 0..3 the month is
      // 9..12, and for 4..9 it is 1..6, which are the ten months the school table holds.
      const int64_t id = (i * 7919) % 1000 + 1, month = i % 10 < 4 ? 9 + i % 10 : i % 10 - 3;
      const std::vector<Variant> keys{id, month, std::to_string(i % 2 + 1)};
      // The comparison yields true only for DBF_OK, so found counts the keys that were located.
      found += DbfLocate(h, "ID;MESIC;JIDLO", keys, 0) == DBF_OK;
    }
  }
  state.counters["found"] = found;
  DbfCloseTable(h);
}

BENCHMARK(BM_NoFilter)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FilterMonth)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FilterMealKind)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FilterRefunds)->Unit(benchmark::kMillisecond);
// A single iteration, so found reports exactly one run of the 2,000 lookups.
BENCHMARK(BM_Locate2000)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
}  // namespace jidelna

BENCHMARK_MAIN();

// The engine's scan speed over a generated month-order table of 100,000 records.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "dbf/dbf_api.h"
#include "dbf/dbf_handle.h"

namespace jidelna {
namespace {

// The table gets 100,000 appended records; ids run n / 12 + 1, so records 0 to 11 share id 1 and
// each id carries up to twelve months.
constexpr int kRecords = 100000;

struct FieldSpec {
  std::string name;
  TFieldType type;
  int size, precision;
};

// The writes below address fields by their position in this list, counting from 1: ID is 1, SAZBA
// 6, DEN1 to DEN31 are 7 to 37, DAT_UHRADY 38, UHRAZENO 39, CASTKA 40, MESIC_JRZ 41, JIDLO1 to
// JIDLO31 are 42 to 72. Reordering the list would misplace every numbered write.
std::vector<FieldSpec> MonthOrderFields() {
  std::vector<FieldSpec> fields = {{"ID", ftBCD, 0, 6},     {"MESIC", ftBCD, 0, 2}, {"ROK", ftString, 4, 0},
                                   {"JIDLO", ftString, 10, 0}, {"ZRUSEN", ftString, 1, 0}, {"SAZBA", ftBCD, 2, 8}};
  for (int d = 1; d <= 31; ++d) fields.push_back({"DEN" + std::to_string(d), ftString, 1, 0});
  fields.push_back({"DAT_UHRADY", ftDate, 0, 0});
  fields.push_back({"UHRAZENO", ftBCD, 2, 10});
  fields.push_back({"CASTKA", ftBCD, 2, 10});
  fields.push_back({"MESIC_JRZ", ftBCD, 0, 2});
  for (int d = 1; d <= 31; ++d) fields.push_back({"JIDLO" + std::to_string(d), ftString, 1, 0});
  return fields;
}

void SetText(TDbfHandle* h, uint8_t* record, int fieldNo, const std::string& text) {
  DbfSetFieldData(h, fieldNo, record, text.c_str());
}
// Numbers are passed to the field as a double by address. The date field is set apart, with an
// int32 day number.
void SetNumber(TDbfHandle* h, uint8_t* record, int fieldNo, double value) {
  DbfSetFieldData(h, fieldNo, record, &value);
}

// Written once per run into the temporary folder; the path is printed so other tools can time it too.
const std::string& MonthOrderTable() {
  // The static local builds the table once per process, on first use, and both benchmarks share
  // it. Any failure in creating or appending aborts the run rather than timing a partial table.
  static const std::string path = [] {
    const std::string file = (std::filesystem::temp_directory_path() / "jidelna_bench_jidlo.dbf").string();
    OpenParams create;
    create.create = 1;
    auto creator = TDbfHandle::CreateNew(file, &create);
    for (const FieldSpec& f : MonthOrderFields()) creator->AddFieldDef(f.name, f.type, false, f.precision, f.size);
    if (creator->FinishCreate() != 0) std::abort();
    creator.reset();
    TDbfHandle* h = nullptr;
    if (DbfOpenTable(file, false, true, nullptr, h) != 0) std::abort();
    std::vector<uint8_t> record(static_cast<size_t>(h->GetRecordLength()));
    // Half the states are blank. A record's day cells cycle through this table from phase n; for
    // example, record 3's DEN1 gets 'X'.
    const char states[] = {' ', ' ', ' ', 'X', 'T', 'i'};
    for (int n = 0; n < kRecords; ++n) {
      // ZRUSEN and MESIC_JRZ are not set, so they keep what DbfInitRecord put there.
      DbfInitRecord(h, record.data());
      // Months 9 to 12 get year "2025" and months 1 to 8 get "2026". For example, record 8 is
      // month 9 of 2025, and record 12 is month 1 of 2026 for id 2.
      const int month = n % 12 + 1;
      SetNumber(h, record.data(), 1, n / 12 + 1);
      SetNumber(h, record.data(), 2, month);
      SetText(h, record.data(), 3, month >= 9 ? "2025" : "2026");
      SetText(h, record.data(), 4, "1");
      SetNumber(h, record.data(), 6, 32.5);
      for (int d = 0; d < 31; ++d) {
        SetText(h, record.data(), 7 + d, std::string(1, states[(n + d) % 6]));
        SetText(h, record.data(), 42 + d, std::string(1, "01A"[(n + d) % 3]));
      }
      const int32_t paid = DateToDayNumber(EncodeDate(2025, 9, 15));
      DbfSetFieldData(h, 38, record.data(), &paid);
      SetNumber(h, record.data(), 39, 650);
      SetNumber(h, record.data(), 40, 617.5);
      if (DbfAppendRecord(h, record.data()) != 0) std::abort();
    }
    DbfCloseTable(h);
    std::fprintf(stderr, "table: %s\n", file.c_str());
    return file;
  }();
  return path;
}

// The benchmark argument, 10 or 100, sets how many records the open table buffers.
OpenParams Params(int bufferRecords) {
  OpenParams p;
  p.BufferRecords = bufferRecords;
  return p;
}

void BM_FullScan(benchmark::State& state) {
  const std::string& file = MonthOrderTable();
  const OpenParams params = Params(static_cast<int>(state.range(0)));
  alignas(8) uint8_t value[272];
  int64_t records = 0;
  // The table is reopened in each iteration, so the open and close count in the time. The records
  // total adds up over all iterations, which keeps the items-per-second figure consistent.
  for (auto _ : state) {
    TDbfHandle* h = nullptr;
    if (DbfOpenTable(file, true, false, &params, h) != 0) std::abort();
    const TDsCustomHeader& header = *h->Header();
    while (DbfNext(h, nullptr, nullptr) == 0) {
      for (int i = 0; i < header.FieldCount(); ++i) {
        // isNull is reset before each read, so one field's result cannot carry over to the next.
        bool isNull = true;
        header.GetField(i)->GetData(nullptr, value, isNull);
        benchmark::DoNotOptimize(value);
      }
      ++records;
    }
    DbfCloseTable(h);
  }
  state.SetItemsProcessed(records);
}
BENCHMARK(BM_FullScan)->Arg(10)->Arg(100)->Unit(benchmark::kMillisecond);

void BM_ThreeFieldScan(benchmark::State& state) {
  const std::string& file = MonthOrderTable();
  const OpenParams params = Params(static_cast<int>(state.range(0)));
  int64_t records = 0;
  for (auto _ : state) {
    TDbfHandle* h = nullptr;
    if (DbfOpenTable(file, true, false, &params, h) != 0) std::abort();
    // Fields are looked up once per open. After each DbfNext they read the current record, and the
    // sum keeps the reads from being optimized away.
    TDsCustomField* id = h->Header()->FindField("ID");
    TDsCustomField* month = h->Header()->FindField("MESIC");
    TDsCustomField* amount = h->Header()->FindField("CASTKA");
    double sum = 0;
    while (DbfNext(h, nullptr, nullptr) == 0) {
      sum += id->AsInteger() + month->AsInteger() + amount->AsFloat();
      ++records;
    }
    benchmark::DoNotOptimize(sum);
    DbfCloseTable(h);
  }
  state.SetItemsProcessed(records);
}
BENCHMARK(BM_ThreeFieldScan)->Arg(10)->Arg(100)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace jidelna

BENCHMARK_MAIN();

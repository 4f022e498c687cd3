#pragma once
// The run benchmarks: every run that walks the school, timed on sample schools of several sizes (three meal
// kinds), each beside its floor, the time of one full scan of the tables it reads.
//
//   RegisterRun({.name = "Billing/Banks", .reads = {CanteenTable::Jidlo, ...}, .writes = {...},
//                .run = [](RunContext& c) { ... }});
//   int main(int argc, char** argv) { return RunBenchmarks(argc, argv); }
//
// Each size is a benchmark "<name>/<diners>" of one iteration per repetition; the median of the repetitions
// is the figure. Before each repetition the tables the run writes are copied back from the pristine school
// and `prepare` runs, untimed. Counters: floor_ms (one scan of `reads` as the run finds them, the least of
// the scans made before each repetition, plus one raw engine write of its `outputs` as the run leaves them,
// write_floor_ms; floor_cpu_ms and write_floor_cpu_ms the same in CPU time), tables_mb (their size) and
// peak_mb (how far the resident size rose during the first repetition, which starts with the freed memory
// given back).
//
// Environment:
//   JIDELNA_BENCH_SCHOOLS  folder with the pristine schools <diners>/ (made by make_installation --sample N
//                          --meals 3); without it each size is made in the temporary folder
//   JIDELNA_BENCH_SIZES    "1000,5000,10000" by default
//   JIDELNA_BENCH_REPS     repetitions of every size; by default 7 up to 1,000 diners, 5 up to 5,000, else 3
#include <benchmark/benchmark.h>

#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "app/settings/tables.h"
#include "dbf/dataset/database.h"
#include "platform/qt/scripted_messages.h"

namespace jidelna {

// The school year of the sample schools and a Wednesday inside it that the runs take as today.
inline constexpr int kBenchYear = 2008;
TDateTime BenchToday();  // Wednesday 15 October 2008, 9:00

// A working copy of the sample school of one size: an installation folder (jidelna.ini, zaci0.dbf,
// data20082009/) that is the working directory while a run of that size goes on.
struct BenchSchool {
  int diners = 0;
  std::filesystem::path pristine;  // the installation folder the copy comes from
  std::filesystem::path folder;    // the working copy
  std::filesystem::path data;      // folder / data20082009
  TDsDatabase db;                  // on `data`

  // The file of a table of the working copy's data directory.
  std::filesystem::path TableFile(CanteenTable table) const;
  // Copies the table back from the pristine school, unless no run has written it since.
  void Restore(CanteenTable table);
  // The class of the first diner.
  std::string FirstClass();

 private:
  std::map<std::string, std::filesystem::file_time_type> restoredAt_;
};

// What a run gets: its school, the benchmark state and the messages it showed (answered with the
// default answer).
struct RunContext {
  BenchSchool& school;
  benchmark::State& state;
  ScriptedMessages& messages;
  const std::string& name;
  int Diners() const { return school.diners; }
  // Stops the benchmark with an error when a run did not do its work.
  void Check(bool ok, const std::string& what);
};

struct BenchRun {
  std::string name = {};
  std::vector<CanteenTable> reads = {};   // the floor: one full scan of these, as the run finds them
  std::vector<CanteenTable> writes = {};  // restored from the pristine school before each repetition
  // Files of the run's floor that are not canteen tables (a reference table, say), relative to the school.
  std::function<std::vector<std::filesystem::path>(RunContext&)> otherReads = {};
  // The tables the run writes whole, record by record, relative to the school: the floor adds one raw engine
  // write of each as the run leaves it.
  std::function<std::vector<std::filesystem::path>(RunContext&)> outputs = {};
  std::function<void(RunContext&)> prepare = {};  // untimed, before each repetition
  std::function<void(RunContext&)> run = {};      // timed
};

void RegisterRun(BenchRun run);
// `outputs` of a run that writes these tables of the school's data directory whole.
std::function<std::vector<std::filesystem::path>(RunContext&)> WholeTables(std::vector<CanteenTable> tables);

// The installation folder of the pristine sample school of that size (JIDELNA_BENCH_SCHOOLS, or made in the
// temporary folder).
std::filesystem::path PristineSchool(int diners);

// Initialises Google Benchmark, registers every run for every size and runs the benchmarks.
int RunBenchmarks(int argc, char** argv);

// The time of one full scan of the file in seconds, wall-clock and CPU of this thread: scans it again and
// gives the least of all its scans so far (per file and size).
struct FloorTime {
  double wall = 0;
  double cpu = 0;
};
FloorTime FloorOf(const std::filesystem::path& file);
// The time of one raw engine write of the table's records into a new file with its header: the record images
// appended in large blocks, the header and the end mark once per block (the least of all so far, as FloorOf).
FloorTime WriteFloorOf(const std::filesystem::path& file);

}  // namespace jidelna

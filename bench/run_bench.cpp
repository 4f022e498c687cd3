#include "bench/run_bench.h"

#include <fcntl.h>
#include <malloc.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>

#include "bench/full_scan.h"
#include "dbf/dataset/dataset_dbf.h"
#include "dbf/paths.h"
#include "platform/clock.h"
#include "platform/freed_memory.h"
#include "tools/lib/installation.h"
#include "tools/lib/sample_school.h"

namespace jidelna {

namespace fs = std::filesystem;

namespace {

std::vector<int> Sizes() {
  const char* text = std::getenv("JIDELNA_BENCH_SIZES");
  std::vector<int> sizes;
  std::stringstream in(text && *text ? text : "1000,5000,10000");
  for (std::string item; std::getline(in, item, ',');)
    if (const int n = std::atoi(item.c_str()); n > 0) sizes.push_back(n);
  return sizes;
}

// More repetitions where they are cheap: the small school's times are short and the noisiest.
int Repetitions(int diners) {
  const char* text = std::getenv("JIDELNA_BENCH_REPS");
  if (const int n = text ? std::atoi(text) : 0; n > 0) return n;
  return diners <= 1000 ? 7 : diners <= 5000 ? 5 : 3;
}

// Folders made by this process, removed at exit.
struct ScratchFolders {
  fs::path root = fs::temp_directory_path() / ("jidelna_bench_runs_" + std::to_string(::getpid()));
  ~ScratchFolders() {
    std::error_code ignored;
    fs::current_path(fs::temp_directory_path(), ignored);
    fs::remove_all(root, ignored);
  }
};
ScratchFolders& Scratch() {
  static ScratchFolders folders;
  return folders;
}

// A copied table goes to the disk before it is timed: reads that meet pages still on their way there are
// slower, and only the benchmark copies tables.
void SyncFile(const fs::path& file) {
  if (const int fd = ::open(file.c_str(), O_RDONLY); fd >= 0) {
    ::fsync(fd);
    ::close(fd);
  }
}

BenchSchool& SchoolOf(int diners) {
  static std::map<int, std::unique_ptr<BenchSchool>> schools;
  auto& school = schools[diners];
  if (!school) {
    school = std::make_unique<BenchSchool>();
    school->diners = diners;
    school->pristine = PristineSchool(diners);
    school->folder = Scratch().root / ("school" + std::to_string(diners));
    fs::remove_all(school->folder);
    fs::create_directories(school->folder);
    fs::copy(school->pristine, school->folder, fs::copy_options::recursive);
    school->data = school->folder / "data20082009";
    for (const auto& entry : fs::directory_iterator(school->data)) SyncFile(entry.path());
    school->db.SetDatabaseName(school->data.string());
  }
  return *school;
}

// The CPU time of this thread, as Google Benchmark reports a run's.
double ThreadCpuSeconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

// Kilobytes of a line of /proc/self/status ("VmRSS", "VmHWM").
double StatusKilobytes(const std::string& key) {
  std::ifstream in("/proc/self/status");
  for (std::string line; std::getline(in, line);)
    if (line.rfind(key + ":", 0) == 0) return std::atof(line.c_str() + key.size() + 1);
  return 0;
}

// Lets VmHWM start again from the present resident size.
void ResetPeak() { std::ofstream("/proc/self/clear_refs") << "5"; }

std::vector<BenchRun>& Runs() {
  static std::vector<BenchRun> runs;
  return runs;
}

void Measure(benchmark::State& state, const BenchRun& run) {
  BenchSchool& school = SchoolOf(static_cast<int>(state.range(0)));
  fs::current_path(school.folder);
  FixedClock clock(BenchToday());
  ScriptedMessages messages;
  RunContext context{school, state, messages, run.name};
  for (CanteenTable table : run.writes) school.Restore(table);
  if (run.prepare) run.prepare(context);

  std::vector<fs::path> reads;
  for (CanteenTable table : run.reads) reads.push_back(school.TableFile(table));
  if (run.otherReads)
    for (const fs::path& file : run.otherReads(context)) reads.push_back(FindCaseInsensitive(school.folder / file));
  double floor = 0, floorCpu = 0, bytes = 0;
  for (const fs::path& file : reads) {
    const FloorTime time = FloorOf(file);
    floor += time.wall;
    floorCpu += time.cpu;
    bytes += static_cast<double>(fs::file_size(file));
  }

  // The first repetition of a size measures the memory: it starts with what earlier runs freed given back,
  // so that none of it hides what this run takes (the later ones find their memory in the process, as a
  // run in the program mostly does).
  static std::map<std::pair<std::string, int>, double> peaks;
  const auto peakKey = std::pair(run.name, school.diners);
  const bool first = !peaks.count(peakKey);
  if (first) malloc_trim(0);
  const double before = StatusKilobytes("VmRSS");
  ResetPeak();
  for (auto _ : state) run.run(context);
  if (first) peaks[peakKey] = std::max(0.0, StatusKilobytes("VmHWM") - before) / 1000;

  double writeFloor = 0, writeFloorCpu = 0;
  if (run.outputs)
    for (const fs::path& file : run.outputs(context)) {
      const FloorTime time = WriteFloorOf(FindCaseInsensitive(school.folder / file));
      writeFloor += time.wall;
      writeFloorCpu += time.cpu;
    }

  state.counters["diners"] = school.diners;
  state.counters["floor_ms"] = (floor + writeFloor) * 1000;
  state.counters["floor_cpu_ms"] = (floorCpu + writeFloorCpu) * 1000;
  state.counters["write_floor_ms"] = writeFloor * 1000;
  state.counters["write_floor_cpu_ms"] = writeFloorCpu * 1000;
  state.counters["tables_mb"] = bytes / 1e6;
  state.counters["peak_mb"] = peaks[peakKey];
}

}  // namespace

fs::path PristineSchool(int diners) {
  if (const char* schools = std::getenv("JIDELNA_BENCH_SCHOOLS"); schools && *schools) {
    const fs::path folder = fs::path(schools) / std::to_string(diners);
    if (fs::exists(folder / "data20082009")) return folder;
  }
  const fs::path folder = Scratch().root / ("pristine" + std::to_string(diners));
  if (!fs::exists(folder / "data20082009")) {
    MakeInstallation(folder);
    FillSampleSchool(folder / "data20082009", {.diners = diners, .mealKinds = 3, .firstYear = kBenchYear});
  }
  return folder;
}

void RunContext::Check(bool ok, const std::string& what) {
  if (ok) return;
  std::string shown;
  for (const std::string& text : messages.Texts()) shown += " | " + text;
  std::fprintf(stderr, "%s/%d: %s%s\n", name.c_str(), school.diners, what.c_str(), shown.c_str());
  std::abort();
}

TDateTime BenchToday() { return EncodeDateTime(2008, 10, 15, 9, 0, 0); }

fs::path BenchSchool::TableFile(CanteenTable table) const { return FindCaseInsensitive(data / TableFileName(table)); }

void BenchSchool::Restore(CanteenTable table) {
  const fs::path from = FindCaseInsensitive(pristine / "data20082009" / TableFileName(table));
  const fs::path to = data / from.filename();
  // A table no run has written since it was restored is left alone.
  auto& restored = restoredAt_[to.string()];
  if (fs::exists(to) && fs::last_write_time(to) == restored) return;
  fs::copy_file(from, to, fs::copy_options::overwrite_existing);
  SyncFile(to);
  restored = fs::last_write_time(to);
}

std::string BenchSchool::FirstClass() {
  TDsDbfTable zaci;
  zaci.SetDatabase(&db);
  zaci.SetTableName(TableFileName(CanteenTable::Zaci));
  zaci.Open();
  const std::string trida = zaci.FieldByName("TRIDA").AsString();
  zaci.Close();
  return trida;
}

FloorTime FloorOf(const fs::path& file) {
  // The least of all the scans made so far: the floor is what a scan costs when nothing disturbs it. Every
  // repetition of a run scans its tables again just before it starts (for a twentieth of a second at least),
  // so that the floor meets the same moments of a shared machine as the runs.
  static std::map<std::pair<std::string, uintmax_t>, FloorTime> floors;
  const auto key = std::pair(file.string(), fs::file_size(file));
  FloorTime& least = floors.try_emplace(key, FloorTime{1e9, 1e9}).first->second;
  double spent = 0;
  for (int i = 0; i < 1 || (spent < 0.05 && i < 50); ++i) {
    const auto start = std::chrono::steady_clock::now();
    const double cpuStart = ThreadCpuSeconds();
    ScanCount count;
    if (!ScanTableFile(file.string(), count)) std::abort();
    benchmark::DoNotOptimize(count);
    const double cpu = ThreadCpuSeconds() - cpuStart;
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    least = {std::min(least.wall, wall), std::min(least.cpu, cpu)};
    spent += wall;
  }
  return least;
}

FloorTime WriteFloorOf(const fs::path& file) {
  static std::map<std::pair<std::string, uintmax_t>, FloorTime> floors;
  const auto key = std::pair(file.string(), fs::file_size(file));
  FloorTime& least = floors.try_emplace(key, FloorTime{1e9, 1e9}).first->second;
  std::vector<uint8_t> bytes(fs::file_size(file));
  std::ifstream(file, std::ios::binary).read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  if (bytes.size() < 32) std::abort();
  const size_t headerLength = bytes[8] | bytes[9] << 8, recordLength = bytes[10] | bytes[11] << 8;
  const size_t count = bytes[4] | bytes[5] << 8 | bytes[6] << 16 | size_t{bytes[7]} << 24;
  if (headerLength + count * recordLength > bytes.size() || recordLength == 0) std::abort();
  std::vector<uint8_t> header(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(headerLength));
  std::fill(header.begin() + 4, header.begin() + 8, 0);
  const fs::path target = Scratch().root / "write_floor.dbf";
  const size_t block = std::max<size_t>(1, (size_t{1} << 20) / recordLength);
  double spent = 0;
  for (int i = 0; i < 1 || (spent < 0.05 && i < 50); ++i) {
    const auto start = std::chrono::steady_clock::now();
    const double cpuStart = ThreadCpuSeconds();
    const int fd = ::open(target.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (fd < 0 || ::write(fd, header.data(), header.size()) != static_cast<ssize_t>(header.size())) std::abort();
    ::close(fd);
    TDbfHandle* handle = nullptr;
    if (DbfOpenTable(target.string(), false, true, nullptr, handle) != 0) std::abort();
    for (size_t first = 0; first < count; first += block) {
      const size_t n = std::min(block, count - first);
      if (DbfAppendRecords(handle, bytes.data() + headerLength + first * recordLength, static_cast<int32_t>(n)) != 0)
        std::abort();
    }
    DbfCloseTable(handle);
    const double cpu = ThreadCpuSeconds() - cpuStart;
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    least = {std::min(least.wall, wall), std::min(least.cpu, cpu)};
    spent += wall;
  }
  return least;
}

void RegisterRun(BenchRun run) { Runs().push_back(std::move(run)); }

std::function<std::vector<fs::path>(RunContext&)> WholeTables(std::vector<CanteenTable> tables) {
  return [tables](RunContext&) {
    std::vector<fs::path> files;
    for (CanteenTable table : tables) files.push_back(fs::path("data20082009") / TableFileName(table));
    return files;
  };
}

int RunBenchmarks(int argc, char** argv) {
  // As the program does: its runs find the memory of the runs before them.
  KeepFreedMemoryForNextRun();
  benchmark::Initialize(&argc, argv);
  for (const BenchRun& run : Runs())
    for (int diners : Sizes())
      benchmark::RegisterBenchmark(run.name.c_str(), [&run](benchmark::State& state) { Measure(state, run); })
          ->Arg(diners)
          ->Iterations(1)
          ->Repetitions(Repetitions(diners))
          ->ReportAggregatesOnly(true)
          ->Unit(benchmark::kMillisecond)
          ->UseRealTime();
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}

}  // namespace jidelna

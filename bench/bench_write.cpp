// The write path: the month rows of the largest sample school (JIDLO.DBF, 80 fields) written again from
// their values, appended to a new table and rewritten in place over a copy, by the engine (the record
// images encoded field by field and written in blocks, and one record at a time as a single append does),
// by the dataset (Append or Edit, the fields, Post) and by its record writer, each beside shapelib's
// DBFWrite* functions on the same values (when libshp is installed) and beside writing the file's bytes
// (the floor).
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench/run_bench.h"
#include "dbf/dataset/dataset_dbf.h"
#include "dbf/dbf_api.h"
#include "dbf/dbf_handle.h"
#include "dbf/paths.h"

#ifdef JIDELNA_SHAPELIB
#include <shapefil.h>
#endif

namespace jidelna {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;

constexpr size_t kBlockBytes = size_t{1} << 20;

Bytes ReadAll(const fs::path& file) {
  Bytes bytes(fs::file_size(file));
  std::ifstream(file, std::ios::binary).read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  return bytes;
}

void WriteAll(const fs::path& file, const uint8_t* data, size_t size) {
  const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  if (fd < 0 || ::write(fd, data, size) != static_cast<ssize_t>(size)) std::abort();
  ::close(fd);
}

// One field's value in every form a writer takes.
struct Value {
  bool null = true;
  std::string text;  // C: the text; D: yyyymmdd
  double number = 0;  // N: the number; D: yyyymmdd as a number (shapelib's date writing)
  int32_t day = 0;    // D: the day number
  Variant variant;    // the dataset's value
};

struct Field {
  std::string name;
  char type;
  int length, decimals;
};

// The source table decoded once: its header area, its fields and every record's values.
struct Source {
  fs::path file;
  Bytes header;  // with a record count of 0
  std::vector<Field> fields;
  std::vector<std::vector<Value>> records;
  size_t recordLength = 0;
};

const Source& TheSource() {
  static const Source source = [] {
    // The largest school of the run benchmarks.
    const char* text = std::getenv("JIDELNA_BENCH_SIZES");
    const std::string sizes = text && *text ? text : "10000";
    const int diners = std::atoi(sizes.substr(sizes.rfind(',') + 1).c_str());
    Source s;
    s.file = FindCaseInsensitive(PristineSchool(diners) / "data20082009" / "JIDLO.dbf");
    const Bytes bytes = ReadAll(s.file);
    const size_t headerLength = bytes[8] | bytes[9] << 8;
    s.header.assign(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(headerLength));
    std::fill(s.header.begin() + 4, s.header.begin() + 8, 0);
    TDbfHandle* h = nullptr;
    if (DbfOpenTable(s.file.string(), true, false, nullptr, h) != 0) std::abort();
    s.recordLength = static_cast<size_t>(h->GetRecordLength());
    const TDsCustomHeader& header = *h->Header();
    for (int i = 0; i < header.FieldCount(); ++i) {
      const TDsCustomField* f = header.GetField(i);
      s.fields.push_back({f->GetName(), f->GetNativeType(), f->GetLength(), f->GetDecimals()});
    }
    alignas(8) uint8_t value[272];
    while (DbfNext(h, nullptr, nullptr) == 0) {
      std::vector<Value>& record = s.records.emplace_back(s.fields.size());
      for (size_t i = 0; i < s.fields.size(); ++i) {
        Value& v = record[i];
        bool isNull = true;
        const bool delivered = header.GetField(static_cast<int>(i))->GetData(nullptr, value, isNull);
        if (isNull || !delivered) continue;
        v.null = false;
        switch (s.fields[i].type) {
          case 'C':
            v.text = reinterpret_cast<const char*>(value);
            v.variant = v.text;
            break;
          case 'N':
            std::memcpy(&v.number, value, 8);
            v.variant = v.number;
            break;
          case 'D': {
            std::memcpy(&v.day, value, 4);
            const DateParts d = DecodeDate(DayNumberToDate(v.day));
            v.number = d.year * 10000.0 + d.month * 100 + d.day;
            v.text = std::to_string(static_cast<int64_t>(v.number));
            v.variant = DayNumberToDate(v.day);
            break;
          }
          default:
            std::abort();  // the month rows hold only C, N and D fields
        }
      }
    }
    DbfCloseTable(h);
    return s;
  }();
  return source;
}

fs::path Target(const char* name) { return fs::temp_directory_path() / (std::string("jidelna_bench_write_") + name + ".dbf"); }

// A new table: the source's header without records.
void NewTable(const fs::path& file) {
  const Source& s = TheSource();
  WriteAll(file, s.header.data(), s.header.size());
}

// Encodes one record's values into a record image through the engine's field encoders. Every writer leaves
// the empty values of a new record as they are (blank) and writes every value, empty ones too, in a rewrite.
void Encode(TDbfHandle* h, const std::vector<Value>& values, uint8_t* image, bool rewrite) {
  DbfInitRecord(h, image);
  const TDsCustomHeader& header = *h->Header();
  for (size_t i = 0; i < values.size(); ++i) {
    const Value& v = values[i];
    TDsCustomField* field = header.GetField(static_cast<int>(i));
    if (v.null) {
      if (rewrite) field->SetData(nullptr, image);
      continue;
    }
    switch (field->GetNativeType()) {
      case 'C': field->SetData(v.text.c_str(), image); break;
      case 'N': field->SetData(&v.number, image); break;
      default: field->SetData(&v.day, image); break;
    }
  }
}

void Finish(benchmark::State& state) {
  const Source& s = TheSource();
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * s.records.size()));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * s.records.size() * s.recordLength));
}

// The floor: the bytes of the table written, as one write.
void BM_WriteBytes(benchmark::State& state) {
  const Bytes bytes = ReadAll(TheSource().file);
  const fs::path file = Target("bytes");
  for (auto _ : state) WriteAll(file, bytes.data(), bytes.size());
  Finish(state);
}

void AppendEngine(benchmark::State& state, bool oneByOne) {
  const Source& s = TheSource();
  const fs::path file = Target("engine");
  for (auto _ : state) {
    NewTable(file);
    TDbfHandle* h = nullptr;
    if (DbfOpenTable(file.string(), false, true, nullptr, h) != 0) std::abort();
    Bytes block;
    const size_t length = s.recordLength;
    for (const auto& record : s.records) {
      block.resize(block.size() + length);
      Encode(h, record, block.data() + block.size() - length, false);
      if (oneByOne || block.size() >= kBlockBytes) {
        const int32_t n = static_cast<int32_t>(block.size() / length);
        if ((oneByOne ? DbfAppendRecord(h, block.data()) : DbfAppendRecords(h, block.data(), n)) != 0) std::abort();
        block.clear();
      }
    }
    if (!block.empty() && DbfAppendRecords(h, block.data(), static_cast<int32_t>(block.size() / length)) != 0)
      std::abort();
    DbfCloseTable(h);
  }
  Finish(state);
}

void RewriteEngine(benchmark::State& state, bool oneByOne) {
  const Source& s = TheSource();
  const fs::path file = Target("engine");
  for (auto _ : state) {
    state.PauseTiming();
    fs::copy_file(s.file, file, fs::copy_options::overwrite_existing);
    state.ResumeTiming();
    TDbfHandle* h = nullptr;
    if (DbfOpenTable(file.string(), false, true, nullptr, h) != 0) std::abort();
    Bytes block;
    const size_t length = s.recordLength;
    int32_t first = 1;
    for (const auto& record : s.records) {
      block.resize(block.size() + length);
      Encode(h, record, block.data() + block.size() - length, true);
      if (oneByOne || block.size() >= kBlockBytes) {
        const int32_t n = static_cast<int32_t>(block.size() / length);
        DbfSetRecNo(h, first);
        if ((oneByOne ? DbfUpdateRecord(h, block.data()) : DbfUpdateRecords(h, first, block.data(), n)) != 0)
          std::abort();
        first += n;
        block.clear();
      }
    }
    if (!block.empty() && DbfUpdateRecords(h, first, block.data(), static_cast<int32_t>(block.size() / length)) != 0)
      std::abort();
    DbfCloseTable(h);
  }
  Finish(state);
}

// The dataset on the target file, held exclusively as the runs hold the tables they fill.
struct Dataset {
  TDsDatabase db;
  TDsDbfTable table;
  std::vector<TField*> fields;
  explicit Dataset(const fs::path& file) {
    db.SetDatabaseName(file.parent_path().string());
    table.SetDatabase(&db);
    table.SetTableName(file.filename().string());
    table.SetExclusive(true);
    table.Open();
    for (const Field& f : TheSource().fields) fields.push_back(&table.FieldByName(f.name));
  }
};

// Through Append/Edit and Post, or through the record writer.
void AppendDataset(benchmark::State& state, bool writer) {
  const Source& s = TheSource();
  const fs::path file = Target("dataset");
  for (auto _ : state) {
    NewTable(file);
    Dataset d(file);
    if (!writer) {
      for (const auto& record : s.records) {
        d.table.Append();
        for (size_t i = 0; i < record.size(); ++i)
          if (!record[i].null) d.fields[i]->SetValue(record[i].variant);
        d.table.Post();
      }
    } else {
      TDbfRecordWriter records(d.table);
      for (const auto& record : s.records) {
        records.Append();
        for (size_t i = 0; i < record.size(); ++i)
          if (!record[i].null) records.Set(*d.fields[i], record[i].variant);
      }
      records.Finish();
    }
    d.table.Close();
  }
  Finish(state);
}

void RewriteDataset(benchmark::State& state, bool writer) {
  const Source& s = TheSource();
  const fs::path file = Target("dataset");
  for (auto _ : state) {
    state.PauseTiming();
    fs::copy_file(s.file, file, fs::copy_options::overwrite_existing);
    state.ResumeTiming();
    Dataset d(file);
    size_t n = 0;
    if (!writer) {
      for (d.table.First(); !d.table.Eof(); d.table.Next(), ++n) {
        d.table.Edit();
        for (size_t i = 0; i < s.fields.size(); ++i) d.fields[i]->SetValue(s.records[n][i].variant);
        d.table.Post();
      }
    } else {
      TDbfRecordWriter records(d.table);
      for (d.table.First(); !d.table.Eof(); d.table.Next(), ++n) {
        records.Rewrite();
        for (size_t i = 0; i < s.fields.size(); ++i) records.Set(*d.fields[i], s.records[n][i].variant);
      }
      records.Finish();
    }
    d.table.Close();
  }
  Finish(state);
}

#ifdef JIDELNA_SHAPELIB
// Every field of every record through DBFWrite*Attribute; shapelib writes a record when the next one is
// touched and the header when the file closes.
void WriteShapelib(DBFHandle dbf, const Source& s, bool rewrite) {
  for (size_t r = 0; r < s.records.size(); ++r) {
    const int record = static_cast<int>(r);
    for (size_t i = 0; i < s.fields.size(); ++i) {
      const Value& v = s.records[r][i];
      const int field = static_cast<int>(i);
      if (v.null && !rewrite) continue;
      if (s.fields[i].type == 'C') {
        DBFWriteStringAttribute(dbf, record, field, v.null ? "" : v.text.c_str());
      } else if (v.null) {
        DBFWriteNULLAttribute(dbf, record, field);
      } else {
        DBFWriteDoubleAttribute(dbf, record, field, v.number);
      }
    }
  }
}

void BM_AppendShapelib(benchmark::State& state) {
  const Source& s = TheSource();
  const fs::path file = Target("shapelib");
  for (auto _ : state) {
    DBFHandle dbf = DBFCreate(file.c_str());
    if (!dbf) std::abort();
    for (const Field& f : s.fields)
      if (DBFAddNativeFieldType(dbf, f.name.c_str(), f.type, f.length, f.decimals) < 0) std::abort();
    WriteShapelib(dbf, s, false);
    DBFClose(dbf);
  }
  Finish(state);
}

void BM_RewriteShapelib(benchmark::State& state) {
  const Source& s = TheSource();
  const fs::path file = Target("shapelib");
  for (auto _ : state) {
    state.PauseTiming();
    fs::copy_file(s.file, file, fs::copy_options::overwrite_existing);
    state.ResumeTiming();
    DBFHandle dbf = DBFOpen(file.c_str(), "rb+");
    if (!dbf) std::abort();
    WriteShapelib(dbf, s, true);
    DBFClose(dbf);
  }
  Finish(state);
}
#endif

void BM_AppendEngine(benchmark::State& state) { AppendEngine(state, false); }
void BM_AppendEngineOneByOne(benchmark::State& state) { AppendEngine(state, true); }
void BM_RewriteEngine(benchmark::State& state) { RewriteEngine(state, false); }
void BM_RewriteEngineOneByOne(benchmark::State& state) { RewriteEngine(state, true); }
void BM_AppendDataset(benchmark::State& state) { AppendDataset(state, false); }
void BM_AppendDatasetWriter(benchmark::State& state) { AppendDataset(state, true); }
void BM_RewriteDataset(benchmark::State& state) { RewriteDataset(state, false); }
void BM_RewriteDatasetWriter(benchmark::State& state) { RewriteDataset(state, true); }

#define WRITE_BENCHMARK(fn, name) \
  BENCHMARK(fn)->Name(name)->Iterations(1)->Repetitions(3)->ReportAggregatesOnly(true)->Unit(benchmark::kMillisecond)
WRITE_BENCHMARK(BM_WriteBytes, "Write/Bytes");
WRITE_BENCHMARK(BM_AppendEngine, "Append/Engine");
WRITE_BENCHMARK(BM_AppendEngineOneByOne, "Append/EngineOneByOne");
WRITE_BENCHMARK(BM_AppendDataset, "Append/Dataset");
WRITE_BENCHMARK(BM_AppendDatasetWriter, "Append/DatasetWriter");
WRITE_BENCHMARK(BM_RewriteEngine, "Rewrite/Engine");
WRITE_BENCHMARK(BM_RewriteEngineOneByOne, "Rewrite/EngineOneByOne");
WRITE_BENCHMARK(BM_RewriteDataset, "Rewrite/Dataset");
WRITE_BENCHMARK(BM_RewriteDatasetWriter, "Rewrite/DatasetWriter");
#ifdef JIDELNA_SHAPELIB
WRITE_BENCHMARK(BM_AppendShapelib, "Append/Shapelib");
WRITE_BENCHMARK(BM_RewriteShapelib, "Rewrite/Shapelib");
#endif

}  // namespace
}  // namespace jidelna

BENCHMARK_MAIN();

// Writes the seed corpus of fuzz_table into the folder given: the engine tests' damaged tables and memo
// files, and tables of every field kind and level built through the engine, each as a fuzz_table input.
//
//   make_table_seeds FOLDER
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "dbf/fuzz/table_input.h"
#include "tests/dbf/fixtures/malformed.h"

using namespace jidelna;
using namespace jidelna::test;
using jidelna::fuzz::TableInput;

namespace {

// Bytes as a string, the form TableInput holds.
std::string Text(const Bytes& bytes) { return std::string(bytes.begin(), bytes.end()); }
uint8_t Options(int bits) { return static_cast<uint8_t>(bits); }

// Level 3 to 5 tables hold C, N, D and L; level 7 adds I, + , @ and O.
Bytes BuiltTable(const std::string& folder, int level) {
  // The first six fields are in the order of the row columns below, which the loop relies on.
  const std::string path = folder + "/built.dbf";
  std::vector<FieldDef> fields = {{"ID", ftBCD, 0, 5},    {"JMENO", ftString, 12}, {"SAZBA", ftBCD, 2, 8},
                                  {"DATUM", ftDate},      {"OK", ftBoolean},       {"KC", ftFloat}};
  if (level == 7) {
    fields.push_back({"POCET", ftInteger});
    fields.push_back({"PORADI", ftAutoInc});
    fields.push_back({"KDY", ftDateTime});
  }
  // A failed create throws and ends the program with no seeds written.
  if (CreateTable(path, fields, level) != 0) throw std::runtime_error("create");
  {
    // The block ends the Table before ReadBytes reads the file back.
    Table t(path);
    // The third row is mostly blank, so blank fields of every kind are in the seeds.
    const char* rows[][6] = {{"1", "Novak", "12.5", "20240305", "T", "-3.25"},
                             {"2", "Dvorak", "", "20231231", "F", "1e9"},
                             {"3", "", "0", "", "", ""}};
    for (const auto& row : rows) {
      Bytes record = t.NewRecord();
      for (int i = 0; i < 6; ++i) t.Set(record, fields[static_cast<size_t>(i)].name, row[i]);
      if (level == 7) {
        // The day number times 86400000 (milliseconds in a day) plus 3600000 (one hour), written
        // raw like the int32 count, since the text columns cover only the first six fields.
        const double when = DateToDayNumber(EncodeDate(2024, 3, 5)) * 86400000.0 + 3600000.0;
        t.H()->Header()->FindField("KDY")->SetData(&when, record.data());
        const int32_t count = 7;
        t.H()->Header()->FindField("POCET")->SetData(&count, record.data());
      }
      DbfAppendRecord(t.H(), record.data());
    }
    // Record 2 is deleted, so the show-deleted option has a record to show.
    DbfSetRecNo(t.H(), 2);
    DbfDeleteRecord(t.H());
  }
  return ReadBytes(path);
}

// The value a fuzzer found overflowing the day number, in a level 7 date-time field.
Bytes DateTimeOverflow(const std::string& folder) {
  const std::string path = folder + "/overflow.dbf";
  if (CreateTable(path, {{"KDY", ftDateTime}}, 7) != 0) throw std::runtime_error("create");
  {
    Table t(path);
    Bytes record = t.NewRecord();
    const double stored = 1.28055e+66;
    t.H()->Header()->GetField(0)->SetData(&stored, record.data());
    DbfAppendRecord(t.H(), record.data());
  }
  return ReadBytes(path);
}

}  // namespace

int main(int argc, char** argv) {
  // Exit status 2 for a wrong call.
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_table_seeds FOLDER\n");
    return 2;
  }
  const std::filesystem::path out = argv[1];
  std::filesystem::create_directories(out);
  std::vector<TableInput> seeds;
  for (const MalformedTable& c : MalformedTables())
    seeds.push_back({0, 5, Text(c.bytes), "", "(QTY > 5) and (NAME = 'AB*')", "ABC"});
  for (const MalformedMemo& c : MemoCases())
    seeds.push_back({Options(fuzz::kShowDeleted), 5, Text(TableWithMemo(c.version, c.block)), Text(c.memo), "NOTE = ''", ""});
  TempDir dir;
  for (int level : {3, 4, 5, 7}) {
    const std::string table = Text(BuiltTable(dir.Path(), level));
    seeds.push_back({0, 5, table, "", "(ID >= 2) and (JMENO = 'N*') or OK", "Novak"});
    // Shared, show deleted, case-insensitive and 2 << kBufferShift, that is 3 records per block,
    // with code page 0.
    seeds.push_back({Options(fuzz::kShared | fuzz::kShowDeleted | fuzz::kCaseInsensitive | 2 << fuzz::kBufferShift), 0, table, "",
                     "DATUM > '01.01.2024'", "2"});
  }
  seeds.push_back({0, 5, Text(DateTimeOverflow(dir.Path())), "", "KDY > 0", "1"});

  int n = 0;
  for (const TableInput& seed : seeds) {
    char name[32];
    // Names run seed_001, seed_002 and on; a folder already holding seeds has them overwritten.
    std::snprintf(name, sizeof name, "seed_%03d", ++n);
    const std::string bytes = fuzz::EncodeTableInput(seed);
    std::ofstream(out / name, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  }
  std::printf("%d seeds in %s\n", n, out.string().c_str());
  return 0;
}

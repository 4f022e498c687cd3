// Feeds whole tables and memo files (table_input.h) through the engine and then through the dataset layer:
// open, every record read in every form, moves both ways, the filter, Locate, append, edit, delete and
// pack. Only the program's own errors (Exception) are expected; anything else is a finding.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "dbf/dataset/dataset_dbf.h"
#include "dbf/dbf_api.h"
#include "dbf/dbf_handle.h"
#include "dbf/fuzz/table_input.h"

using namespace jidelna;
using jidelna::fuzz::TableInput;

namespace {

// Set once by LLVMFuzzerInitialize and removed at exit; each input's files are written here.
std::string g_folder;

void WriteFile(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// The table beside both kinds of memo file, and nothing left from the input before.
void PutFiles(const TableInput& input) {
  // The error_code overloads keep a failed listing or removal from throwing.
  std::error_code error;
  // Clears the previous input's files, so a memo left from it cannot be read beside a table
  // without one.
  for (const auto& entry : std::filesystem::directory_iterator(g_folder, error))
    std::filesystem::remove(entry.path(), error);
  WriteFile(g_folder + "/t.dbf", input.table);
  // The memo goes under both extensions, so it is found whichever kind the table's header asks
  // for.
  if (!input.memo.empty()) {
    WriteFile(g_folder + "/t.dbt", input.memo);
    WriteFile(g_folder + "/t.fpt", input.memo);
  }
}

// Swallows only the program's own Exception; any other exception leaves the target and is a
// finding.
template <typename F>
void Guarded(F&& f) {
  try {
    f();
  } catch (const Exception&) {
  }
}

// ---- the engine --------------------------------------------------------------------------------------

void ReadEngineRecord(TDbfHandle* h, std::vector<uint8_t>& scratch) {
  TDsCustomHeader* header = h->Header();
  for (int i = 0; i < header->FieldCount(); ++i) {
    TDsCustomField* field = header->GetField(i);
    // The buffer gets 16 bytes beyond the field's length.
    scratch.assign(static_cast<size_t>(field->GetLength()) + 16, 0);
    bool isNull = true;
    // Each field is read into a buffer and then with none, and through every accessor whatever its
    // type; the results are dropped.
    DbfGetFieldData(h, i + 1, nullptr, scratch.data(), isNull);
    DbfGetFieldData(h, i + 1, nullptr, nullptr, isNull);
    field->IsNull();
    field->AsBoolean();
    field->AsFloat();
    field->AsInteger();
    field->AsString();
    field->AsDateTime();
    uint32_t size = 0;
    // Blobs are read only when they have content: once asking 8 bytes more than the size, once
    // from the middle for the whole size (size 10: offset 5, count 10), so both reads run past the
    // end.
    if (DbfGetBlobSize(h, nullptr, i + 1, size) == DBF_OK && size > 0) {
      std::vector<uint8_t> blob(size + 8);
      uint32_t got = 0;
      DbfReadBlob(h, nullptr, i + 1, 0, size + 8, blob.data(), got);
      DbfReadBlob(h, nullptr, i + 1, size / 2, size, blob.data(), got);
    }
  }
}

// Forward over every record, then back from the last for at most three steps.
void WalkEngine(TDbfHandle* h, std::vector<uint8_t>& record, std::vector<uint8_t>& scratch) {
  RecordInfo info;
  DbfFirst(h);
  while (DbfNext(h, record.data(), &info) == DBF_OK) ReadEngineRecord(h, scratch);
  DbfLast(h);
  for (int i = 0; i < 3 && DbfPrior(h, nullptr, &info) == DBF_OK; ++i) ReadEngineRecord(h, scratch);
}

void ThroughTheEngine(const TableInput& input, const std::string& path) {
  OpenParams params;
  // The top four bits give 1 to 16 records per block: options 0x25 gives 1 + 2 = 3.
  params.BufferRecords = 1 + (input.options >> fuzz::kBufferShift);
  params.showDeleted = (input.options & fuzz::kShowDeleted) ? 1 : 0;
  // The modulo keeps any byte a valid code page index.
  params.codePage = static_cast<uint8_t>(input.codePage % kCodePageCount);
  TDbfHandle* h = nullptr;
  // The third argument is false when kShared is set; a table that will not open ends the engine
  // pass.
  if (DbfOpenTable(path, false, !(input.options & fuzz::kShared), &params, h) != DBF_OK) return;
  const uint8_t options = input.options & (fuzz::kCaseInsensitive | fuzz::kPartialKey);
  std::vector<uint8_t> record(static_cast<size_t>(h->GetRecordLength()));
  std::vector<uint8_t> scratch;
  WalkEngine(h, record, scratch);

  // The walk runs again whether or not the filter was accepted.
  Guarded([&] { DbfSetFilter(h, input.filter, options); });
  WalkEngine(h, record, scratch);
  std::string names;
  std::vector<Variant> keys;
  for (int i = 0; i < h->Header()->FieldCount(); ++i) {
    names += (i ? ";" : "") + h->Header()->GetField(i)->GetName();
    keys.emplace_back(input.key);
  }
  DbfLocate(h, names, keys, options);
  // The filter is dropped before the edits, so the first record is reachable.
  DbfClearFilter(h);

  // A copy of the first record with every value set again from what was read, then the changes.
  DbfFirst(h);
  // The first record is copied value by value through the get and set calls, a null value passed
  // as nullptr; both the copy and the raw record are appended, then record 1 is overwritten with
  // the copy and deleted.
  if (DbfNext(h, record.data(), nullptr) == DBF_OK) {
    std::vector<uint8_t> copy(record.size());
    DbfInitRecord(h, copy.data());
    for (int i = 0; i < h->Header()->FieldCount(); ++i) {
      scratch.assign(static_cast<size_t>(h->Header()->GetField(i)->GetLength()) + 16, 0);
      bool isNull = true;
      DbfGetFieldData(h, i + 1, record.data(), scratch.data(), isNull);
      DbfSetFieldData(h, i + 1, copy.data(), isNull ? nullptr : scratch.data());
    }
    DbfAppendRecord(h, copy.data());
    DbfAppendRecord(h, record.data());
    DbfSetRecNo(h, 1);
    DbfUpdateRecord(h, copy.data());
    DbfDeleteRecord(h);
  }
  // Pack after the deletion; opened shared, pack is refused, and the walk still runs.
  DbfPackTable(h);
  WalkEngine(h, record, scratch);
  DbfCloseTable(h);
}

// ---- the dataset layer -------------------------------------------------------------------------------

void ReadDatasetRecord(TDsDbfTable& t) {
  // Each accessor has its own guard, so one that throws does not skip the others.
  for (int i = 0; i < t.FieldCount(); ++i) {
    TField& field = t.Fields(i);
    Guarded([&] { field.IsNull(); });
    Guarded([&] { field.Value(); });
    Guarded([&] { field.AsString(); });
    Guarded([&] { field.AsInteger(); });
    Guarded([&] { field.AsFloat(); });
    Guarded([&] { field.AsBoolean(); });
    Guarded([&] { field.AsDateTime(); });
    Guarded([&] { field.AsMoney(); });
    if (field.IsBlob()) Guarded([&] { t.CreateBlobStream(field, bmRead)->ReadAll(); });
  }
}

void WalkDataset(TDsDbfTable& t) {
  for (t.First(); !t.Eof(); t.Next()) ReadDatasetRecord(t);
  t.Last();
  // Prior runs after each step, so at most three records are read backwards from the last.
  for (int i = 0; i < 3 && !t.Bof(); ++i, t.Prior()) ReadDatasetRecord(t);
}

void ThroughTheDataset(const TableInput& input) {
  TDsDatabase database;
  database.SetDatabaseName(g_folder);
  TDsDbfTable t;
  t.SetName("DbfFuzz");
  t.SetDatabase(&database);
  t.SetTableName("t.dbf");
  // The same mapping of the input bytes as in the engine pass.
  t.SetExclusive(!(input.options & fuzz::kShared));
  t.SetShowDeleted(input.options & fuzz::kShowDeleted);
  t.SetCodePage(static_cast<CP_TYPE>(input.codePage % kCodePageCount));
  t.SetBufferRecords(1 + (input.options >> fuzz::kBufferShift));
  try {
    t.Open();
  } catch (const Exception&) {
    return;
  }
  Guarded([&] { WalkDataset(t); });

  // The input bits are masked with the dataset layer's own option bits.
  const uint8_t options = input.options & (loCaseInsensitive | loPartialKey);
  Guarded([&] {
    t.SetFilterOptions(options);
    t.SetFilter(input.filter);
    t.SetFiltered(true);
    WalkDataset(t);
  });
  // A separate guard, so the filter is switched off even when the block above threw.
  Guarded([&] { t.SetFiltered(false); });
  std::string names;
  std::vector<Variant> keys;
  for (int i = 0; i < t.FieldCount(); ++i) {
    names += (i ? ";" : "") + t.Fields(i).FieldName();
    keys.emplace_back(input.key);
  }
  // Locate and Lookup need at least one field; Lookup asks for the first field's value.
  if (!names.empty()) {
    Guarded([&] { t.Locate(names, keys, options); });
    Guarded([&] { t.Lookup(names, keys, t.Fields(0).FieldName()); });
  }

  // A new record with the first record's values, an edit of the first record, a deletion, the pack.
  Guarded([&] {
    t.First();
    if (t.Eof()) return;
    // The first record's values are taken before Append; a value that throws stays an empty
    // Variant.
    std::vector<Variant> values;
    for (int i = 0; i < t.FieldCount(); ++i) {
      Variant value;
      Guarded([&] { value = t.Fields(i).Value(); });
      values.push_back(value);
    }
    t.Append();
    for (int i = 0; i < t.FieldCount(); ++i) Guarded([&] { t.Fields(i).SetValue(values[static_cast<size_t>(i)]); });
    Guarded([&] { t.Post(); });
    // A failed Post leaves the table editing; Cancel returns it to browsing before First and Edit.
    if (t.State() != dsBrowse) t.Cancel();
    t.First();
    t.Edit();
    for (int i = 0; i < t.FieldCount(); ++i)
      Guarded([&] { t.Fields(i).SetAsString(t.Fields(i).AsString()); });
    Guarded([&] { t.Post(); });
    if (t.State() != dsBrowse) t.Cancel();
    t.Delete();
  });
  Guarded([&] { t.PackTable(); });
  Guarded([&] {
    t.Refresh();
    WalkDataset(t);
  });
  t.Close();
}

}  // namespace

// /dev/shm, where present, keeps the files written for every input in memory instead of on disk.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
  const std::filesystem::path base =
      std::filesystem::is_directory("/dev/shm") ? "/dev/shm" : std::filesystem::temp_directory_path();
  g_folder = (base / ("jidelna_fuzz_table_" + std::to_string(getpid()))).string();
  std::filesystem::create_directories(g_folder);
  // A capture-less lambda converts to the function pointer atexit takes; the folder is removed
  // whatever it holds.
  std::atexit([] {
    std::error_code error;
    std::filesystem::remove_all(g_folder, error);
  });
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const TableInput input = fuzz::DecodeTableInput(data, size);
  // The engine pass appends, deletes and packs, so the files are written again before the dataset
  // pass gets the input's own bytes.
  PutFiles(input);
  ThroughTheEngine(input, g_folder + "/t.dbf");
  PutFiles(input);
  ThroughTheDataset(input);
  return 0;
}

// Feeds arbitrary filter texts to the tokenizer and evaluator over a small table of every field kind,
// and arbitrary texts and patterns to the wildcard match. Input: one option byte, then the text; the part
// after the first NUL is also a Locate key.
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <unistd.h>
#include <string>
#include <vector>

#include "dbf/dbf_api.h"
#include "dbf/dbf_handle.h"
#include "dbf/filter_cursor.h"
#include "dbf/filter_parser.h"

using namespace jidelna;

namespace {

// Built once by BuildTable and shared by every input; while it is null, each input returns at
// once.
TDbfHandle* table = nullptr;

// fieldNo counts from 1, as the calls below do with KARTA as field 1; the value goes into the
// record buffer only, and the table sees it at DbfAppendRecord.
void SetText(TDbfHandle* h, std::vector<uint8_t>& record, int fieldNo, const char* text) {
  DbfSetFieldData(h, fieldNo, record.data(), text);
}

void BuildTable() {
  // The process id in the folder name gives fuzzing processes running side by side their own table
  // file.
  const std::string dir = (std::filesystem::temp_directory_path() / ("jidelna_fuzz_" + std::to_string(getpid()))).string();
  std::filesystem::create_directories(dir);
  const std::string path = dir + "/t.dbf";
  OpenParams params;
  params.create = 1;
  {
    // The creator lives only in this block, so it is gone before DbfOpenTable opens the same file.
    auto creator = TDbfHandle::CreateNew(path, &params);
    creator->AddFieldDef("KARTA", ftString, false, 0, 10);
    creator->AddFieldDef("KC", ftFloat, false, 0, 0);
    creator->AddFieldDef("ID", ftFloat, false, 0, 0);  // N: a float field
    creator->AddFieldDef("OK", ftBoolean, false, 0, 0);
    creator->AddFieldDef("DATUM", ftDate, false, 0, 0);
    // A field named like the AND operator, so the tokenizer meets a field name that is also a
    // keyword.
    creator->AddFieldDef("AND", ftString, false, 0, 3);
    creator->FinishCreate();
  }
  DbfOpenTable(path, false, false, nullptr, table);
  std::vector<uint8_t> record(static_cast<size_t>(table->GetRecordLength()));
  // Three records: the first two filled below, the third left as DbfInitRecord made it, so blank
  // fields are read too.
  for (int i = 0; i < 3; ++i) {
    DbfInitRecord(table, record.data());
    if (i < 2) {
      // Record 0 holds "*", "?" and a quote, the characters the matching and the tokenizer treat
      // specially; record 1 holds bytes above 127.
      SetText(table, record, 1, i == 0 ? "AB*?'x" : "\x9E\xE1" "ba");
      const double kc = i == 0 ? -12.5 : 1e300;
      DbfSetFieldData(table, 2, record.data(), &kc);
      // 2147483647 is the largest int32.
      const double id = i == 0 ? 2147483647 : -7;
      DbfSetFieldData(table, 3, record.data(), &id);
      const int16_t ok = i == 0 ? -1 : 0;
      DbfSetFieldData(table, 4, record.data(), &ok);
      const int32_t day = DateToDayNumber(TDateTime(45356));
      DbfSetFieldData(table, 5, record.data(), &day);
      SetText(table, record, 6, "1");
    }
    DbfAppendRecord(table, record.data());
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  BuildTable();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0 || !table) return 0;
  // Only the two option bits of the language are kept (case-insensitive and whole strings).
  const uint8_t options = data[0] & 3;
  const std::string input(reinterpret_cast<const char*>(data + 1), size - 1);
  // The key is what follows the first NUL, empty without one: option 0x01, then "A=1", NUL, "x"
  // gives text "A=1" and key "x".
  const size_t nul = input.find('\0');
  const std::string text = input.substr(0, nul);
  const std::string key = nul == std::string::npos ? std::string() : input.substr(nul + 1);

  TDsDbParser parser(table);
  parser.SetOptions(options);
  parser.SetExpression(text);
  std::vector<uint8_t> record(static_cast<size_t>(table->GetRecordLength()));
  // Each record is evaluated and the value dropped; only a crash or sanitizer report counts.
  DbfFirst(table);
  while (DbfNext(table, record.data(), nullptr) == DBF_OK) parser.Evaluate();

  WildcardMatch(text, key, options & 1);
  // Only the program's own Exception is expected here; anything else reaches the fuzzer.
  try {
    DbfSetFilter(table, text, options);
  } catch (const Exception&) {
  }
  // The same key for four fields of different kinds, the names in lower case against the
  // upper-case field names.
  DbfLocate(table, "karta;kc;ok;datum", std::vector<Variant>{key, key, key, key}, options);
  // The table outlives this input, so the filter must not carry over to the next one.
  DbfClearFilter(table);
  return 0;
}

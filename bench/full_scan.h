#pragma once
// One full decode of a table through the engine: every field of every visible record, as dbfscan times it
// and as the run benchmarks take it for the floor of a run (the least a run over the table can cost).
#include <cstdint>
#include <string>
#include <vector>

#include "dbf/dbf_api.h"
#include "dbf/dbf_handle.h"

namespace jidelna {

struct ScanCount {
  int64_t records = 0;
  int64_t nulls = 0;
  int fields = 0;
};

// Reads every field of every record of the open table from where it stands.
inline ScanCount ScanOpenTable(TDbfHandle* handle) {
  const TDsCustomHeader& header = *handle->Header();
  ScanCount count;
  count.fields = header.FieldCount();
  std::vector<const TDsCustomField*> fields;
  for (int i = 0; i < header.FieldCount(); ++i) fields.push_back(header.GetField(i));
  alignas(8) uint8_t value[272];
  while (DbfNext(handle, nullptr, nullptr) == 0) {
    ++count.records;
    const uint8_t* record = handle->CurrentRecord();
    for (const TDsCustomField* field : fields) {
      bool isNull = true;
      field->GetData(record, value, isNull);
      count.nulls += isNull;
    }
  }
  return count;
}

// Opens the file read-only, scans it and closes it; false when it cannot be opened.
inline bool ScanTableFile(const std::string& file, ScanCount& count) {
  TDbfHandle* handle = nullptr;
  if (DbfOpenTable(file, true, false, nullptr, handle) != 0) return false;
  count = ScanOpenTable(handle);
  DbfCloseTable(handle);
  return true;
}

}  // namespace jidelna

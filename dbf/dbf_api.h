#pragma once
// The engine's flat interface: every function takes a handle (or the variable that holds it) and returns a
// one-byte result code (DbfResult). The dataset component is the only caller and turns every non-zero code
// into an exception through RaiseDbfError.
//
// Value buffers are in the dataset framework's record-buffer forms: ftString NUL-terminated cp1250 text
// (field length + 1 bytes), ftInteger/ftAutoInc int32_t, ftSmallint int16_t, ftWord uint16_t, ftBoolean
// int16_t (-1 true, 0 false), ftFloat/ftCurrency double, ftDate int32_t day number (1.1.0001 = 1),
// ftDateTime double (day number * 86400000 + ms of the day), blob types int32_t block number; the types
// whose bytes are handed over undecoded (G, T, Y and the types the engine does not know) the field's bytes.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "dbf/engine_types.h"
#include "dbf/variant.h"

namespace jidelna {

class TDbfHandle;

uint8_t DbfOpenTable(const std::string& path, bool readOnly, bool exclusive, const OpenParams* params,
                     TDbfHandle*& handle);
uint8_t DbfCloseTable(TDbfHandle*& handle);

uint8_t DbfFirst(TDbfHandle* handle);
uint8_t DbfLast(TDbfHandle* handle);
uint8_t DbfGetRecNo(TDbfHandle* handle, int32_t& recNo);
uint8_t DbfSetRecNo(TDbfHandle* handle, int32_t recNo);
uint8_t DbfNext(TDbfHandle* handle, uint8_t* buffer, RecordInfo* info);
uint8_t DbfPrior(TDbfHandle* handle, uint8_t* buffer, RecordInfo* info);
uint8_t DbfGetCurrent(TDbfHandle* handle, uint8_t* buffer, RecordInfo* info);

// May throw Exception("Invalid filter expression.").
uint8_t DbfSetFilter(TDbfHandle* handle, const std::string& text, uint8_t options);
uint8_t DbfClearFilter(TDbfHandle* handle);

uint8_t DbfInitRecord(TDbfHandle* handle, uint8_t* buffer);
uint8_t DbfAppendRecord(TDbfHandle* handle, const uint8_t* buffer);
uint8_t DbfInsertRecord(TDbfHandle* handle, const uint8_t* buffer);
uint8_t DbfUpdateRecord(TDbfHandle* handle, const uint8_t* buffer);
// The current record edited from `original` into `edited`: on a shared table only the fields changed go over
// the record as the file holds it under its lock (TDsCustomHandle::UpdateEdited).
uint8_t DbfUpdateEdited(TDbfHandle* handle, const uint8_t* original, const uint8_t* edited);
// Many records at once: `count` record images one after another (TDsCustomHandle::AppendRecords and
// UpdateRecords).
uint8_t DbfAppendRecords(TDbfHandle* handle, const uint8_t* records, int32_t count);
uint8_t DbfUpdateRecords(TDbfHandle* handle, int32_t first, const uint8_t* records, int32_t count);
// Every record of the table replaced by the `count` images, the file rewritten whole (TDbfHandle::ReplaceRecords).
uint8_t DbfReplaceRecords(TDbfHandle* handle, const uint8_t* records, int32_t count);

// Changes records in place, reading them again under their locks (TDsCustomHandle::ChangeRecords).
uint8_t DbfChangeRecords(TDbfHandle* handle, int32_t first, int32_t count, uint8_t* images,
                         const std::function<void(uint8_t*)>& change);
uint8_t DbfDeleteRecord(TDbfHandle* handle);
uint8_t DbfRecordCount(TDbfHandle* handle, int32_t& count);

// Locate options: bit 0 case-insensitive, bit 1 partial key. Field names are separated by ";".
uint8_t DbfLocate(TDbfHandle* handle, const std::string& fieldNames, const Variant& keyValue, uint8_t options);
uint8_t DbfLocate(TDbfHandle* handle, const std::string& fieldNames, const std::vector<Variant>& keyValues,
                  uint8_t options);

// Field number from 1; record nullptr = the handle's current record; value nullptr = null (set) or
// only the null flag (get).
uint8_t DbfGetFieldData(TDbfHandle* handle, int fieldNo, const uint8_t* record, void* value, bool& isNull);
uint8_t DbfSetFieldData(TDbfHandle* handle, int fieldNo, uint8_t* record, const void* value);

uint8_t DbfGetBlobSize(TDbfHandle* handle, const uint8_t* record, int fieldNo, uint32_t& size);
uint8_t DbfReadBlob(TDbfHandle* handle, const uint8_t* record, int fieldNo, uint32_t offset, uint32_t count,
                    void* destination, uint32_t& bytesRead);
// Memo writing is not supported: these succeed without effect.
uint8_t DbfOpenBlob(TDbfHandle* handle, const uint8_t* record, int fieldNo);
uint8_t DbfWriteBlob(TDbfHandle* handle, const uint8_t* record, int fieldNo, uint32_t offset, uint32_t count,
                     const void* source);
uint8_t DbfTruncateBlob(TDbfHandle* handle, const uint8_t* record, int fieldNo, uint32_t size);
uint8_t DbfFreeBlob(TDbfHandle* handle, const uint8_t* record, int fieldNo);

uint8_t DbfPackTable(TDbfHandle* handle);
uint8_t DbfZapTable(TDbfHandle* handle);

}  // namespace jidelna

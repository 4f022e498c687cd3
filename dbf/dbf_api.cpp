/*
 * Gives the dataset component one function per engine operation. Each function hands the call on
 * to a TDbfHandle (or its header or memo reader) and turns a null handle into DBF_INVALID_HANDLE.
 * DbfOpenTable and DbfCloseTable own the handle through the caller's pointer variable: open fills
 * it only on success, and close deletes it and sets it to null. Memo writing is accepted without
 * effect.
 */
#include "dbf/dbf_api.h"

#include "dbf/dbf_handle.h"

namespace jidelna {

// One uint8_t constant, so the conditional expressions below have a single result type.
constexpr uint8_t kNoHandle = DBF_INVALID_HANDLE;

uint8_t DbfOpenTable(const std::string& path, bool readOnly, bool exclusive, const OpenParams* params,
                     TDbfHandle*& handle) {
  // A variable that still holds a handle is refused, so an open table is never overwritten and
  // lost.
  if (handle) return DBF_INVALID_HANDLE;
  auto opened = std::make_unique<TDbfHandle>(path, readOnly, exclusive, params);
  // The handle reports its opening through LastResult. On failure the unique_ptr destroys it and
  // the caller's variable stays null.
  if (const uint8_t r = opened->LastResult()) return r;
  handle = opened.release();
  return DBF_OK;
}

uint8_t DbfCloseTable(TDbfHandle*& handle) {
  if (!handle) return DBF_INVALID_HANDLE;
  // Set to null after deleting, so a second close gives DBF_INVALID_HANDLE.
  delete handle;
  handle = nullptr;
  return DBF_OK;
}

uint8_t DbfFirst(TDbfHandle* handle) { return handle ? handle->First() : kNoHandle; }
uint8_t DbfLast(TDbfHandle* handle) { return handle ? handle->Last() : kNoHandle; }

uint8_t DbfGetRecNo(TDbfHandle* handle, int32_t& recNo) {
  if (!handle) return DBF_INVALID_HANDLE;
  recNo = handle->Position();
  return DBF_OK;
}

uint8_t DbfSetRecNo(TDbfHandle* handle, int32_t recNo) {
  return handle ? handle->SetRecNo(recNo) : kNoHandle;
}

uint8_t DbfNext(TDbfHandle* handle, uint8_t* buffer, RecordInfo* info) {
  return handle ? handle->Next(buffer, info) : kNoHandle;
}
uint8_t DbfPrior(TDbfHandle* handle, uint8_t* buffer, RecordInfo* info) {
  return handle ? handle->Prior(buffer, info) : kNoHandle;
}
uint8_t DbfGetCurrent(TDbfHandle* handle, uint8_t* buffer, RecordInfo* info) {
  return handle ? handle->GetCurrent(buffer, info) : kNoHandle;
}

uint8_t DbfInitRecord(TDbfHandle* handle, uint8_t* buffer) {
  return handle ? handle->InitRecord(buffer) : kNoHandle;
}

uint8_t DbfAppendRecord(TDbfHandle* handle, const uint8_t* buffer) {
  if (!handle) return DBF_INVALID_HANDLE;
  // A header or end byte that did not reach the disk is reported too.
  return handle->Append(buffer, true);
}

// An insert is an append: new records always go to the end of the table.
uint8_t DbfInsertRecord(TDbfHandle* handle, const uint8_t* buffer) { return DbfAppendRecord(handle, buffer); }

uint8_t DbfUpdateRecord(TDbfHandle* handle, const uint8_t* buffer) {
  return handle ? handle->Update(buffer) : kNoHandle;
}

uint8_t DbfUpdateEdited(TDbfHandle* handle, const uint8_t* original, const uint8_t* edited) {
  return handle ? handle->UpdateEdited(original, edited) : kNoHandle;
}

uint8_t DbfAppendRecords(TDbfHandle* handle, const uint8_t* records, int32_t count) {
  return handle ? handle->AppendRecords(records, count) : kNoHandle;
}

uint8_t DbfUpdateRecords(TDbfHandle* handle, int32_t first, const uint8_t* records, int32_t count) {
  return handle ? handle->UpdateRecords(first, records, count) : kNoHandle;
}

uint8_t DbfReplaceRecords(TDbfHandle* handle, const uint8_t* records, int32_t count) {
  return handle ? handle->ReplaceRecords(records, count) : kNoHandle;
}

uint8_t DbfChangeRecords(TDbfHandle* handle, int32_t first, int32_t count, uint8_t* images,
                         const std::function<void(uint8_t*)>& change) {
  return handle ? handle->ChangeRecords(first, count, images, change) : kNoHandle;
}

uint8_t DbfDeleteRecord(TDbfHandle* handle) { return handle ? handle->Delete(true) : kNoHandle; }

uint8_t DbfRecordCount(TDbfHandle* handle, int32_t& count) {
  if (!handle) return DBF_INVALID_HANDLE;
  // Records marked deleted are left out of the count.
  count = handle->GetRecordCount() - handle->GetDeletedCount();
  return DBF_OK;
}

uint8_t DbfGetFieldData(TDbfHandle* handle, int fieldNo, const uint8_t* record, void* value, bool& isNull) {
  if (!handle) return DBF_INVALID_HANDLE;
  // fieldNo counts from 1 and the header's fields from 0. The result of GetData is not passed on:
  // callers read isNull.
  handle->Header()->GetField(fieldNo - 1)->GetData(record, value, isNull);
  return DBF_OK;
}

uint8_t DbfSetFieldData(TDbfHandle* handle, int fieldNo, uint8_t* record, const void* value) {
  if (!handle) return DBF_INVALID_HANDLE;
  return handle->Header()->GetField(fieldNo - 1)->SetData(value, record);
}

uint8_t DbfGetBlobSize(TDbfHandle* handle, const uint8_t* record, int fieldNo, uint32_t& size) {
  if (!handle) return DBF_INVALID_HANDLE;
  size = 0;
  // A table without a memo reader answers DBF_CANNOT_SEEK, with size 0.
  return handle->Blob() ? handle->Blob()->DbfGetBlobSize(fieldNo, record, size) : uint8_t{DBF_CANNOT_SEEK};
}

uint8_t DbfReadBlob(TDbfHandle* handle, const uint8_t* record, int fieldNo, uint32_t offset, uint32_t count,
                    void* destination, uint32_t& bytesRead) {
  if (!handle) return DBF_INVALID_HANDLE;
  // Zeroed first, so bytesRead is 0 after any failure.
  bytesRead = 0;
  return handle->Blob() ? handle->Blob()->DbfReadBlob(fieldNo, record, offset, count, destination, bytesRead)
                        : uint8_t{DBF_CANNOT_SEEK};
}

// These do nothing and report success, so a memo write leaves the memo file unchanged.
uint8_t DbfOpenBlob(TDbfHandle*, const uint8_t*, int) { return DBF_OK; }
uint8_t DbfWriteBlob(TDbfHandle*, const uint8_t*, int, uint32_t, uint32_t, const void*) { return DBF_OK; }
uint8_t DbfTruncateBlob(TDbfHandle*, const uint8_t*, int, uint32_t) { return DBF_OK; }
uint8_t DbfFreeBlob(TDbfHandle*, const uint8_t*, int) { return DBF_OK; }

uint8_t DbfPackTable(TDbfHandle* handle) { return handle ? handle->Pack() : kNoHandle; }
uint8_t DbfZapTable(TDbfHandle* handle) { return handle ? handle->Zap() : kNoHandle; }

}  // namespace jidelna

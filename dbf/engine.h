#pragma once
// The abstract engine: a field, a table header and a cursor over one open table, without naming a file
// format. The DBF back end (dbf_handle.h) implements them.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "dbf/code_pages.h"
#include "dbf/datetime.h"
#include "dbf/engine_types.h"
#include "dbf/file_io.h"
#include "dbf/filter_parser.h"

namespace jidelna {

class TDsCustomHeader;
class TDsCustomHandle;

// The open-database object of the connection component.
class TDsDbHandle {
 public:
  explicit TDsDbHandle(std::string directory) : directory_(std::move(directory)) {}
  const std::string& Directory() const { return directory_; }

 private:
  std::string directory_;
};

class TDsCustomIndex {
 public:
  virtual ~TDsCustomIndex() = default;
};

class TDsCustomField {
 public:
  explicit TDsCustomField(TDsCustomHeader* header) : header_(header) {}
  virtual ~TDsCustomField() = default;
  TDsCustomField(const TDsCustomField&) = delete;
  TDsCustomField& operator=(const TDsCustomField&) = delete;

  TDsCustomHeader* Header() const { return header_; }
  uint16_t FieldNo() const { return fieldNo_; }  // from 1
  void SetFieldNo(uint16_t n) { fieldNo_ = n; }
  uint16_t Offset() const { return offset_; }  // in the record, the flag byte being offset 0
  void SetOffset(uint16_t o) { offset_ = o; }

  virtual int GetDecimals() const = 0;
  virtual std::string GetName() const = 0;
  virtual char GetNativeType() const = 0;
  virtual int GetLength() const = 0;
  virtual TFieldType GetDataType() const = 0;
  virtual void SetDecimals(int decimals) = 0;
  virtual void SetName(const std::string& name) = 0;
  virtual void SetNativeType(char type) = 0;
  virtual void SetLength(int length) = 0;
  virtual void SetDataType(TFieldType type) = 0;

  // Decodes the field of `record` (nullptr = the handle's current record) into `value` (nullptr = only the
  // null flag) in the record-buffer form of its dataset type. Returns false when nothing was delivered
  // (a null, or content such as an impossible date that gives no value).
  virtual bool GetData(const uint8_t* record, void* value, bool& isNull) const = 0;
  // Encodes `value` (nullptr = null) into `record` (nullptr = the current record). Result: engine code.
  virtual uint8_t SetData(const void* value, uint8_t* record) = 0;
  // Fills a new descriptor from a field definition by the create mapping.
  virtual void Define(const std::string& name, TFieldType type, bool required, int precision, int size) = 0;
  int GetBufferSize() const;

  // Values of the handle's current record.
  bool AsBoolean() const;
  double AsFloat() const;
  int32_t AsInteger() const;
  std::string AsString() const;
  TDateTime AsDateTime() const;
  bool IsNull() const;

 private:
  TDsCustomHeader* header_;
  uint16_t fieldNo_ = 0;
  uint16_t offset_ = 0;
};

class TDsCustomHeader {
 public:
  explicit TDsCustomHeader(TDsCustomHandle* owner) : owner_(owner) {}
  virtual ~TDsCustomHeader() = default;
  TDsCustomHeader(const TDsCustomHeader&) = delete;
  TDsCustomHeader& operator=(const TDsCustomHeader&) = delete;

  TDsCustomHandle* Owner() const { return owner_; }
  File* GetFile() const;

  virtual uint8_t OpenHeader() = 0;
  virtual uint8_t ReadHeader() = 0;
  virtual uint8_t ReadFields() = 0;
  virtual uint8_t WriteAll() = 0;
  virtual uint8_t WriteHeader() = 0;
  virtual uint8_t WriteFields() = 0;
  virtual int32_t GetHeaderLength() const = 0;
  virtual void SetHeaderLength(int32_t length) = 0;
  virtual int32_t GetDeletedCount() const { return 0; }
  virtual void SetDeletedCount(int32_t) {}
  virtual int32_t GetRecordLength() const = 0;
  virtual void SetRecordLength(int32_t length) = 0;
  virtual int32_t GetRecordCount() const = 0;
  virtual void SetRecordCount(int32_t count) = 0;
  // Takes the record count from the file, where another program sharing the table may have raised it since
  // the header was read. Called under the header lock.
  virtual uint8_t RereadRecordCount() { return DBF_OK; }
  // The end-of-file mark after the last record, in formats that have one.
  virtual uint8_t WriteTerminators() { return DBF_OK; }
  // The byte of that mark; -1 in formats without one.
  virtual int EndOfFileByte() const { return -1; }
  virtual int32_t GetBaseSize() const = 0;
  virtual bool IsEncrypted() const = 0;
  virtual bool HasProductionIndex() const = 0;
  virtual uint8_t SeekToFields() = 0;
  virtual void InitNewHeader() = 0;
  virtual void RecalcOffsets() = 0;
  virtual bool IsValidVersion() const = 0;
  virtual bool IsTypeSupported(TFieldType type) const = 0;
  uint8_t SeekToStart();

  int FieldCount() const { return static_cast<int>(fields_.size()); }
  // 0-based; throws std::out_of_range for a position outside the list.
  TDsCustomField* GetField(int index0) const;
  void AddField(std::unique_ptr<TDsCustomField> field);
  // Case-insensitive; nullptr when absent.
  TDsCustomField* FindField(const std::string& name) const;
  int IndexCount() const { return 0; }
  void ClearLists() { fields_.clear(); }

 private:
  TDsCustomHandle* owner_;
  std::vector<std::unique_ptr<TDsCustomField>> fields_;
};

// A cursor over one open table: position, block cache of records, filter.
class TDsCustomHandle {
 public:
  TDsCustomHandle(const std::string& path, bool readOnly, bool exclusive, const OpenParams* params);
  virtual ~TDsCustomHandle();
  TDsCustomHandle(const TDsCustomHandle&) = delete;
  TDsCustomHandle& operator=(const TDsCustomHandle&) = delete;

  virtual int32_t GetDeletedCount() const = 0;
  virtual int32_t GetRecordCount() const = 0;
  virtual int32_t GetRecordLength() const = 0;
  virtual uint8_t GetRecordStatus(const uint8_t* record) const = 0;  // 3 deleted, 0 live
  virtual uint8_t WriteRecordStatus(uint8_t status) = 0;             // at the current file position
  virtual void SetStatusByte(uint8_t& flag, uint8_t status) const = 0;

  void SetTableLevel(int16_t level) { tableLevel_ = level; }
  int16_t TableLevel() const { return tableLevel_; }
  bool MatchesFilter();
  int64_t RecordOffset(int32_t n) const;
  void SetCachedDeleted(int32_t n);
  void ClearCachedDeleted(int32_t n);

  uint8_t First();
  uint8_t Last();
  uint8_t SetRecNo(int32_t n);
  int32_t Position() const { return position_; }
  // buffer may be nullptr: the record is then only made current.
  uint8_t GetCurrent(uint8_t* buffer, RecordInfo* info);
  uint8_t Next(uint8_t* buffer, RecordInfo* info);
  uint8_t Prior(uint8_t* buffer, RecordInfo* info);
  // The writes of a table opened shared lock its header (appends, and deletions that write the header) and
  // the record in the file for as long as they write, and an append re-reads the record count under the lock,
  // so that programs appending to one table side by side never write over each other's records.
  // writeHeader: the header and the end-of-file mark are written too (a shared table's always are).
  uint8_t Append(const uint8_t* buffer, bool writeHeader);
  // Appends `count` record images lying one after another. A table held exclusively takes them in one write,
  // followed once by the header and the end-of-file mark; a shared table appends them one by one as Append
  // does, under its locks, so that another program's appends in between are kept.
  uint8_t AppendRecords(const uint8_t* records, int32_t count);
  // Rewrites the `count` records from number `first` on with the images given, in one write (on a shared
  // table under the locks of those records, taken together). The position stays.
  uint8_t UpdateRecords(int32_t first, const uint8_t* records, int32_t count);
  // Changes the `count` records from number `first` on in place: under their locks (a shared table's, taken
  // together) it reads them again from the file into `images`, lets `change` edit them there and writes them
  // back in one write, so that what another program wrote into them before the locks were taken is kept.
  // `images` holds `count` records. The position stays.
  uint8_t ChangeRecords(int32_t first, int32_t count, uint8_t* images, const std::function<void(uint8_t*)>& change);
  uint8_t Update(const uint8_t* buffer);
  // Writes the current record as edited from `original` into `edited`. On a shared table only the fields
  // whose bytes differ between the two go over the record read again under its lock, so that what another
  // program wrote into its other fields since `original` was read stays; a table held exclusively has no
  // other writer and takes `edited` whole, as Update does.
  uint8_t UpdateEdited(const uint8_t* original, const uint8_t* edited);
  uint8_t Delete(bool writeHeader);
  uint8_t Undelete(bool writeHeader);
  int GetBookmarkSize() const { return 4; }
  bool IsEncrypted() const;

  bool IsCached(int32_t n) const;
  uint8_t CopyFromCache(int32_t n, uint8_t* buffer);
  void CopyToCache(int32_t n, const uint8_t* buffer);
  void FreeCache();

  TDsDbParser& Filter() { return *filter_; }
  TDsCustomHeader* Header() const { return header_.get(); }
  File* GetFile() const { return file_.get(); }
  // The record that field accessors and the filter read.
  const uint8_t* CurrentRecord() const { return current_; }
  uint8_t LastResult() const { return lastResult_; }
  const std::string& Path() const { return path_; }
  bool ReadOnly() const { return readOnly_; }
  bool Exclusive() const { return exclusive_; }
  bool ShowDeleted() const { return showDeleted_; }
  void SetShowDeleted(bool show) { showDeleted_ = show; }
  CP_TYPE CodePage() const { return codePage_; }
  void SetCodePage(int cp);
  int32_t BufferRecords() const { return bufferRecords_; }
  // Called for every character field read or written: the tables of the code page are kept at hand.
  void TranslateFromTable(uint8_t* buffer, size_t count) const {
    const uint8_t* table = dbfToAnsi_;
    for (size_t i = 0; i < count; ++i) buffer[i] = table[buffer[i]];
  }
  // Copies `count` bytes of the table into `to`, translated.
  void CopyFromTable(uint8_t* to, const uint8_t* from, size_t count) const {
    const uint8_t* table = dbfToAnsi_;
    for (size_t i = 0; i < count; ++i) to[i] = table[from[i]];
  }
  void TranslateToTable(uint8_t* buffer, size_t count) const {
    const uint8_t* table = ansiToDbf_;
    for (size_t i = 0; i < count; ++i) buffer[i] = table[buffer[i]];
  }

 protected:
  enum class Direction { Forward, Backward };
  uint8_t OpenFile(bool create);
  void CloseFile() { file_.reset(); }
  void AllocCache();
  uint8_t LoadBlock(int32_t first);
  uint8_t ReadRecordAt(Direction direction, uint8_t* buffer, RecordInfo* info, bool& visible, bool& deleted);
  // The deletion flag of the current record (3 deleted, 0 live), under a shared table's locks.
  uint8_t WriteStatusLocked(uint8_t status, bool writeHeader);
  // Writes record images at the file position followed by the format's end-of-file mark, in one write.
  uint8_t WriteRecordsAndEnd(const uint8_t* records, int64_t bytes);
  bool IsVisible(bool deleted);

  uint8_t lastResult_ = 0;
  std::unique_ptr<TDsDbParser> filter_;
  CP_TYPE codePage_ = ascii_ANSI;
  const uint8_t* dbfToAnsi_;  // of codePage_
  const uint8_t* ansiToDbf_;
  int16_t tableLevel_ = 4;
  std::unique_ptr<File> file_;
  bool showDeleted_ = false;
  std::unique_ptr<TDsCustomHeader> header_;
  std::vector<uint8_t> cache_;
  int32_t firstCached_ = 0;
  int32_t cachedCount_ = 0;
  int32_t bufferRecords_ = 100;
  int32_t position_ = 0;
  const uint8_t* current_ = nullptr;
  std::string path_;
  bool readOnly_ = false;
  bool exclusive_ = false;
};

// Support routines.
std::string AddPathDelimiter(const std::string& path);
int64_t FindBytesInFile(File& file, int64_t start, const uint8_t* pattern, size_t length);
uint32_t SwapBytes32(uint32_t value);
uint64_t SwapBytes64(uint64_t value);
int CountChar(const uint8_t* buffer, size_t n, uint8_t value);
const char* BoolToText(bool value);

}  // namespace jidelna

#pragma once
// The DBF back end of the engine: .dbf header and descriptors, field encodings, the cursor and the
// memo reader.
#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "dbf/engine.h"

namespace jidelna {

class TDbfHeader;
class TDbfHandle;

// Table kinds by version byte.
enum DbfTableKind : int { kNotATable = 0, kDBase3 = 1, kDBase4 = 2, kDBase5 = 3, kLevel7 = 4, kFoxPro = 5 };
int TableKindOf(uint8_t versionByte, uint8_t byte29);

class TDbfField : public TDsCustomField {
 public:
  explicit TDbfField(TDbfHeader* header);

  int GetDecimals() const override;
  std::string GetName() const override;
  char GetNativeType() const override;
  int GetLength() const override;
  TFieldType GetDataType() const override;
  void SetDecimals(int decimals) override;
  void SetName(const std::string& name) override;
  void SetNativeType(char type) override;
  void SetLength(int length) override;
  void SetDataType(TFieldType type) override;
  bool GetData(const uint8_t* record, void* value, bool& isNull) const override;
  uint8_t SetData(const void* value, uint8_t* record) override;
  void Define(const std::string& name, TFieldType type, bool required, int precision, int size) override;

  // The descriptor bytes (32-byte layout in the first 32, or the 48-byte layout of level 7).
  std::array<uint8_t, 48>& Descriptor() { return descriptor_; }
  const std::array<uint8_t, 48>& Descriptor() const { return descriptor_; }

 private:
  TDbfHeader* DbfHeader() const;
  bool Wide() const;  // 48-byte descriptor
  const uint8_t* RecordOrCurrent(const uint8_t* record) const;

  std::array<uint8_t, 48> descriptor_{};
};

class TDbfHeader : public TDsCustomHeader {
 public:
  explicit TDbfHeader(TDsCustomHandle* owner);

  uint8_t OpenHeader() override;
  uint8_t ReadHeader() override;
  uint8_t ReadFields() override;
  uint8_t WriteAll() override;
  uint8_t WriteHeader() override;
  uint8_t WriteFields() override;
  int32_t GetHeaderLength() const override;
  void SetHeaderLength(int32_t length) override;
  int32_t GetRecordLength() const override;
  void SetRecordLength(int32_t length) override;
  int32_t GetRecordCount() const override;
  void SetRecordCount(int32_t count) override;
  int32_t GetBaseSize() const override;
  bool IsEncrypted() const override;
  bool HasProductionIndex() const override;
  uint8_t SeekToFields() override;
  void InitNewHeader() override;
  void RecalcOffsets() override;
  bool IsValidVersion() const override;
  bool IsTypeSupported(TFieldType type) const override;

  int TableKind() const;
  int32_t DescriptorSize() const { return TableKind() == kLevel7 ? 48 : 32; }
  int32_t DescriptorAreaSize() const { return FieldCount() * DescriptorSize(); }
  int32_t CalcRecordLength() const;
  bool HasBlobFields() const;
  uint8_t LanguageDriverId() const { return image_[29]; }
  std::string LanguageDriverName() const;
  uint8_t WriteTerminators() override;
  int EndOfFileByte() const override { return 0x1A; }
  uint8_t RereadRecordCount() override;
  // Checks the header against the descriptors and the file size; 0 or 48.
  uint8_t Validate(int64_t fileSize) const;

  std::array<uint8_t, 68>& Image() { return image_; }
  const std::array<uint8_t, 68>& Image() const { return image_; }

 private:
  uint8_t WriteBytesAt(int64_t offset, const void* data, int64_t count);
  std::array<uint8_t, 68> image_{};
};

// Memo reader of one table; reads only.
class TDbfBlobHandle {
 public:
  explicit TDbfBlobHandle(TDbfHandle* owner);
  ~TDbfBlobHandle();
  // Opens the memo file beside the table, when there is one.
  void Open(const std::string& tablePath);
  bool HasFile() const { return file_ != nullptr; }
  static std::string MemoPath(const std::string& tablePath, int tableKind);

  uint8_t DbfGetBlobSize(int fieldNo, const uint8_t* record, uint32_t& size);
  uint8_t DbfReadBlob(int fieldNo, const uint8_t* record, uint32_t offset, uint32_t count, void* destination,
                      uint32_t& bytesRead);

 private:
  uint8_t BlockNumber(int fieldNo, const uint8_t* record, int32_t& block) const;
  uint8_t DataExtent(int32_t block, int64_t& start, uint32_t& length);

  TDbfHandle* owner_;
  std::array<uint8_t, 512> header_{};
  std::unique_ptr<File> file_;
};

class TDbfHandle : public TDsCustomHandle {
 public:
  // Opens the table (or creates it when params->create is set); LastResult() tells how it went.
  TDbfHandle(const std::string& path, bool readOnly, bool exclusive, const OpenParams* params);
  ~TDbfHandle() override;

  // Creation: CreateNew, one AddFieldDef per field, FinishCreate; the caller frees the handle afterwards.
  static std::unique_ptr<TDbfHandle> CreateNew(const std::string& path, const OpenParams* params);
  void AddFieldDef(const std::string& name, TFieldType type, bool required, int precision, int size);
  uint8_t FinishCreate();

  int32_t GetDeletedCount() const override { return 0; }
  int32_t GetRecordCount() const override;
  int32_t GetRecordLength() const override;
  uint8_t GetRecordStatus(const uint8_t* record) const override;
  uint8_t WriteRecordStatus(uint8_t status) override;
  void SetStatusByte(uint8_t& flag, uint8_t status) const override;

  TDbfHeader* DbfHeader() const { return static_cast<TDbfHeader*>(header_.get()); }
  TDbfBlobHandle* Blob() const { return blob_.get(); }
  // Bytes of a record after the deletion flag.
  int32_t DataSize() const { return GetRecordLength() - 1; }
  // A record of blanks; + fields hold 1.
  uint8_t InitRecord(uint8_t* buffer);
  uint8_t Pack();
  uint8_t Zap();
  // Replaces every record with the `count` images given, in one rewrite of the file (as Pack and Zap do):
  // an interruption leaves the old records or all the new ones. Needs the table exclusively.
  uint8_t ReplaceRecords(const uint8_t* records, int32_t count);

 private:
  struct CreateTag {};
  TDbfHandle(CreateTag, const std::string& path, const OpenParams* params);
  uint8_t ReplaceContents(int32_t keptCount, const std::function<bool(File&)>& writeRecords);

  std::unique_ptr<TDbfBlobHandle> blob_;
};

}  // namespace jidelna

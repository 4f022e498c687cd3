#pragma once
// The dataset over one .dbf file of a connection's directory.
//
//   TDsDatabase db;  db.SetDatabaseName("data20122013\\");
//   TDsDbfTable jidlo;  jidlo.SetName("DbfJ");  jidlo.SetDatabase(&db);  jidlo.SetTableName("JIDLO.DBF");
//   jidlo.Open();
//
// Record numbers are physical positions in the file (deleted records count); RecordCount includes
// deleted records. A new record always goes to the end of the file.
#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "dbf/code_pages.h"
#include "dbf/dataset/database.h"
#include "dbf/dataset/dataset.h"

namespace jidelna {

class TDbfHandle;

// Filter options.
enum TFilterOption : uint8_t { foCaseInsensitive = 0x01, foNoPartialCompare = 0x02 };
using TFilterOptions = uint8_t;

class TDsDbfTable : public TDataSet {
 public:
  TDsDbfTable();
  ~TDsDbfTable() override;

  // The connection; set while closed. Required for opening.
  TDsDatabase* Database() const { return database_; }
  void SetDatabase(TDsDatabase* database);

  // A plain file name; its extension becomes ".dbf". Set while closed.
  const std::string& TableName() const { return tableName_; }
  void SetTableName(const std::string& name);

  // The file this table opens: DatabaseName + "\" + TableName with ".dbf", mapped to this system and
  // found case-insensitively.
  std::filesystem::path TablePath() const;

  // Set while closed; forced to true while the connection's flag is true at the moment of setting.
  bool Exclusive() const { return exclusive_; }
  void SetExclusive(bool exclusive);
  bool ReadOnly() const { return readOnly_; }
  void SetReadOnly(bool readOnly);

  // Records the engine reads per file access (default 10); set while closed; 0 or less is ignored.
  int BufferRecords() const { return bufferRecords_; }
  void SetBufferRecords(int records);

  bool ShowDeleted() const { return showDeleted_; }
  void SetShowDeleted(bool show);
  CP_TYPE CodePage() const { return codePage_; }
  void SetCodePage(CP_TYPE codePage);
  int TableLevel() const { return tableLevel_; }

  // Filter expression. On an open table a new combination is checked and installed first (an invalid
  // text raises "Invalid filter expression." and keeps the old one) and the table moves to its first
  // record; on a closed table it is only stored.
  const std::string& Filter() const { return filter_; }
  void SetFilter(const std::string& filter);
  bool Filtered() const { return filtered_; }
  void SetFiltered(bool filtered);
  TFilterOptions FilterOptions() const { return filterOptions_; }
  void SetFilterOptions(TFilterOptions options);

  bool CanModify() const override { return !readOnly_; }

  // Creates the file anew from FieldDefs (the table must be closed; it stays closed). The definitions are
  // checked before the file is touched.
  void CreateTable();
  // Cuts an open table back to no records (needs exclusive and writable); nothing on a closed table.
  void EmptyTable();
  // Removes the records flagged deleted (needs exclusive); the cursor is not re-read.
  void PackTable();
  // Replaces every record of the open table (exclusive and writable) with the records that the record
  // writers inside `append` append, in one rewrite of the file through a temporary file and a rename: a
  // program stopped at any moment leaves the old records or all the new ones, never a part. When `append`
  // throws nothing is written. Any other change of the table inside `append` is refused.
  void ReplaceRecords(const std::function<void()>& append);
  // Reads the field definitions from the file while closed; on failure they are left empty.
  void UpdateFieldDefs();

  // Native layout of a field of the open file (type character, length, decimals).
  char NativeType(const TField& field) const;
  int NativeLength(const TField& field) const;
  int NativeDecimals(const TField& field) const;
  // The current record's amount in a field, read exactly from its text (as TField::AsMoney); empty where the
  // field is null. One look at the record, for walks that read many amounts.
  std::optional<Money> FieldAmount(const TField& field) const;
  // The first character of a text field in the current record (as AsString gives it), ' ' where the field is
  // empty: for the one-character flags and day states that walks read by the thousand.
  char FieldFirstChar(const TField& field) const;
  // The current record's whole number in a field, as AsInteger gives it; a numeric field's text is read
  // straight from the record.
  int32_t FieldInteger(const TField& field) const;
  // The current record's text in a field, as AsString gives it, nullopt where the field is null; a character
  // field's text is decoded straight from the record. Valid until the next FieldText of this table.
  std::optional<std::string_view> FieldText(const TField& field) const;
  // Whether the current record's field is null, as IsNull says, from the record alone.
  bool FieldIsNull(const TField& field) const;

 protected:
  void InternalOpen() override;
  void InternalClose() override;
  void InternalFirst() override;
  void InternalLast() override;
  TGetResult GetRecord(TRecordBuffer& buffer, TGetMode mode, bool check) override;
  void InternalInitRecord(TRecordBuffer& buffer) override;
  void InternalPost(TRecordBuffer& buffer, const TRecordBuffer& original, bool inserting) override;
  void InternalDelete(const TRecordBuffer& buffer) override;
  void InternalSetToRecord(TBookmark bookmark) override;
  int GetRecordCount() const override;
  bool GetFieldData(const TField& field, const TRecordBuffer& buffer, Variant& value) const override;
  void SetFieldData(const TField& field, TRecordBuffer& buffer, const Variant& value) override;
  Money GetFieldMoney(const TField& field, const TRecordBuffer& buffer) const override;
  void SetFieldMoney(const TField& field, TRecordBuffer& buffer, Money value) override;
  bool LocateRecord(const std::string& keyFields, const std::vector<Variant>& keyValues, bool singleValue,
                    TLocateOptions options) override;
  int64_t GetBlobSize(const TField& field, const TRecordBuffer& buffer) override;
  int64_t ReadBlob(const TField& field, const TRecordBuffer& buffer, int64_t offset, int64_t count,
                   void* destination) override;

 private:
  friend class TDsDatabase;
  friend class TDbfRecordWriter;
  // Encode a value into a record image as the dataset's own writes do (the value in the field's own form).
  void EncodeField(const TField& field, uint8_t* record, const Variant& value);
  void EncodeMoney(const TField& field, uint8_t* record, Money value);
  void CheckTableSettings() const;
  void CheckDefinitions() const;
  // RaiseDbfError for a write to this table: the error names the table's file and the write.
  void RaiseWriteError(uint8_t code, TableWrite write) const;
  void ApplyFilter(const std::string& filter, bool filtered, TFilterOptions options, bool move);
  void BuildFieldDefs(TDbfHandle* handle, TFieldDefs& defs) const;
  std::string WindowsPath() const;
  // Raises the engine's error of an open or a create, naming the table where no file stands under its name.
  void RaiseOpenError(uint8_t code, TableWrite doing) const;
  void RaiseReadError(uint8_t code) const;

  TDsDatabase* database_ = nullptr;
  std::string tableName_;
  bool exclusive_ = false;
  bool readOnly_ = false;
  int bufferRecords_ = 10;
  bool showDeleted_ = false;
  CP_TYPE codePage_ = ascii_ANSI;
  int tableLevel_ = 4;
  std::string filter_;
  bool filtered_ = false;
  TFilterOptions filterOptions_ = 0;
  TDbfHandle* handle_ = nullptr;
  int32_t recordLength_ = 0;
  // FieldText's last text: a field's text is at most 255 bytes and its NUL.
  mutable std::array<char, 272> fieldText_{};
  mutable std::string fieldTextOther_;
  // While ReplaceRecords runs: the records appended so far, written at its end.
  struct Replacement {
    std::vector<uint8_t> images;
    int32_t count = 0;
  };
  Replacement* replacement_ = nullptr;
};

// Writes many records of an open table in one pass, without the dataset's steps per record: each record is
// built in a record image, its values encoded once as the dataset encodes them, and the images reach the file
// in blocks of about a megabyte. A table held exclusively takes each block in one write, followed once by the
// header and the end-of-file mark; a shared table keeps its locks and its header update for every record.
//
//   TDbfRecordWriter writer(jidlo);
//   for (...) { writer.Append(); writer.Set(id, Variant(n)); writer.SetMoney(sazba, price); }
//   writer.Finish();
//
// Rewriting takes the dataset's current record while a walk goes on:
//   for (jidlo.First(); !jidlo.Eof(); jidlo.Next()) { writer.Rewrite(); writer.Set(rok, Variant("2009")); }
// Changing a record by its number writes only the fields set for it, over the record as the file holds it:
//   for (const Due& due : dues) { writer.Change(due.recNo); writer.SetMoney(castka, due.amount); }
// The records changed go out in runs: the records of a run (those changed and the few between them) are
// locked together, read again under the locks, given the values set and written in one write, so that what
// another program wrote into them before the locks were taken is kept.
// While rewriting, the dataset is only walked forward until Finish, which writes the rest and then re-reads
// the dataset's current record (after appends: moves to the last record appended). Without Finish, what was
// built is written only while an exception leaves the writer's scope, so that what came before an error stays
// written as it would through the dataset.
class TDbfRecordWriter {
 public:
  explicit TDbfRecordWriter(TDsDbfTable& table);
  ~TDbfRecordWriter();
  TDbfRecordWriter(const TDbfRecordWriter&) = delete;
  TDbfRecordWriter& operator=(const TDbfRecordWriter&) = delete;

  // A new record of blanks, appended at the end of the table.
  void Append();
  // The dataset's current record, to be written back in place; a record at most once while its image waits
  // here (the dataset's fields do not show it). On a shared table it is changed as Change changes it: only
  // the fields set go over the record as the file holds it, since another program may write it meanwhile.
  void Rewrite();
  // The record of that number, to be changed in place: only the fields set for it are written. Records are
  // best changed in the order of their numbers; going back starts a new set of runs.
  void Change(int32_t recNo);
  // A field of the record being built, as TField::SetValue and SetAsMoney would write it.
  void Set(const TField& field, const Variant& value);
  void SetMoney(const TField& field, Money value);
  // A text, as Set with it would write it; into a character field without a copy of the text.
  void SetText(const TField& field, std::string_view text);
  void Finish();

 private:
  enum class Mode { None, Append, Rewrite, Change };
  // A record being changed: its number and where its fields' byte ranges begin in ranges_.
  struct Changed {
    int32_t recNo;
    size_t ranges;
  };
  struct Range {
    uint16_t offset, length;
  };
  void Flush();
  void FlushChanges();
  uint8_t* Record();
  void Touched(const TField& field);
  void DropRecord();

  TDsDbfTable& table_;
  size_t length_ = 0;
  std::vector<uint8_t> images_;
  int32_t count_ = 0;
  Mode mode_ = Mode::None;
  int32_t first_ = 0;  // rewriting: the record number of the first image
  std::vector<Changed> changed_;
  std::vector<Range> ranges_;
  std::vector<uint8_t> run_;  // a run of records read again
  int32_t lastAppended_ = 0;
  bool rewrote_ = false;
  int uncaught_ = 0;
};

// Opens a table for a run and closes it however the run ends.
class OpenForRun {
 public:
  explicit OpenForRun(TDsDbfTable& table) : table_(table) { table_.Open(); }
  ~OpenForRun() { table_.Close(); }
  OpenForRun(const OpenForRun&) = delete;
  OpenForRun& operator=(const OpenForRun&) = delete;

 private:
  TDsDbfTable& table_;
};

}  // namespace jidelna

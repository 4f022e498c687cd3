#pragma once
// The dataset framework: a cursor over records with browse, edit and insert states, typed fields,
// bookmarks, search, calculated fields, events and change notifications for grids and reports.
// TDsDbfTable (dataset_dbf.h) is the dataset over one .dbf file; other datasets derive the same way.
//
//   table.Open();
//   for (table.First(); !table.Eof(); table.Next()) sum += table.FieldByName("CASTKA").AsMoney();
//   if (table.Locate("id;mesic;jidlo", {Variant(id), Variant(month), Variant("1")})) {
//     table.Edit();
//     table.FieldByName("DEN5").SetAsString("X");
//     table.Post();
//   }
//
// Errors are EDatabaseError; a component with a Name puts it in front of its own messages ("DbfZa: ...").
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "dbf/engine_types.h"
#include "dbf/dataset/fields.h"
#include "dbf/variant.h"

namespace jidelna {

// A named component; the name prefixes its database errors.
class TComponent {
 public:
  virtual ~TComponent() = default;
  const std::string& Name() const { return name_; }
  void SetName(const std::string& name) { name_ = name; }

 private:
  std::string name_;
};

// Raises EDatabaseError; with a named component the message reads "<name>: <message>".
[[noreturn]] void DatabaseError(const std::string& message, const TComponent* component = nullptr);

// The silent exception that ends an operation without a message (an error event answering daAbort).
class EAbort : public Exception {
 public:
  EAbort() : Exception("Operation aborted") {}
};

enum TDataSetState { dsInactive, dsBrowse, dsEdit, dsInsert, dsCalcFields, dsFilter };

// Locate options.
enum TLocateOption : uint8_t { loCaseInsensitive = 0x01, loPartialKey = 0x02 };
using TLocateOptions = uint8_t;

// A position in the dataset: the physical record number (from 1); 0 = none.
using TBookmark = int32_t;

// What an error event decides: fail (the error goes on), abort (silently), retry (the operation again).
enum TDataAction { daFail, daAbort, daRetry };

class TDataSet;

// Observers of a dataset (grids, edits, reports). Called after the change; they only read.
class TDataSetObserver {
 public:
  virtual ~TDataSetObserver() = default;
  // Anything may have changed: opened, closed, emptied, filtered, posted, cancelled, deleted.
  virtual void DataSetChanged(TDataSet&) {}
  // The current record moved.
  virtual void DataSetScrolled(TDataSet&) {}
  // A field of the current record was written (field nullptr: the whole record).
  virtual void RecordChanged(TDataSet&, const TField*) {}
  // State() changed (browse, edit, insert, inactive).
  virtual void StateChanged(TDataSet&) {}
  // Before a post: an editing control writes its pending text into the field now.
  virtual void UpdateRecord(TDataSet&) {}
  // The field is to be corrected (TField::FocusControl): the control showing it takes the cursor there.
  virtual void FocusField(TDataSet&, const TField&) {}
  // The dataset is being destroyed; the observer must forget it.
  virtual void DataSetDestroyed(TDataSet&) {}
};

// The record buffer of the framework: the dataset's record image plus what the framework keeps per record.
struct TRecordBuffer {
  std::vector<uint8_t> data;   // record image (for a .dbf table: the stored record, flag byte included)
  std::vector<Variant> calc;   // calculated fields, in the order of the calculated fields
  int32_t recNo = -1;          // physical record number; -1 for a new record
  uint8_t status = 0;          // 0 normal, 3 flagged deleted, 2 new
  TBookmark bookmark = 0;
};

enum TBlobStreamMode { bmRead, bmWrite, bmReadWrite };

// Reads (and, without effect on the file, writes) a memo field of the current record.
class TBlobStream {
 public:
  TBlobStream(TField& field, TBlobStreamMode mode);
  ~TBlobStream();
  TBlobStream(const TBlobStream&) = delete;
  TBlobStream& operator=(const TBlobStream&) = delete;

  int64_t Size();
  int64_t Position() const { return position_; }
  int64_t Read(void* buffer, int64_t count);
  int64_t Write(const void* buffer, int64_t count);
  enum Origin { FromBeginning, FromCurrent, FromEnd };
  int64_t Seek(int64_t offset, Origin origin);
  void Truncate();
  std::string ReadAll();

 private:
  TField& field_;
  TDataSet& dataSet_;
  int64_t position_ = 0;
  bool modified_ = false;
};

class TDataSet : public TComponent {
 public:
  using TDataSetNotifyEvent = std::function<void(TDataSet&)>;
  using TDataSetErrorEvent = std::function<void(TDataSet&, const EDatabaseError&, TDataAction&)>;

  TDataSet();
  ~TDataSet() override;
  TDataSet(const TDataSet&) = delete;
  TDataSet& operator=(const TDataSet&) = delete;

  // Open and close.
  void Open();
  void Close();
  bool Active() const { return state_ != dsInactive; }
  void SetActive(bool active);
  TDataSetState State() const { return state_; }

  // Navigation among the visible records.
  void First();
  void Last();
  void Next();
  void Prior();
  int MoveBy(int distance);
  bool Bof() const { return bof_; }
  bool Eof() const { return eof_; }
  bool IsEmpty() const;
  // The physical record number of the current record (-1 for a record being inserted).
  int RecNo() const;
  void SetRecNo(int recNo);
  // Physical records of the table, deleted ones included; the filter is ignored.
  int RecordCount() const;
  void Refresh();

  // Changes.
  void Append();
  void Insert();  // a new record always goes to the end of the table
  void Edit();
  // Posting an edit writes the fields it changed (those whose bytes differ from the record as it was at Edit)
  // over the record as the file then holds it, and the buffer shows the record as stored: what another
  // program wrote into the record's other fields meanwhile stays.
  void Post();
  void Cancel();
  void Delete();
  void AppendRecord(const std::vector<Variant>& values);
  void InsertRecord(const std::vector<Variant>& values);
  // Writes values into the fields in field order (edit or insert state); an empty Variant clears.
  void SetFields(const std::vector<Variant>& values);
  // Leaves edit or insert state: posts a modified record, cancels an unmodified one.
  void CheckBrowseMode();
  bool Modified() const { return modified_; }
  virtual bool CanModify() const { return true; }

  // Bookmarks.
  TBookmark GetBookmark() const;
  void GotoBookmark(TBookmark bookmark);
  // Any bookmark of an open dataset counts as valid; testing it sets the cursor's position to it (the
  // current record stays).
  bool BookmarkValid(TBookmark bookmark);
  int CompareBookmarks(TBookmark a, TBookmark b) const;

  // Search. Key fields are separated by ";"; one key value per key field. Locate and the Find moves
  // leave edit or insert state first (a modified record is posted), so the found record never takes a
  // pending edit's place.
  bool Locate(const std::string& keyFields, const Variant& keyValue, TLocateOptions options = 0);
  bool Locate(const std::string& keyFields, const std::vector<Variant>& keyValues, TLocateOptions options = 0);
  // Locates the first record matching the keys (no options) and gives the values of the result fields
  // there, one per name in resultFields ("KC;VS"), calculated fields included; the dataset stays on that
  // record. Empty when no record matches (the current record then stays as it was).
  std::vector<Variant> Lookup(const std::string& keyFields, const std::vector<Variant>& keyValues,
                              const std::string& resultFields);
  std::vector<Variant> Lookup(const std::string& keyFields, const Variant& keyValue,
                              const std::string& resultFields);
  // Moves among the records the filter shows; the result is also Found().
  bool FindFirst();
  bool FindLast();
  bool FindNext();
  bool FindPrior();
  bool Found() const { return found_; }

  // For views that show many records at once (grids): the bookmarks of the visible records in order, and
  // one of them read without moving the current record. Inside `read` the fields show that record and
  // cannot be written. ReadAt is false when no visible record stands at the bookmark.
  std::vector<TBookmark> VisibleBookmarks();
  bool ReadAt(TBookmark bookmark, const std::function<void()>& read);

  // Fields. They exist while the dataset is open: take them anew after each Open.
  TFieldDefs& FieldDefs() { return fieldDefs_; }
  const TFieldDefs& FieldDefs() const { return fieldDefs_; }
  int FieldCount() const { return static_cast<int>(fields_.size()); }
  TField& Fields(int index) const { return *fields_.at(index); }
  TField* FindField(const std::string& name) const;  // case-insensitive
  TField& FieldByName(const std::string& name) const;
  // A calculated field, filled by OnCalcFields for every record read. Added while the dataset is closed.
  void AddCalculatedField(const std::string& name, TFieldType type, int size = 0);
  bool AutoCalcFields = true;

  std::unique_ptr<TBlobStream> CreateBlobStream(TField& field, TBlobStreamMode mode);

  // Observers and the suspension of their notifications during a long run.
  void AddObserver(TDataSetObserver* observer);
  void RemoveObserver(TDataSetObserver* observer);
  void DisableControls();
  void EnableControls();
  bool ControlsDisabled() const { return disableCount_ > 0; }

  // Events.
  TDataSetNotifyEvent BeforeOpen, AfterOpen, BeforeClose, AfterClose;
  TDataSetNotifyEvent BeforeInsert, AfterInsert, BeforeEdit, AfterEdit;
  TDataSetNotifyEvent BeforePost, AfterPost, BeforeCancel, AfterCancel;
  TDataSetNotifyEvent BeforeDelete, AfterDelete, BeforeScroll, AfterScroll;
  TDataSetNotifyEvent BeforeRefresh, AfterRefresh, OnCalcFields, OnNewRecord;
  TDataSetErrorEvent OnDeleteError, OnEditError, OnPostError;

 protected:
  enum TGetMode { gmCurrent, gmNext, gmPrior };
  enum TGetResult { grOK, grBOF, grEOF, grError };

  // What a dataset supplies. Field definitions are rebuilt by InternalOpen.
  virtual void InternalOpen() = 0;
  virtual void InternalClose() = 0;
  virtual void InternalFirst() = 0;  // before the first record
  virtual void InternalLast() = 0;   // after the last record
  // Reads the current, next or prior visible record into the buffer (data, recNo, status, bookmark). The
  // ends of the table give grBOF and grEOF. Other failures raise when `check` is set; without it, one that
  // only says no record stands here (a hidden deleted record under the cursor) gives grError.
  virtual TGetResult GetRecord(TRecordBuffer& buffer, TGetMode mode, bool check) = 0;
  virtual void InternalInitRecord(TRecordBuffer& buffer) = 0;
  // Writes the record being inserted, or the one edited from `original` (the record as it was at Edit).
  virtual void InternalPost(TRecordBuffer& buffer, const TRecordBuffer& original, bool inserting) = 0;
  virtual void InternalDelete(const TRecordBuffer& buffer) = 0;
  virtual void InternalSetToRecord(TBookmark bookmark) = 0;  // the next gmCurrent reads this record
  virtual int GetRecordCount() const = 0;
  // Field data of a buffer in the value form of the field's type; false when null.
  virtual bool GetFieldData(const TField& field, const TRecordBuffer& buffer, Variant& value) const = 0;
  virtual void SetFieldData(const TField& field, TRecordBuffer& buffer, const Variant& value) = 0;
  // Exact amounts. The defaults go through the field's value; a dataset that stores numbers as text
  // reads and writes that text instead.
  virtual Money GetFieldMoney(const TField& field, const TRecordBuffer& buffer) const;
  virtual void SetFieldMoney(const TField& field, TRecordBuffer& buffer, Money value);
  // Locate in the dataset's own way; positions the cursor so that gmCurrent reads the found record.
  virtual bool LocateRecord(const std::string& keyFields, const std::vector<Variant>& keyValues,
                            bool singleValue, TLocateOptions options) = 0;
  virtual int64_t GetBlobSize(const TField& field, const TRecordBuffer& buffer);
  virtual int64_t ReadBlob(const TField& field, const TRecordBuffer& buffer, int64_t offset, int64_t count,
                           void* destination);

  // For derived datasets.
  void CheckActive() const;
  void CheckInactive() const;
  // Re-reads the current record (falling back to the next, then the prior visible one); notifies.
  void Resync();
  // After a change of what is visible (filter, deleted records): to the first record.
  void ResetToFirst();
  void ClearBuffers();
  void DataSetChangedEvent();
  void DestroyFields();
  // The buffer the fields read in the present state.
  const TRecordBuffer* CurrentBuffer() const;
  TRecordBuffer* CurrentBuffer();

 private:
  friend class TField;
  friend class TBlobStream;

  void SetState(TDataSetState state);
  void CreateFields();
  void Fire(const TDataSetNotifyEvent& event);
  bool ReadInto(TRecordBuffer& buffer, TGetMode mode, bool check = true);
  bool ReadActive(TGetMode mode, bool check = true);
  bool SyncToCursor();
  void CalculateFields(TRecordBuffer& buffer);
  void BeginInsertAppend();
  void EndInsertAppend();
  bool MoveAndSync(bool forward);
  bool FindRecord(bool restart, bool forward);
  void WithCalcBuffer(TRecordBuffer& buffer, const std::function<void()>& action);
  void HandleError(const TDataSetErrorEvent& event, const std::function<void()>& operation);
  void NotifyScrolled();
  void NotifyState();
  void NotifyRecordChanged(const TField* field);
  void NotifyFocusField(const TField& field);
  template <typename Tell>
  void TellObservers(Tell tell);
  void NotifyDataSetChanged();
  size_t CalcIndex(const TField& field) const;
  // Called by TField.
  bool ReadFieldValue(const TField& field, Variant& value) const;
  void WriteFieldValue(const TField& field, const Variant& value);
  Money ReadFieldMoney(const TField& field) const;
  void WriteFieldMoney(const TField& field, Money value);
  TRecordBuffer& WritableBuffer(const TField& field);
  void FieldWritten(const TField& field);

  TDataSetState state_ = dsInactive;
  TFieldDefs fieldDefs_;
  std::vector<std::unique_ptr<TField>> fields_;
  std::vector<TFieldDef> calcDefs_;
  TRecordBuffer active_;
  TRecordBuffer scratch_;       // a move reads here first, so a failed move leaves active_ whole
  TRecordBuffer saved_;         // the record as it was before Edit, or the current one before Insert
  bool savedHadRecord_ = false;
  bool hasRecord_ = false;      // active_ holds a record (browse) or the record being edited
  TRecordBuffer* calcBuffer_ = nullptr;
  TDataSetState calcSavedState_ = dsInactive;
  bool bof_ = true;
  bool eof_ = true;
  bool modified_ = false;
  bool found_ = false;
  int disableCount_ = 0;
  bool pendingChange_ = false;
  TDataSetState stateAtDisable_ = dsInactive;
  std::vector<TDataSetObserver*> observers_;
};

}  // namespace jidelna

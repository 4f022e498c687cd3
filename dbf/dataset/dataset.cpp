/*
 * Implements the dataset cursor over the GetRecord and Internal* hooks that a derived table
 * supplies. Each move reads into a scratch buffer and swaps it into the active buffer only on
 * success. It then sets Bof and Eof, tells observers and fires the Before and After events. Edit
 * and Insert copy the current record into a saved buffer, so Cancel can restore it and
 * InternalPost gets the original. Fields read through CurrentBuffer, which picks the active record
 * or a borrowed buffer by state; while controls are disabled, notifications collapse into one
 * change.
 */
#include "dbf/dataset/dataset.h"

#include <algorithm>
#include <cmath>

#include "dbf/filter_parser.h"
#include "dbf/paths.h"
#include "dbf/text.h"

namespace jidelna {

// Both paths throw, which the noreturn declaration relies on; the prefix appears only when the
// component's name is not empty.
void DatabaseError(const std::string& message, const TComponent* component) {
  if (component != nullptr && !component->Name().empty()) throw EDatabaseError(component->Name() + ": " + message);
  throw EDatabaseError(message);
}

// ---- TBlobStream

TBlobStream::TBlobStream(TField& field, TBlobStreamMode mode)
    : field_(field), dataSet_(*field.DataSet()) {
  // While filtering, CurrentBuffer is the borrowed filter buffer, so memo access is refused
  // outright in that state.
  if (dataSet_.State() == dsFilter) {
    DatabaseError("Cannot access field '" + field.DisplayName() + "' in a filter", &dataSet_);
  }
  if (mode != bmRead) {
    if (field.ReadOnly()) DatabaseError("Field '" + field.DisplayName() + "' cannot be modified", &dataSet_);
    if (dataSet_.State() != dsEdit && dataSet_.State() != dsInsert) {
      DatabaseError("Dataset not in edit or insert mode", &dataSet_);
    }
  }
  // bmWrite starts from an empty memo and marks the stream modified even if nothing is then
  // written; bmReadWrite is marked only by a write.
  if (mode == bmWrite) Truncate();
}

TBlobStream::~TBlobStream() {
  // Only a written or truncated stream marks the dataset modified, and observers hear one change
  // per stream however many writes were made.
  if (!modified_) return;
  try {
    dataSet_.modified_ = true;
    dataSet_.NotifyRecordChanged(&field_);
  } catch (...) {
    // An observer's failure must not escape a destructor.
  }
}

int64_t TBlobStream::Size() {
  const TRecordBuffer* buffer = dataSet_.CurrentBuffer();
  // No current buffer, as in an empty browse or an inactive dataset, gives size 0.
  return buffer == nullptr ? 0 : dataSet_.GetBlobSize(field_, *buffer);
}

int64_t TBlobStream::Read(void* buffer, int64_t count) {
  const TRecordBuffer* record = dataSet_.CurrentBuffer();
  if (record == nullptr || count <= 0) return 0;
  // The position advances by what the dataset actually returned, which may be less than count near
  // the end of the memo.
  int64_t got = dataSet_.ReadBlob(field_, *record, position_, count, buffer);
  position_ += got;
  return got;
}

// Memo files are never written: the stream accepts the bytes and keeps nothing.
int64_t TBlobStream::Write(const void*, int64_t count) {
  if (count <= 0) return 0;
  position_ += count;
  modified_ = true;
  return count;
}

int64_t TBlobStream::Seek(int64_t offset, Origin origin) {
  // FromEnd counts from the stored memo size, not from bytes written through this stream; a
  // negative result is clamped, so Seek(-10, FromBeginning) gives 0.
  int64_t base = origin == FromBeginning ? 0 : origin == FromCurrent ? position_ : Size();
  position_ = std::max<int64_t>(0, base + offset);
  return position_;
}

void TBlobStream::Truncate() { modified_ = true; }

std::string TBlobStream::ReadAll() {
  int64_t size = Size();
  // A negative size counts as 0, and the text is shrunk to what Read returned, so a memo shorter
  // than its reported size leaves no trailing zeros.
  std::string text(static_cast<size_t>(std::max<int64_t>(size, 0)), '\0');
  position_ = 0;
  int64_t got = size > 0 ? Read(text.data(), size) : 0;
  text.resize(static_cast<size_t>(got));
  return text;
}

// ---- TDataSet

TDataSet::TDataSet() = default;

TDataSet::~TDataSet() {
  // An observer that removes itself in DataSetDestroyed would disturb iteration over observers_,
  // so the loop walks a copy.
  std::vector<TDataSetObserver*> observers = observers_;
  for (TDataSetObserver* o : observers) o->DataSetDestroyed(*this);
}

void TDataSet::CheckActive() const {
  if (!Active()) DatabaseError("Cannot perform this operation on a closed dataset", this);
}

void TDataSet::CheckInactive() const {
  if (Active()) DatabaseError("Cannot perform this operation on an open dataset", this);
}

void TDataSet::Fire(const TDataSetNotifyEvent& event) {
  if (event) event(*this);
}

void TDataSet::SetState(TDataSetState state) {
  if (state_ == state) return;
  state_ = state;
  NotifyState();
}

void TDataSet::SetActive(bool active) {
  if (active) {
    Open();
  } else {
    Close();
  }
}

void TDataSet::Open() {
  if (Active()) return;
  Fire(BeforeOpen);
  // If InternalOpen throws, nothing has been built and no cleanup runs; a later failure closes the
  // table and clears fields and buffers, so the dataset stays inactive.
  InternalOpen();
  try {
    CreateFields();
    InternalFirst();
    // An empty or fully filtered table leaves hasRecord_ false, so Eof is true and AfterScroll is
    // not fired.
    hasRecord_ = ReadActive(gmNext);
  } catch (...) {
    InternalClose();
    DestroyFields();
    ClearBuffers();
    throw;
  }
  bof_ = true;
  eof_ = !hasRecord_;
  modified_ = false;
  SetState(dsBrowse);
  NotifyDataSetChanged();
  Fire(AfterOpen);
  if (hasRecord_) Fire(AfterScroll);
}

void TDataSet::Close() {
  if (!Active()) return;
  Fire(BeforeClose);
  // A pending edit is dropped, as closing always has.
  state_ = dsInactive;
  modified_ = false;
  InternalClose();
  DestroyFields();
  ClearBuffers();
  NotifyState();
  NotifyDataSetChanged();
  Fire(AfterClose);
}

void TDataSet::CreateFields() {
  // Data fields come first and calculated fields after them, which CalcIndex relies on; with 5
  // data and 2 calculated fields, the calculated ones get indexes 5 and 6.
  fields_.clear();
  for (const TFieldDef& def : fieldDefs_) {
    fields_.push_back(std::make_unique<TField>(this, def, fkData));
  }
  for (const TFieldDef& def : calcDefs_) {
    fields_.push_back(std::make_unique<TField>(this, def, fkCalculated));
  }
  for (size_t i = 0; i < fields_.size(); ++i) fields_[i]->index_ = static_cast<int>(i);
}

void TDataSet::DestroyFields() { fields_.clear(); }

void TDataSet::ClearBuffers() {
  active_ = TRecordBuffer();
  saved_ = TRecordBuffer();
  hasRecord_ = false;
  savedHadRecord_ = false;
  bof_ = true;
  eof_ = true;
}

void TDataSet::AddCalculatedField(const std::string& name, TFieldType type, int size) {
  // TFields are created only on Open, so a calculated field added while open would have no TField.
  CheckInactive();
  TFieldDef def;
  def.Name = name;
  def.DataType = type;
  def.Size = size;
  calcDefs_.push_back(def);
}

TField* TDataSet::FindField(const std::string& name) const {
  for (const auto& f : fields_) {
    // The comparison is case-insensitive under code page 1250 rules, and the first match wins.
    if (SameTextCp1250(f->FieldName(), name)) return f.get();
  }
  return nullptr;
}

TField& TDataSet::FieldByName(const std::string& name) const {
  TField* field = FindField(name);
  if (field == nullptr) DatabaseError("Field '" + name + "' not found", this);
  return *field;
}

// ---- reading records

bool TDataSet::ReadInto(TRecordBuffer& buffer, TGetMode mode, bool check) {
  if (GetRecord(buffer, mode, check) != grOK) return false;
  CalculateFields(buffer);
  return true;
}

bool TDataSet::ReadActive(TGetMode mode, bool check) {
  // A failed read leaves the current record in active_; after a successful swap, scratch_ holds
  // the old record and is overwritten on the next read.
  if (!ReadInto(scratch_, mode, check)) return false;
  std::swap(active_, scratch_);
  hasRecord_ = true;
  return true;
}

// The record at the cursor, or when it is gone (deleted, filtered out) the next visible one, else the prior.
bool TDataSet::SyncToCursor() {
  // The reads are unchecked, so a vanished record gives grError and the next mode is tried; when
  // nothing is readable, active_ is cleared.
  if (ReadActive(gmCurrent, false) || ReadActive(gmNext, false) || ReadActive(gmPrior, false)) return true;
  hasRecord_ = false;
  active_ = TRecordBuffer();
  return false;
}

void TDataSet::CalculateFields(TRecordBuffer& buffer) {
  // The calc values are reset to one empty Variant each, so a field that OnCalcFields skips reads
  // as null rather than keeping the previous record's value.
  buffer.calc.assign(calcDefs_.size(), Variant());
  if (calcDefs_.empty() || !OnCalcFields) return;
  WithCalcBuffer(buffer, [&] { OnCalcFields(*this); });
}

void TDataSet::Resync() {
  // A current record is re-read at its own bookmark; without one, the search starts from before
  // the first record.
  if (hasRecord_ && active_.bookmark > 0) {
    InternalSetToRecord(active_.bookmark);
  } else {
    InternalFirst();
  }
  SyncToCursor();
  // Refresh does not know where the record lies, so Bof and Eof only say whether any record is
  // current.
  bof_ = eof_ = !hasRecord_;
  NotifyDataSetChanged();
}

void TDataSet::ResetToFirst() {
  InternalFirst();
  if (!ReadActive(gmNext)) {
    hasRecord_ = false;
    active_ = TRecordBuffer();
  }
  bof_ = true;
  eof_ = !hasRecord_;
  NotifyDataSetChanged();
}

const TRecordBuffer* TDataSet::CurrentBuffer() const {
  // In browse with no record, or when inactive, fields get nullptr and read as null.
  switch (state_) {
    case dsCalcFields:
    case dsFilter:
      return calcBuffer_;
    case dsEdit:
    case dsInsert:
      return &active_;
    case dsBrowse:
      return hasRecord_ ? &active_ : nullptr;
    default:
      return nullptr;
  }
}

TRecordBuffer* TDataSet::CurrentBuffer() {
  return const_cast<TRecordBuffer*>(static_cast<const TDataSet*>(this)->CurrentBuffer());
}

// ---- navigation

void TDataSet::First() {
  // CheckBrowseMode posts or cancels a pending edit first, so scrolling never leaves unsaved
  // changes behind.
  CheckBrowseMode();
  Fire(BeforeScroll);
  ResetToFirst();
  Fire(AfterScroll);
}

void TDataSet::Last() {
  CheckBrowseMode();
  Fire(BeforeScroll);
  InternalLast();
  // Last reads backward from after the end, so Eof is set even when a record was found; Bof is
  // true only for an empty view.
  if (!ReadActive(gmPrior)) {
    hasRecord_ = false;
    active_ = TRecordBuffer();
  }
  eof_ = true;
  bof_ = !hasRecord_;
  NotifyDataSetChanged();
  Fire(AfterScroll);
}

bool TDataSet::MoveAndSync(bool forward) {
  // Each step restarts from the shown record's bookmark, so a cursor that ReadAt or BookmarkValid
  // moved does not affect the step; with no record, forward starts before the first record and
  // backward after the last.
  if (hasRecord_ && active_.bookmark > 0) {
    InternalSetToRecord(active_.bookmark);
  } else if (forward) {
    InternalFirst();
  } else {
    InternalLast();
  }
  return ReadActive(forward ? gmNext : gmPrior);
}

int TDataSet::MoveBy(int distance) {
  CheckBrowseMode();
  Fire(BeforeScroll);
  int moved = 0;
  // Moving toward an end already reached returns 0 with no AfterScroll; otherwise both flags are
  // cleared and one is set again only if a step fails.
  if ((distance > 0 && !eof_) || (distance < 0 && !bof_)) {
    bof_ = eof_ = false;
    // For example, MoveBy(3) with two records after the current one takes two steps, the third
    // read fails, Eof becomes true, 2 is returned and the last record read stays current.
    for (; distance > 0; --distance, ++moved) {
      if (!MoveAndSync(true)) {
        eof_ = true;
        break;
      }
    }
    for (; distance < 0; ++distance, --moved) {
      if (!MoveAndSync(false)) {
        bof_ = true;
        break;
      }
    }
    NotifyScrolled();
    Fire(AfterScroll);
  }
  return moved;
}

void TDataSet::Next() { MoveBy(1); }
void TDataSet::Prior() { MoveBy(-1); }

bool TDataSet::IsEmpty() const { return !hasRecord_; }

int TDataSet::RecNo() const {
  CheckActive();
  const TRecordBuffer* buffer = CurrentBuffer();
  return buffer == nullptr ? 0 : buffer->recNo;
}

void TDataSet::SetRecNo(int recNo) {
  CheckBrowseMode();
  // Asking for the record already shown does nothing and fires no scroll events.
  if (hasRecord_ && active_.recNo == recNo) return;
  Fire(BeforeScroll);
  InternalSetToRecord(recNo);
  // If the requested record is not visible, the next or prior visible one becomes current, so
  // RecNo may then differ from recNo.
  SyncToCursor();
  bof_ = eof_ = !hasRecord_;
  NotifyScrolled();
  Fire(AfterScroll);
}

int TDataSet::RecordCount() const {
  CheckActive();
  return GetRecordCount();
}

void TDataSet::Refresh() {
  CheckBrowseMode();
  Fire(BeforeRefresh);
  Resync();
  Fire(AfterRefresh);
}

// ---- changes

void TDataSet::CheckBrowseMode() {
  CheckActive();
  if (state_ != dsEdit && state_ != dsInsert) return;
  // Controls write their pending text first, which may set modified_; with controls disabled this
  // step is skipped.
  if (disableCount_ == 0) {
    std::vector<TDataSetObserver*> observers = observers_;
    for (TDataSetObserver* o : observers) o->UpdateRecord(*this);
  }
  // A record with no field written since Edit or Insert is cancelled, so an untouched new record
  // is never stored.
  if (modified_) {
    Post();
  } else {
    Cancel();
  }
}

void TDataSet::BeginInsertAppend() {
  CheckBrowseMode();
  // This check runs before any event, so BeforeInsert never fires for a dataset that cannot take
  // the record.
  if (!CanModify()) DatabaseError("Cannot modify a read-only dataset", this);
  Fire(BeforeInsert);
  Fire(BeforeScroll);
  // The current record, and whether there was one, are kept so Cancel or a failing OnNewRecord can
  // restore them.
  saved_ = active_;
  savedHadRecord_ = hasRecord_;
  InternalInitRecord(active_);
  active_.calc.assign(calcDefs_.size(), Variant());
  hasRecord_ = true;
  modified_ = false;
  SetState(dsInsert);
  try {
    Fire(OnNewRecord);
  } catch (...) {
    active_ = saved_;
    hasRecord_ = savedHadRecord_;
    SetState(dsBrowse);
    throw;
  }
  // Defaults set by OnNewRecord alone do not make the record worth posting.
  modified_ = false;
}

void TDataSet::EndInsertAppend() {
  NotifyDataSetChanged();
  Fire(AfterInsert);
  Fire(AfterScroll);
}

void TDataSet::Insert() {
  BeginInsertAppend();
  EndInsertAppend();
}

void TDataSet::Append() {
  BeginInsertAppend();
  // Only Append moves the flags: the new record is shown at the end, so Eof is true.
  eof_ = true;
  bof_ = false;
  EndInsertAppend();
}

void TDataSet::Edit() {
  CheckActive();
  if (state_ == dsEdit || state_ == dsInsert) return;
  // Editing an empty view starts an insert, so the state afterwards is dsInsert.
  if (!hasRecord_) {
    Insert();
    return;
  }
  if (!CanModify()) DatabaseError("Cannot modify a read-only dataset", this);
  Fire(BeforeEdit);
  HandleError(OnEditError, [] {});
  // saved_ keeps the record as read, and InternalPost receives it as the original.
  saved_ = active_;
  modified_ = false;
  SetState(dsEdit);
  NotifyRecordChanged(nullptr);
  Fire(AfterEdit);
}

void TDataSet::Post() {
  CheckActive();
  if (state_ != dsEdit && state_ != dsInsert) DatabaseError("Dataset not in edit or insert mode", this);
  if (disableCount_ == 0) {
    std::vector<TDataSetObserver*> observers = observers_;
    for (TDataSetObserver* o : observers) o->UpdateRecord(*this);
  }
  Fire(BeforePost);
  // This is captured before the state is reset to browse below.
  const bool inserting = state_ == dsInsert;
  // OnPostError may ask for a retry; if the post finally fails, the exception leaves the state in
  // edit or insert.
  HandleError(OnPostError, [&] { InternalPost(active_, saved_, inserting); });
  modified_ = false;
  state_ = dsBrowse;
  // An insert leaves the cursor on the new record; an edit is read back from its place.
  if (!inserting) InternalSetToRecord(active_.bookmark);
  // The record is read as stored; if it is no longer visible, the next or prior visible record
  // becomes current.
  SyncToCursor();
  bof_ = eof_ = !hasRecord_;
  NotifyState();
  NotifyDataSetChanged();
  Fire(AfterPost);
}

void TDataSet::Cancel() {
  CheckActive();
  if (state_ != dsEdit && state_ != dsInsert) return;
  Fire(BeforeCancel);
  // Restoring saved_ drops the edit, and for an insert it brings back the record that was current
  // before; only an insert can have started with no record.
  active_ = saved_;
  if (state_ == dsInsert) {
    hasRecord_ = savedHadRecord_;
    bof_ = eof_ = !hasRecord_;
  }
  modified_ = false;
  SetState(dsBrowse);
  NotifyDataSetChanged();
  Fire(AfterCancel);
}

void TDataSet::Delete() {
  CheckActive();
  // A record still being inserted is only discarded, and nothing reaches the file.
  if (state_ == dsInsert) {
    Cancel();
    return;
  }
  if (!hasRecord_) DatabaseError("Cannot perform this operation on an empty dataset", this);
  if (!CanModify()) DatabaseError("Cannot modify a read-only dataset", this);
  Fire(BeforeDelete);
  Fire(BeforeScroll);
  HandleError(OnDeleteError, [&] { InternalDelete(active_); });
  modified_ = false;
  state_ = dsBrowse;
  // The cursor goes to the deleted record's place; SyncToCursor then takes that record if still
  // readable, else the next visible, else the prior.
  InternalSetToRecord(active_.bookmark);
  SyncToCursor();
  bof_ = eof_ = !hasRecord_;
  NotifyState();
  NotifyDataSetChanged();
  Fire(AfterDelete);
  Fire(AfterScroll);
}

void TDataSet::SetFields(const std::vector<Variant>& values) {
  if (state_ != dsEdit && state_ != dsInsert) DatabaseError("Dataset not in edit or insert mode", this);
  // Values map to fields by position; extra values are ignored, and with fewer values the
  // remaining fields keep their contents.
  const size_t n = std::min(values.size(), fields_.size());
  for (size_t i = 0; i < n; ++i) {
    TField& field = *fields_[i];
    // A blank for a read-only field is skipped instead of raising a cannot-modify error.
    if (field.ReadOnly() && jidelna::IsEmpty(values[i])) continue;
    field.SetValue(values[i]);
  }
}

void TDataSet::AppendRecord(const std::vector<Variant>& values) {
  Append();
  try {
    SetFields(values);
    Post();
  } catch (...) {
    // The failed new record is cancelled, so the dataset is back in browse when the error reaches
    // the caller.
    Cancel();
    throw;
  }
}

void TDataSet::InsertRecord(const std::vector<Variant>& values) {
  Insert();
  try {
    SetFields(values);
    Post();
  } catch (...) {
    Cancel();
    throw;
  }
}

void TDataSet::HandleError(const TDataSetErrorEvent& event, const std::function<void()>& operation) {
  // Only EDatabaseError reaches the event. The action starts as daFail, so a handler that leaves
  // it rethrows the original, daAbort becomes the silent EAbort, and daRetry repeats the operation
  // as long as the handler asks.
  for (;;) {
    try {
      operation();
      return;
    } catch (const EDatabaseError& e) {
      if (!event) throw;
      TDataAction action = daFail;
      event(*this, e, action);
      if (action == daFail) throw;
      if (action == daAbort) throw EAbort();
    }
  }
}

// ---- fields

size_t TDataSet::CalcIndex(const TField& field) const {
  // Subtracting the data-field count gives the calc slot: with 5 data and 2 calculated fields,
  // index 6 gives slot 1.
  return static_cast<size_t>(field.Index()) - (fields_.size() - calcDefs_.size());
}

bool TDataSet::ReadFieldValue(const TField& field, Variant& value) const {
  const TRecordBuffer* buffer = CurrentBuffer();
  if (buffer == nullptr) return false;
  if (field.Calculated()) {
    size_t k = CalcIndex(field);
    // A calc vector too short for the slot reads as null instead of indexing out of range.
    if (k >= buffer->calc.size()) return false;
    value = buffer->calc[k];
    return !jidelna::IsEmpty(value);
  }
  if (buffer->data.empty()) return false;
  return GetFieldData(field, *buffer, value);
}

TRecordBuffer& TDataSet::WritableBuffer(const TField& field) {
  // Inside OnCalcFields a calculated field writes into the borrowed buffer; a data field falls
  // through and raises, as the state is dsCalcFields.
  if (field.Calculated() && state_ == dsCalcFields && calcBuffer_ != nullptr) return *calcBuffer_;
  if (state_ != dsEdit && state_ != dsInsert) DatabaseError("Dataset not in edit or insert mode", this);
  // Calculated fields live only in the buffer, so they may be written even when marked read-only.
  if (field.ReadOnly() && !field.Calculated()) {
    DatabaseError("Field '" + field.DisplayName() + "' cannot be modified", this);
  }
  return active_;
}

void TDataSet::FieldWritten(const TField& field) {
  // Writes made during OnCalcFields neither mark the record modified nor notify, and
  // CalculateFields is not entered again from inside itself.
  if (state_ == dsCalcFields) return;
  modified_ = true;
  // Changing a data field recalculates at once when AutoCalcFields is on, so calculated fields
  // follow the edit before any post.
  if (!field.Calculated() && AutoCalcFields && !calcDefs_.empty()) CalculateFields(active_);
  NotifyRecordChanged(&field);
}

void TDataSet::WriteFieldValue(const TField& field, const Variant& value) {
  TRecordBuffer& buffer = WritableBuffer(field);
  if (field.Calculated()) {
    size_t k = CalcIndex(field);
    // A calc vector that is short, for example because CalculateFields never ran on the buffer, is
    // grown to the full calculated-field count.
    if (buffer.calc.size() <= k) buffer.calc.resize(calcDefs_.size());
    buffer.calc[k] = value;
  } else {
    SetFieldData(field, buffer, value);
  }
  FieldWritten(field);
}

Money TDataSet::ReadFieldMoney(const TField& field) const {
  const TRecordBuffer* buffer = CurrentBuffer();
  if (buffer == nullptr) return Money();
  if (field.Calculated()) {
    Variant v;
    if (!ReadFieldValue(field, v)) return Money();
    // A calculated amount may hold a double, whole crowns, or text that Money parses; any other
    // content raises.
    if (auto* d = std::get_if<double>(&v)) return Money::FromDouble(*d);
    if (auto* i = std::get_if<int64_t>(&v)) return Money::FromCrowns(*i);
    if (auto* s = std::get_if<std::string>(&v)) {
      if (auto m = Money::TryParse(*s)) return *m;
    }
    DatabaseError("Field '" + field.DisplayName() + "' holds no amount", this);
  }
  if (buffer->data.empty()) return Money();
  return GetFieldMoney(field, *buffer);
}

void TDataSet::WriteFieldMoney(const TField& field, Money value) {
  TRecordBuffer& buffer = WritableBuffer(field);
  if (field.Calculated()) {
    size_t k = CalcIndex(field);
    if (buffer.calc.size() <= k) buffer.calc.resize(calcDefs_.size());
    buffer.calc[k] = value.ToDouble();
  } else {
    SetFieldMoney(field, buffer, value);
  }
  FieldWritten(field);
}

Money TDataSet::GetFieldMoney(const TField& field, const TRecordBuffer& buffer) const {
  Variant v;
  if (!GetFieldData(field, buffer, v)) return Money();
  if (auto* d = std::get_if<double>(&v)) {
    // A binary number beyond any amount (a damaged table) is refused as such a text is.
    if (std::isfinite(*d) && std::fabs(*d) < 9.0e16) return Money::FromDouble(*d);
    DatabaseError("'" + FloatToText(*d) + "' in field '" + field.DisplayName() + "' is not an amount", this);
  }
  if (auto* i = std::get_if<int64_t>(&v)) return Money::FromCrowns(*i);
  if (auto* s = std::get_if<std::string>(&v)) {
    if (auto m = Money::TryParse(*s)) return *m;
    DatabaseError("'" + *s + "' in field '" + field.DisplayName() + "' is not an amount", this);
  }
  DatabaseError("Field '" + field.DisplayName() + "' holds no amount", this);
}

void TDataSet::SetFieldMoney(const TField& field, TRecordBuffer& buffer, Money value) {
  // Text fields get the amount with a comma as decimal separator; other types get the double
  // converted by the field itself.
  if (field.DataType() == ftString || field.DataType() == ftWideString) {
    SetFieldData(field, buffer, value.ToString(','));
  } else {
    SetFieldData(field, buffer, field.Convert(value.ToDouble()));
  }
}

int64_t TDataSet::GetBlobSize(const TField&, const TRecordBuffer&) { return 0; }

int64_t TDataSet::ReadBlob(const TField&, const TRecordBuffer&, int64_t, int64_t, void*) { return 0; }

std::unique_ptr<TBlobStream> TDataSet::CreateBlobStream(TField& field, TBlobStreamMode mode) {
  return std::make_unique<TBlobStream>(field, mode);
}

// ---- bookmarks

TBookmark TDataSet::GetBookmark() const { return hasRecord_ && state_ != dsInsert ? active_.bookmark : 0; }

void TDataSet::GotoBookmark(TBookmark bookmark) {
  CheckBrowseMode();
  Fire(BeforeScroll);
  InternalSetToRecord(bookmark);
  // The record itself is read with checking: a deleted record under a hidden-deleted cursor raises rather
  // than letting the next record take its place. One the filter hides falls back as a vanished one does.
  if (!ReadActive(gmCurrent, true)) SyncToCursor();
  bof_ = eof_ = !hasRecord_;
  NotifyScrolled();
  Fire(AfterScroll);
}

bool TDataSet::BookmarkValid(TBookmark bookmark) {
  // Any bookmark counts while the table is open; the test puts the cursor on it.
  if (!Active()) return false;
  InternalSetToRecord(bookmark);
  return true;
}

// Bookmarks are physical record numbers, so comparing 3 with 7 gives -1.
int TDataSet::CompareBookmarks(TBookmark a, TBookmark b) const { return a < b ? -1 : a > b ? 1 : 0; }

// ---- search

bool TDataSet::Locate(const std::string& keyFields, const Variant& keyValue, TLocateOptions options) {
  CheckBrowseMode();
  Fire(BeforeScroll);
  // When nothing matches, the method returns before any change: the current record stays and
  // AfterScroll does not fire, although BeforeScroll has.
  if (!LocateRecord(keyFields, {keyValue}, true, options)) return false;
  SyncToCursor();
  bof_ = eof_ = !hasRecord_;
  NotifyScrolled();
  Fire(AfterScroll);
  return true;
}

bool TDataSet::Locate(const std::string& keyFields, const std::vector<Variant>& keyValues,
                      TLocateOptions options) {
  CheckBrowseMode();
  Fire(BeforeScroll);
  if (!LocateRecord(keyFields, keyValues, false, options)) return false;
  SyncToCursor();
  bof_ = eof_ = !hasRecord_;
  NotifyScrolled();
  Fire(AfterScroll);
  return true;
}

namespace {

// The values of the fields named in "KC;VS" (blanks around each name removed; an unknown name raises) at the
// record `locate` moves to; empty when it finds none.
std::vector<Variant> LookupValues(TDataSet& dataSet, const std::string& names, const std::function<bool()>& locate) {
  std::vector<TField*> fields;
  for (size_t start = 0;;) {
    const size_t semi = names.find(';', start);
    // A name without a following semicolon runs to the end of the text, because substr with npos
    // takes the rest; each name is resolved before the locate, so an unknown one raises before the
    // dataset moves.
    fields.push_back(&dataSet.FieldByName(Trim(names.substr(start, semi - start))));
    if (semi == std::string::npos) break;
    start = semi + 1;
  }
  if (!locate()) return {};
  std::vector<Variant> values;
  // Values are read after the locate, so they come from the found record, calculated fields
  // included.
  for (const TField* field : fields) values.push_back(field->Value());
  return values;
}

}  // namespace

std::vector<Variant> TDataSet::Lookup(const std::string& keyFields, const std::vector<Variant>& keyValues,
                                      const std::string& resultFields) {
  CheckActive();
  return LookupValues(*this, resultFields, [&] { return Locate(keyFields, keyValues); });
}

std::vector<Variant> TDataSet::Lookup(const std::string& keyFields, const Variant& keyValue,
                                      const std::string& resultFields) {
  CheckActive();
  return LookupValues(*this, resultFields, [&] { return Locate(keyFields, keyValue); });
}

// The fields read `buffer` while `action` runs; the current record stays as it is.
void TDataSet::WithCalcBuffer(TRecordBuffer& buffer, const std::function<void()>& action) {
  // The previous state and buffer come back on both paths, so a nested call returns to the outer
  // borrowed buffer.
  TDataSetState savedState = state_;
  TRecordBuffer* savedBuffer = calcBuffer_;
  state_ = dsCalcFields;
  calcBuffer_ = &buffer;
  try {
    action();
  } catch (...) {
    state_ = savedState;
    calcBuffer_ = savedBuffer;
    throw;
  }
  state_ = savedState;
  calcBuffer_ = savedBuffer;
}

std::vector<TBookmark> TDataSet::VisibleBookmarks() {
  CheckActive();
  std::vector<TBookmark> bookmarks;
  TRecordBuffer buffer;
  // The records go into a local buffer, so active_ stays; the moved cursor does not matter,
  // because the next step restarts from active_'s bookmark.
  InternalFirst();
  while (GetRecord(buffer, gmNext, true) == grOK) bookmarks.push_back(buffer.bookmark);
  return bookmarks;
}

bool TDataSet::ReadAt(TBookmark bookmark, const std::function<void()>& read) {
  CheckActive();
  TRecordBuffer buffer;
  InternalSetToRecord(bookmark);
  // The read is unchecked, so a hidden or deleted record gives false instead of raising.
  if (!ReadInto(buffer, gmCurrent, false)) return false;
  WithCalcBuffer(buffer, read);
  return true;
}

bool TDataSet::FindRecord(bool restart, bool forward) {
  CheckBrowseMode();
  Fire(BeforeScroll);
  found_ = false;
  // A restart reads from the matching end; otherwise there is one step from the current record, as
  // in MoveBy.
  if (restart) {
    if (forward) {
      InternalFirst();
    } else {
      InternalLast();
    }
    found_ = ReadActive(forward ? gmNext : gmPrior);
  } else {
    found_ = MoveAndSync(forward);
  }
  // On failure ReadActive has kept active_, and the flags stay as they were with nothing notified.
  if (found_) {
    bof_ = eof_ = false;
    NotifyScrolled();
    Fire(AfterScroll);
  }
  return found_;
}

bool TDataSet::FindFirst() { return FindRecord(true, true); }
bool TDataSet::FindLast() { return FindRecord(true, false); }
bool TDataSet::FindNext() { return FindRecord(false, true); }
bool TDataSet::FindPrior() { return FindRecord(false, false); }

// ---- observers

void TDataSet::AddObserver(TDataSetObserver* observer) {
  // Null and repeated registrations are ignored, so each observer is told once.
  if (observer != nullptr && std::find(observers_.begin(), observers_.end(), observer) == observers_.end()) {
    observers_.push_back(observer);
  }
}

void TDataSet::RemoveObserver(TDataSetObserver* observer) {
  observers_.erase(std::remove(observers_.begin(), observers_.end(), observer), observers_.end());
}

void TDataSet::DisableControls() {
  // Only the outermost call records the state and clears the pending flag; nested calls just
  // count.
  if (disableCount_++ == 0) {
    stateAtDisable_ = state_;
    pendingChange_ = false;
  }
}

void TDataSet::EnableControls() {
  // An unmatched call is ignored, and inner calls only count down. Example: Disable, Disable,
  // Post, Enable, Enable; the last Enable sends StateChanged if the state differs from the first
  // Disable's, then one DataSetChanged.
  if (disableCount_ == 0 || --disableCount_ > 0 || !pendingChange_) return;
  pendingChange_ = false;
  if (state_ != stateAtDisable_) NotifyState();
  NotifyDataSetChanged();
}

void TDataSet::DataSetChangedEvent() { NotifyDataSetChanged(); }

// Observers may remove themselves while they are told, so they are told from a copy of the list. While
// the controls are disabled, EnableControls sends one "dataset changed" (and the state, when it changed).
template <typename Tell>
void TDataSet::TellObservers(Tell tell) {
  // Every kind of notification held back sets the same flag, so scroll and record-change notices
  // arrive afterwards only as one dataset change.
  if (disableCount_ > 0) {
    pendingChange_ = true;
    return;
  }
  const std::vector<TDataSetObserver*> observers = observers_;
  for (TDataSetObserver* o : observers) tell(*o);
}

void TDataSet::NotifyDataSetChanged() {
  TellObservers([this](TDataSetObserver& o) { o.DataSetChanged(*this); });
}

void TDataSet::NotifyScrolled() {
  TellObservers([this](TDataSetObserver& o) { o.DataSetScrolled(*this); });
}

void TDataSet::NotifyState() {
  TellObservers([this](TDataSetObserver& o) { o.StateChanged(*this); });
}

void TDataSet::NotifyRecordChanged(const TField* field) {
  TellObservers([this, field](TDataSetObserver& o) { o.RecordChanged(*this, field); });
}

void TDataSet::NotifyFocusField(const TField& field) {
  // No change to announce later: with the controls disabled nobody is shown the field.
  if (disableCount_ > 0) return;
  const std::vector<TDataSetObserver*> observers = observers_;
  for (TDataSetObserver* o : observers) o->FocusField(*this, field);
}

}  // namespace jidelna

/*
 * Opens a dBASE table file through the engine's handle API and presents it as a dataset.
 * TDsDbfTable builds its field definitions from the file header, moves the cursor and writes
 * records through engine calls, and reads and writes field values directly in record images. It
 * owns handle_ from InternalOpen until InternalClose. Each engine result code goes through a Raise
 * function that turns a failure into an exception; most of them also carry the file path and the
 * kind of write. TDbfRecordWriter queues record images in one of three modes (append, rewrite,
 * change) and hands them to the engine in batches, and Finish then repositions the dataset. While
 * ReplaceRecords runs, appended images collect in the table's Replacement and are written together
 * at its end.
 */
#include "dbf/dataset/dataset_dbf.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <exception>
#include <limits>
#include <optional>

#include "dbf/dbf_api.h"
#include "dbf/dbf_handle.h"
#include "dbf/file_io.h"
#include "dbf/filter_parser.h"
#include "dbf/paths.h"

namespace jidelna {

namespace {

// Milliseconds in a day (24 × 60 × 60 × 1000), used to turn the fractional part of a TDateTime
// into whole milliseconds.
constexpr int64_t kMsPerDay = 86400000;

// Native types 'N' and 'F' keep numbers as right-aligned text in the record, so the money paths
// read and write those bytes exactly instead of going through a double.
bool IsNumericText(char nativeType) { return nativeType == 'N' || nativeType == 'F'; }

// The ranges rely on the declared order of TFieldType; CheckDefinitions refuses any other type
// before a file is created.
bool AcceptedForCreate(TFieldType t) {
  return (t >= ftString && t <= ftDateTime) || (t >= ftAutoInc && t <= ftFmtMemo) || t == ftDBaseOle ||
         t == ftTypedBinary || t == ftWideString;
}

// Text of an amount with `decimals` places, rounded half away from zero when it has fewer than two.
std::string AmountText(Money value, int decimals) {
  // Hellers are hundredths of the amount: the code takes magnitude / 100 as whole units and
  // magnitude % 100 as the two cent digits.
  int64_t hellers = value.Hellers();
  const bool negative = hellers < 0;
  // The negation is done unsigned so that the most negative int64 gives 2^63 instead of
  // overflowing.
  uint64_t magnitude = negative ? 0 - static_cast<uint64_t>(hellers) : static_cast<uint64_t>(hellers);
  std::string digits;
  if (decimals >= 2) {
    // Written for every amount a run stores: no formatted printing.
    char buf[48];
    // 24 bytes hold any uint64 quotient (at most 20 digits), and the rest of buf takes the point
    // and two digits; 12345 hellers gives "123" and then ".45".
    char* end = std::to_chars(buf, buf + 24, magnitude / 100).ptr;
    const unsigned cents = static_cast<unsigned>(magnitude % 100);
    *end++ = '.';
    *end++ = static_cast<char>('0' + cents / 10);
    *end++ = static_cast<char>('0' + cents % 10);
    digits.assign(buf, end);
    // Places beyond two are zeros: 12345 hellers with 4 decimals gives "123.4500".
    digits.append(static_cast<size_t>(decimals - 2), '0');
  } else {
    // One decimal rounds to tenths and none rounds to units: 12345 with scale 10 gives (12345 + 5)
    // / 10 = 1235, that is "123.5"; with scale 100, 12350 gives 12400 / 100 = 124, that is "124".
    const uint64_t scale = decimals == 1 ? 10 : 100;
    const uint64_t rounded = (magnitude + scale / 2) / scale;
    // The rounded value replaces magnitude so that the zero test sees what is printed: -4 hellers
    // with no decimals rounds to 0 and is written "0", not "-0".
    magnitude = rounded;
    digits = decimals == 1 ? std::to_string(rounded / 10) + "." + std::to_string(rounded % 10)
                           : std::to_string(rounded);
  }
  const bool zero = magnitude == 0;
  return (negative && !zero ? "-" : "") + digits;
}

}  // namespace

TDsDbfTable::TDsDbfTable() = default;

// Close may throw from a destructor context, so its error is swallowed. Unregistering comes
// afterwards so that the database no longer refers to this table once it is gone.
TDsDbfTable::~TDsDbfTable() {
  try {
    Close();
  } catch (...) {
    // Closing only frees the handle; nothing worth reporting while the table goes away.
  }
  if (database_ != nullptr) database_->Unregister(this);
}

// ---- properties

void TDsDbfTable::SetDatabase(TDsDatabase* database) {
  CheckInactive();
  if (database == database_) return;
  // Moving to another database unregisters from the old one first. Setting the same database
  // returns early, so the table is never registered twice.
  if (database_ != nullptr) database_->Unregister(this);
  database_ = database;
  if (database_ != nullptr) database_->Register(this);
}

void TDsDbfTable::SetTableName(const std::string& name) {
  CheckInactive();
  // A table lives in its connection's directory: a folder part or ".." would reach outside it.
  if (!name.empty() && !IsPlainFileName(name)) DatabaseError("Invalid table name '" + name + "'", this);
  tableName_ = name;
}

void TDsDbfTable::SetExclusive(bool exclusive) {
  CheckInactive();
  // An exclusive database makes each table set afterwards exclusive; passing false cannot clear
  // that while the database holds it. SetReadOnly follows the same rule.
  exclusive_ = (database_ != nullptr && database_->Exclusive()) || exclusive;
}

void TDsDbfTable::SetReadOnly(bool readOnly) {
  CheckInactive();
  readOnly_ = (database_ != nullptr && database_->ReadOnly()) || readOnly;
}

void TDsDbfTable::SetBufferRecords(int records) {
  CheckInactive();
  // A zero or negative count is ignored and the previous buffer size stays.
  if (records > 0) bufferRecords_ = records;
}

void TDsDbfTable::SetShowDeleted(bool show) {
  // On a closed table only the flag changes and InternalOpen passes it to the engine. On an open
  // one the engine switches visibility first, and Resync then rereads the buffers so deleted
  // records appear or vanish.
  if (show == showDeleted_) return;
  if (!Active()) {
    showDeleted_ = show;
    return;
  }
  CheckBrowseMode();
  handle_->SetShowDeleted(show);
  showDeleted_ = show;
  Resync();
}

void TDsDbfTable::SetCodePage(CP_TYPE codePage) {
  // The code page is stored even when the open engine call throws. On an open table, Resync
  // rereads the records under the new page.
  if (codePage == codePage_) return;
  codePage_ = codePage;
  if (!Active()) return;
  CheckBrowseMode();
  handle_->SetCodePage(codePage);
  Resync();
}

// While closed, each filter setter only stores its part and InternalOpen applies the stored
// combination. While open, the combination with that one part replaced goes through ApplyFilter,
// which stores it only if the engine accepts it.
void TDsDbfTable::SetFilter(const std::string& filter) {
  if (!Active()) {
    filter_ = filter;
    return;
  }
  ApplyFilter(filter, filtered_, filterOptions_, true);
}

void TDsDbfTable::SetFiltered(bool filtered) {
  if (!Active()) {
    filtered_ = filtered;
    return;
  }
  ApplyFilter(filter_, filtered, filterOptions_, true);
}

void TDsDbfTable::SetFilterOptions(TFilterOptions options) {
  if (!Active()) {
    filterOptions_ = options;
    return;
  }
  ApplyFilter(filter_, filtered_, options, true);
}

// The new combination goes to the engine before it is stored: an expression the engine refuses leaves
// the table with the filter it had.
void TDsDbfTable::ApplyFilter(const std::string& filter, bool filtered, TFilterOptions options, bool move) {
  // move is true for a change on an open table: it requires browse mode, skips an unchanged
  // combination, restores the old filter on failure and moves to the first record. InternalOpen
  // passes false because the engine holds no earlier filter to restore.
  if (move) {
    CheckBrowseMode();
    if (filter == filter_ && filtered == filtered_ && options == filterOptions_) return;
  }
  try {
    // Filtered with an empty expression clears the engine's filter rather than setting an empty
    // one.
    if (filtered && !filter.empty()) {
      RaiseDbfError(DbfSetFilter(handle_, filter, options));
    } else {
      RaiseDbfError(DbfClearFilter(handle_));
    }
  } catch (...) {
    // The restoring calls' codes are ignored so that the original exception is the one rethrown.
    if (move) {
      if (filtered_ && !filter_.empty()) {
        DbfSetFilter(handle_, filter_, filterOptions_);
      } else {
        DbfClearFilter(handle_);
      }
    }
    throw;
  }
  filter_ = filter;
  filtered_ = filtered;
  filterOptions_ = options;
  // After the filter changes, the cursor goes to the first record that passes it.
  if (move) First();
}

// ---- paths

std::string TDsDbfTable::WindowsPath() const {
  // The directory is the database's name, with a backslash added unless it already ends in a
  // separator.
  std::string dir = database_ != nullptr ? database_->DatabaseName() : std::string();
  if (!dir.empty() && dir.back() != '\\' && dir.back() != '/') {
    const char c = dir[0];
    const bool letter = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
    // A single letter is taken as a drive: "C" becomes "C:\", while "data" becomes "data\".
    dir += dir.size() == 1 && letter ? ":\\" : "\\";
  }
  std::string name = tableName_;
  // Any extension in the table name is replaced: "menu.txt" and "menu" both give "menu.dbf", and
  // "a.b.c" gives "a.b.dbf".
  const size_t dot = name.rfind('.');
  if (dot != std::string::npos) name.erase(dot);
  return dir + name + ".dbf";
}

std::filesystem::path TDsDbfTable::TablePath() const { return LocalPath(WindowsPath()); }

void TDsDbfTable::CheckTableSettings() const {
  if (database_ == nullptr) DatabaseError("Missing Database property", this);
  if (tableName_.empty()) DatabaseError("Missing TableName property", this);
}

// ---- open and close

void TDsDbfTable::RaiseOpenError(uint8_t code, TableWrite doing) const {
  if (code == DBF_OK) return;
  // A folder, a pipe or a device under the table's name is named in the message itself; every failure
  // carries the file, so that the window can say in Czech which one and why (ErrorText).
  const FileProblem problem = ProblemOf(TablePath().string(), LinkRule::Follow);
  throw EDatabaseError(problem != FileProblem::None ? UnusableFileText(WindowsPath(), problem)
                                                    : std::string(EngineErrorMessage(code)),
                       code, TablePath().string(), doing);
}

void TDsDbfTable::RaiseReadError(uint8_t code) const {
  // Seek and read failures carry the file as a read; any other code goes through RaiseDbfError
  // without a path.
  if (code == DBF_CANNOT_SEEK || code == DBF_CANNOT_READ)
    throw EDatabaseError(EngineErrorMessage(code), code, TablePath().string(), TableWrite::Read);
  RaiseDbfError(code);
}

void TDsDbfTable::BuildFieldDefs(TDbfHandle* handle, TFieldDefs& defs) const {
  defs.Clear();
  TDsCustomHeader* header = handle->Header();
  for (int i = 0; i < header->FieldCount(); ++i) {
    const TDsCustomField* f = header->GetField(i);
    std::string name = f->GetName();
    // Duplicate header names get the first free numeric suffix: a second "CENA" becomes "CENA_1",
    // or "CENA_2" if "CENA_1" is taken.
    if (defs.Find(name) != nullptr) {
      int n = 1;
      while (defs.Find(name + "_" + std::to_string(n)) != nullptr) ++n;
      name += "_" + std::to_string(n);
    }
    const TFieldType type = f->GetDataType();
    int size = 0;
    int precision = 0;
    // Only byte-sized kinds take the field length as size. BCD takes its decimals as size with
    // precision 32, and every other kind has size 0.
    if (type == ftString || type == ftBytes || IsBlobType(type) || type == ftDBaseOle || type == ftTypedBinary) {
      size = f->GetLength();
    } else if (type == ftBCD) {
      size = f->GetDecimals();
      precision = 32;
    }
    TFieldDef& def = defs.Add(name, type, size);
    def.Precision = precision;
    // FieldNo is one-based; each native accessor subtracts one to index the header.
    def.FieldNo = i + 1;
    // Auto-increment definitions are marked read-only.
    def.ReadOnly = type == ftAutoInc;
  }
}

void TDsDbfTable::InternalOpen() {
  CheckTableSettings();
  // Opening a table connects its database first if needed.
  if (!database_->Connected()) database_->SetConnected(true);
  OpenParams params;
  params.BufferRecords = bufferRecords_;
  params.showDeleted = showDeleted_ ? 1 : 0;
  params.codePage = codePage_;
  // DbfOpenTable fills handle_. A read-only open reports its failure as OpenToRead, so the message
  // can tell reading from writing.
  RaiseOpenError(DbfOpenTable(TablePath().string(), readOnly_, exclusive_, &params, handle_),
                 readOnly_ ? TableWrite::OpenToRead : TableWrite::Open);
  // A success code without a handle still counts as a failure.
  if (handle_ == nullptr) throw ENoResultSet("Error creating cursor handle");
  try {
    recordLength_ = handle_->GetRecordLength();
    BuildFieldDefs(handle_, FieldDefs());
    // If anything after the open fails, the catch closes the handle and clears it, so the table is
    // never left half open.
    ApplyFilter(filter_, filtered_, filterOptions_, false);
  } catch (...) {
    DbfCloseTable(handle_);
    handle_ = nullptr;
    throw;
  }
}

void TDsDbfTable::InternalClose() {
  if (handle_ != nullptr) DbfCloseTable(handle_);
  handle_ = nullptr;
  recordLength_ = 0;
}

// Works only on a closed table: it opens the file read-only and shared just long enough to read
// its header. A missing name, a failed open or a bad header leaves the definitions empty instead
// of throwing.
void TDsDbfTable::UpdateFieldDefs() {
  if (Active()) return;
  TDbfHandle* handle = nullptr;
  FieldDefs().Clear();
  if (tableName_.empty() || DbfOpenTable(TablePath().string(), true, false, nullptr, handle) != DBF_OK ||
      handle == nullptr) {
    return;
  }
  try {
    BuildFieldDefs(handle, FieldDefs());
  } catch (...) {
    FieldDefs().Clear();
  }
  DbfCloseTable(handle);
}

// ---- cursor

void TDsDbfTable::InternalFirst() { RaiseReadError(DbfFirst(handle_)); }
void TDsDbfTable::InternalLast() { RaiseReadError(DbfLast(handle_)); }
void TDsDbfTable::InternalSetToRecord(TBookmark bookmark) { RaiseReadError(DbfSetRecNo(handle_, bookmark)); }

TDataSet::TGetResult TDsDbfTable::GetRecord(TRecordBuffer& buffer, TGetMode mode, bool check) {
  // The buffer is sized to the record length before the engine fills it.
  buffer.data.resize(static_cast<size_t>(recordLength_));
  RecordInfo info;
  // gmNext and gmPrior move the cursor; any other mode rereads the current record.
  uint8_t code = mode == gmNext    ? DbfNext(handle_, buffer.data.data(), &info)
                 : mode == gmPrior ? DbfPrior(handle_, buffer.data.data(), &info)
                                   : DbfGetCurrent(handle_, buffer.data.data(), &info);
  if (code == DBF_BOF) return grBOF;
  if (code == DBF_EOF) return grEOF;
  // A hidden deleted record under the cursor is raised only when the caller checks.
  if (code == DBF_RECORD_DELETED && !check) return grError;
  RaiseReadError(code);
  buffer.recNo = info.recNo;
  buffer.status = info.status;
  // The bookmark is the engine's record number after the read. InternalSetToRecord, InternalPost
  // and InternalDelete pass it to DbfSetRecNo to return to this record.
  int32_t position = 0;
  RaiseDbfError(DbfGetRecNo(handle_, position));
  buffer.bookmark = position;
  return grOK;
}

void TDsDbfTable::InternalInitRecord(TRecordBuffer& buffer) {
  // The record starts as spaces and the engine then sets its blank form. recNo -1 and bookmark 0
  // mark a record that is not yet in the file.
  buffer.data.assign(static_cast<size_t>(recordLength_), ' ');
  RaiseDbfError(DbfInitRecord(handle_, buffer.data.data()));
  buffer.recNo = -1;
  buffer.status = 2;
  buffer.bookmark = 0;
}

void TDsDbfTable::InternalPost(TRecordBuffer& buffer, const TRecordBuffer& original, bool inserting) {
  // Single posts are refused while ReplaceRecords runs, since the whole file's records are about
  // to be replaced.
  if (replacement_ != nullptr) DatabaseError("Table is being replaced", this);
  if (inserting) {
    RaiseWriteError(DbfAppendRecord(handle_, buffer.data.data()), TableWrite::Append);
  } else {
    // The cursor moves back to the edited record by its bookmark before the update.
    RaiseDbfError(DbfSetRecNo(handle_, buffer.bookmark));
    // Another program may have written the record since it was read: only this edit's fields go over it.
    RaiseWriteError(DbfUpdateEdited(handle_, original.data.data(), buffer.data.data()), TableWrite::Update);
  }
}

void TDsDbfTable::InternalDelete(const TRecordBuffer& buffer) {
  if (replacement_ != nullptr) DatabaseError("Table is being replaced", this);
  RaiseDbfError(DbfSetRecNo(handle_, buffer.bookmark));
  RaiseWriteError(DbfDeleteRecord(handle_), TableWrite::Delete);
}

void TDsDbfTable::RaiseWriteError(uint8_t code, TableWrite write) const {
  if (code != DBF_OK) throw EDatabaseError(EngineErrorMessage(code), code, TablePath().string(), write);
}

int TDsDbfTable::GetRecordCount() const {
  int32_t count = 0;
  // -1 stands for a count the engine could not give.
  return DbfRecordCount(handle_, count) == DBF_OK ? count : -1;
}

bool TDsDbfTable::LocateRecord(const std::string& keyFields, const std::vector<Variant>& keyValues,
                               bool singleValue, TLocateOptions options) {
  // Only the case and partial-key options reach the engine; any other bits are dropped.
  const uint8_t engineOptions = options & (loCaseInsensitive | loPartialKey);
  // A single value is sent alone only if there is one. An empty list goes to the list form even
  // when singleValue is set.
  uint8_t code = singleValue && !keyValues.empty() ? DbfLocate(handle_, keyFields, keyValues[0], engineOptions)
                                                   : DbfLocate(handle_, keyFields, keyValues, engineOptions);
  // Not found is an ordinary false result; any other failure throws.
  if (code == DBF_NOT_FOUND) return false;
  RaiseDbfError(code);
  return true;
}

// ---- field data

char TDsDbfTable::NativeType(const TField& field) const {
  // The native accessors need an open table because they read the header through handle_.
  CheckActive();
  return handle_->Header()->GetField(field.FieldNo() - 1)->GetNativeType();
}

int TDsDbfTable::NativeLength(const TField& field) const {
  CheckActive();
  return handle_->Header()->GetField(field.FieldNo() - 1)->GetLength();
}

int TDsDbfTable::NativeDecimals(const TField& field) const {
  CheckActive();
  return handle_->Header()->GetField(field.FieldNo() - 1)->GetDecimals();
}

bool TDsDbfTable::GetFieldData(const TField& field, const TRecordBuffer& buffer, Variant& value) const {
  // Any field's value fits: a text of at most 255 bytes and its NUL, or a number.
  alignas(8) uint8_t raw[272] = {};
  bool isNull = true;
  RaiseDbfError(DbfGetFieldData(handle_, field.FieldNo(), buffer.data.data(), raw, isNull));
  if (isNull) return false;
  const uint8_t* p = raw;
  // The engine writes each kind in its binary form. memcpy reads it without alignment concerns,
  // and integers are widened to int64.
  switch (field.DataType()) {
    case ftString:
    case ftWideString:
      value = std::string(reinterpret_cast<const char*>(p));
      return true;
    case ftSmallint: {
      int16_t v;
      std::memcpy(&v, p, sizeof v);
      value = static_cast<int64_t>(v);
      return true;
    }
    case ftWord: {
      uint16_t v;
      std::memcpy(&v, p, sizeof v);
      value = static_cast<int64_t>(v);
      return true;
    }
    case ftInteger:
    case ftAutoInc: {
      int32_t v;
      std::memcpy(&v, p, sizeof v);
      value = static_cast<int64_t>(v);
      return true;
    }
    // Booleans are kept as int16, and any nonzero value reads as true (EncodeField writes -1).
    case ftBoolean: {
      int16_t v;
      std::memcpy(&v, p, sizeof v);
      value = v != 0;
      return true;
    }
    case ftFloat:
    case ftCurrency:
    case ftBCD: {
      double v;
      std::memcpy(&v, p, sizeof v);
      value = v;
      return true;
    }
    case ftDate: {
      int32_t day;
      std::memcpy(&day, p, sizeof day);
      // A stored text that is no date delivers nothing: the field has no value, yet it is not null.
      if (day <= 0) return true;
      value = DayNumberToDate(day);
      return true;
    }
    case ftDateTime: {
      double ms;
      std::memcpy(&ms, p, sizeof ms);
      TDateTime dateTime;
      // The engine's value is milliseconds; a value that cannot be converted reads as null.
      if (!EngineDateTimeToDate(ms, dateTime)) return false;
      value = dateTime;
      return true;
    }
    default:
      // A blob field yields its block reference, not its contents; ReadBlob fetches those.
      if (field.IsBlob()) {
        int32_t block;
        std::memcpy(&block, p, sizeof block);
        value = static_cast<int64_t>(block);
        return true;
      }
      // Other kinds yield exactly the field's length in bytes, NULs included, and a negative
      // length yields an empty string.
      const int length = handle_->Header()->GetField(field.FieldNo() - 1)->GetLength();
      value = std::string(reinterpret_cast<const char*>(p), static_cast<size_t>(std::max(length, 0)));
      return true;
  }
}

void TDsDbfTable::SetFieldData(const TField& field, TRecordBuffer& buffer, const Variant& value) {
  EncodeField(field, buffer.data.data(), value);
}

// Every value written goes through here, the dataset's own writes and the record writer's: the value is
// encoded once, straight into the record image.
void TDsDbfTable::EncodeField(const TField& field, uint8_t* record, const Variant& value) {
  // The record pointer is either the dataset's buffer (SetFieldData) or a writer image, so both
  // paths encode the same way.
  TDsCustomField* f = handle_->Header()->GetField(field.FieldNo() - 1);
  // An empty value is passed as null, which the field stores as its empty form.
  if (jidelna::IsEmpty(value)) {
    RaiseDbfError(f->SetData(nullptr, record));
    return;
  }
  // number holds the binary form for integer, boolean, date and datetime kinds. p points at it
  // unless a string or raw bytes take its place.
  alignas(8) uint8_t number[8] = {};
  const void* p = number;
  std::vector<uint8_t> raw;
  // An out-of-range value throws instead of wrapping: 40000 for a Smallint raises an error rather
  // than storing -25536.
  auto fitsInt = [&](int64_t v, int64_t lo, int64_t hi) {
    if (v < lo || v > hi) DatabaseError("Value " + std::to_string(v) + " is out of range for field '" +
                                            field.DisplayName() + "'", this);
  };
  switch (field.DataType()) {
    case ftString:
    case ftWideString:
      // The pointer stays valid until SetData at the end, because value is held by the caller for
      // the whole call.
      p = std::get<std::string>(value).c_str();
      break;
    case ftSmallint: {
      int64_t v = std::get<int64_t>(value);
      fitsInt(v, -32768, 32767);
      int16_t x = static_cast<int16_t>(v);
      std::memcpy(number, &x, sizeof x);
      break;
    }
    case ftWord: {
      int64_t v = std::get<int64_t>(value);
      fitsInt(v, 0, 65535);
      uint16_t x = static_cast<uint16_t>(v);
      std::memcpy(number, &x, sizeof x);
      break;
    }
    case ftInteger:
    case ftAutoInc: {
      int64_t v = std::get<int64_t>(value);
      fitsInt(v, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max());
      int32_t x = static_cast<int32_t>(v);
      std::memcpy(number, &x, sizeof x);
      break;
    }
    case ftBoolean: {
      // True is stored as -1 and false as 0; reading treats any nonzero value as true.
      int16_t x = std::get<bool>(value) ? -1 : 0;
      std::memcpy(number, &x, sizeof x);
      break;
    }
    case ftFloat:
    case ftCurrency:
    case ftBCD: {
      const double v = std::get<double>(value);
      // The engine refuses a number too wide for its text field (rather than keeping its first digits,
      // which turns 123 into 12); the dataset says which value and field.
      const uint8_t r = f->SetData(&v, record);
      if (r == DBF_VALUE_TOO_WIDE && IsNumericText(f->GetNativeType()))
        DatabaseError("Value " + FloatToText(v) + " does not fit field '" + field.DisplayName() + "'", this);
      RaiseDbfError(r);
      return;
    }
    case ftDate: {
      int32_t day = DateToDayNumber(std::get<TDateTime>(value));
      std::memcpy(number, &day, sizeof day);
      break;
    }
    case ftDateTime: {
      const double t = std::get<TDateTime>(value).value;
      // The value is split into whole days and a fraction: t = d + 0.5 gives DateToDayNumber(d) ×
      // 86400000 + 43200000.
      const double days = std::floor(t);
      const double ms = static_cast<double>(DateToDayNumber(TDateTime(days))) * kMsPerDay +
                        std::round((t - days) * kMsPerDay);
      std::memcpy(number, &ms, sizeof ms);
      break;
    }
    default: {
      // Memo contents are never written; raw types take their bytes as given.
      if (field.IsBlob()) return;
      const std::string& s = std::get<std::string>(value);
      const size_t length = static_cast<size_t>(std::max(f->GetLength(), 0));
      // A longer text is cut at the field length and a shorter one is padded with spaces: "AB" in
      // a 4-byte field becomes "AB  ".
      raw.assign(length + 16, 0);
      std::memset(raw.data(), ' ', length);
      std::memcpy(raw.data(), s.data(), std::min(s.size(), length));
      p = raw.data();
      break;
    }
  }
  RaiseDbfError(f->SetData(p, record));
}

std::optional<Money> TDsDbfTable::FieldAmount(const TField& field) const {
  // Reads a numeric-text field's amount exactly from the record bytes. Without a current buffer,
  // with an empty one, or for a calculated field, it uses the field's own accessors.
  const TRecordBuffer* buffer = CurrentBuffer();
  if (buffer == nullptr || buffer->data.empty() || field.Calculated()) {
    if (field.IsNull()) return std::nullopt;
    return field.AsMoney();
  }
  const TDsCustomField* f = handle_->Header()->GetField(field.FieldNo() - 1);
  // Fields not stored as numeric text go through GetFieldMoney, which passes them to the base
  // class.
  if (!IsNumericText(f->GetNativeType())) {
    if (field.IsNull()) return std::nullopt;
    return GetFieldMoney(field, *buffer);
  }
  const size_t offset = f->Offset();
  const size_t length = static_cast<size_t>(f->GetLength());
  // A field reaching past the buffer reads as no amount.
  if (offset + length > buffer->data.size()) return std::nullopt;
  const std::string_view text(reinterpret_cast<const char*>(buffer->data.data()) + offset, length);
  // An all-blank field is null; text that does not parse throws with the text and the field's
  // name.
  if (text.find_first_not_of(' ') == std::string_view::npos) return std::nullopt;
  std::optional<Money> money = Money::TryParse(text);
  if (!money) DatabaseError("'" + std::string(text) + "' in field '" + field.DisplayName() + "' is not an amount", this);
  return money;
}

char TDsDbfTable::FieldFirstChar(const TField& field) const {
  // Only a stored character field of the current buffer is read from its byte; other cases take
  // the first character of AsString. An empty value gives ' '.
  const TRecordBuffer* buffer = CurrentBuffer();
  const bool text = field.DataType() == ftString || field.DataType() == ftWideString;
  const TDsCustomField* f =
      text && !field.Calculated() && buffer != nullptr ? handle_->Header()->GetField(field.FieldNo() - 1) : nullptr;
  if (f == nullptr || f->GetNativeType() != 'C' || f->GetLength() < 1 ||
      static_cast<size_t>(f->Offset()) >= buffer->data.size()) {
    const std::string s = field.AsString();
    return s.empty() ? ' ' : s[0];
  }
  // The text's first byte as the field's text begins: translated, a NUL ending it at once.
  uint8_t c = 0;
  handle_->CopyFromTable(&c, buffer->data.data() + f->Offset(), 1);
  return c == 0 ? ' ' : static_cast<char>(c);
}

int32_t TDsDbfTable::FieldInteger(const TField& field) const {
  const TRecordBuffer* buffer = CurrentBuffer();
  const TDsCustomField* f =
      !field.Calculated() && buffer != nullptr ? handle_->Header()->GetField(field.FieldNo() - 1) : nullptr;
  if (f != nullptr && IsNumericText(f->GetNativeType()) &&
      static_cast<size_t>(f->Offset()) + static_cast<size_t>(f->GetLength()) <= buffer->data.size()) {
    const std::string_view text(reinterpret_cast<const char*>(buffer->data.data()) + f->Offset(),
                                static_cast<size_t>(f->GetLength()));
    // "  42.00" gives 42 straight from the text, and blank text gives 0. "4.50", or a whole number
    // beyond int32, falls through to AsInteger.
    if (text.find_first_not_of(' ') == std::string_view::npos) return 0;
    // A whole number in range reads as its text says; anything else as AsInteger decodes it.
    if (const std::optional<Money> m = Money::TryParse(text);
        m && m->Hellers() % 100 == 0 && m->Hellers() / 100 >= std::numeric_limits<int32_t>::min() &&
        m->Hellers() / 100 <= std::numeric_limits<int32_t>::max())
      return static_cast<int32_t>(m->Hellers() / 100);
  }
  return field.AsInteger();
}

// The returned view points into fieldText_ or fieldTextOther_, so it is valid only until the next
// FieldText call that fills the same member.
std::optional<std::string_view> TDsDbfTable::FieldText(const TField& field) const {
  const TRecordBuffer* buffer = CurrentBuffer();
  const bool text = field.DataType() == ftString || field.DataType() == ftWideString;
  const TDsCustomField* f =
      text && !field.Calculated() && buffer != nullptr ? handle_->Header()->GetField(field.FieldNo() - 1) : nullptr;
  if (f == nullptr || f->GetNativeType() != 'C' ||
      static_cast<size_t>(f->Offset()) + static_cast<size_t>(f->GetLength()) > buffer->data.size()) {
    if (field.IsNull()) return std::nullopt;
    fieldTextOther_ = field.AsString();
    return fieldTextOther_;
  }
  bool isNull = true;
  // GetData decodes the record's text into fieldText_ and reports whether it is null.
  f->GetData(buffer->data.data(), fieldText_.data(), isNull);
  if (isNull) return std::nullopt;
  return std::string_view(fieldText_.data());
}

bool TDsDbfTable::FieldIsNull(const TField& field) const {
  // Calculated and blob fields, and a missing or empty buffer, are left to IsNull. Otherwise
  // GetData with no destination only decides whether the field is null.
  const TRecordBuffer* buffer = CurrentBuffer();
  const TDsCustomField* f = !field.Calculated() && !field.IsBlob() && buffer != nullptr && !buffer->data.empty()
                                ? handle_->Header()->GetField(field.FieldNo() - 1)
                                : nullptr;
  // Texts, dates and numbers as text are null when blank; the binary kinds look further (IsNull knows how).
  const char type = f != nullptr ? f->GetNativeType() : ' ';
  if (f == nullptr || !(type == 'C' || type == 'D' || IsNumericText(type)) ||
      static_cast<size_t>(f->Offset()) + static_cast<size_t>(f->GetLength()) > buffer->data.size())
    return field.IsNull();
  bool isNull = true;
  f->GetData(buffer->data.data(), nullptr, isNull);
  return isNull;
}

// The override parses numeric text exactly and leaves other kinds to the base class. Text that
// does not parse throws, naming the field.
Money TDsDbfTable::GetFieldMoney(const TField& field, const TRecordBuffer& buffer) const {
  const TDsCustomField* f = handle_->Header()->GetField(field.FieldNo() - 1);
  if (!IsNumericText(f->GetNativeType())) return TDataSet::GetFieldMoney(field, buffer);
  const size_t offset = f->Offset();
  const size_t length = static_cast<size_t>(f->GetLength());
  // A field reaching past the buffer gives a default Money.
  if (offset + length > buffer.data.size()) return Money();
  std::string text(reinterpret_cast<const char*>(buffer.data.data()) + offset, length);
  std::optional<Money> money = Money::TryParse(text);
  if (!money) DatabaseError("'" + text + "' in field '" + field.DisplayName() + "' is not an amount", this);
  return *money;
}

void TDsDbfTable::SetFieldMoney(const TField& field, TRecordBuffer& buffer, Money value) {
  const TDsCustomField* f = handle_->Header()->GetField(field.FieldNo() - 1);
  if (!IsNumericText(f->GetNativeType())) {
    TDataSet::SetFieldMoney(field, buffer, value);
    return;
  }
  // The bounds check comes before EncodeMoney because that writes the field's bytes straight into
  // the buffer.
  if (static_cast<size_t>(f->Offset()) + static_cast<size_t>(f->GetLength()) > buffer.data.size())
    DatabaseError("Value " + value.ToString() + " does not fit field '" + field.DisplayName() + "'", this);
  EncodeMoney(field, buffer.data.data(), value);
}

void TDsDbfTable::EncodeMoney(const TField& field, uint8_t* record, Money value) {
  const TDsCustomField* f = handle_->Header()->GetField(field.FieldNo() - 1);
  if (!IsNumericText(f->GetNativeType())) {
    const bool text = field.DataType() == ftString || field.DataType() == ftWideString;
    EncodeField(field, record, text ? Variant(value.ToString(',')) : field.Convert(value.ToDouble()));
    return;
  }
  // The amount is written right-aligned with spaces before it: 12345 hellers in an 8-byte field
  // with 2 decimals gives "  123.45". A text longer than the field throws before any byte is
  // changed.
  const size_t length = static_cast<size_t>(f->GetLength());
  const std::string text = AmountText(value, f->GetDecimals());
  if (text.size() > length) {
    DatabaseError("Value " + value.ToString() + " does not fit field '" + field.DisplayName() + "'", this);
  }
  uint8_t* p = record + f->Offset();
  std::memset(p, ' ', length);
  std::memcpy(p + (length - text.size()), text.data(), text.size());
}

int64_t TDsDbfTable::GetBlobSize(const TField& field, const TRecordBuffer& buffer) {
  uint32_t size = 0;
  RaiseDbfError(DbfGetBlobSize(handle_, buffer.data.data(), field.FieldNo(), size));
  return size;
}

int64_t TDsDbfTable::ReadBlob(const TField& field, const TRecordBuffer& buffer, int64_t offset, int64_t count,
                              void* destination) {
  uint32_t got = 0;
  // The offset and count are passed to the engine as uint32.
  uint8_t code = DbfReadBlob(handle_, buffer.data.data(), field.FieldNo(), static_cast<uint32_t>(offset),
                             static_cast<uint32_t>(count), destination, got);
  // The end of the blob is a short read that returns the bytes got.
  if (code == DBF_OK || code == DBF_END_OF_BLOB) return got;
  if (code == 47) return 0;  // "Invalid blob offset"
  RaiseDbfError(code);
  return 0;
}

// ---- table operations

void TDsDbfTable::CheckDefinitions() const {
  // Hidden definitions are skipped here, just as CreateTable skips them.
  std::vector<std::string> names;
  for (const TFieldDef& def : FieldDefs()) {
    if (def.Hidden) continue;
    if (!AcceptedForCreate(def.DataType)) DatabaseError("Invalid field type", this);
    // The file keeps ten characters of a name: two names equal in those would read back as one.
    const std::string stored = def.Name.substr(0, 10);
    if (stored.empty() || stored.find('\0') != std::string::npos) {
      DatabaseError("Invalid field name '" + def.Name + "'", this);
    }
    for (const std::string& other : names) {
      if (SameTextCp1250(other, stored)) DatabaseError("Duplicate field name '" + def.Name + "'", this);
    }
    names.push_back(stored);
    const bool text = def.DataType == ftString || def.DataType == ftWideString;
    // A text field must be 1 to 255 bytes long, and any negative size or precision is refused.
    if ((text && (def.Size < 1 || def.Size > 255)) || def.Size < 0 || def.Precision < 0) {
      DatabaseError("Invalid field size of '" + def.Name + "'", this);
    }
  }
}

// Creates the file from the visible definitions, in their order, at tableLevel_ and codePage_; the
// table must be closed.
void TDsDbfTable::CreateTable() {
  CheckTableSettings();
  CheckInactive();
  // Everything that can be refused is refused before the file is touched.
  CheckDefinitions();
  OpenParams params;
  params.create = 1;
  params.tableLevel = static_cast<int16_t>(tableLevel_);
  params.codePage = codePage_;
  // A file that cannot be created (or is held by another program) shows in FinishCreate's code.
  std::unique_ptr<TDbfHandle> handle = TDbfHandle::CreateNew(TablePath().string(), &params);
  for (const TFieldDef& def : FieldDefs()) {
    if (def.Hidden) continue;
    handle->AddFieldDef(def.Name, def.DataType, def.Required, def.Precision, def.Size);
  }
  const uint8_t code = handle->FinishCreate();
  // The handle is destroyed before the path is examined, so the error is read with the new file
  // released.
  handle.reset();
  // A folder or a pipe under the name is named as such; any other failure is a write that did not happen.
  if (code != DBF_OK && ProblemOf(TablePath().string(), LinkRule::Follow) != FileProblem::None)
    RaiseOpenError(code, TableWrite::Create);
  RaiseWriteError(code, TableWrite::Create);
}

void TDsDbfTable::EmptyTable() {
  // A closed table is left alone without error. PackTable, by contrast, raises an invalid-handle
  // error.
  if (!Active()) return;
  if (replacement_ != nullptr) DatabaseError("Table is being replaced", this);
  CheckBrowseMode();
  RaiseWriteError(DbfZapTable(handle_), TableWrite::Empty);
  ClearBuffers();
  DataSetChangedEvent();
}

void TDsDbfTable::PackTable() {
  if (!Active()) RaiseDbfError(DBF_INVALID_HANDLE);
  if (replacement_ != nullptr) DatabaseError("Table is being replaced", this);
  CheckBrowseMode();
  RaiseWriteError(DbfPackTable(handle_), TableWrite::Pack);
}

void TDsDbfTable::ReplaceRecords(const std::function<void()>& append) {
  if (!Active()) RaiseDbfError(DBF_INVALID_HANDLE);
  if (replacement_ != nullptr) DatabaseError("Table is being replaced", this);
  CheckBrowseMode();
  if (!CanModify()) DatabaseError("Cannot modify a read-only dataset", this);
  // ReplaceRecords needs an exclusive open table in browse mode that can be modified.
  if (!exclusive_) RaiseDbfError(DBF_TABLE_BUSY);
  // replacement_ points at this local only while append runs. A writer flushed in append mode
  // during that time adds its images here instead of to the file. A writer first flushed after
  // append returns writes to the file directly.
  Replacement replacement;
  replacement_ = &replacement;
  try {
    append();
  } catch (...) {
    // replacement_ is cleared on failure so the table does not go on refusing writes. Nothing has
    // reached the file at that point.
    replacement_ = nullptr;
    throw;
  }
  replacement_ = nullptr;
  // Replaced whole or not at all: a failure leaves the file as it was, as a failed empty does.
  RaiseWriteError(DbfReplaceRecords(handle_, replacement.images.data(), replacement.count), TableWrite::Empty);
  if (replacement.count > 0) {
    SetRecNo(replacement.count);  // where appending leaves the table: on its last record
  } else {
    // With no records the table is empty, so the buffers are cleared and listeners told.
    ClearBuffers();
    DataSetChangedEvent();
  }
}

// ---- record writer

namespace {

// A queue of images is handed to the engine once it reaches 1 MiB (1 << 20 bytes).
constexpr size_t kWriteBlockBytes = size_t{1} << 20;

// Whether the value is already of the kind the field converts every value to.
bool OfOwnKind(TFieldType type, const Variant& value) {
  // Relies on the order of Variant's alternatives. Index 0 counts as its own kind for every field
  // type, so it goes to EncodeField unconverted.
  switch (value.index()) {
    case 0: return true;
    case 1: return type == ftBoolean;
    case 2: return type == ftSmallint || type == ftInteger || type == ftWord || type == ftAutoInc;
    case 3: return type == ftFloat || type == ftCurrency || type == ftBCD || type == ftFMTBcd;
    case 4: return type == ftString || type == ftWideString;
    default: return type == ftDate || type == ftDateTime;
  }
}

}  // namespace

// uncaught_ stores the number of exceptions already in flight, so the destructor can tell
// unwinding caused after construction.
TDbfRecordWriter::TDbfRecordWriter(TDsDbfTable& table) : table_(table), uncaught_(std::uncaught_exceptions()) {
  table_.CheckBrowseMode();
  if (!table_.CanModify()) DatabaseError("Cannot modify a read-only dataset", &table_);
  length_ = static_cast<size_t>(table_.recordLength_);
}

TDbfRecordWriter::~TDbfRecordWriter() {
  // Pending images are written only while an exception unwinds past the writer. On a normal scope
  // exit they are not written, so Finish must be called.
  if (count_ == 0 || std::uncaught_exceptions() <= uncaught_) return;
  try {
    Flush();
  } catch (...) {  // the error on its way out is the one that counts
  }
}

// Throws when nothing has been queued, so Set and its kin need Append, Rewrite or Change first.
uint8_t* TDbfRecordWriter::Record() {
  if (count_ == 0) DatabaseError("No record to write", &table_);
  return images_.data() + (static_cast<size_t>(count_) - 1) * length_;
}

void TDbfRecordWriter::Append() {
  // Switching from another mode, or a queue that has reached 1 MiB, flushes first. Each new image
  // then gets the engine's blank record.
  if (mode_ != Mode::Append || images_.size() >= kWriteBlockBytes) Flush();
  mode_ = Mode::Append;
  images_.resize(images_.size() + length_);
  ++count_;
  RaiseDbfError(DbfInitRecord(table_.handle_, Record()));
}

void TDbfRecordWriter::Rewrite() {
  const TRecordBuffer* current = table_.CurrentBuffer();
  // The current record must be an existing one whose image has the writer's record length.
  if (current == nullptr || table_.IsEmpty() || current->bookmark < 1 || current->data.size() != length_)
    DatabaseError("No current record", &table_);
  // The dataset's buffer does not show an image still waiting here: taking it again would lose that change.
  const int32_t recNo = current->bookmark;
  // In rewrite mode the queued records are the consecutive range first_ to first_ + count_ - 1. In
  // change mode changed_ is sorted by recNo, so a binary search finds a queued one.
  const bool waiting =
      mode_ == Mode::Rewrite ? count_ > 0 && recNo >= first_ && recNo < first_ + count_
      : mode_ == Mode::Change ? std::binary_search(changed_.begin(), changed_.end(), Changed{recNo, 0},
                                                   [](const Changed& a, const Changed& b) { return a.recNo < b.recNo; })
                              : false;
  if (waiting) DatabaseError("Record " + std::to_string(recNo) + " is already being rewritten", &table_);
  if (table_.replacement_ != nullptr) DatabaseError("Table is being replaced", &table_);
  // Another program may write a shared table's records before they go out: only the fields set go over them,
  // as the file holds them then.
  if (!table_.handle_->Exclusive()) {
    Change(recNo);
    return;
  }
  // A rewrite run continues only with the next record: with first_ 10 and count_ 3 it must be
  // record 13, and any other record flushes first.
  if (mode_ != Mode::Rewrite || first_ + count_ != current->bookmark || images_.size() >= kWriteBlockBytes) Flush();
  if (count_ == 0) first_ = current->bookmark;
  mode_ = Mode::Rewrite;
  images_.insert(images_.end(), current->data.begin(), current->data.end());
  ++count_;
}

void TDbfRecordWriter::Change(int32_t recNo) {
  if (table_.replacement_ != nullptr) DatabaseError("Table is being replaced", &table_);
  // Each change must come after the last one queued, or the queue is flushed. That keeps changed_
  // sorted for the binary search and for FlushChanges.
  if (mode_ != Mode::Change || (!changed_.empty() && recNo <= changed_.back().recNo) ||
      images_.size() >= kWriteBlockBytes)
    Flush();
  mode_ = Mode::Change;
  // The new image is zero-filled; only the byte ranges recorded by Touched are ever copied from
  // it.
  images_.resize(images_.size() + length_);
  ++count_;
  // ranges records where this record's touched ranges start in ranges_.
  changed_.push_back({recNo, ranges_.size()});
}

// The bytes a change of the field writes, for Flush to carry into the record read again.
void TDbfRecordWriter::Touched(const TField& field) {
  if (mode_ != Mode::Change) return;
  const TDsCustomField* f = table_.handle_->Header()->GetField(field.FieldNo() - 1);
  // In change mode each field set adds its offset and length, the only bytes FlushChanges carries
  // into the file's record.
  ranges_.push_back({f->Offset(), static_cast<uint16_t>(f->GetLength())});
}

void TDbfRecordWriter::Set(const TField& field, const Variant& value) {
  // Any refusal, a read-only field included, drops the whole record being built.
  uint8_t* record = Record();
  try {
    if (field.ReadOnly()) DatabaseError("Field '" + field.DisplayName() + "' cannot be modified", &table_);
    // Most values come in the field's own kind: encoded as they are, without a copy of their text.
    if (OfOwnKind(field.DataType(), value)) {
      table_.EncodeField(field, record, value);
    } else {
      table_.EncodeField(field, record, field.Convert(value));
    }
    Touched(field);
  } catch (...) {
    DropRecord();
    throw;
  }
}

void TDbfRecordWriter::SetMoney(const TField& field, Money value) {
  uint8_t* record = Record();
  try {
    if (field.ReadOnly()) DatabaseError("Field '" + field.DisplayName() + "' cannot be modified", &table_);
    table_.EncodeMoney(field, record, value);
    Touched(field);
  } catch (...) {
    DropRecord();
    throw;
  }
}

void TDbfRecordWriter::SetText(const TField& field, std::string_view text) {
  const bool character = field.DataType() == ftString || field.DataType() == ftWideString;
  // Non-character and read-only fields go through Set with a copied string, where a read-only
  // field is refused.
  TDsCustomField* f = character && !field.ReadOnly() ? table_.handle_->Header()->GetField(field.FieldNo() - 1) : nullptr;
  if (f == nullptr || f->GetNativeType() != 'C') {
    Set(field, Variant(std::string(text)));
    return;
  }
  uint8_t* record = Record();
  // The field takes at most its length, up to a NUL, as from the text of a value.
  char bytes[256];
  // At most 255 bytes are copied, ending in a NUL; a NUL inside the text ends it there.
  const size_t used = std::min(text.size(), sizeof bytes - 1);
  std::memcpy(bytes, text.data(), used);
  bytes[used] = 0;
  try {
    RaiseDbfError(f->SetData(bytes, record));
    Touched(field);
  } catch (...) {
    DropRecord();
    throw;
  }
}

// A record whose value was refused is not written, as the dataset does not post it.
void TDbfRecordWriter::DropRecord() {
  // Removes the last image and, in change mode, its entry and its touched ranges.
  --count_;
  images_.resize(static_cast<size_t>(count_) * length_);
  if (mode_ == Mode::Change) {
    ranges_.resize(changed_.back().ranges);
    changed_.pop_back();
  }
}

void TDbfRecordWriter::Flush() {
  if (count_ == 0) return;
  // count_ is zeroed first and Done clears the queues on every exit, so a failed write is never
  // repeated by the destructor.
  const int32_t count = count_;
  count_ = 0;
  // Written or not, the images are done with (the destructor must not write them again).
  struct Done {
    TDbfRecordWriter& writer;
    ~Done() {
      writer.images_.clear();
      writer.changed_.clear();
      writer.ranges_.clear();
    }
  } done{*this};
  switch (mode_) {
    case Mode::Append:
      if (table_.replacement_ != nullptr) {
        // The table takes them all at the end of its replacement.
        TDsDbfTable::Replacement& r = *table_.replacement_;
        // The total count must still fit int32 after these are added.
        if (count > INT32_MAX - r.count) RaiseDbfError(DBF_CANNOT_WRITE);
        if (r.images.empty()) {
          // The first batch is swapped in rather than copied.
          r.images.swap(images_);
        } else {
          r.images.insert(r.images.end(), images_.begin(), images_.end());
        }
        r.count += count;
        break;
      }
      table_.RaiseWriteError(DbfAppendRecords(table_.handle_, images_.data(), count), TableWrite::Append);
      // lastAppended_ keeps the engine's position after the append, so Finish can move the dataset
      // there.
      RaiseDbfError(DbfGetRecNo(table_.handle_, lastAppended_));
      break;
    case Mode::Rewrite:
      table_.RaiseWriteError(DbfUpdateRecords(table_.handle_, first_, images_.data(), count), TableWrite::Update);
      rewrote_ = true;
      break;
    case Mode::Change:
      FlushChanges();
      rewrote_ = true;
      break;
    case Mode::None:
      break;
  }
}

void TDbfRecordWriter::FlushChanges() {
  // Records between two changed ones are read and written back as they are, in the same run, as long as
  // that costs less than the file accesses of another run.
  constexpr size_t kGapBytes = size_t{16} << 10;
  // With 100-byte records, gap is 16384 / 100 = 163 and most is 1048576 / 100 = 10485. Changes to
  // records 5, 100 and 400 make two runs: 5 to 100 (95 apart) and 400 (300 past 100).
  const size_t gap = std::max<size_t>(1, kGapBytes / length_);
  const size_t most = std::max<size_t>(1, kWriteBlockBytes / length_);
  for (size_t begin = 0; begin < changed_.size();) {
    const int32_t first = changed_[begin].recNo;
    size_t end = begin + 1;
    while (end < changed_.size() && static_cast<size_t>(changed_[end].recNo - changed_[end - 1].recNo) <= gap &&
           static_cast<size_t>(changed_[end].recNo - first) < most)
      ++end;
    // The run spans from its first to its last changed record, so 5 to 100 reads and writes 96
    // records.
    const int32_t count = changed_[end - 1].recNo - first + 1;
    run_.resize(static_cast<size_t>(count) * length_);
    table_.RaiseWriteError(DbfChangeRecords(table_.handle_, first, count, run_.data(), [&](uint8_t* images) {
      for (size_t c = begin; c < end; ++c) {
        uint8_t* to = images + static_cast<size_t>(changed_[c].recNo - first) * length_;
        const uint8_t* from = images_.data() + c * length_;
        // A record's ranges run from its own start index to the next record's, and the last
        // record's to the end of ranges_.
        const size_t last = c + 1 < changed_.size() ? changed_[c + 1].ranges : ranges_.size();
        for (size_t r = changed_[c].ranges; r < last; ++r)
          std::memcpy(to + ranges_[r].offset, from + ranges_[r].offset, ranges_[r].length);
      }
    }), TableWrite::Update);
    begin = end;
  }
}

void TDbfRecordWriter::Finish() {
  // After flushing, the dataset moves to the last appended record, or it resyncs after rewrites so
  // its buffers show the new data. Both markers are then reset for further use.
  Flush();
  if (lastAppended_ > 0) {
    table_.SetRecNo(lastAppended_);
  } else if (rewrote_) {
    table_.Resync();
  }
  lastAppended_ = 0;
  rewrote_ = false;
}

}  // namespace jidelna

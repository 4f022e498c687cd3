/*
 * Reads field values out of the current record, keeps a table header's list of fields, and moves a
 * cursor over one open table's records through a block cache. Field accessors call the format's
 * GetData into a scratch buffer and convert by dataset type. The cursor's moves (First, Last,
 * SetRecNo) only set a 1-based position; Next, Prior and GetCurrent then load a block of records
 * around it, make the record current and test it against the deletion flag and the filter. Writes
 * go straight to the file, lock a shared table's header and record bytes, and then update the
 * cached copy of the record.
 */
#include "dbf/engine.h"
#include "dbf/filter_parser.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <stdexcept>

namespace jidelna {

// ---- field accessors -------------------------------------------------------------------------------

int TDsCustomField::GetBufferSize() const {
  // Size in bytes of the value buffer GetData fills for each dataset type; types not listed give
  // 0.
  switch (GetDataType()) {
    case ftSmallint: case ftInteger: case ftWord: case ftMemo: return 4;
    case ftBoolean: return 1;
    case ftFloat: case ftCurrency: case ftDate: case ftDateTime: case ftGraphic: case ftDBaseOle: return 8;
    default: return 0;
  }
}

namespace {

// Big enough for any value form and for the text of the longest field plus its NUL.
struct Scratch {
  // Zero-filled and 8-aligned, so any value form fits and text is NUL-terminated.
  alignas(8) uint8_t bytes[272] = {};
};

// Converts a double to int32 by cutting toward zero and saturating at the ends: 3e9 gives
// INT32_MAX, -2.7 gives -2, and NaN gives 0.
int32_t ClampToInt32(double value) {
  if (std::isnan(value)) return 0;
  if (value >= 2147483647.0) return std::numeric_limits<int32_t>::max();
  if (value <= -2147483648.0) return std::numeric_limits<int32_t>::min();
  return static_cast<int32_t>(value);  // toward zero
}

// Reads a T from possibly unaligned bytes through memcpy rather than a pointer cast.
template <typename T>
T Load(const uint8_t* bytes) {
  T value;
  std::memcpy(&value, bytes, sizeof value);
  return value;
}

}  // namespace

bool TDsCustomField::IsNull() const {
  // A null value pointer asks GetData for the null flag only.
  bool isNull = true;
  GetData(nullptr, nullptr, isNull);
  return isNull;
}

bool TDsCustomField::AsBoolean() const {
  // Only a boolean field reads as true; the value is stored as a 16-bit integer, and any nonzero
  // value counts.
  if (GetDataType() != ftBoolean) return false;
  Scratch s;
  bool isNull = true;
  return GetData(nullptr, s.bytes, isNull) && !isNull && Load<int16_t>(s.bytes) != 0;
}

double TDsCustomField::AsFloat() const {
  Scratch s;
  bool isNull = true;
  // A null, or content that gives no value, reads as 0.
  if (!GetData(nullptr, s.bytes, isNull) || isNull) return 0;
  switch (GetDataType()) {
    case ftSmallint: return Load<int16_t>(s.bytes);
    case ftInteger: case ftAutoInc: return Load<int32_t>(s.bytes);
    case ftWord: return Load<uint16_t>(s.bytes);
    case ftFloat: case ftCurrency: return Load<double>(s.bytes);
    case ftBoolean: return Load<int16_t>(s.bytes) != 0 ? 1 : 0;
    default: return 0;
  }
}

int32_t TDsCustomField::AsInteger() const {
  Scratch s;
  bool isNull = true;
  if (!GetData(nullptr, s.bytes, isNull) || isNull) return 0;
  switch (GetDataType()) {
    case ftSmallint: return Load<int16_t>(s.bytes);
    case ftInteger: case ftAutoInc: return Load<int32_t>(s.bytes);
    case ftWord: return Load<uint16_t>(s.bytes);
    // Float and currency values go through ClampToInt32, so out-of-range values saturate instead
    // of overflowing.
    case ftFloat: case ftCurrency: return ClampToInt32(Load<double>(s.bytes));
    case ftBoolean: return Load<int16_t>(s.bytes) != 0 ? 1 : 0;
    default: return 0;
  }
}

std::string TDsCustomField::AsString() const {
  Scratch s;
  bool isNull = true;
  const bool delivered = GetData(nullptr, s.bytes, isNull);
  switch (GetDataType()) {
    case ftString:
      // The scratch buffer holds the field text with its NUL, so the string ends there.
      return delivered ? std::string(reinterpret_cast<const char*>(s.bytes)) : std::string();
    case ftSmallint: return std::to_string(Load<int16_t>(s.bytes));
    case ftInteger: case ftAutoInc: return std::to_string(Load<int32_t>(s.bytes));
    case ftWord: return std::to_string(Load<uint16_t>(s.bytes));
    case ftBoolean: return BoolToText(Load<int16_t>(s.bytes) != 0);
    case ftFloat: return FloatToText(Load<double>(s.bytes));
    // Currency is rounded to four decimals before formatting: 1.23456 becomes round(12345.6) =
    // 12346, then 1.2346.
    case ftCurrency: return FloatToText(std::round(Load<double>(s.bytes) * 10000.0) / 10000.0);
    default: return std::string();
  }
}

TDateTime TDsCustomField::AsDateTime() const {
  Scratch s;
  bool isNull = true;
  if (!GetData(nullptr, s.bytes, isNull) || isNull) return TDateTime();
  switch (GetDataType()) {
    // A date is stored as a day number; a date-time is the engine's double, and one that does not
    // convert gives an empty TDateTime.
    case ftDate: return DayNumberToDate(Load<int32_t>(s.bytes));
    case ftDateTime: {
      TDateTime dateTime;
      return EngineDateTimeToDate(Load<double>(s.bytes), dateTime) ? dateTime : TDateTime();
    }
    default: return TDateTime();
  }
}

// ---- header ------------------------------------------------------------------------------------------

File* TDsCustomHeader::GetFile() const { return owner_ ? owner_->GetFile() : nullptr; }

// Returns DBF_OK only when there is a file and the seek to offset 0 succeeds.
uint8_t TDsCustomHeader::SeekToStart() {
  File* file = GetFile();
  return file && file->Seek(0) ? DBF_OK : DBF_CANNOT_SEEK;
}

TDsCustomField* TDsCustomHeader::GetField(int index0) const {
  // Index is 0-based, unlike the FieldNo that AddField assigns.
  if (index0 < 0 || index0 >= FieldCount())
    throw std::out_of_range("List index out of bounds (" + std::to_string(index0) + ")");
  return fields_[static_cast<size_t>(index0)].get();
}

void TDsCustomHeader::AddField(std::unique_ptr<TDsCustomField> field) {
  // Field numbers start at 1: the first field added gets 1, the third gets 3.
  field->SetFieldNo(static_cast<uint16_t>(fields_.size() + 1));
  fields_.push_back(std::move(field));
}

TDsCustomField* TDsCustomHeader::FindField(const std::string& name) const {
  // The first field whose name matches under the code-page-1250 case-insensitive compare wins.
  for (const auto& field : fields_)
    if (SameTextCp1250(field->GetName(), name)) return field.get();
  return nullptr;
}

// ---- handle ------------------------------------------------------------------------------------------

namespace {

// The lock byte of a shared table's header; each record's follows it at the record's number.
constexpr int64_t kHeaderLock = kLockArea + 1;

// The locks one write to a shared table holds, given back however the write ends. An exclusive table has
// its file to itself and takes none.
class WriteLocks {
 public:
  // With shared false, file_ stays null, so Take succeeds without locking and the destructor has
  // nothing to release.
  WriteLocks(File* file, bool shared) : file_(shared ? file : nullptr) {}
  ~WriteLocks() {
    while (held_ > 0) file_->UnlockRange(at_[--held_], 1);
  }
  WriteLocks(const WriteLocks&) = delete;
  WriteLocks& operator=(const WriteLocks&) = delete;

  // The header before the record, in every write, so that two writers never wait for each other.
  bool Header() { return Take(kHeaderLock); }
  // The record lock byte sits at the header lock plus the record number, so record 1 uses
  // kHeaderLock + 1.
  bool Record(int32_t n) { return Take(kHeaderLock + n); }

 private:
  // Returns false on a failed lock without recording it, so only locks that were actually taken
  // are released.
  bool Take(int64_t at) {
    if (!file_) return true;
    if (!file_->LockRange(at, 1)) return false;
    at_[held_++] = at;
    return true;
  }

  File* file_;
  // Room for two locks: at most the header and then one record.
  int64_t at_[2] = {};
  int held_ = 0;
};

}  // namespace

TDsCustomHandle::TDsCustomHandle(const std::string& path, bool readOnly, bool exclusive, const OpenParams* params)
    : filter_(std::make_unique<TDsDbParser>(this)), path_(path), readOnly_(readOnly), exclusive_(exclusive) {
  (void)params;
  // Sets the translation tables from the default code page, so the table pointers are never left
  // unset.
  SetCodePage(codePage_);
}

TDsCustomHandle::~TDsCustomHandle() {
  // Tears down the header, cache and filter before closing the file last.
  header_.reset();
  cache_.clear();
  if (filter_) filter_->SetExpression(std::string());
  filter_.reset();
  file_.reset();
}

void TDsCustomHandle::SetCodePage(int cp) {
  // A code page outside 0..kCodePageCount-1 (for example -1) falls back to ascii_ANSI.
  codePage_ = cp >= 0 && cp < kCodePageCount ? static_cast<CP_TYPE>(cp) : ascii_ANSI;
  dbfToAnsi_ = GetCodePage(codePage_).dbfToAnsi;
  ansiToDbf_ = GetCodePage(codePage_).ansiToDbf;
}

uint8_t TDsCustomHandle::OpenFile(bool create) {
  FileOpenStatus status = FileOpenStatus::Failed;
  // Create wins over readOnly_; otherwise a read-only handle opens for reading only.
  const FileAccess access = create ? FileAccess::Create : readOnly_ ? FileAccess::Read : FileAccess::ReadWrite;
  // Creating always takes the file exclusively, as does an exclusive open; any other open shares
  // it.
  const FileLock lock = create || exclusive_ ? FileLock::Exclusive : FileLock::Shared;
  // A file another open holds against this one is not opened; creating over it fails before the file is
  // emptied (the lock comes first), so a table in use is never emptied under its holder.
  file_ = CurrentFileSystem().Open(path_, access, lock, status);
  return file_ ? DBF_OK : DBF_CANNOT_OPEN;
}

// An empty filter expression lets every record through.
bool TDsCustomHandle::MatchesFilter() { return filter_->Expression().empty() || filter_->IsTrue(); }

// Records are numbered from 1: with a header of 322 bytes and 50-byte records, record 3 starts at
// 322 + 50 * 2 = 422.
int64_t TDsCustomHandle::RecordOffset(int32_t n) const {
  return static_cast<int64_t>(header_->GetHeaderLength()) +
         static_cast<int64_t>(header_->GetRecordLength()) * (static_cast<int64_t>(n) - 1);
}

bool TDsCustomHandle::IsCached(int32_t n) const {
  // An empty cache (cachedCount_ 0) holds no record, whatever firstCached_ is.
  return cachedCount_ > 0 && n >= firstCached_ && n < firstCached_ + cachedCount_;
}

void TDsCustomHandle::SetCachedDeleted(int32_t n) {
  // The deletion flag is the first byte of each record image; '*' marks it deleted and ' ' live.
  if (IsCached(n)) cache_[static_cast<size_t>(n - firstCached_) * GetRecordLength()] = '*';
}

void TDsCustomHandle::ClearCachedDeleted(int32_t n) {
  if (IsCached(n)) cache_[static_cast<size_t>(n - firstCached_) * GetRecordLength()] = ' ';
}

// Besides copying, makes the cached slot the current record that the field accessors and filter
// read.
uint8_t TDsCustomHandle::CopyFromCache(int32_t n, uint8_t* buffer) {
  if (!IsCached(n)) return DBF_NOT_FOUND;
  const size_t length = static_cast<size_t>(GetRecordLength());
  uint8_t* slot = cache_.data() + static_cast<size_t>(n - firstCached_) * length;
  if (buffer) std::memcpy(buffer, slot, length);
  // current_ points into cache_, so it is valid only until the cache is reloaded or reassigned.
  current_ = slot;
  return DBF_OK;
}

void TDsCustomHandle::CopyToCache(int32_t n, const uint8_t* buffer) {
  if (!IsCached(n)) return;
  const size_t length = static_cast<size_t>(GetRecordLength());
  std::memcpy(cache_.data() + static_cast<size_t>(n - firstCached_) * length, buffer, length);
}

void TDsCustomHandle::AllocCache() {
  // Room for bufferRecords_ records; the cache starts empty.
  cache_.assign(static_cast<size_t>(bufferRecords_) * static_cast<size_t>(GetRecordLength()), 0);
  firstCached_ = 0;
  cachedCount_ = 0;
  current_ = nullptr;
}

// Keeps cache_ allocated; it only forgets which records it holds.
void TDsCustomHandle::FreeCache() {
  firstCached_ = 0;
  cachedCount_ = 0;
  current_ = nullptr;
}

uint8_t TDsCustomHandle::LoadBlock(int32_t first) {
  // Cache state is reset first, so a failed seek or short read leaves no stale records counted.
  cachedCount_ = 0;
  firstCached_ = first;
  current_ = nullptr;
  if (!file_ || !file_->Seek(RecordOffset(first))) return DBF_CANNOT_SEEK;
  // Never past the header's record count: bytes after it are not records.
  const int64_t records = std::min<int64_t>(bufferRecords_, static_cast<int64_t>(GetRecordCount()) - first + 1);
  if (records <= 0) return DBF_OK;
  const int64_t length = GetRecordLength();
  const int64_t got = file_->Read(cache_.data(), records * length);
  // A partial record at the end of the read is not counted.
  cachedCount_ = got > 0 ? static_cast<int32_t>(got / length) : 0;
  return DBF_OK;
}

bool TDsCustomHandle::IsVisible(bool deleted) { return (!deleted || showDeleted_) && MatchesFilter(); }

// Reads the record at the position into the cache (a block from it forward, or one ending at it) and
// makes it current.
uint8_t TDsCustomHandle::ReadRecordAt(Direction direction, uint8_t* buffer, RecordInfo* info, bool& visible,
                                      bool& deleted) {
  const uint8_t noRecord = direction == Direction::Forward ? DBF_EOF : DBF_BOF;
  if (!IsCached(position_)) {
    // Backward, the block ends at the position: at 150 with 100 buffered records it starts at 51,
    // never below 1.
    const int32_t start = direction == Direction::Forward ? position_ : std::max(1, position_ - bufferRecords_ + 1);
    if (const uint8_t r = LoadBlock(start)) return r;
  }
  // A block that did not reach the position (a short file) counts as past the end in the direction
  // of travel.
  if (CopyFromCache(position_, buffer) != DBF_OK) return noRecord;
  const uint8_t status = GetRecordStatus(current_);
  deleted = status == 3;
  if (info) {
    info->recNo = position_;
    info->status = status;
    info->deleted = deleted ? 1 : 0;
  }
  visible = IsVisible(deleted);
  return DBF_OK;
}

uint8_t TDsCustomHandle::First() {
  position_ = 0;
  return DBF_OK;
}

uint8_t TDsCustomHandle::Last() {
  // One past the last record, so the first Prior lands on the last record.
  position_ = GetRecordCount() + 1;
  return DBF_OK;
}

uint8_t TDsCustomHandle::SetRecNo(int32_t n) {
  position_ = n;
  return DBF_OK;
}

uint8_t TDsCustomHandle::Next(uint8_t* buffer, RecordInfo* info) {
  const int32_t count = GetRecordCount();
  for (;;) {
    // The position moves at most to count + 1, so Next from 0 reads record 1 and Next at the end
    // stays at EOF.
    if (position_ <= count) ++position_;
    if (position_ > count) {
      position_ = count + 1;
      return DBF_EOF;
    }
    bool visible = false, deleted = false;
    if (const uint8_t r = ReadRecordAt(Direction::Forward, buffer, info, visible, deleted)) return r;
    // Deleted or filtered-out records are skipped by looping on.
    if (visible) return DBF_OK;
  }
}

uint8_t TDsCustomHandle::Prior(uint8_t* buffer, RecordInfo* info) {
  const int32_t count = GetRecordCount();
  // A position set past the end with SetRecNo is brought back to count + 1 before stepping.
  if (position_ > count + 1) position_ = count + 1;
  for (;;) {
    if (position_ >= 1) --position_;
    if (position_ < 1) {
      position_ = 0;
      return DBF_BOF;
    }
    bool visible = false, deleted = false;
    if (const uint8_t r = ReadRecordAt(Direction::Backward, buffer, info, visible, deleted)) return r;
    if (visible) return DBF_OK;
  }
}

uint8_t TDsCustomHandle::GetCurrent(uint8_t* buffer, RecordInfo* info) {
  if (position_ > GetRecordCount()) return DBF_EOF;
  if (position_ < 1) return DBF_BOF;
  bool visible = false, deleted = false;
  if (const uint8_t r = ReadRecordAt(Direction::Forward, buffer, info, visible, deleted)) return r;
  // A current record that fails the filter reports EOF rather than a separate status.
  if (!MatchesFilter()) return DBF_EOF;
  return deleted && !showDeleted_ ? DBF_RECORD_DELETED : DBF_OK;
}

uint8_t TDsCustomHandle::Append(const uint8_t* buffer, bool writeHeader) {
  if (readOnly_) return DBF_READ_ONLY;
  if (!file_) return DBF_CANNOT_SEEK;
  WriteLocks locks(file_.get(), !exclusive_);
  if (!exclusive_) {
    if (!locks.Header()) return DBF_OBJECT_LOCKED;
    // Under the header lock, another program's appends are counted before this record's place is
    // chosen.
    if (const uint8_t r = header_->RereadRecordCount()) return r;
    writeHeader = true;  // the next program reads the count from the file
  }
  const int32_t count = GetRecordCount();
  if (!file_->Seek(RecordOffset(count + 1))) return DBF_CANNOT_SEEK;
  const int64_t length = GetRecordLength();
  if (const uint8_t r = WriteRecordsAndEnd(buffer, length)) return r;
  const int32_t n = count + 1;
  header_->SetRecordCount(n);
  position_ = n;
  // Extends the cached block when it ends just before the new record and has room; otherwise the
  // cache holds just the new record.
  if (cachedCount_ > 0 && firstCached_ + cachedCount_ == n && cachedCount_ < bufferRecords_) {
    ++cachedCount_;
  } else {
    firstCached_ = n;
    cachedCount_ = 1;
  }
  CopyToCache(n, buffer);
  // Makes the appended record current.
  CopyFromCache(n, nullptr);
  if (!writeHeader) return DBF_OK;
  return header_->WriteHeader();
}

// The records go out together with the end-of-file mark after them, before the header counts them: a
// program stopped between the two leaves the table with its old count and a whole file, never one whose
// counted records run to its end without the mark.
uint8_t TDsCustomHandle::WriteRecordsAndEnd(const uint8_t* records, int64_t bytes) {
  const int end = header_->EndOfFileByte();
  // Formats without an end mark write the records alone.
  if (end < 0) return file_->Write(records, bytes) == bytes ? DBF_OK : DBF_CANNOT_WRITE;
  std::vector<uint8_t> out(records, records + bytes);
  out.push_back(static_cast<uint8_t>(end));
  const int64_t total = static_cast<int64_t>(out.size());
  return file_->Write(out.data(), total) == total ? DBF_OK : DBF_CANNOT_WRITE;
}

uint8_t TDsCustomHandle::AppendRecords(const uint8_t* records, int32_t count) {
  if (readOnly_) return DBF_READ_ONLY;
  if (!file_) return DBF_CANNOT_SEEK;
  // A count of zero or less appends nothing and succeeds.
  if (count <= 0) return DBF_OK;
  const int64_t length = GetRecordLength();
  if (!exclusive_) {
    for (int32_t i = 0; i < count; ++i)
      if (const uint8_t r = Append(records + i * length, true)) return r;
    return DBF_OK;
  }
  const int32_t before = GetRecordCount();
  // Rejects a count that would push the record count past INT32_MAX.
  if (count > INT32_MAX - before) return DBF_CANNOT_WRITE;
  if (!file_->Seek(RecordOffset(before + 1))) return DBF_CANNOT_SEEK;
  // Until the header follows, the table holds its old count of records: a write cut short adds none.
  if (const uint8_t r = WriteRecordsAndEnd(records, count * length)) return r;
  const int32_t last = before + count;
  header_->SetRecordCount(last);
  position_ = last;
  firstCached_ = last;
  cachedCount_ = 1;
  // Only the last appended record is cached, and it becomes current.
  CopyToCache(last, records + (count - 1) * length);
  CopyFromCache(last, nullptr);
  return header_->WriteHeader();
}

uint8_t TDsCustomHandle::UpdateRecords(int32_t first, const uint8_t* records, int32_t count) {
  if (readOnly_) return DBF_READ_ONLY;
  if (count <= 0) return DBF_OK;
  // The run must lie within the table: first 5 and count 3 need at least 7 records.
  if (first < 1 || count > GetRecordCount() - first + 1) return DBF_NOT_CURRENT;
  if (!file_) return DBF_CANNOT_SEEK;
  const int64_t length = GetRecordLength();
  // A shared table's records are locked while they are written, each by its own lock as Update takes it:
  // here the locks of the whole run at once, so that the run goes out in one write too.
  const bool shared = !exclusive_;
  // One range of lock bytes covers each record's lock byte from first to first + count - 1.
  if (shared && !file_->LockRange(kHeaderLock + first, count)) return DBF_OBJECT_LOCKED;
  uint8_t result = DBF_OK;
  if (!file_->Seek(RecordOffset(first))) {
    result = DBF_CANNOT_SEEK;
  } else if (file_->Write(records, count * length) != count * length) {
    result = DBF_CANNOT_WRITE;
  }
  if (shared) file_->UnlockRange(kHeaderLock + first, count);
  if (result != DBF_OK) return result;
  // The cache is updated only after the file write succeeded.
  for (int32_t i = 0; i < count; ++i) CopyToCache(first + i, records + i * length);
  return DBF_OK;
}

uint8_t TDsCustomHandle::ChangeRecords(int32_t first, int32_t count, uint8_t* images,
                                       const std::function<void(uint8_t*)>& change) {
  if (readOnly_) return DBF_READ_ONLY;
  if (count <= 0) return DBF_OK;
  if (first < 1 || count > GetRecordCount() - first + 1) return DBF_NOT_CURRENT;
  if (!file_) return DBF_CANNOT_SEEK;
  const int64_t length = GetRecordLength();
  const int64_t bytes = count * length;
  File* const locked = exclusive_ ? nullptr : file_.get();
  if (locked && !locked->LockRange(kHeaderLock + first, count)) return DBF_OBJECT_LOCKED;
  // Releases the record locks on every return below, including a failed read or write.
  struct Unlock {
    File* file;
    int64_t at, count;
    ~Unlock() {
      if (file) file->UnlockRange(at, count);
    }
  } unlock{locked, kHeaderLock + first, count};
  if (!file_->Seek(RecordOffset(first))) return DBF_CANNOT_SEEK;
  if (file_->Read(images, bytes) != bytes) return DBF_CANNOT_READ;
  // `change` edits the freshly read images in place, and the edited images are what get written.
  change(images);
  if (!file_->Seek(RecordOffset(first))) return DBF_CANNOT_SEEK;
  if (file_->Write(images, bytes) != bytes) return DBF_CANNOT_WRITE;
  for (int32_t i = 0; i < count; ++i) CopyToCache(first + i, images + i * length);
  return DBF_OK;
}

uint8_t TDsCustomHandle::Update(const uint8_t* buffer) {
  if (readOnly_) return DBF_READ_ONLY;
  if (position_ < 1 || position_ > GetRecordCount()) return DBF_NOT_CURRENT;
  if (!file_) return DBF_CANNOT_SEEK;
  WriteLocks locks(file_.get(), !exclusive_);
  if (!locks.Record(position_)) return DBF_OBJECT_LOCKED;
  if (!file_->Seek(RecordOffset(position_))) return DBF_CANNOT_SEEK;
  const int64_t length = GetRecordLength();
  if (file_->Write(buffer, length) != length) return DBF_CANNOT_WRITE;
  CopyToCache(position_, buffer);
  return DBF_OK;
}

uint8_t TDsCustomHandle::UpdateEdited(const uint8_t* original, const uint8_t* edited) {
  // An exclusive table has no other writer, so the whole edited image goes out.
  if (exclusive_) return Update(edited);
  if (readOnly_) return DBF_READ_ONLY;
  if (position_ < 1 || position_ > GetRecordCount()) return DBF_NOT_CURRENT;
  std::vector<uint8_t> stored(static_cast<size_t>(GetRecordLength()));
  return ChangeRecords(position_, 1, stored.data(), [&](uint8_t* record) {
    for (int i = 0; i < header_->FieldCount(); ++i) {
      const TDsCustomField* field = header_->GetField(i);
      const size_t at = field->Offset(), length = static_cast<size_t>(field->GetLength());
      // Only fields whose bytes differ between original and edited replace the bytes re-read from
      // the file.
      if (std::memcmp(original + at, edited + at, length) != 0) std::memcpy(record + at, edited + at, length);
    }
  });
}

uint8_t TDsCustomHandle::WriteStatusLocked(uint8_t status, bool writeHeader) {
  if (readOnly_) return DBF_READ_ONLY;
  if (position_ < 1 || position_ > GetRecordCount()) return DBF_NOT_CURRENT;
  if (!file_) return DBF_CANNOT_SEEK;
  WriteLocks locks(file_.get(), !exclusive_);
  // Header before record, the same order Append uses, so two writers never wait for each other.
  if (writeHeader && !locks.Header()) return DBF_OBJECT_LOCKED;
  if (!locks.Record(position_)) return DBF_OBJECT_LOCKED;
  // The header written back must carry the records another program appended meanwhile.
  if (writeHeader && !exclusive_)
    if (const uint8_t r = header_->RereadRecordCount()) return r;
  if (!file_->Seek(RecordOffset(position_))) return DBF_CANNOT_SEEK;
  if (const uint8_t r = WriteRecordStatus(status)) return r;
  // Status 3 marks the record deleted; any other status clears the cached flag.
  if (status == 3) {
    SetCachedDeleted(position_);
    header_->SetDeletedCount(header_->GetDeletedCount() + 1);
  } else {
    ClearCachedDeleted(position_);
    header_->SetDeletedCount(header_->GetDeletedCount() - 1);
  }
  // Without writeHeader the changed deleted count stays in memory only.
  return writeHeader ? header_->WriteHeader() : uint8_t{DBF_OK};
}

uint8_t TDsCustomHandle::Delete(bool writeHeader) { return WriteStatusLocked(3, writeHeader); }
uint8_t TDsCustomHandle::Undelete(bool writeHeader) { return WriteStatusLocked(0, writeHeader); }

bool TDsCustomHandle::IsEncrypted() const { return header_ && header_->IsEncrypted(); }

// ---- support routines --------------------------------------------------------------------------------

std::string AddPathDelimiter(const std::string& path) {
  // An empty path, or one already ending in a backslash, is returned as it is.
  if (path.empty() || path.back() == '\\') return path;
  // A lone drive letter becomes a drive root: "C" gives "C:\".
  if (path.size() == 1 && std::isalpha(static_cast<unsigned char>(path[0]))) return path + ":\\";
  return path + "\\";
}

int64_t FindBytesInFile(File& file, int64_t start, const uint8_t* pattern, size_t length) {
  const int64_t size = file.Size();
  // Returns -1 when the size is unknown, the pattern is empty or the start lies outside the file.
  if (size < 0 || length == 0 || start < 0 || start >= size) return -1;
  const int64_t chunkSize = std::min<int64_t>(size, 8192);
  std::vector<uint8_t> chunk(static_cast<size_t>(chunkSize));
  int64_t position = start;
  while (position < size) {
    if (!file.Seek(position)) return -1;
    const int64_t got = file.Read(chunk.data(), std::min(chunkSize, size - position));
    if (got <= 0) return -1;
    int64_t resumeAt = position + got;
    for (int64_t i = 0; i < got; ++i) {
      // Near the end of the chunk only the bytes still in it are compared: at i = 8190 of an
      // 8192-byte chunk, with a 4-byte pattern, 2 bytes are compared.
      const size_t fits = static_cast<size_t>(std::min<int64_t>(static_cast<int64_t>(length), got - i));
      if (std::memcmp(chunk.data() + i, pattern, fits) != 0) continue;
      if (fits == length) return position + i;
      // A match cut by the end of the bytes read: read on from its start, unless nothing follows.
      if (position + got >= size) return -1;
      // The next read starts at the partial match, so the whole pattern is compared there.
      resumeAt = position + i;
      break;
    }
    // A pattern longer than a chunk could otherwise resume where it started.
    position = resumeAt > position ? resumeAt : position + got;
  }
  return -1;
}

// Reverses the byte order: 0x11223344 becomes 0x44332211.
uint32_t SwapBytes32(uint32_t value) { return __builtin_bswap32(value); }
uint64_t SwapBytes64(uint64_t value) { return __builtin_bswap64(value); }

// Counts the bytes in buffer[0..n) equal to value.
int CountChar(const uint8_t* buffer, size_t n, uint8_t value) {
  return static_cast<int>(std::count(buffer, buffer + n, value));
}

// The text that AsString gives for a boolean field.
const char* BoolToText(bool value) { return value ? "True" : "False"; }

}  // namespace jidelna

#pragma once
// Vocabulary shared by every layer of the table engine: dataset field types, open parameters,
// record information, the one-byte engine error codes and the exceptions they become.
#include <cstdint>
#include <stdexcept>
#include <string>
#include <utility>

namespace jidelna {

// The dataset framework's field-type numbers.
enum TFieldType : int {
  ftUnknown = 0,
  ftString = 1,
  ftSmallint = 2,
  ftInteger = 3,
  ftWord = 4,
  ftBoolean = 5,
  ftFloat = 6,
  ftCurrency = 7,
  ftBCD = 8,
  ftDate = 9,
  ftTime = 10,
  ftDateTime = 11,
  ftBytes = 12,
  ftVarBytes = 13,
  ftAutoInc = 14,
  ftBlob = 15,
  ftMemo = 16,
  ftGraphic = 17,
  ftFmtMemo = 18,
  ftDBaseOle = 20,
  ftTypedBinary = 21,
  ftWideString = 24,
  ftFMTBcd = 37,
};

inline bool IsBlobType(int type) { return type >= ftBlob && type <= ftFmtMemo; }

// What a caller passes when it opens or creates a table. Zero-initialised; callers set what they use.
struct OpenParams {
  uint8_t create = 0;          // not 0: create a new file
  int32_t BufferRecords = 0;   // records per block; below 1 counts as 1
  uint8_t showDeleted = 0;     // show records flagged deleted
  uint8_t codePage = 5;        // CP_TYPE ordinal (5 = ascii_ANSI)
  int16_t tableLevel = 4;      // level written at creation
};

// Filled by the moves when the caller asks for it.
struct RecordInfo {
  int32_t recNo = 0;
  uint8_t status = 0;   // 0 live, 3 deleted
  uint8_t deleted = 0;  // 1 when status is 3
};

// Engine result codes that callers test by name; the full message table is in engine_errors.cpp.
enum DbfResult : uint8_t {
  DBF_OK = 0,
  DBF_CANNOT_OPEN = 2,
  DBF_CANNOT_SEEK = 3,
  DBF_CANNOT_READ = 4,
  DBF_CANNOT_WRITE = 6,
  DBF_NOT_FOUND = 15,
  DBF_RECORD_DELETED = 19,
  DBF_READ_ONLY = 20,
  DBF_TABLE_BUSY = 24,
  DBF_OBJECT_LOCKED = 25,      // the lock a write to a shared table needs could not be taken
  DBF_NOT_CURRENT = 27,        // update or delete at a position that is no record
  DBF_BOF = 29,
  DBF_EOF = 30,
  DBF_END_OF_BLOB = 32,
  DBF_CRYPTED = 40,
  DBF_INVALID_HANDLE = 42,
  DBF_INVALID_PARAMETER = 45,
  DBF_INVALID_FILE = 48,
  DBF_INVALID_BLOCK = 57,      // a memo block whose length the memo file cannot hold
  DBF_VALUE_TOO_WIDE = 62,     // a number or date that does not fit its field
};

// Messages of the engine's codes, indexed by (code & 0x7F).
const char* EngineErrorMessage(uint8_t code);

// A plain exception; every message is cp1250 text.
class Exception : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// What the program was doing with a table's file when an engine code ended it: a write, or opening (to read
// and write, or only to read) or reading it.
enum class TableWrite { None, Append, Update, Delete, Pack, Empty, Create, Open, OpenToRead, Read };

// The dataset framework's database error. One that ended the opening, a read or a write of a table also
// carries the engine's code, the table's file and what was being done, so that the windows can say in Czech
// which file failed, why, and what stayed as it was; its message stays the engine's.
class EDatabaseError : public Exception {
 public:
  using Exception::Exception;
  EDatabaseError(const std::string& message, uint8_t code, std::string table, TableWrite write)
      : Exception(message), code_(code), table_(std::move(table)), write_(write) {}
  uint8_t Code() const { return code_; }  // 0 when the error is not the engine's
  const std::string& Table() const { return table_; }  // the file's path as the system names it
  TableWrite Write() const { return write_; }

 private:
  uint8_t code_ = 0;
  std::string table_;
  TableWrite write_ = TableWrite::None;
};

// The platform's operating-system error: the system refused a file operation; the message is the system's.
class EOSError : public Exception {
 public:
  using Exception::Exception;
};

// Raises EOSError with the system's text for the error number (errno).
[[noreturn]] void RaiseOSError(int error);

// Raised when no cursor could be created.
class ENoResultSet : public EDatabaseError {
 public:
  using EDatabaseError::EDatabaseError;
};

// Does nothing for 0; otherwise raises EDatabaseError with the engine's message, naming no component.
void RaiseDbfError(uint8_t code);

}  // namespace jidelna

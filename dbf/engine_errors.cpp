/*
 * Turns the engine's one-byte result codes into messages and exceptions. EngineErrorMessage looks
 * a code up in a table of 63 messages, RaiseDbfError turns any non-zero code into an
 * EDatabaseError carrying that message, and RaiseOSError turns an errno value into an EOSError
 * with the system's description.
 */
#include "dbf/engine_types.h"

#include <cstring>
#include <string>

namespace jidelna {

namespace {
// Indexed by the engine's result code.
const char* const kEngineErrorMessages[] = {
    "",  // 0
    "Access denied",  // 1
    "Cannot open file",  // 2
    "Cannot seek file",  // 3
    "Cannot read file",  // 4
    "Cannot create file",  // 5
    "Cannot write file",  // 6
    "Duplicate table name",  // 7
    "Duplicate user name",  // 8
    "Duplicate field name",  // 9
    "Duplicate autoinc field",  // 10
    "Duplicate index name",  // 11
    "Object not found",  // 12
    "Database file not found",  // 13
    "Table not found",  // 14
    "Record not found",  // 15
    "Field not found",  // 16
    "Block not found",  // 17
    "Index not found",  // 18
    "The cursor is positioned on a record that has been deleted",  // 19
    "Table is read only",  // 20
    "Field is read only",  // 21
    "Not sufficient table rights",  // 22
    "Invalid keyword",  // 23
    "Table is busy",  // 24
    "Object is locked",  // 25
    "Not a blob field",  // 26
    "Not a current record",  // 27
    "Index opened",  // 28
    "Begin of file",  // 29
    "End of file",  // 30
    "Begin of blob",  // 31
    "End of blob",  // 32
    "Too many tables",  // 33
    "Too many users",  // 34
    "Too many procs",  // 35
    "Too many checks",  // 36
    "Too many fields",  // 37
    "Too many indexes",  // 38
    "Database closed",  // 39
    "Table crypted",  // 40
    "Invalid object",  // 41
    "Invalid handle",  // 42
    "Invalid database handle",  // 43
    "Invalid filter handle",  // 44
    "Invalid parameter",  // 45
    "Invalid bookmark",  // 46
    "Invalid blob offset",  // 47
    "Invalid database file",  // 48
    "Invalid database version",  // 49
    "Invalid database checksum or invalid crypt algorithm",  // 50
    "Invalid database user",  // 51
    "Invalid table name",  // 52
    "Invalid user name",  // 53
    "Invalid field type",  // 54
    "Invalid field name",  // 55
    "Invalid field size",  // 56
    "Invalid block",  // 57
    "Invalid expression",  // 58
    "Invalid encryption",  // 59
    "Unknown identifier",  // 60
    "Unexpected identifier",  // 61
    "Value does not fit the field",  // 62
};
// 63 entries, codes 0 through 62.
constexpr unsigned kMessageCount = sizeof kEngineErrorMessages / sizeof *kEngineErrorMessages;
}  // namespace

const char* EngineErrorMessage(uint8_t code) {
  // The top bit is dropped before the lookup, so 0x8F (143) and 15 both give "Record not found".
  const unsigned index = code & 0x7F;
  // Codes 63 to 127 left after the mask fall outside the table and give an empty message, as code
  // 0 does.
  return index < kMessageCount ? kEngineErrorMessages[index] : "";
}

void RaiseDbfError(uint8_t code) {
  // Built from the message alone, so the exception's Code() is 0, its Table() empty and its
  // Write() None.
  if (code != 0) throw EDatabaseError(EngineErrorMessage(code));
}

void RaiseOSError(int error) {
  // The untranslated text: the program's messages are cp1250, the system's translations are not.
  const char* text = strerrordesc_np(error);
  // strerrordesc_np gives null for a number it has no description for; the text then becomes
  // "System error " and the number, for example "System error 999".
  throw EOSError(text ? text : "System error " + std::to_string(error));
}

}  // namespace jidelna

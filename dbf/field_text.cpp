/*
 * Renders one field of the record a handle is positioned on as text. FieldText asks the field for
 * its raw value and picks a format by the field's native type letter. Memos are read separately
 * through the blob calls on the handle, and bytes of types it does not decode are shown as
 * hexadecimal by Hex.
 */
#include "dbf/field_text.h"

#include <cstdio>
#include <cstring>

#include "dbf/dbf_api.h"
#include "dbf/datetime.h"
#include "dbf/dbf_handle.h"
#include "dbf/text.h"

namespace jidelna {

namespace {

std::string MemoText(TDbfHandle* handle, int fieldNo) {
  uint32_t size = 0;
  // A failing size query and an empty memo both give an empty string without reading.
  if (DbfGetBlobSize(handle, nullptr, fieldNo, size) != 0 || size == 0) return std::string();
  std::string text(size, '\0');
  uint32_t got = 0;
  // Reads from offset 0 into a buffer sized by the query.
  DbfReadBlob(handle, nullptr, fieldNo, 0, size, text.data(), got);
  // The result holds only the bytes actually delivered, so a shorter read shortens the text.
  text.resize(got);
  return text;
}

// Two lowercase digits per byte, high nibble first: 0x3A gives "3a".
std::string Hex(const uint8_t* bytes, size_t count) {
  static const char kDigits[] = "0123456789abcdef";
  std::string text;
  text.reserve(count * 2);
  for (size_t i = 0; i < count; ++i) {
    text += kDigits[bytes[i] >> 4];
    text += kDigits[bytes[i] & 0x0F];
  }
  return text;
}

}  // namespace

std::string FieldText(TDbfHandle* handle, const TDsCustomField& field) {
  // Any field's value, its text with the NUL included.
  alignas(8) uint8_t value[272] = {};
  bool isNull = true;
  const bool delivered = field.GetData(nullptr, value, isNull);
  // A null field and a value the field could not hand over both give an empty string.
  if (isNull || !delivered) return std::string();
  char text[64];
  switch (field.GetNativeType()) {
    case 'C': return TrimRight(reinterpret_cast<const char*>(value));
    case 'M': return TrimRight(MemoText(handle, field.FieldNo()));
    case 'N': case 'F': {
      double number;
      std::memcpy(&number, value, 8);
      // The precision comes from the field, so 12.5 with 2 decimals becomes "12.50".
      std::snprintf(text, sizeof text, "%.*f", field.GetDecimals(), number);
      return text;
    }
    case 'D': {
      int32_t day;
      std::memcpy(&day, value, 4);
      // The stored day number is turned into a date before being split into year, month and day.
      const DateParts d = DecodeDate(DayNumberToDate(day));
      std::snprintf(text, sizeof text, "%04d-%02d-%02d", d.year, d.month, d.day);
      return text;
    }
    case 'L': {
      int16_t flag;
      std::memcpy(&flag, value, 2);
      // Any non-zero flag counts as true.
      return flag ? "T" : "F";
    }
    case 'I': case '+': {
      int32_t number;
      std::memcpy(&number, value, 4);
      return std::to_string(number);
    }
    case 'O': {
      double number;
      std::memcpy(&number, value, 8);
      std::snprintf(text, sizeof text, "%.15g", number);
      return text;
    }
    case '@': {
      double ms;
      std::memcpy(&ms, value, 8);
      TDateTime dateTime;
      // A timestamp the engine cannot convert gives an empty string.
      if (!EngineDateTimeToDate(ms, dateTime)) return std::string();
      const DateParts d = DecodeDate(dateTime);
      int hour = 0, minute = 0, second = 0, msec = 0;
      DecodeTime(dateTime, hour, minute, second, msec);
      std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", d.year, d.month, d.day, hour, minute, second);
      // Milliseconds are appended only when non-zero, as ".045" for 45.
      if (msec == 0) return text;
      char fraction[8];
      std::snprintf(fraction, sizeof fraction, ".%03d", msec);
      return text + std::string(fraction);
    }
    case 'B': case 'P': return std::string();
    // Dumps as many bytes as the field's length reports.
    default: return Hex(value, static_cast<size_t>(field.GetLength()));
  }
}

}  // namespace jidelna

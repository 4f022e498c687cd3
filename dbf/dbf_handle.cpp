/*
 * Reads and writes dBASE-family tables. TDbfField converts one field between its bytes in a record
 * and the framework's value buffers. TDbfHeader holds the header image, reads the field
 * descriptors, checks them against the file and writes them back. TDbfBlobHandle reads memos from
 * the memo file beside the table, and TDbfHandle ties these together to open, create, pack, zap or
 * replace a table. Descriptor positions, header size and field offsets depend on the table kind
 * given by the version byte. Creating needs AddFieldDef for each field, then FinishCreate.
 */
#include "dbf/dbf_handle.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <string_view>

#include "dbf/money.h"

namespace jidelna {

// Version byte 0x03 is split on byte 29, which InitNewHeader fills with the code page's driver id
// for kinds other than dBASE III and level 7. A zero there reads as dBASE III, anything else as
// dBASE IV.
int TableKindOf(uint8_t versionByte, uint8_t byte29) {
  switch (versionByte) {
    case 0x03: return byte29 == 0 ? kDBase3 : kDBase4;
    case 0x83: return kDBase3;
    case 0x8B: return kDBase4;
    case 0x05: return kDBase5;
    case 0x04: case 0x8C: return kLevel7;
    case 0x02: case 0x30: case 0xF5: return kFoxPro;
    default: return kNotATable;
  }
}

namespace {

// The fill byte of blank fields and of the status byte of a live record.
constexpr uint8_t kBlank = 0x20;

// Asked of every field read; most fields are a few bytes long, so a plain loop beats a call.
bool AllBytes(const uint8_t* p, size_t n, uint8_t value) {
  for (size_t i = 0; i < n; ++i)
    if (p[i] != value) return false;
  return true;
}

// 'N', 'F' and 'O' all decode as ftFloat; an unknown letter gives ftUnknown, which GetData hands
// over as raw bytes.
TFieldType DataTypeOf(char type) {
  switch (type) {
    case 'C': return ftString;
    case 'D': return ftDate;
    case 'N': case 'F': case 'O': return ftFloat;
    case 'L': return ftBoolean;
    case 'M': return ftMemo;
    case 'B': return ftTypedBinary;
    case 'P': return ftGraphic;
    case 'G': return ftDBaseOle;
    case 'I': return ftInteger;
    case '+': return ftAutoInc;
    case '@': return ftDateTime;
    case 'T': return ftTime;
    case 'Y': return ftCurrency;
    default: return ftUnknown;
  }
}

// The lengths a field of each type may have. A type this engine does not decode (the null flags of other
// tools, "V", "Q", "W" ...) is read as its raw bytes, whatever its length.
bool LengthFitsType(char type, int length) {
  switch (type) {
    case 'C': return length >= 1;
    // A date is exactly eight digits, yyyymmdd, as GetData reads and SetData writes it.
    case 'D': return length == 8;
    case 'N': case 'F': return length >= 1 && length <= 32;
    case 'L': return length >= 1;  // other programs write wider ones: the first byte holds the value
    case 'I': case '+': return length == 4;
    case '@': case 'O': case 'T': case 'Y': return length == 8;
    // Memo-type fields hold a block number as text.
    case 'M': case 'B': case 'P': case 'G': return length >= 1 && length <= 32;
    default: return length >= 1;
  }
}

// A numeric field's text (at most 32 characters) by the one reading of decimal text that amounts share.
bool ParseNumber(const uint8_t* p, size_t n, double& out) {
  DecimalText number;
  // At most the first 32 characters are read, the largest length Validate allows an N or F field.
  if (!ScanDecimalText(std::string_view(reinterpret_cast<const char*>(p), std::min<size_t>(n, 32)), number))
    return false;
  out = DecimalTextValue(number);
  return true;
}

// Leading blanks and one '+' are skipped (from_chars takes a '-' but no '+'), then the digits must
// run to the field's end: "   12" gives 12, while "12  " or all blanks give false.
bool ParseWholeNumber(const uint8_t* p, size_t n, int32_t& out) {
  n = std::min<size_t>(n, 32);
  size_t i = 0;
  while (i < n && p[i] == kBlank) ++i;
  const char* begin = reinterpret_cast<const char*>(p) + i;
  const char* end = reinterpret_cast<const char*>(p) + n;
  if (begin != end && *begin == '+') ++begin;
  int32_t value = 0;
  const auto r = std::from_chars(begin, end, value);
  if (begin == end || r.ec != std::errc() || r.ptr != end) return false;
  out = value;
  return true;
}

// Read through memcpy because the bytes sit at any offset in a record, then passed to SwapBytes32
// for the stored big-endian order.
uint32_t LoadBigEndian32(const uint8_t* p) {
  uint32_t v;
  std::memcpy(&v, p, 4);
  return SwapBytes32(v);
}

}  // namespace

// ---- field -------------------------------------------------------------------------------------------

TDbfField::TDbfField(TDbfHeader* header) : TDsCustomField(header) {}

TDbfHeader* TDbfField::DbfHeader() const { return static_cast<TDbfHeader*>(Header()); }
// The version bytes of level 7 (TableKindOf), tested directly: asked for every field read.
bool TDbfField::Wide() const {
  // Byte 0 of the header image is the version byte, so this answer is the same for all fields of a
  // table.
  const uint8_t version = DbfHeader()->Image()[0];
  return version == 0x04 || version == 0x8C;
}

// Level 7 descriptors hold type, length and decimals at bytes 32, 33 and 34, other tables at 11,
// 16 and 17. Each is one byte, so a length is at most 255.
int TDbfField::GetDecimals() const { return descriptor_[Wide() ? 34 : 17]; }
int TDbfField::GetLength() const { return descriptor_[Wide() ? 33 : 16]; }
char TDbfField::GetNativeType() const { return static_cast<char>(descriptor_[Wide() ? 32 : 11]); }
TFieldType TDbfField::GetDataType() const { return DataTypeOf(GetNativeType()); }

// The name fills up to 11 (or 32) bytes, ended by a NUL or the area's end; trailing blanks are
// dropped.
std::string TDbfField::GetName() const {
  const size_t max = Wide() ? 32 : 11;
  const char* p = reinterpret_cast<const char*>(descriptor_.data());
  std::string name(p, strnlen(p, max));
  while (!name.empty() && name.back() == ' ') name.pop_back();
  return name;
}

void TDbfField::SetDecimals(int decimals) { descriptor_[Wide() ? 34 : 17] = static_cast<uint8_t>(decimals); }
void TDbfField::SetLength(int length) { descriptor_[Wide() ? 33 : 16] = static_cast<uint8_t>(length); }
void TDbfField::SetNativeType(char type) { descriptor_[Wide() ? 32 : 11] = static_cast<uint8_t>(type); }

void TDbfField::SetName(const std::string& name) {
  const size_t max = Wide() ? 32 : 11;
  std::fill(descriptor_.begin(), descriptor_.begin() + static_cast<std::ptrdiff_t>(max), 0);
  // At most max - 1 bytes are copied, so at least one NUL ends the name.
  std::memcpy(descriptor_.data(), name.data(), std::min(name.size(), max - 1));
}

// A type not listed, ftString among them, is stored as 'C'.
void TDbfField::SetDataType(TFieldType type) {
  char c = 'C';
  switch (type) {
    case ftSmallint: case ftInteger: case ftWord: c = 'I'; break;
    case ftBoolean: c = 'L'; break;
    case ftFloat: c = 'N'; break;
    case ftCurrency: c = 'Y'; break;
    case ftDate: c = 'D'; break;
    case ftTime: c = 'T'; break;
    case ftDateTime: c = '@'; break;
    case ftBytes: c = 'B'; break;
    case ftMemo: c = 'M'; break;
    case ftGraphic: c = 'P'; break;
    case ftDBaseOle: c = 'G'; break;
    default: break;
  }
  SetNativeType(c);
}

// Picks native type, length and decimals for a framework type by the table's kind; the unnamed
// flag is not used. Example: ftBCD with precision 10 and size 2 becomes N 10.2, and precision 25
// becomes N 20.4.
void TDbfField::Define(const std::string& name, TFieldType type, bool, int precision, int size) {
  const int kind = DbfHeader()->TableKind();
  const bool level7 = kind == kLevel7;
  char t = 'C';
  int length = 10, decimals = 0;
  switch (type) {
    case ftString: case ftWideString: t = 'C'; length = size; break;
    case ftSmallint: case ftWord: t = 'N'; length = 6; break;
    case ftInteger: if (level7) { t = 'I'; length = 4; } else { t = 'N'; length = 11; } break;
    case ftAutoInc: if (level7) { t = '+'; length = 4; } else { t = 'N'; length = 11; } break;
    case ftBoolean: t = 'L'; length = 1; break;
    case ftFloat: case ftCurrency:
      // Floating values go to N fields of 19 characters on dBASE III and 20 elsewhere, with 4
      // decimals.
      if (level7) { t = 'O'; length = 8; } else { t = 'N'; length = kind == kDBase3 ? 19 : 20; decimals = 4; }
      break;
    case ftBCD: case ftFMTBcd:
      t = 'N';
      // Precision and decimals are kept only with at least two more digits than decimals, at most
      // 20 digits and 18 decimals, or as N 1.0. Precision 3 with 2 decimals fails and gets N 20.4.
      if ((precision - size >= 2 && precision <= 20 && size <= 18) || (precision == 1 && size == 0)) {
        length = precision;
        decimals = size;
      } else {
        length = 20;
        decimals = 4;
      }
      break;
    case ftDate: t = 'D'; length = 8; break;
    // Outside level 7 times and date-times are stored as text of 11 and 30 characters.
    case ftTime: t = 'C'; length = 11; break;
    case ftDateTime: if (level7) { t = '@'; length = 8; } else { t = 'C'; length = 30; } break;
    // Memo types keep the default length of 10, the width of a block number.
    case ftBlob: case ftMemo: case ftFmtMemo: t = 'M'; break;
    case ftGraphic: case ftTypedBinary: t = kind == kDBase3 || kind == kDBase4 ? 'M' : 'B'; break;
    case ftDBaseOle: t = level7 ? 'G' : (kind == kDBase3 || kind == kDBase4 ? 'M' : 'B'); break;
    default: break;
  }
  // Cleared first so no byte of an earlier definition remains. The name is cut to 10 characters,
  // which the narrow descriptor's 11 bytes hold with their NUL.
  descriptor_.fill(0);
  SetName(name.substr(0, 10));
  SetNativeType(t);
  SetLength(length);
  SetDecimals(decimals);
}

const uint8_t* TDbfField::RecordOrCurrent(const uint8_t* record) const {
  // A null record means the owner's current record.
  return record ? record : DbfHeader()->Owner()->CurrentRecord();
}

// isNull is set on every path. The result is true when a value was written, and false when value
// is null, the field can't be decoded, or an N, F or memo field is blank. For those blank fields a
// 0 is still written.
bool TDbfField::GetData(const uint8_t* record, void* value, bool& isNull) const {
  isNull = true;
  const uint8_t* base = RecordOrCurrent(record);
  // Without a current record the field reads as null.
  if (!base) return false;
  const uint8_t* p = base + Offset();
  // Read for every field of every record: the descriptor is looked at once.
  const bool wide = Wide();
  const size_t length = descriptor_[wide ? 33 : 16];
  const char type = static_cast<char>(descriptor_[wide ? 32 : 11]);
  uint8_t* out = static_cast<uint8_t*>(value);
  if (type == 'C' && length == 1) {
    // Flags and day states, most fields of a month row: one byte, a blank kept as " ", a NUL as "".
    const uint8_t c = p[0];
    isNull = c == kBlank;
    if (!value) return false;
    DbfHeader()->Owner()->CopyFromTable(out, p, c != 0);
    out[c != 0] = 0;
    return true;
  }
  if (type == 'C') {
    // Most fields are characters: the null test, the copy up to a NUL and the trim in one pass.
    size_t used = length, end = 0;
    bool blank = true;
    for (size_t i = 0; i < length; ++i) {
      const uint8_t c = p[i];
      if (c == kBlank) continue;
      blank = false;
      if (c == 0 && used == length) used = i;
      if (i < used) end = i + 1;
    }
    isNull = blank;
    if (!value) return false;
    DbfHeader()->Owner()->CopyFromTable(out, p, used);
    // At least one character is kept when there is no NUL at the start, so an all-blank field
    // gives " " and a field starting with NUL gives "", as the one-byte case does.
    end = std::max<size_t>(end, std::min<size_t>(used, 1));
    out[end] = 0;
    return true;
  }
  isNull = AllBytes(p, length, kBlank);
  if (!value) return false;
  switch (type) {
    case 'D': {
      if (isNull) return false;
      int16_t c[8];
      // Each byte less '0'. Text "20240305" gives 2024, 3 and 5; a byte that is no digit gives a
      // date that TryEncodeDate refuses, so the field reads false without a value.
      for (int i = 0; i < 8; ++i) c[i] = static_cast<int16_t>(p[i] - 48);
      const int16_t year = static_cast<int16_t>(c[0] * 1000 + c[1] * 100 + c[2] * 10 + c[3]);
      const int16_t month = static_cast<int16_t>(c[4] * 10 + c[5]);
      const int16_t day = static_cast<int16_t>(c[6] * 10 + c[7]);
      TDateTime date;
      if (!TryEncodeDate(year, month, day, date)) return false;
      const int32_t dayNumber = DateToDayNumber(date);
      std::memcpy(out, &dayNumber, 4);
      return true;
    }
    case 'N': case 'F': {
      double number = 0;
      // Text that does not parse reads as 0.
      if (!ParseNumber(p, length, number)) number = 0;
      std::memcpy(out, &number, 8);
      return !isNull;
    }
    case 'L': {
      int16_t flag;
      // 'T' or 'Y' is true and 'F' or 'N' false. Any other first byte gives false and writes
      // nothing.
      if (p[0] == 'T' || p[0] == 'Y') flag = -1;
      else if (p[0] == 'F' || p[0] == 'N') flag = 0;
      else return false;
      std::memcpy(out, &flag, 2);
      return true;
    }
    case 'M': case 'B': case 'P': {
      int32_t block = 0;
      // Text that does not parse reads as block 0, which the memo reader treats as no memo.
      if (!ParseWholeNumber(p, length, block)) block = 0;
      std::memcpy(out, &block, 4);
      return !isNull;
    }
    case 'I': case '+': {
      // An integer field is null when all blank or all zero bytes; SetData writes zeros for a
      // null.
      if (!isNull) isNull = AllBytes(p, 4, 0);
      if (isNull) return false;
      // Stored big-endian with the sign bit flipped: stored 0x80000001 gives 1, and 0x7FFFFFFF
      // gives -1.
      const int32_t v = static_cast<int32_t>(LoadBigEndian32(p) ^ 0x80000000u);
      std::memcpy(out, &v, 4);
      return true;
    }
    case '@': {
      if (!isNull) isNull = AllBytes(p, 8, 0);
      if (isNull) return false;
      uint64_t bits;
      std::memcpy(&bits, p, 8);
      // The eight bytes are stored big-endian and handed over as the bits of the value buffer's
      // double.
      bits = SwapBytes64(bits);
      std::memcpy(out, &bits, 8);
      return true;
    }
    default:
      // Raw types: the field's bytes as they are. A value buffer holds any field's length, as for C.
      if (isNull) return false;
      // Copied without a terminator, the field's length in bytes.
      std::memcpy(out, p, length);
      return true;
  }
}

// A null value writes the null form: zero bytes for I, + and @, blanks for the rest.
// DBF_VALUE_TOO_WIDE is returned when a value does not fit; D, N and F fields are then left as
// they were.
uint8_t TDbfField::SetData(const void* value, uint8_t* record) {
  uint8_t* base = record ? record : const_cast<uint8_t*>(RecordOrCurrent(nullptr));
  if (!base) return DBF_NOT_CURRENT;
  uint8_t* p = base + Offset();
  // Written for every field of every record built: the descriptor is looked at once.
  const bool wide = Wide();
  const size_t length = descriptor_[wide ? 33 : 16];
  const char type = static_cast<char>(descriptor_[wide ? 32 : 11]);
  const uint8_t* in = static_cast<const uint8_t*>(value);
  if (!value) {
    std::memset(p, type == 'I' || type == '+' || type == '@' ? 0 : kBlank, length);
    return DBF_OK;
  }
  char text[64];
  switch (type) {
    case 'C': {
      // Text longer than the field is cut to its length, and shorter text is padded with blanks.
      // Only the copied bytes are passed through TranslateToTable.
      const size_t used = strnlen(reinterpret_cast<const char*>(in), length);
      std::memset(p, kBlank, length);
      std::memcpy(p, in, used);
      DbfHeader()->Owner()->TranslateToTable(p, used);
      return DBF_OK;
    }
    case 'D': {
      int32_t dayNumber;
      std::memcpy(&dayNumber, in, 4);
      // The day number is turned back into a date, and a year outside 1..9999 is refused.
      const DateParts d = DecodeDate(DayNumberToDate(dayNumber));
      if (d.year < 1 || d.year > 9999) return DBF_VALUE_TOO_WIDE;
      std::snprintf(text, sizeof text, "%04d%02d%02d", d.year, d.month, d.day);
      std::memcpy(p, text, 8);
      return DBF_OK;
    }
    case 'N': case 'F': {
      double number;
      std::memcpy(&number, in, 8);
      if (!std::isfinite(number)) return DBF_VALUE_TOO_WIDE;
      // The comparison is also true for -0.0, which becomes +0.0.
      if (number == 0) number = 0;  // no "-0.00"
      const int decimals = descriptor_[wide ? 34 : 17];
      size_t used = sizeof text;
      // Whole numbers below 1e15 fit an int64 exactly: 125 with 2 decimals becomes "125" plus
      // ".00", 6 characters.
      if (number == std::trunc(number) && std::fabs(number) < 1e15) {
        // Whole numbers (counts, numbers, most amounts): their digits and the decimal zeros, as the general
        // conversion below writes them, at a fraction of its cost.
        char* end = std::to_chars(text, text + 20, static_cast<int64_t>(number)).ptr;
        const size_t digits = static_cast<size_t>(end - text);
        if (decimals == 0) {
          used = digits;
        } else if (digits + 1 + static_cast<size_t>(decimals) <= sizeof text) {
          *end = '.';
          std::memset(end + 1, '0', static_cast<size_t>(decimals));
          used = digits + 1 + static_cast<size_t>(decimals);
        }
      } else {
        // Fixed notation with the field's decimals: 3.14159 with 2 decimals gives "3.14". A failed
        // conversion leaves used at 64, more than the 32 that Validate lets N and F fields have,
        // so it is refused.
        const auto r = std::to_chars(text, text + sizeof text, number, std::chars_format::fixed, decimals);
        if (r.ec == std::errc()) used = static_cast<size_t>(r.ptr - text);
      }
      // A number that does not fit is refused rather than cut to its first digits.
      if (used > length) return DBF_VALUE_TOO_WIDE;
      std::memset(p, kBlank, length);
      // Right-aligned behind blanks: "125.00" in an 8-character field becomes "  125.00".
      std::memcpy(p + length - used, text, used);
      return DBF_OK;
    }
    case 'L': {
      int16_t flag;
      std::memcpy(&flag, in, 2);
      std::memset(p, kBlank, length);
      // 'T' or 'F' in the first byte; the rest of a wider field is blank.
      p[0] = flag != 0 ? 'T' : 'F';
      return DBF_OK;
    }
    case 'M': case 'B': case 'P': {
      int32_t block;
      std::memcpy(&block, in, 4);
      std::memset(p, kBlank, length);
      // Block 0 or below leaves the field blank, i.e. no memo. A block number too wide for the
      // field is refused after the field has been blanked.
      if (block <= 0) return DBF_OK;
      const auto r = std::to_chars(text, text + sizeof text, block);
      const size_t used = static_cast<size_t>(r.ptr - text);
      if (used > length) return DBF_VALUE_TOO_WIDE;
      std::memcpy(p + length - used, text, used);
      return DBF_OK;
    }
    case 'I': case '+': {
      int32_t v;
      std::memcpy(&v, in, 4);
      // The inverse of GetData: 1 is stored as the big-endian bytes of 0x80000001.
      const uint32_t bits = SwapBytes32(static_cast<uint32_t>(v) ^ 0x80000000u);
      std::memcpy(p, &bits, 4);
      return DBF_OK;
    }
    case '@': {
      uint64_t bits;
      std::memcpy(&bits, in, 8);
      bits = SwapBytes64(bits);
      std::memcpy(p, &bits, 8);
      return DBF_OK;
    }
    default:
      // Raw types take the whole field length from the value buffer.
      std::memcpy(p, in, length);
      return DBF_OK;
  }
}

// ---- header ------------------------------------------------------------------------------------------

TDbfHeader::TDbfHeader(TDsCustomHandle* owner) : TDsCustomHeader(owner) {}

int TDbfHeader::TableKind() const { return TableKindOf(image_[0], image_[29]); }
// A level 7 header has 68 bytes before the descriptors, other kinds 32.
int32_t TDbfHeader::GetBaseSize() const { return TableKind() == kLevel7 ? 68 : 32; }
// Bytes 8..9 hold the header length and 10..11 the record length, both little-endian.
int32_t TDbfHeader::GetHeaderLength() const { return image_[8] | image_[9] << 8; }
void TDbfHeader::SetHeaderLength(int32_t length) {
  image_[8] = static_cast<uint8_t>(length);
  image_[9] = static_cast<uint8_t>(length >> 8);
}
int32_t TDbfHeader::GetRecordLength() const { return image_[10] | image_[11] << 8; }
void TDbfHeader::SetRecordLength(int32_t length) {
  image_[10] = static_cast<uint8_t>(length);
  image_[11] = static_cast<uint8_t>(length >> 8);
}
int32_t TDbfHeader::GetRecordCount() const {
  uint32_t count;
  std::memcpy(&count, image_.data() + 4, 4);
  // A stored count above INT32_MAX reads as INT32_MAX.
  return static_cast<int32_t>(std::min<uint32_t>(count, INT32_MAX));
}
void TDbfHeader::SetRecordCount(int32_t count) {
  const uint32_t c = static_cast<uint32_t>(count);
  std::memcpy(image_.data() + 4, &c, 4);
}
// The stored count is taken only when it is above this program's count, below INT32_MAX, and its
// records fit in the file. With header 100, record length 50, file size 700 and a count of 10, a
// stored 12 is taken (100 + 600 = 700), but a stored 13 is not (750 > 700).
uint8_t TDbfHeader::RereadRecordCount() {
  File* file = GetFile();
  uint8_t stored[4];
  if (!file || !file->Seek(4)) return DBF_CANNOT_SEEK;
  if (file->Read(stored, 4) != 4) return DBF_CANNOT_READ;
  uint32_t count;
  std::memcpy(&count, stored, 4);
  // Only records the file holds; a count below this program's is a header that a writer without locks put
  // back, and the records after it are kept.
  const int64_t size = file->Size();
  if (count > static_cast<uint32_t>(GetRecordCount()) && count < INT32_MAX &&
      GetHeaderLength() + static_cast<int64_t>(count) * GetRecordLength() <= size)
    SetRecordCount(static_cast<int32_t>(count));
  return DBF_OK;
}
bool TDbfHeader::IsEncrypted() const { return image_[15] == 1; }
bool TDbfHeader::HasProductionIndex() const { return image_[28] == 1; }
bool TDbfHeader::IsValidVersion() const { return TableKind() != kNotATable; }
bool TDbfHeader::IsTypeSupported(TFieldType type) const {
  return (type >= ftString && type <= ftDateTime) || type == ftAutoInc || type == ftWideString;
}

std::string TDbfHeader::LanguageDriverName() const {
  // Only level 7 headers carry the code page name at bytes 32..63.
  if (TableKind() != kLevel7) return std::string();
  const char* p = reinterpret_cast<const char*>(image_.data() + 32);
  return std::string(p, strnlen(p, 32));
}

int32_t TDbfHeader::CalcRecordLength() const {
  // Starts at 1 for the status byte that begins every record ('*' marks a deleted record).
  int32_t length = 1;
  for (int i = 0; i < FieldCount(); ++i) length += GetField(i)->GetLength();
  return length;
}

bool TDbfHeader::HasBlobFields() const {
  for (int i = 0; i < FieldCount(); ++i)
    if (IsBlobType(GetField(i)->GetDataType())) return true;
  return false;
}

uint8_t TDbfHeader::SeekToFields() {
  File* file = GetFile();
  return file && file->Seek(GetBaseSize()) ? DBF_OK : DBF_CANNOT_SEEK;
}

uint8_t TDbfHeader::ReadHeader() {
  if (const uint8_t r = SeekToStart()) return r;
  // Cleared so a short header leaves zeros. Only after byte 0 is read is the kind known, and with
  // it whether 36 more bytes of a level 7 header follow.
  image_.fill(0);
  if (GetFile()->Read(image_.data(), 32) != 32) return DBF_CANNOT_READ;
  if (TableKind() == kLevel7 && GetFile()->Read(image_.data() + 32, 36) != 36) return DBF_CANNOT_READ;
  return DBF_OK;
}

uint8_t TDbfHeader::ReadFields() {
  ClearLists();
  const int32_t areaSize = GetHeaderLength() - GetBaseSize();
  if (areaSize <= 0) return DBF_OK;
  std::vector<uint8_t> area(static_cast<size_t>(areaSize), 0);
  // An area that cannot be read whole is no error: the table has the fields that were read.
  int64_t read = 0;
  if (SeekToFields() == DBF_OK) read = std::max<int64_t>(0, GetFile()->Read(area.data(), areaSize));
  const int32_t step = DescriptorSize();
  int32_t offset = 1;
  // Descriptors are taken while a whole one remains and its first byte is not the 0x0D terminator.
  // Fields of lengths 10 and 8 get offsets 1 and 11.
  for (int32_t at = 0; at + step <= read && area[static_cast<size_t>(at)] != 0x0D; at += step) {
    auto field = std::make_unique<TDbfField>(this);
    std::memcpy(field->Descriptor().data(), area.data() + at, static_cast<size_t>(step));
    // The offset is stored in 16 bits and clamped at 65535.
    field->SetOffset(static_cast<uint16_t>(std::min<int32_t>(offset, UINT16_MAX)));
    offset += field->GetLength();
    AddField(std::move(field));
  }
  return DBF_OK;
}

// A header is never trusted: the descriptors, lengths and record count must fit together and into the
// file, so that no read goes past a record or the file.
uint8_t TDbfHeader::Validate(int64_t fileSize) const {
  const int32_t base = GetBaseSize();
  const int32_t headerLength = GetHeaderLength();
  // The header length must cover at least the base part and lie within the file.
  if (headerLength < base || headerLength > fileSize) return DBF_INVALID_FILE;
  // Whole descriptors only, up to the terminator or the end of the area.
  const int64_t used = static_cast<int64_t>(FieldCount()) * DescriptorSize();
  const int64_t rest = headerLength - base - used;
  // Fewer bytes left than one descriptor must begin with the terminator; otherwise the file is
  // refused.
  if (rest > 0 && rest < DescriptorSize()) {
    // What remains must start with the terminator; a partial descriptor makes the file invalid.
    std::vector<uint8_t> byte(1, 0);
    File* file = GetFile();
    if (!file->Seek(base + used) || file->Read(byte.data(), 1) != 1 || byte[0] != 0x0D) return DBF_INVALID_FILE;
  }
  for (int i = 0; i < FieldCount(); ++i) {
    const TDsCustomField* field = GetField(i);
    // Each field's length must suit its type (LengthFitsType), so GetData never reads a date or
    // integer of the wrong size.
    if (!LengthFitsType(field->GetNativeType(), field->GetLength())) return DBF_INVALID_FILE;
  }
  const int32_t recordLength = GetRecordLength();
  // The record length must hold the status byte and every field, so each offset plus length lies
  // within a record.
  if (recordLength < 1 || recordLength < CalcRecordLength()) return DBF_INVALID_FILE;
  return DBF_OK;
}

uint8_t TDbfHeader::OpenHeader() {
  // The order matters: the kind is needed for the header size, the file size for the length check,
  // and the descriptors for Validate.
  if (const uint8_t r = ReadHeader()) return r;
  if (TableKind() == kNotATable) return DBF_INVALID_FILE;
  if (IsEncrypted()) return DBF_CRYPTED;
  const int64_t size = GetFile()->Size();
  if (size < 0) return DBF_CANNOT_SEEK;
  if (GetHeaderLength() < GetBaseSize() || GetHeaderLength() > size) return DBF_INVALID_FILE;
  if (const uint8_t r = ReadFields()) return r;
  if (const uint8_t r = Validate(size)) return r;
  // A table cut short (a full disk, a copy broken off) counts more records than it holds: it opens with
  // the whole records it holds, and the next write of the header or a pack puts the count right.
  uint32_t count;
  std::memcpy(&count, image_.data() + 4, 4);
  // Only whole records count. With size 1000, header 200 and record length 30, 800 / 30 gives 26,
  // so a stored 30 becomes 26.
  const int64_t held = (size - GetHeaderLength()) / GetRecordLength();
  if (static_cast<int64_t>(count) > held || count > static_cast<uint32_t>(INT32_MAX))
    SetRecordCount(static_cast<int32_t>(std::min<int64_t>(held, INT32_MAX)));
  return DBF_OK;
}

uint8_t TDbfHeader::WriteBytesAt(int64_t offset, const void* data, int64_t count) {
  File* file = GetFile();
  if (!file || !file->Seek(offset)) return DBF_CANNOT_SEEK;
  return file->Write(data, count) == count ? DBF_OK : DBF_CANNOT_WRITE;
}

// Only the base part; the descriptors are written by WriteFields.
uint8_t TDbfHeader::WriteHeader() { return WriteBytesAt(0, image_.data(), GetBaseSize()); }

uint8_t TDbfHeader::WriteFields() {
  std::vector<uint8_t> area;
  const size_t step = static_cast<size_t>(DescriptorSize());
  for (int i = 0; i < FieldCount(); ++i) {
    const auto& d = static_cast<TDbfField*>(GetField(i))->Descriptor();
    area.insert(area.end(), d.begin(), d.begin() + static_cast<std::ptrdiff_t>(step));
  }
  // With no fields nothing is written, only the position is checked.
  if (area.empty()) return SeekToFields();
  return WriteBytesAt(GetBaseSize(), area.data(), static_cast<int64_t>(area.size()));
}

uint8_t TDbfHeader::WriteTerminators() {
  const uint8_t terminator = 0x0D, endOfFile = 0x1A;
  const int32_t count = GetRecordCount();
  // An empty table also gets the descriptor terminator written. Every table gets the end-of-file
  // byte after its last counted record: header 97, 3 records of 30 bytes puts it at 187.
  if (count == 0)
    if (const uint8_t r = WriteBytesAt(GetBaseSize() + DescriptorAreaSize(), &terminator, 1)) return r;
  return WriteBytesAt(GetHeaderLength() + static_cast<int64_t>(count) * GetRecordLength(), &endOfFile, 1);
}

uint8_t TDbfHeader::WriteAll() {
  if (const uint8_t r = WriteHeader()) return r;
  if (const uint8_t r = WriteFields()) return r;
  return WriteTerminators();
}

// Offsets as ReadFields gives them: from 1, each field following the one before.
void TDbfHeader::RecalcOffsets() {
  int32_t offset = 1;
  for (int i = 0; i < FieldCount(); ++i) {
    GetField(i)->SetOffset(static_cast<uint16_t>(offset));
    offset += GetField(i)->GetLength();
  }
}

void TDbfHeader::InitNewHeader() {
  const int level = Owner()->TableLevel();
  const bool blob = HasBlobFields();
  uint8_t version = 0x03;
  // The version byte follows the level and whether any field is a memo type; an unknown level
  // keeps 0x03.
  switch (level) {
    case 3: version = blob ? 0x83 : 0x03; break;
    case 4: version = blob ? 0x8B : 0x03; break;
    case 5: version = blob ? 0x8B : 0x05; break;
    case 7: version = blob ? 0x8C : 0x04; break;
    default: break;
  }
  image_[0] = version;
  const std::time_t now = std::time(nullptr);
  std::tm local {};
  localtime_r(&now, &local);
  // Date of the change: years since 1900, month and day, one byte each.
  image_[1] = static_cast<uint8_t>(local.tm_year);
  image_[2] = static_cast<uint8_t>(local.tm_mon + 1);
  image_[3] = static_cast<uint8_t>(local.tm_mday);
  // Base part, descriptors and one byte for the terminator.
  SetHeaderLength(GetBaseSize() + DescriptorAreaSize() + 1);
  SetRecordLength(CalcRecordLength());
  const int kind = TableKind();
  const CodePageInfo& cp = GetCodePage(Owner()->CodePage());
  // Byte 29 is set from the kind just computed from the image, not from the level.
  image_[29] = kind == kDBase3 || kind == kLevel7 ? 0 : cp.driverId;
  std::fill(image_.begin() + 32, image_.end(), 0);
  // Level 7 keeps the code page's short name at byte 32, at most 31 bytes, with the rest zero.
  if (TableKind() == kLevel7) std::memcpy(image_.data() + 32, cp.shortName, strnlen(cp.shortName, 31));
}

// ---- memo reader -------------------------------------------------------------------------------------

TDbfBlobHandle::TDbfBlobHandle(TDbfHandle* owner) : owner_(owner) {}
TDbfBlobHandle::~TDbfBlobHandle() = default;

// ".fpt" for FoxPro tables and ".dbt" otherwise, in upper case when the table's extension has no
// lower-case letter: "MENU.DBF" gives "MENU.DBT", and "menu.dbf" gives "menu.dbt".
std::string TDbfBlobHandle::MemoPath(const std::string& tablePath, int tableKind) {
  std::filesystem::path path(tablePath);
  const std::string ext = path.extension().string();
  // begin() + 1 skips the dot.
  const bool upper = !ext.empty() && std::all_of(ext.begin() + 1, ext.end(), [](unsigned char c) {
    return !std::islower(c);
  });
  std::string memoExt = tableKind == kFoxPro ? ".fpt" : ".dbt";
  if (upper) std::transform(memoExt.begin(), memoExt.end(), memoExt.begin(), ::toupper);
  path.replace_extension(memoExt);
  return path.string();
}

void TDbfBlobHandle::Open(const std::string& tablePath) {
  FileSystem& fs = CurrentFileSystem();
  std::string path = MemoPath(tablePath, owner_->DbfHeader()->TableKind());
  if (!fs.Exists(path)) {
    // The other case of the extension, as files copied from other systems have it.
    std::filesystem::path p(path);
    std::string ext = p.extension().string();
    // The first letter decides: a missing "menu.dbt" is tried again as "menu.DBT", and a missing
    // "MENU.DBT" as "MENU.dbt".
    const bool upper = ext.size() > 1 && std::isupper(static_cast<unsigned char>(ext[1]));
    std::transform(ext.begin(), ext.end(), ext.begin(), upper ? ::tolower : ::toupper);
    path = p.replace_extension(ext).string();
  }
  // With the table's own access and sharing, so that a table held exclusively holds its memos too. A memo
  // file that cannot be opened so counts as missing: memo reads then fail.
  FileOpenStatus status;
  file_ = fs.Open(path, owner_->ReadOnly() ? FileAccess::Read : FileAccess::ReadWrite,
                  owner_->Exclusive() ? FileLock::Exclusive : FileLock::Shared, status);
  // Without a memo file file_ stays null, and DataExtent then answers DBF_CANNOT_SEEK for every
  // memo.
  if (!file_) return;
  header_.fill(0);
  // The first 512 bytes hold the block sizes that DataExtent reads; bytes not read stay zero.
  if (file_->Seek(0)) file_->Read(header_.data(), 512);
}

uint8_t TDbfBlobHandle::BlockNumber(int fieldNo, const uint8_t* record, int32_t& block) const {
  block = 0;
  const TDsCustomField* field = owner_->Header()->GetField(fieldNo - 1);
  const char type = field->GetNativeType();
  // A field of another type gives block 0, so a read of it returns no data.
  if (type != 'M' && type != 'B' && type != 'P') return DBF_OK;
  bool isNull = true;
  int32_t value = 0;
  if (field->GetData(record, &value, isNull) && !isNull) block = value;
  return DBF_OK;
}

// Where the data of a block starts and how long it is, checked against the memo file.
uint8_t TDbfBlobHandle::DataExtent(int32_t block, int64_t& start, uint32_t& length) {
  if (!file_) return DBF_CANNOT_SEEK;
  const int kind = owner_->DbfHeader()->TableKind();
  const int64_t fileSize = file_->Size();
  if (fileSize < 0) return DBF_CANNOT_SEEK;
  int64_t blockSize = 512;
  // FoxPro stores the block size big-endian at bytes 6..7 and dBASE IV and later little-endian at
  // 20..21; dBASE III uses 512 bytes. A size of 0 is refused below.
  if (kind == kFoxPro) blockSize = header_[6] << 8 | header_[7];
  else if (kind != kDBase3) blockSize = header_[20] | header_[21] << 8;
  if (blockSize == 0) return DBF_INVALID_BLOCK;
  // Block 3 of 512 bytes starts at byte 1536.
  const int64_t blockStart = block * blockSize;
  uint8_t blockHeader[8];
  if (!file_->Seek(blockStart)) return DBF_CANNOT_SEEK;
  const int64_t got = file_->Read(blockHeader, 8);
  // dBASE III blocks have no block header: a short memo in the file's last block is whole.
  if (got != 8 && (kind != kDBase3 || got <= 0)) return DBF_CANNOT_READ;
  if (kind == kDBase3) {
    start = blockStart;
    static const uint8_t kEnd[2] = {0x1A, 0x1A};
    // The memo runs to the first pair of end bytes from its block's start; a negative result means
    // no pair was found.
    const int64_t end = FindBytesInFile(*file_, blockStart, kEnd, 2);
    // Block 3 ending its pair at 1636 gives a memo of 100 bytes; with no pair it is at most 512
    // bytes.
    int64_t size = end >= 0 ? end - blockStart : 512;
    // Without an end pair the memo never runs past the file, nor includes the file's own end byte.
    if (end < 0) {
      size = std::min(size, fileSize - blockStart);
      uint8_t last = 0;
      if (size > 0 && blockStart + size == fileSize && file_->Seek(fileSize - 1) && file_->Read(&last, 1) == 1 &&
          last == 0x1A)
        --size;
    }
    length = static_cast<uint32_t>(size);
    return DBF_OK;
  }
  start = blockStart + 8;
  // Bytes 4..7 of the block header hold the length: for FoxPro the data length big-endian, for
  // dBASE IV and later little-endian and including the 8-byte block header. A stored 108 gives
  // 100.
  const uint32_t stored = kind == kFoxPro ? LoadBigEndian32(blockHeader + 4)
                                          : static_cast<uint32_t>(blockHeader[4] | blockHeader[5] << 8 |
                                                                  blockHeader[6] << 16 | blockHeader[7] << 24);
  if (kind != kFoxPro && stored < 8) return DBF_INVALID_BLOCK;
  length = kind == kFoxPro ? stored : stored - 8;
  // The memo's data must end within the file.
  if (start + static_cast<int64_t>(length) > fileSize) return DBF_INVALID_BLOCK;
  return DBF_OK;
}

// The memo's length in bytes; a field without a block gives 0 and DBF_OK.
uint8_t TDbfBlobHandle::DbfGetBlobSize(int fieldNo, const uint8_t* record, uint32_t& size) {
  size = 0;
  int32_t block = 0;
  if (const uint8_t r = BlockNumber(fieldNo, record, block)) return r;
  if (block <= 0) return DBF_OK;
  int64_t start = 0;
  return DataExtent(block, start, size);
}

uint8_t TDbfBlobHandle::DbfReadBlob(int fieldNo, const uint8_t* record, uint32_t offset, uint32_t count,
                                    void* destination, uint32_t& bytesRead) {
  bytesRead = 0;
  int32_t block = 0;
  if (const uint8_t r = BlockNumber(fieldNo, record, block)) return r;
  if (block <= 0) return DBF_OK;
  int64_t start = 0;
  uint32_t length = 0;
  if (const uint8_t r = DataExtent(block, start, length)) return r;
  // Never past the memo's own data.
  const uint32_t available = offset < length ? length - offset : 0;
  const uint32_t wanted = std::min(count, available);
  if (!file_->Seek(start + offset)) return DBF_CANNOT_SEEK;
  const int64_t got = wanted > 0 ? file_->Read(destination, wanted) : 0;
  bytesRead = got > 0 ? static_cast<uint32_t>(got) : 0;
  // Only text memos ('M') are translated; 'B' and 'P' data is handed over as stored.
  if (owner_->Header()->GetField(fieldNo - 1)->GetNativeType() == 'M')
    owner_->TranslateFromTable(static_cast<uint8_t*>(destination), bytesRead);
  // Fewer bytes than asked, also at an offset past the memo's end, reports the end of the memo.
  return bytesRead < count ? DBF_END_OF_BLOB : DBF_OK;
}

// ---- handle ------------------------------------------------------------------------------------------

TDbfHandle::TDbfHandle(const std::string& path, bool readOnly, bool exclusive, const OpenParams* params)
    : TDsCustomHandle(path, readOnly, exclusive, params) {
  // A creating open forces writable and exclusive access, whatever the caller asked.
  const bool create = params && params->create != 0;
  if (create) {
    readOnly_ = false;
    exclusive_ = true;
  }
  // Each failure leaves its code in lastResult_ and stops, so no cache or memo reader is made;
  // DbfOpenTable then destroys the handle.
  if ((lastResult_ = OpenFile(create)) != DBF_OK) return;
  header_ = std::make_unique<TDbfHeader>(this);
  if ((lastResult_ = header_->OpenHeader()) != DBF_OK) return;
  // Records per block in Pack: at least 1, 100 when no parameters are given.
  bufferRecords_ = params ? std::max<int32_t>(1, params->BufferRecords) : 100;
  showDeleted_ = params && params->showDeleted != 0;
  SetCodePage(params ? params->codePage : uint8_t{ascii_ANSI});
  AllocCache();
  blob_ = std::make_unique<TDbfBlobHandle>(this);
  blob_->Open(path);
}

TDbfHandle::TDbfHandle(CreateTag, const std::string& path, const OpenParams* params)
    : TDsCustomHandle(path, false, true, params) {
  // The result is kept but creation goes on; InitNewHeader runs here with no fields yet, and
  // FinishCreate runs it again once the fields are added.
  lastResult_ = OpenFile(true);
  header_ = std::make_unique<TDbfHeader>(this);
  tableLevel_ = params ? params->tableLevel : 4;
  SetCodePage(params ? params->codePage : uint8_t{ascii_ANSI});
  header_->InitNewHeader();
}

TDbfHandle::~TDbfHandle() {
  header_.reset();
  blob_.reset();
}

// A new table is built by CreateNew, then one AddFieldDef for each field, then FinishCreate.
std::unique_ptr<TDbfHandle> TDbfHandle::CreateNew(const std::string& path, const OpenParams* params) {
  return std::unique_ptr<TDbfHandle>(new TDbfHandle(CreateTag{}, path, params));
}

void TDbfHandle::AddFieldDef(const std::string& name, TFieldType type, bool required, int precision, int size) {
  auto field = std::make_unique<TDbfField>(DbfHeader());
  field->Define(name, type, required, precision, size);
  header_->AddField(std::move(field));
}

uint8_t TDbfHandle::FinishCreate() {
  // Offsets first, then the header with version, lengths and record length from the finished
  // fields, then all of it written.
  header_->RecalcOffsets();
  header_->InitNewHeader();
  return header_->WriteAll();
}

int32_t TDbfHandle::GetRecordCount() const { return header_->GetRecordCount(); }
int32_t TDbfHandle::GetRecordLength() const { return header_->GetRecordLength(); }
// '*' marks a deleted record (status 3); anything else reads as status 0.
uint8_t TDbfHandle::GetRecordStatus(const uint8_t* record) const { return record && record[0] == '*' ? 3 : 0; }
void TDbfHandle::SetStatusByte(uint8_t& flag, uint8_t status) const { flag = status == 3 ? '*' : ' '; }

uint8_t TDbfHandle::WriteRecordStatus(uint8_t status) {
  uint8_t flag = 0;
  SetStatusByte(flag, status);
  // Writes the one byte at the file's current position.
  return file_ && file_->Write(&flag, 1) == 1 ? DBF_OK : DBF_CANNOT_WRITE;
}

uint8_t TDbfHandle::InitRecord(uint8_t* buffer) {
  // All blank: every field null and the status byte that of a live record. Then each
  // auto-increment field is set to 1.
  std::memset(buffer, kBlank, static_cast<size_t>(GetRecordLength()));
  const int32_t one = 1;
  for (int i = 0; i < header_->FieldCount(); ++i) {
    TDsCustomField* field = header_->GetField(i);
    if (field->GetDataType() == ftAutoInc) field->SetData(&one, buffer);
  }
  return DBF_OK;
}

// Writes the header area (as it stands on disk, with the in-memory image and the new count in front) and
// the kept records into a new file that replaces the table.
uint8_t TDbfHandle::ReplaceContents(int32_t keptCount, const std::function<bool(File&)>& writeRecords) {
  // The header area is read from disk so the descriptors and terminator go over as stored. Only
  // its base part is replaced by the in-memory image carrying the new count.
  const int32_t headerLength = header_->GetHeaderLength();
  std::vector<uint8_t> head(static_cast<size_t>(headerLength));
  if (!file_->Seek(0)) return DBF_CANNOT_SEEK;
  if (file_->Read(head.data(), headerLength) != headerLength) return DBF_CANNOT_READ;
  std::array<uint8_t, 68> image = DbfHeader()->Image();
  const uint32_t count = static_cast<uint32_t>(keptCount);
  std::memcpy(image.data() + 4, &count, 4);
  std::memcpy(head.data(), image.data(), static_cast<size_t>(header_->GetBaseSize()));
  std::unique_ptr<File> replaced;
  const bool ok = RewriteFile(
      path_,
      [&](File& out) {
        return out.Write(head.data(), headerLength) == headerLength && writeRecords(out);
      },
      &replaced);
  if (!ok) return DBF_CANNOT_WRITE;
  // The handle takes the new file, its count and position 0; cached records are dropped, as their
  // positions no longer hold.
  file_ = std::move(replaced);
  header_->SetRecordCount(keptCount);
  FreeCache();
  position_ = 0;
  return DBF_OK;
}

uint8_t TDbfHandle::Pack() {
  if (!exclusive_) return DBF_TABLE_BUSY;
  // Nothing is written through a read-only open, and the cut that ends a pack fails with the system's error
  // for cutting a file opened for reading (the file itself may be open for writing, for its lock).
  if (readOnly_) RaiseOSError(EINVAL);
  const int64_t length = GetRecordLength();
  // Every whole record stored goes through, also those after the header's count: an append cut short
  // between writing its record and the header leaves such a record, written in full. A trailing part of a
  // record (the end-of-file byte, a record cut short) is no record, and neither is anything from an
  // end-of-file byte after the counted records on: other programs pad their files after it.
  const int64_t fileSize = file_->Size();
  if (fileSize < 0) return DBF_CANNOT_SEEK;
  // Whole records after the header: size 1000, header 200, length 30 give 26.
  int64_t stored = std::max<int64_t>(0, (fileSize - header_->GetHeaderLength()) / length);
  // Only records past the counted ones are checked. With 24 counted and 26 stored, record 25
  // starting with 0x1A makes 24 the end, and the loop stops there.
  for (int64_t n = std::min<int64_t>(header_->GetRecordCount(), stored) + 1; n <= stored; ++n) {
    uint8_t flag = 0;
    if (!file_->Seek(header_->GetHeaderLength() + (n - 1) * length)) return DBF_CANNOT_SEEK;
    if (file_->Read(&flag, 1) != 1) return DBF_CANNOT_READ;
    if (flag == 0x1A) stored = n - 1;
  }
  if (stored > INT32_MAX) return DBF_INVALID_FILE;
  const int32_t count = static_cast<int32_t>(stored);
  // First pass: count the live records, so the header can be written first.
  int32_t kept = 0;
  uint8_t readError = DBF_OK;
  auto forEachBlock = [&](const std::function<bool(const uint8_t*, int64_t)>& use) {
    // One buffer of bufferRecords_ records, reused for each block.
    std::vector<uint8_t> block(static_cast<size_t>(bufferRecords_ * length));
    for (int64_t first = 1; first <= count; first += bufferRecords_) {
      const int64_t records = std::min<int64_t>(bufferRecords_, count - first + 1);
      const int64_t offset = header_->GetHeaderLength() + (first - 1) * length;
      // The comma expression records the error, and the false return stops both passes.
      if (!file_->Seek(offset)) return readError = DBF_CANNOT_SEEK, false;
      if (file_->Read(block.data(), records * length) != records * length) return readError = DBF_CANNOT_READ, false;
      if (!use(block.data(), records)) return false;
    }
    return true;
  };
  if (!forEachBlock([&](const uint8_t* block, int64_t records) {
        // Counts every record whose status byte is not '*'.
        for (int64_t i = 0; i < records; ++i) kept += block[i * length] != '*';
        return true;
      }))
    return readError;
  // The second pass reads the same blocks again and writes only live records, after the header
  // with the kept count that ReplaceContents writes first.
  const uint8_t r = ReplaceContents(kept, [&](File& out) {
    return forEachBlock([&](const uint8_t* block, int64_t records) {
      std::vector<uint8_t> live;
      for (int64_t i = 0; i < records; ++i)
        if (block[i * length] != '*') live.insert(live.end(), block + i * length, block + (i + 1) * length);
      return live.empty() || out.Write(live.data(), static_cast<int64_t>(live.size())) ==
                                 static_cast<int64_t>(live.size());
    });
  });
  // A read error in the second pass is reported before the write failure it causes.
  return readError != DBF_OK ? readError : r;
}

uint8_t TDbfHandle::Zap() {
  if (!exclusive_) return DBF_TABLE_BUSY;
  if (readOnly_) return DBF_READ_ONLY;
  // Only the header area remains, with a count of 0 and no end-of-file byte.
  return ReplaceContents(0, [](File&) { return true; });
}

uint8_t TDbfHandle::ReplaceRecords(const uint8_t* records, int32_t count) {
  if (!exclusive_) return DBF_TABLE_BUSY;
  if (readOnly_) return DBF_READ_ONLY;
  if (count < 0) return DBF_CANNOT_WRITE;
  // Computed in 64 bits, so a large count times the record length does not overflow.
  const int64_t bytes = int64_t{count} * GetRecordLength();
  // The file as emptying and appending would leave it: the records, then the end-of-file mark.
  return ReplaceContents(count, [&](File& out) {
    const uint8_t endOfFile = 0x1A;
    // With no records nothing follows the header; otherwise the records are followed by one
    // end-of-file byte.
    return count == 0 || (out.Write(records, bytes) == bytes && out.Write(&endOfFile, 1) == 1);
  });
}

}  // namespace jidelna

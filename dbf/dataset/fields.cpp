/*
 * Converts field values between the dataset's stored form and the kinds callers ask for, keeps the
 * list of field definitions, and parses numbers typed as text. A TField reads through its
 * dataset's ReadFieldValue, or a blob stream for blob fields, and then converts the resulting
 * Variant into a string, integer, float, boolean or date. Writes go the other way: Convert shapes
 * the value for the field's type and WriteFieldValue stores it. Money skips Variants entirely and
 * goes through ReadFieldMoney and WriteFieldMoney.
 */
#include "dbf/dataset/fields.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>

#include "dbf/dataset/dataset.h"
#include "dbf/filter_parser.h"
#include "dbf/paths.h"
#include "dbf/text.h"

namespace jidelna {

namespace {

bool IsIntegerType(TFieldType t) { return t == ftSmallint || t == ftInteger || t == ftWord || t == ftAutoInc; }
// BCD and FMTBcd count as floats here, so numeric fields made by AddNumeric convert through
// double.
bool IsFloatType(TFieldType t) { return t == ftFloat || t == ftCurrency || t == ftBCD || t == ftFMTBcd; }
bool IsDateType(TFieldType t) { return t == ftDate || t == ftDateTime; }

// Only ASCII a-z is raised; bytes outside it, such as code page 1250 letters, pass through
// unchanged.
std::string UpperAscii(std::string s) {
  for (char& c : s) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return s;
}

// For ftDateTime the time is appended only when it is not exactly midnight, and milliseconds are
// dropped; 14:05:09 adds " 14:05:09", and an hour of 9 is not zero-padded (" 9:05:09").
std::string DateTimeText(TFieldType type, TDateTime value) {
  std::string text = FormatDate(value);
  if (type != ftDateTime) return text;
  int h = 0, m = 0, s = 0, ms = 0;
  DecodeTime(value, h, m, s, ms);
  if (h == 0 && m == 0 && s == 0) return text;
  char buf[16];
  std::snprintf(buf, sizeof buf, " %d:%02d:%02d", h, m, s);
  return text + buf;
}

}  // namespace

// A comma counts as the decimal point, so "3,5" gives 3.5. The character filter rejects words such
// as "inf" and hex text, and the end check rejects "1.2.3" because strtod stops at the second dot.
// A range error reported through errno also fails.
bool TryStrToFloat(const std::string& text, double& out) {
  std::string t = Trim(text, " \t");
  if (t.empty()) return false;
  for (char& c : t) {
    if (c == ',') c = '.';
  }
  if (t.find_first_not_of("+-0123456789.eE") != std::string::npos) return false;
  errno = 0;
  char* end = nullptr;
  double v = std::strtod(t.c_str(), &end);
  if (end != t.c_str() + t.size() || errno == ERANGE) return false;
  out = v;
  return true;
}

// The filter lets "+-5" through, but strtoll then stops early and the end check fails it; values
// beyond the 64-bit range fail through ERANGE.
bool TryStrToInt(const std::string& text, int64_t& out) {
  std::string t = Trim(text, " \t");
  if (t.empty() || t.find_first_not_of("+-0123456789") != std::string::npos) return false;
  errno = 0;
  char* end = nullptr;
  long long v = std::strtoll(t.c_str(), &end, 10);
  if (end != t.c_str() + t.size() || errno == ERANGE) return false;
  out = v;
  return true;
}

// ---- TFieldDefs

TFieldDef& TFieldDefs::Add(const std::string& name, TFieldType type, int size, bool required) {
  TFieldDef def;
  def.Name = name;
  def.DataType = type;
  def.Size = size;
  def.Required = required;
  // FieldNo is the 1-based position the definition takes when it is added.
  def.FieldNo = Count() + 1;
  defs_.push_back(def);
  return defs_.back();
}

TFieldDef& TFieldDefs::AddNumeric(const std::string& name, int precision, int decimals) {
  // Decimals are stored in Size and the total digits in Precision.
  TFieldDef& def = Add(name, ftBCD, decimals);
  def.Precision = precision;
  return def;
}

// Names compare case-insensitively by code page 1250 rules; with duplicate names the first one
// wins, and -1 means no match.
int TFieldDefs::IndexOf(const std::string& name) const {
  for (int i = 0; i < Count(); ++i) {
    if (SameTextCp1250(defs_[i].Name, name)) return i;
  }
  return -1;
}

const TFieldDef* TFieldDefs::Find(const std::string& name) const {
  int i = IndexOf(name);
  return i < 0 ? nullptr : &defs_[i];
}

// ---- TField

TField::TField(TDataSet* dataSet, const TFieldDef& def, TFieldKind kind)
    : dataSet_(dataSet),
      name_(def.Name),
      type_(def.DataType),
      size_(def.Size),
      precision_(def.Precision),
      fieldNo_(kind == fkData ? def.FieldNo : 0),
      kind_(kind),
      readOnly_(def.ReadOnly) {}

Variant TField::Value() const {
  // Blob fields are read whole through a stream rather than through ReadFieldValue.
  if (IsBlob()) {
    TBlobStream stream(const_cast<TField&>(*this), bmRead);
    return stream.ReadAll();
  }
  Variant v;
  // A false result from the dataset means the field is null, which gives an empty Variant.
  if (!dataSet_->ReadFieldValue(*this, v)) return {};
  return v;
}

// Whether a field is null is decided by reading the whole value through the dataset.
bool TField::IsNull() const {
  Variant v;
  return !dataSet_->ReadFieldValue(*this, v);
}

void TField::ConversionError(const std::string& text, const char* what) const {
  DatabaseError("'" + text + "' is not a valid " + what + " value for field '" + name_ + "'");
}

// A null field gives "", and dates are formatted according to this field's own type.
std::string TField::AsString() const {
  Variant v = Value();
  if (auto* s = std::get_if<std::string>(&v)) return std::move(*s);
  if (auto* i = std::get_if<int64_t>(&v)) return std::to_string(*i);
  if (auto* d = std::get_if<double>(&v)) return FloatToText(*d);
  if (auto* b = std::get_if<bool>(&v)) return *b ? "True" : "False";
  if (auto* t = std::get_if<TDateTime>(&v)) return DateTimeText(type_, *t);
  return "";
}

int TField::AsInteger() const {
  Variant v = Value();
  // A result wider than int is narrowed by the cast, a double is rounded half away from zero, and
  // a date gives its whole day number.
  if (auto* i = std::get_if<int64_t>(&v)) return static_cast<int>(*i);
  if (auto* d = std::get_if<double>(&v)) return static_cast<int>(std::llround(*d));
  if (auto* b = std::get_if<bool>(&v)) return *b ? 1 : 0;
  if (auto* t = std::get_if<TDateTime>(&v)) return static_cast<int>(t->value);
  if (auto* s = std::get_if<std::string>(&v)) {
    // Blank text reads as 0; any other text that is not an integer goes to ConversionError.
    if (Trim(*s, " \t").empty()) return 0;
    int64_t i = 0;
    if (!TryStrToInt(*s, i)) ConversionError(*s, "integer");
    return static_cast<int>(i);
  }
  return 0;
}

double TField::AsFloat() const {
  Variant v = Value();
  if (auto* d = std::get_if<double>(&v)) return *d;
  if (auto* i = std::get_if<int64_t>(&v)) return static_cast<double>(*i);
  if (auto* b = std::get_if<bool>(&v)) return *b ? 1.0 : 0.0;
  if (auto* t = std::get_if<TDateTime>(&v)) return t->value;
  if (auto* s = std::get_if<std::string>(&v)) {
    if (Trim(*s, " \t").empty()) return 0.0;
    double d = 0;
    if (!TryStrToFloat(*s, d)) ConversionError(*s, "floating point");
    return d;
  }
  return 0.0;
}

bool TField::AsBoolean() const {
  Variant v = Value();
  if (auto* b = std::get_if<bool>(&v)) return *b;
  if (auto* i = std::get_if<int64_t>(&v)) return *i != 0;
  if (auto* d = std::get_if<double>(&v)) return *d != 0.0;
  if (auto* s = std::get_if<std::string>(&v)) {
    std::string t = Trim(*s, " \t");
    // Only the first character is checked, so "Yes", "true" and "y" are true, while "1" and "N"
    // are false.
    return !t.empty() && (t[0] == 'T' || t[0] == 't' || t[0] == 'Y' || t[0] == 'y');
  }
  return false;
}

TDateTime TField::AsDateTime() const {
  Variant v = Value();
  if (auto* t = std::get_if<TDateTime>(&v)) return *t;
  // A number is taken as the date value itself.
  if (auto* d = std::get_if<double>(&v)) return TDateTime(*d);
  if (auto* i = std::get_if<int64_t>(&v)) return TDateTime(static_cast<double>(*i));
  if (auto* s = std::get_if<std::string>(&v)) {
    if (Trim(*s, " \t").empty()) return TDateTime();
    TDateTime t;
    if (!TryParseDate(Trim(*s, " \t"), t)) ConversionError(*s, "date");
    return t;
  }
  return TDateTime();
}

// Money comes from the dataset directly, with no Variant or float in between.
Money TField::AsMoney() const { return dataSet_->ReadFieldMoney(*this); }

Variant TField::Convert(const Variant& value) const {
  // An empty value passes through as null, which is how Clear empties a field.
  if (IsEmpty(value)) return {};
  if (type_ == ftString || type_ == ftWideString) {
    if (auto* s = std::get_if<std::string>(&value)) return *s;
    if (auto* i = std::get_if<int64_t>(&value)) return std::to_string(*i);
    if (auto* d = std::get_if<double>(&value)) return FloatToText(*d);
    if (auto* b = std::get_if<bool>(&value)) return std::string(*b ? "True" : "False");
    // A date written into a text field keeps only its date part, because ftDate is passed instead
    // of the field's type.
    if (auto* t = std::get_if<TDateTime>(&value)) return DateTimeText(ftDate, *t);
  }
  if (IsIntegerType(type_)) {
    if (auto* i = std::get_if<int64_t>(&value)) return *i;
    // A double is rounded, so 2.5 stores 3 and -2.5 stores -3.
    if (auto* d = std::get_if<double>(&value)) return static_cast<int64_t>(std::llround(*d));
    if (auto* b = std::get_if<bool>(&value)) return static_cast<int64_t>(*b ? 1 : 0);
    if (auto* s = std::get_if<std::string>(&value)) {
      if (Trim(*s, " \t").empty()) return {};
      int64_t i = 0;
      if (!TryStrToInt(*s, i)) ConversionError(*s, "integer");
      return i;
    }
  }
  if (IsFloatType(type_)) {
    if (auto* d = std::get_if<double>(&value)) return *d;
    if (auto* i = std::get_if<int64_t>(&value)) return static_cast<double>(*i);
    if (auto* b = std::get_if<bool>(&value)) return *b ? 1.0 : 0.0;
    if (auto* s = std::get_if<std::string>(&value)) {
      if (Trim(*s, " \t").empty()) return {};
      double d = 0;
      if (!TryStrToFloat(*s, d)) ConversionError(*s, "floating point");
      return d;
    }
  }
  if (type_ == ftBoolean) {
    if (auto* b = std::get_if<bool>(&value)) return *b;
    if (auto* i = std::get_if<int64_t>(&value)) return *i != 0;
    if (auto* d = std::get_if<double>(&value)) return *d != 0.0;
    if (auto* s = std::get_if<std::string>(&value)) {
      // Surrounding blanks are trimmed and case is ignored, so " yes " gives true; "2" is none of
      // the listed words and goes to ConversionError.
      std::string t = UpperAscii(Trim(*s, " \t"));
      if (t.empty()) return {};
      if (t == "T" || t == "TRUE" || t == "Y" || t == "YES" || t == "1") return true;
      if (t == "F" || t == "FALSE" || t == "N" || t == "NO" || t == "0") return false;
      ConversionError(*s, "boolean");
    }
  }
  if (IsDateType(type_)) {
    if (auto* t = std::get_if<TDateTime>(&value)) return *t;
    if (auto* d = std::get_if<double>(&value)) return TDateTime(*d);
    if (auto* i = std::get_if<int64_t>(&value)) return TDateTime(static_cast<double>(*i));
    if (auto* s = std::get_if<std::string>(&value)) {
      if (Trim(*s, " \t").empty()) return {};
      TDateTime t;
      if (!TryParseDate(Trim(*s, " \t"), t)) ConversionError(*s, "date");
      return t;
    }
  }
  // Raw types (time, bytes, memo block numbers) keep text as it is.
  if (auto* s = std::get_if<std::string>(&value)) return *s;
  DatabaseError("Field '" + name_ + "' cannot take this value");
}

// The value is converted before the dataset is called, so a conversion error happens before
// WriteFieldValue runs.
void TField::SetValue(const Variant& value) { dataSet_->WriteFieldValue(*this, Convert(value)); }
void TField::SetAsString(const std::string& value) { SetValue(value); }
void TField::SetAsInteger(int64_t value) { SetValue(value); }
void TField::SetAsFloat(double value) { SetValue(value); }
void TField::SetAsBoolean(bool value) { SetValue(value); }
void TField::SetAsDateTime(TDateTime value) { SetValue(value); }
// Money bypasses Convert and the dataset encodes it itself.
void TField::SetAsMoney(Money value) { dataSet_->WriteFieldMoney(*this, value); }
void TField::Clear() { SetValue(Variant()); }

void TField::FocusControl() {
  // Nothing happens when the field has no dataset.
  if (dataSet_) dataSet_->NotifyFocusField(*this);
}

}  // namespace jidelna

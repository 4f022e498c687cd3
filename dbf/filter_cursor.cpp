// Filter and Locate on an open table handle.
#include "dbf/filter_cursor.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "dbf/dbf_api.h"
#include "dbf/dbf_handle.h"
#include "dbf/filter_parser.h"
#include "dbf/text.h"

namespace jidelna {

namespace {

// Splits on each ';' and trims every piece; empty pieces are kept, so "" gives one empty name and
// "A;;B" gives three, the middle one empty.
std::vector<std::string> SplitNames(const std::string& names) {
  std::vector<std::string> out;
  size_t start = 0;
  while (true) {
    const size_t semi = names.find(';', start);
    out.push_back(Trim(names.substr(start, semi == std::string::npos ? std::string::npos : semi - start)));
    if (semi == std::string::npos) return out;
    start = semi + 1;
  }
}

// Field types whose key values are taken as numbers in KeyLiteral and written unquoted in KeyText.
bool IsNumericType(TFieldType type) {
  switch (type) {
    case ftSmallint: case ftInteger: case ftWord: case ftAutoInc: case ftFloat: case ftCurrency: case ftBCD:
      return true;
    default: return false;
  }
}

// Field types whose key values are reduced to a date in KeyLiteral and KeyText, whatever time they
// carry.
bool IsDateType(TFieldType type) { return type == ftDate || type == ftTime || type == ftDateTime; }

// The dataset framework's text of a value.
std::string VariantToText(const Variant& v) {
  // A date-time gets " h:mm:ss" only when its hours, minutes or seconds are nonzero; milliseconds
  // never show, so a value at midnight gives the date alone.
  if (const bool* b = std::get_if<bool>(&v)) return BoolToText(*b);
  if (const int64_t* i = std::get_if<int64_t>(&v)) return std::to_string(*i);
  if (const double* d = std::get_if<double>(&v)) return FloatToText(*d);
  if (const std::string* s = std::get_if<std::string>(&v)) return *s;
  if (const TDateTime* dt = std::get_if<TDateTime>(&v)) {
    std::string text = FormatDate(*dt);
    int h, m, s, ms;
    DecodeTime(*dt, h, m, s, ms);
    if (h || m || s) {
      char time[16];
      std::snprintf(time, sizeof time, " %d:%02d:%02d", h, m, s);
      text += time;
    }
    return text;
  }
  return std::string();
}

// Whole values inside the int32 range become Integer literals and everything else becomes Float:
// 3.0 gives Integer 3, while 2.5 and 3e9 give Float. NaN fails the trunc comparison and so becomes
// Float.
FilterValue NumberValue(double d) {
  if (std::trunc(d) == d && d >= -2147483648.0 && d <= 2147483647.0) return FilterValue::Integer(static_cast<int32_t>(d));
  return FilterValue::Float(d);
}

// Numbers are taken as date-time serial values; a string is trimmed and only its text before the
// first space is parsed, so a trailing time is dropped.
bool KeyAsDate(const Variant& v, TDateTime& out) {
  if (const TDateTime* dt = std::get_if<TDateTime>(&v)) return out = *dt, true;
  if (const double* d = std::get_if<double>(&v)) return out = TDateTime(*d), true;
  if (const int64_t* i = std::get_if<int64_t>(&v)) return out = TDateTime(static_cast<double>(*i)), true;
  if (const std::string* s = std::get_if<std::string>(&v)) {
    const std::string t = Trim(*s);
    return TryParseDate(t.substr(0, t.find(' ')), out);
  }
  return false;
}

// The key value as the literal it stands for; fkInvalid when it cannot stand for a value of the field.
FilterValue KeyLiteral(TFieldType type, const Variant& v) {
  // A string field takes any value as text. Numeric fields take integers, doubles, booleans or a
  // numeric string with '.' as decimal point. Boolean fields take bool, nonzero numbers and
  // "TRUE"/"FALSE" in any case. Any other case yields the default (invalid) literal.
  if (type == ftString) return FilterValue::String(VariantToText(v));
  if (IsNumericType(type)) {
    if (const int64_t* i = std::get_if<int64_t>(&v)) return NumberValue(static_cast<double>(*i));
    if (const double* d = std::get_if<double>(&v)) return NumberValue(*d);
    if (const bool* b = std::get_if<bool>(&v)) return FilterValue::Boolean(*b);
    if (const std::string* s = std::get_if<std::string>(&v)) {
      double d = 0;
      if (ParseFilterFloat(Trim(*s), '.', d)) return NumberValue(d);
    }
    return {};
  }
  if (type == ftBoolean) {
    if (const bool* b = std::get_if<bool>(&v)) return FilterValue::Boolean(*b);
    if (const int64_t* i = std::get_if<int64_t>(&v)) return FilterValue::Boolean(*i != 0);
    if (const double* d = std::get_if<double>(&v)) return FilterValue::Boolean(*d != 0);
    if (const std::string* s = std::get_if<std::string>(&v)) {
      const std::string u = UpperCp1250(Trim(*s));
      if (u == "TRUE" || u == "FALSE") return FilterValue::Boolean(u == "TRUE");
    }
    return {};
  }
  if (IsDateType(type)) {
    TDateTime dt;
    if (KeyAsDate(v, dt)) return FilterValue::String(FormatDate(DateOf(dt)));
    return {};
  }
  return {};
}

// The key value's text in the generated expression.
std::string KeyText(TFieldType type, const Variant& v) {
  // For a boolean field the text is empty when KeyLiteral finds no boolean; for a date field it is
  // '' when the value is not a date.
  if (type == ftString) return "'" + VariantToText(v) + "'";
  if (IsNumericType(type)) return VariantToText(v);
  if (type == ftBoolean) {
    const FilterValue b = KeyLiteral(type, v);
    return b.kind == fkBoolean ? BoolToText(b.boolean) : std::string();
  }
  if (IsDateType(type)) {
    TDateTime dt;
    return "'" + (KeyAsDate(v, dt) ? FormatDate(DateOf(dt)) : std::string()) + "'";
  }
  return "'";
}

// Pairs the key fields the table has with their values; 45 when the values run out.
uint8_t ResolveKeys(TDsCustomHandle& handle, const std::string& fieldNames, const std::vector<Variant>& values,
                    bool singleValue, std::vector<std::pair<const TDsCustomField*, const Variant*>>& keys) {
  // Fields the table lacks are skipped and take no value, so names "A;X;B" with X missing and
  // values {1, 2} pair A with 1 and B with 2. Values left over are ignored, and no found field at
  // all still returns DBF_OK with `keys` empty.
  for (const std::string& name : SplitNames(fieldNames)) {
    const TDsCustomField* field = handle.Header()->FindField(name);
    if (!field) continue;
    const size_t index = keys.size();
    // With singleValue a second found field is refused; without it, a found field beyond the last
    // value is refused, leaving `keys` with the pairs made so far.
    if ((singleValue && index > 0) || index >= values.size()) return DBF_INVALID_PARAMETER;
    keys.emplace_back(field, &values[index]);
  }
  return DBF_OK;
}

std::string ConditionText(const std::vector<std::pair<const TDsCustomField*, const Variant*>>& keys) {
  std::string text;
  for (size_t k = 0; k < keys.size(); ++k) {
    // Keys A=1 and B='x' give "(FIELD('A')=1)AND(FIELD('B')='x')"; no keys give "".
    text += k == 0 ? "(FIELD('" : "AND(FIELD('";
    text += keys[k].first->GetName() + "')=" + KeyText(keys[k].first->GetDataType(), *keys[k].second) + ")";
  }
  return text;
}

// Makes a record current for the check of a new filter: the one the handle stands on, else the first.
// False when the table has no record to check against.
bool HasRecordToCheck(TDsCustomHandle& handle) {
  const int32_t count = handle.GetRecordCount();
  if (count <= 0) return false;
  const int32_t position = handle.Position();
  if (!handle.IsCached(position)) {
    // An out-of-range position reads record 1 instead, yet the original position number is put
    // back afterwards so the handle's place is unchanged.
    handle.SetRecNo(position >= 1 && position <= count ? position : 1);
    const uint8_t rc = handle.GetCurrent(nullptr, nullptr);
    handle.SetRecNo(position);
    if (rc == DBF_CANNOT_SEEK || rc == DBF_BOF) return false;
  }
  return handle.CurrentRecord() != nullptr;
}

// TDbfHandle is used through its TDsCustomHandle base, so the public Dbf* calls share the engine's
// functions.
TDsCustomHandle& Handle(TDbfHandle* handle) { return *handle; }

}  // namespace

uint8_t SetHandleFilter(TDsCustomHandle& handle, const std::string& text, uint8_t options) {
  TDsDbParser& filter = handle.Filter();
  const std::string previousText = filter.Expression();
  const uint8_t previousOptions = filter.Options();
  // The new text and options are installed before the check so that YieldsValue evaluates them
  // against the current record.
  filter.SetExpression(text);
  filter.SetOptions(options);
  // An empty text is no filter; a table without records has nothing to check the text on.
  if (text.empty() || !HasRecordToCheck(handle) || filter.YieldsValue()) return DBF_OK;
  // A rejected text puts the previous filter and options back before throwing, so a failed call
  // never leaves a broken filter; a return is always DBF_OK.
  filter.SetExpression(previousText);
  filter.SetOptions(previousOptions);
  throw Exception("Invalid filter expression.");
}

void ClearHandleFilter(TDsCustomHandle& handle) {
  handle.Filter().SetExpression(std::string());
  handle.Filter().SetOptions(0);
}

uint8_t LocateRecord(TDsCustomHandle& handle, const std::string& fieldNames, const std::vector<Variant>& keyValues,
                     bool singleValue, uint8_t options) {
  const int32_t saved = handle.Position();
  std::vector<std::pair<const TDsCustomField*, const Variant*>> keys;
  if (ResolveKeys(handle, fieldNames, keyValues, singleValue, keys) != DBF_OK) return DBF_INVALID_PARAMETER;

  TDsDbParser lookup(&handle);
  uint8_t lookupOptions = 0;
  // Case is ignored only on request, and strings must match whole unless a partial key was asked
  // for.
  if (options & kLocateCaseInsensitive) lookupOptions |= kFilterCaseInsensitive;
  if (!(options & kLocatePartialKey)) lookupOptions |= kFilterWholeStrings;
  lookup.SetOptions(lookupOptions);
  std::vector<FieldEquals> conditions;
  // A value that cannot stand for its field goes in as an invalid literal; the text from
  // ConditionText is passed alongside.
  for (const auto& [field, value] : keys) conditions.push_back({field, KeyLiteral(field->GetDataType(), *value)});
  lookup.SetFieldEquality(conditions, ConditionText(keys));

  // At least one byte, so data() points at storage even for a record length of zero.
  std::vector<uint8_t> scratch(static_cast<size_t>(std::max(handle.GetRecordLength(), 1)));
  handle.First();
  while (handle.Next(scratch.data(), nullptr) == DBF_OK)
    if (lookup.IsTrue()) return DBF_OK;
  handle.SetRecNo(saved);
  return DBF_NOT_FOUND;
}

std::string LocateExpressionText(TDsCustomHandle& handle, const std::string& fieldNames,
                                 const std::vector<Variant>& keyValues) {
  std::vector<std::pair<const TDsCustomField*, const Variant*>> keys;
  // The result is ignored: a shortage of values yields the text of the pairs resolved before it.
  ResolveKeys(handle, fieldNames, keyValues, false, keys);
  return ConditionText(keys);
}

uint8_t DbfSetFilter(TDbfHandle* handle, const std::string& text, uint8_t options) {
  return SetHandleFilter(Handle(handle), text, options);
}

uint8_t DbfClearFilter(TDbfHandle* handle) {
  ClearHandleFilter(Handle(handle));
  return DBF_OK;
}

uint8_t DbfLocate(TDbfHandle* handle, const std::string& fieldNames, const Variant& keyValue, uint8_t options) {
  // The single value becomes a one-element list with singleValue set, so the names may match only
  // one field of the table.
  return LocateRecord(Handle(handle), fieldNames, {keyValue}, true, options);
}

uint8_t DbfLocate(TDbfHandle* handle, const std::string& fieldNames, const std::vector<Variant>& keyValues,
                  uint8_t options) {
  // Without singleValue, values pair in order with the fields the table has, and extra values are
  // ignored.
  return LocateRecord(Handle(handle), fieldNames, keyValues, false, options);
}

}  // namespace jidelna

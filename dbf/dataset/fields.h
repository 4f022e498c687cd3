#pragma once
// Field definitions and fields of a dataset: what a table holds, and the typed access to the current
// record's values (t.FieldByName("ID").AsInteger(), t.FieldByName("JMENO").SetAsString(...)).
#include <cstdint>
#include <string>
#include <vector>

#include "dbf/datetime.h"
#include "dbf/engine_types.h"
#include "dbf/money.h"
#include "dbf/variant.h"

namespace jidelna {

class TDataSet;

// One column as a table defines it. Size: the length of string, memo and blob fields, the decimals of
// BCD fields. Precision: the total digits of BCD fields.
struct TFieldDef {
  std::string Name;
  TFieldType DataType = ftUnknown;
  int Size = 0;
  int Precision = 0;
  int FieldNo = 0;  // from 1, the position in the table
  bool Required = false;
  bool ReadOnly = false;
  bool Hidden = false;  // left out by CreateTable
};

class TFieldDefs {
 public:
  TFieldDef& Add(const std::string& name, TFieldType type, int size = 0, bool required = false);
  // A BCD definition: N precision.decimals in the file.
  TFieldDef& AddNumeric(const std::string& name, int precision, int decimals);
  void Clear() { defs_.clear(); }
  int Count() const { return static_cast<int>(defs_.size()); }
  bool IsEmpty() const { return defs_.empty(); }
  TFieldDef& operator[](int index) { return defs_.at(index); }
  const TFieldDef& operator[](int index) const { return defs_.at(index); }
  // Case-insensitive; -1 / nullptr when absent.
  int IndexOf(const std::string& name) const;
  const TFieldDef* Find(const std::string& name) const;

  std::vector<TFieldDef>::const_iterator begin() const { return defs_.begin(); }
  std::vector<TFieldDef>::const_iterator end() const { return defs_.end(); }

 private:
  std::vector<TFieldDef> defs_;
};

enum TFieldKind { fkData, fkCalculated };

// A field of an open dataset. Reading gives the value of the dataset's current record (in edit and
// insert state the record being edited); writing needs edit or insert state. A blank field is null:
// AsString gives "", the numeric accessors 0, AsBoolean false, AsDateTime 0.
class TField {
 public:
  TField(TDataSet* dataSet, const TFieldDef& def, TFieldKind kind);
  TField(const TField&) = delete;
  TField& operator=(const TField&) = delete;

  TDataSet* DataSet() const { return dataSet_; }
  const std::string& FieldName() const { return name_; }
  const std::string& DisplayName() const { return name_; }
  TFieldType DataType() const { return type_; }
  int Size() const { return size_; }
  int Precision() const { return precision_; }
  int FieldNo() const { return fieldNo_; }  // from 1; 0 for a calculated field
  int Index() const { return index_; }      // position in the dataset's field list
  TFieldKind FieldKind() const { return kind_; }
  bool Calculated() const { return kind_ == fkCalculated; }
  bool ReadOnly() const { return readOnly_; }
  void SetReadOnly(bool readOnly) { readOnly_ = readOnly; }
  bool IsBlob() const { return IsBlobType(type_); }

  bool IsNull() const;
  Variant Value() const;
  std::string AsString() const;
  int AsInteger() const;
  double AsFloat() const;
  bool AsBoolean() const;
  TDateTime AsDateTime() const;
  // The exact amount of a numeric field, read from its stored text, never through a double.
  Money AsMoney() const;

  void SetValue(const Variant& value);
  void SetAsString(const std::string& value);
  void SetAsInteger(int64_t value);
  void SetAsFloat(double value);
  void SetAsBoolean(bool value);
  void SetAsDateTime(TDateTime value);
  // Writes the amount as the field's text with its decimals; refuses an amount the field cannot hold.
  void SetAsMoney(Money value);
  void Clear();
  // Puts the cursor of the control that shows this field on it, as a refusal of its value does, so that
  // what is typed next corrects it.
  void FocusControl();

 private:
  friend class TDataSet;
  friend class TDsDbfTable;
  friend class TDbfRecordWriter;
  Variant Convert(const Variant& value) const;  // to this field's own kind of value
  [[noreturn]] void ConversionError(const std::string& text, const char* what) const;

  TDataSet* dataSet_;
  std::string name_;
  TFieldType type_;
  int size_;
  int precision_;
  int fieldNo_;
  int index_ = 0;
  TFieldKind kind_;
  bool readOnly_;
};

// Accepts "," or "." as the decimal separator and blanks around; false for anything else.
bool TryStrToFloat(const std::string& text, double& out);
bool TryStrToInt(const std::string& text, int64_t& out);

}  // namespace jidelna

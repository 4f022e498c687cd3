#pragma once
// The filter-expression interpreter: evaluates an expression text against the current record of the
// handle that owns it. The same interpreter serves the record lookup (Locate), which hands it ready
// tokens instead of text so that a key value can never change what the lookup means.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace jidelna {

class TDsCustomHandle;
class TDsCustomField;
class TDsDbParser;

// Option bits.
constexpr uint8_t kFilterCaseInsensitive = 0x01;
constexpr uint8_t kFilterWholeStrings = 0x02;  // "=" on strings compares whole values, no wildcards

// Token kinds; the value kinds share the numbering (0 = no value).
enum FilterKind : uint8_t {
  fkInvalid = 0,
  fkOpen = 1,
  fkClose = 2,
  fkComma = 3,
  fkReserved = 4,
  fkFunction = 5,
  fkField = 6,
  fkString = 7,
  fkBoolean = 8,
  fkInteger = 9,
  fkFloat = 10,
  fkEqual = 11,
  fkNotEqual = 12,
  fkGreater = 13,
  fkLess = 14,
  fkGreaterEqual = 15,
  fkLessEqual = 16,
  fkAnd = 17,
  fkOr = 18,
  fkXor = 19,
  fkNot = 20,
  fkPlus = 21,
  fkMinus = 22,
  fkTimes = 23,
  fkDivide = 24,
  fkDate = 25,
  fkTime = 26,
  fkDateTime = 27,
  fkNull = 28,
};

// Strings in the language hold at most this many characters.
constexpr size_t kFilterMaxString = 255;

// One value of the language: a literal, a field value, an intermediate or the final result.
struct FilterValue {
  uint8_t kind = fkInvalid;
  bool boolean = false;
  int32_t integer = 0;
  double number = 0;  // float, and the day count of the date and time kinds
  std::string text;   // string, cut to kFilterMaxString

  bool IsValid() const { return kind != fkInvalid; }
  static FilterValue String(std::string_view s);
  static FilterValue Boolean(bool b);
  static FilterValue Integer(int32_t i);
  static FilterValue Float(double d);
  static FilterValue OfKind(uint8_t kind, double dayCount);  // date, time, date-time
  static FilterValue Null();
};

// Callback of a function: fills result (kind fkInvalid when the arguments do not fit).
using FilterCallback = void (*)(TDsDbParser& parser, const FilterValue* args, FilterValue& result);

// One key of a lookup: FIELD('<field's name>') = value.
struct FieldEquals {
  const TDsCustomField* field = nullptr;
  FilterValue value;
};

class TDsDbParser {
 public:
  // owner may be nullptr: then no identifier names a field.
  explicit TDsDbParser(TDsCustomHandle* owner);
  ~TDsDbParser();
  TDsDbParser(const TDsDbParser&) = delete;
  TDsDbParser& operator=(const TDsDbParser&) = delete;

  void SetExpression(const std::string& text);
  const std::string& Expression() const;
  void SetOptions(uint8_t options);
  uint8_t Options() const;

  // Evaluates against the owner's current record; true only when the value is the boolean true.
  bool IsTrue();
  // Evaluates against the owner's current record; false when the text yields no value at all.
  bool YieldsValue();
  // The value of the expression for the owner's current record.
  FilterValue Evaluate();

  // Installs the conjunction (FIELD(f1)=v1)AND(FIELD(f2)=v2)... as ready tokens; the values are taken
  // as the literals they are. Expression() then reports displayText.
  void SetFieldEquality(const std::vector<FieldEquals>& keys, const std::string& displayText);

  void RegisterFilterFunction(const std::string& name, uint16_t argumentCount, FilterCallback callback);
  TDsCustomHandle* Owner() const;
  // Case-insensitive; nullptr when the owner has no such field.
  const TDsCustomField* FindFilterField(std::string_view name) const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

// A field's value as an operand: by its data type, read from the owner's current record. Without the null
// test a blank field gives the accessor's value (a single blank, 0).
FilterValue FieldOperand(const TDsCustomField& field, bool nullTest);

// Matching routines of the language (cp1250 text).
// 1-based position of c in text at or after position from; 0 when absent.
size_t CharPosFrom(char c, std::string_view text, size_t from);
// The first n characters of text and pattern agree, "?" in the pattern standing for any character.
bool MatchFixedLength(std::string_view text, std::string_view pattern, size_t n, bool caseInsensitive);
// "?" matches one character, "*" any run; an empty pattern never matches. Case is ignored through the
// capitals of code page 1251.
bool WildcardMatch(std::string_view text, std::string_view pattern, bool caseInsensitive);

// cp1250 case mapping (UPPER, LOWER, POSTEXT), and the comparison the string operators use (<0, 0, >0):
// the Czech alphabetical order of the whole strings (CompareCzechText).
char UpperCp1250(char c);
char LowerCp1250(char c);
std::string UpperCp1250(std::string_view s);
std::string LowerCp1250(std::string_view s);
int CompareText(std::string_view a, std::string_view b, bool caseInsensitive);
// Equal but for case, by the case rules of cp1250 ("Č" and "č" too): names of fields and keywords.
bool SameTextCp1250(std::string_view a, std::string_view b);

// Number and date texts as the language reads and writes them.
constexpr char kUserDecimalSeparator = ',';
bool ParseFilterFloat(std::string_view text, char decimalSeparator, double& out);
std::string FloatToText(double value);  // general format, 15 significant digits, user's separator

}  // namespace jidelna

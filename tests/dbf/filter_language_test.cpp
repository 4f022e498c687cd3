// The filter language on its own: texts without field names, evaluated by an interpreter with no table.
#include <gtest/gtest.h>

#include <string>

#include "dbf/filter_parser.h"

namespace jidelna {
namespace {

// Each call builds a new parser with a null table, so an identifier has no field to resolve and
// only literals, operators and functions can yield a value. The options are set before the text,
// and Evaluate returns the value or an invalid one.
FilterValue Eval(const std::string& text, uint8_t options = 0) {
  TDsDbParser parser(nullptr);
  parser.SetOptions(options);
  parser.SetExpression(text);
  return parser.Evaluate();
}

// Outcome of a text: "invalid", "true"/"false", or the value as text with its kind.
std::string Outcome(const FilterValue& v) {
  // Every expected outcome in the cases below is compared as this string, so changing a format
  // here changes what all of those rows must say.
  switch (v.kind) {
    case fkInvalid: return "invalid";
    case fkBoolean: return v.boolean ? "true" : "false";
    case fkInteger: return "int " + std::to_string(v.integer);
    case fkFloat: {
      char buf[64];
      // %g drops a zero fraction, so 2.5 * 2 prints as "float 5" and 7 / 2 as "float 3.5".
      std::snprintf(buf, sizeof buf, "float %g", v.number);
      return buf;
    }
    case fkString: return "str '" + v.text + "'";
    case fkNull: return "null";
    // Any kind not named above prints its number, so a failure shows which kind came back instead
    // of an empty string.
    default: return "kind " + std::to_string(v.kind);
  }
}

// One row of the table: the filter text, a bitmask of kFilterCaseInsensitive and
// kFilterWholeStrings, and the string Outcome must produce.
struct LanguageCase {
  const char* text;
  uint8_t options;
  const char* outcome;
};

// gtest prints a parameter through this overload in its failure output, so a failing row shows its
// text, its options and the outcome it expected.
void PrintTo(const LanguageCase& c, std::ostream* out) {
  *out << testing::PrintToString(std::string(c.text));
  if (c.options & kFilterCaseInsensitive) *out << " ignoring case";
  if (c.options & kFilterWholeStrings) *out << " whole strings";
  *out << " gives " << c.outcome;
}

class FilterLanguage : public testing::TestWithParam<LanguageCase> {};

TEST_P(FilterLanguage, Evaluates) {
  const LanguageCase& c = GetParam();
  // Streaming the text adds it to the failure message as well as the parameter printout.
  EXPECT_EQ(Outcome(Eval(c.text, c.options)), c.outcome) << c.text;
}

// Short aliases keep each row of options on one line.
constexpr uint8_t kCi = kFilterCaseInsensitive;
constexpr uint8_t kWhole = kFilterWholeStrings;

// Worked example for the first rows: with one level for "=", AND and "+", "1 = 1 AND 2 = 2" reads
// as ((1 = 1) AND 2) = 2, and a boolean AND an integer gives no value. "1 + 2 * 3" gives 7, so "*"
// binds tighter than "+". Parentheses are the only way to combine comparisons, and the same holds
// in the table tests below.
INSTANTIATE_TEST_SUITE_P(
    Cases, FilterLanguage,
    testing::Values(
        // One precedence level for comparisons, logic and addition, left to right.
        LanguageCase{"1 = 1 AND 2 = 2", 0, "invalid"}, LanguageCase{"(1 = 1) AND (2 = 2)", 0, "true"},
        LanguageCase{"(1 = 1) OR (2 = 3)", 0, "true"}, LanguageCase{"(1 = 1) XOR (2 = 2)", 0, "false"},
        LanguageCase{"1 + 2 * 3", 0, "int 7"}, LanguageCase{"1 + 2 = 3", 0, "true"},
        LanguageCase{"NOT (1 = 1)", 0, "invalid"}, LanguageCase{"(1 = 1) NOT (1 = 1)", 0, "invalid"},
        // Signs: dropped at the start and after < = >, an operator everywhere else.
        LanguageCase{"-5 = (0-5)", 0, "true"}, LanguageCase{"-5 = 0-5", 0, "invalid"}, LanguageCase{"4=-5", 0, "false"}, LanguageCase{"-6<-5", 0, "true"},
        LanguageCase{"-5= -5", 0, "invalid"}, LanguageCase{"-5=(-5)", 0, "invalid"},
        LanguageCase{"5=- 5", 0, "true"}, LanguageCase{"5=.5", 0, "true"},
        // What follows a top-level ")" or "," is ignored.
        LanguageCase{"1=1,5", 0, "true"}, LanguageCase{"5=5)", 0, "true"}, LanguageCase{"1 2", 0, "invalid"},
        // Numbers.
        LanguageCase{"2147483647", 0, "int 2147483647"}, LanguageCase{"2147483648", 0, "invalid"},
        LanguageCase{"1.2.3", 0, "invalid"}, LanguageCase{"2.5 * 2", 0, "float 5"},
        LanguageCase{"7 / 2", 0, "float 3.5"}, LanguageCase{"2147483647 + 1", 0, "int -2147483648"},
        LanguageCase{"0 - 2147483647 - 2", 0, "int 2147483647"}, LanguageCase{"65536 * 65536", 0, "int 0"},
        LanguageCase{"1 / 0", 0, "invalid"}, LanguageCase{"1.5 / 0", 0, "invalid"},
        LanguageCase{"1.5 / 0.0", 0, "invalid"},
        // Strings and their conversions.
        LanguageCase{"'abc' + 'def' = 'abcdef'", 0, "true"}, LanguageCase{"'1' = 1", 0, "true"},
        LanguageCase{"' 1.5e1' = 15", 0, "true"}, LanguageCase{"'1,5' = 1", 0, "invalid"},
        LanguageCase{"'' = 1", 0, "invalid"}, LanguageCase{"'abc' - 'a'", 0, "invalid"},
        LanguageCase{"'abc", 0, "str 'abc'"}, LanguageCase{"'a''b'", 0, "invalid"},
        LanguageCase{"\"1\" = 1", 0, "true"}, LanguageCase{"   ", 0, "invalid"}, LanguageCase{"", 0, "invalid"},
        LanguageCase{"'a' < 'B'", 0, "true"}, LanguageCase{"'abc' >= 'abd'", 0, "false"},
        // Czech alphabetical order (cp1250): čert < dub, h < ch < i, ř after r; then diacritics, then case
        // (small first); blanks count.
        LanguageCase{"'\xE8" "ert' < 'dub'", 0, "true"}, LanguageCase{"'cesta' < '\xE8" "ert'", 0, "true"},
        LanguageCase{"'h' < 'ch'", 0, "true"}, LanguageCase{"'ch' < 'i'", 0, "true"},
        LanguageCase{"'Chalupa' > 'Hrub\xFD'", 0, "true"}, LanguageCase{"'\xF8" "ada' > 'rydlo'", 0, "true"},
        LanguageCase{"'Dana' < 'D\xE1na'", 0, "true"}, LanguageCase{"'nov\xE1' < 'Nov\xE1'", 0, "true"},
        LanguageCase{"'CH' = 'ch'", kCi | kWhole, "true"}, LanguageCase{"'CH' <> 'ch'", kCi, "false"},
        LanguageCase{"'CH' = 'ch'", kWhole, "false"}, LanguageCase{"'abc' < 'abc '", 0, "true"},
        // Wildcards on "=" unless whole strings are asked for; "<>" never uses them.
        LanguageCase{"'ABCD' = 'AB*'", 0, "true"}, LanguageCase{"'ABCD' = 'AB?\?'", 0, "true"},
        LanguageCase{"'ABC' = 'AB?\?'", 0, "false"}, LanguageCase{"'ABCD' = 'AB*'", kWhole, "false"},
        LanguageCase{"'abCD' = 'AB*'", kCi, "true"}, LanguageCase{"'abCD' = 'AB*'", 0, "false"},
        LanguageCase{"'Abc' = 'A*'", 0, "true"}, LanguageCase{"'Abc' <> 'A*'", 0, "true"},
        LanguageCase{"'A*x' <> 'A*'", 0, "true"}, LanguageCase{"'abc' <> 'ABC'", kCi, "false"},
        LanguageCase{"' ' = ''", 0, "false"}, LanguageCase{"' ' = ''", kWhole, "false"},
        LanguageCase{"' ' = ' '", kWhole, "true"},
        // NULL.
        LanguageCase{"'' = NULL", 0, "true"}, LanguageCase{"NULL = ''", 0, "false"},
        LanguageCase{"'a' <> NULL", 0, "true"}, LanguageCase{"'a' > NULL", 0, "invalid"},
        LanguageCase{"1 = NULL", 0, "false"}, LanguageCase{"1 <> NULL", 0, "true"},
        LanguageCase{"NULL = NULL", 0, "true"}, LanguageCase{"NULL < 1", 0, "invalid"},
        // Booleans.
        LanguageCase{"TRUE > FALSE", 0, "true"}, LanguageCase{"true = TRUE", 0, "true"},
        LanguageCase{"TRUE + TRUE", 0, "invalid"}, LanguageCase{"TRUE = 1", 0, "invalid"},
        LanguageCase{"1 != 2", 0, "true"}, LanguageCase{"!(1 = 2)", 0, "invalid"},
        // Identifiers that name nothing.
        LanguageCase{"trida=\"ZD1\"", 0, "invalid"}, LanguageCase{"foo", 0, "invalid"},
        // Functions.
        LanguageCase{"TRUNC(0-2.7)", 0, "float -2"}, LanguageCase{"ROUND(0-2.5)", 0, "float -2"},
        LanguageCase{"ROUND(2.5)", 0, "float 2"}, LanguageCase{"ROUND(3.5)", 0, "float 4"},
        LanguageCase{"ROUND(2.6)", 0, "float 3"}, LanguageCase{"FRAC(0-2.5)", 0, "float -0.5"},
        LanguageCase{"TRUNC(7)", 0, "float 7"}, LanguageCase{"TRUNC('7')", 0, "invalid"},
        LanguageCase{"STRTOINT(' -12')", 0, "int -12"}, LanguageCase{"STRTOINT('$1F')", 0, "int 31"},
        LanguageCase{"STRTOINT('x10')", 0, "int 16"}, LanguageCase{"STRTOINT('12a')", 0, "invalid"},
        LanguageCase{"STRTOINT('2147483648')", 0, "invalid"},
        LanguageCase{"STRTOINT('-2147483648')", 0, "int -2147483648"},
        LanguageCase{"STRTOINT('')", 0, "invalid"}, LanguageCase{"STRTOFLOAT('2,5')", 0, "float 2.5"},
        LanguageCase{"STRTOFLOAT('2.5')", 0, "invalid"}, LanguageCase{"INTTOSTR(0-12)", 0, "str '-12'"},
        LanguageCase{"FLOATTOSTR(2.5)", 0, "str '2,5'"}, LanguageCase{"FLOATTOSTR(1.5 * 100000000000000000000.0)", 0,
                                                                       "str '1,5E20'"},
        LanguageCase{"UPPER('abc')", 0, "str 'ABC'"}, LanguageCase{"lower('ABC')", 0, "str 'abc'"},
        LanguageCase{"POS('b', 'abc')", 0, "int 2"}, LanguageCase{"POS('', 'abc')", 0, "int 0"},
        LanguageCase{"POSSTR('x', 'abc')", 0, "int 0"}, LanguageCase{"POSTEXT('B', 'abc')", 0, "int 2"},
        LanguageCase{"COPY('abcdef', 2, 3)", 0, "str 'bcd'"}, LanguageCase{"COPY('abc', 0, 2)", 0, "str 'ab'"},
        LanguageCase{"COPY('abc', 5, 1)", 0, "str ''"}, LanguageCase{"COPY('abc', 1, 0)", 0, "str ''"},
        LanguageCase{"COPY('abc', 2, 2147483647)", 0, "str 'bc'"}, LanguageCase{"TRIM('  a b  ')", 0, "str 'a b'"},
        LanguageCase{"POS('a')", 0, "invalid"}, LanguageCase{"POS('a', 'b', 'c')", 0, "invalid"},
        LanguageCase{"TRIM", 0, "invalid"}, LanguageCase{"FIELD('nothing')", 0, "invalid"},
        LanguageCase{"FIELD(1)", 0, "invalid"}));

// The result keeps the first 255 characters. With 200 a's plus 100 b's, that is all 200 a's and 55
// b's. A single literal of 300 characters is cut the same way.
TEST(FilterLanguage, ConcatenationIsCutTo255Characters) {
  const std::string text = "'" + std::string(200, 'a') + "' + '" + std::string(100, 'b') + "'";
  const FilterValue v = Eval(text);
  ASSERT_EQ(v.kind, fkString);
  EXPECT_EQ(v.text, std::string(200, 'a') + std::string(55, 'b'));
  EXPECT_EQ(Eval("'" + std::string(300, 'x') + "'").text.size(), 255u);
}

// A depth of 100000 is used both for plain parentheses and for nested calls. The test expects an
// invalid value, not a crash. The shallow "((((1))))" check shows that moderate nesting still
// evaluates.
TEST(FilterLanguage, DeepNestingGivesNoValueInsteadOfExhaustingTheStack) {
  const int depth = 100000;
  EXPECT_FALSE(Eval(std::string(depth, '(') + "1" + std::string(depth, ')')).IsValid());
  std::string calls;
  // This builds "TRIM(TRIM(...", one call opened per level, closed by the same number of ")" after
  // the literal.
  for (int i = 0; i < depth; ++i) calls += "TRIM(";
  EXPECT_FALSE(Eval(calls + "'a'" + std::string(depth, ')')).IsValid());
  EXPECT_EQ(Outcome(Eval("((((1))))")), "int 1");
}

// One parser is reused. A new SetExpression must replace the previous parse, and YieldsValue being
// true while IsTrue is false separates a false result from having no value at all.
TEST(FilterLanguage, ChangedTextIsReadAgain) {
  TDsDbParser parser(nullptr);
  parser.SetExpression("1 = 1");
  EXPECT_TRUE(parser.IsTrue());
  parser.SetExpression("1 = 2");
  EXPECT_TRUE(parser.YieldsValue());
  EXPECT_FALSE(parser.IsTrue());
  EXPECT_EQ(parser.Expression(), "1 = 2");
}

// A text, a pattern, whether case is ignored, and whether WildcardMatch should report a match.
struct WildcardCase {
  const char* text;
  const char* pattern;
  bool caseInsensitive;
  bool matches;
};

void PrintTo(const WildcardCase& c, std::ostream* out) {
  *out << testing::PrintToString(std::string(c.text)) << (c.matches ? " matches " : " does not match ")
       << testing::PrintToString(std::string(c.pattern)) << (c.caseInsensitive ? " ignoring case" : "");
}

class Wildcard : public testing::TestWithParam<WildcardCase> {};

// WildcardMatch is called directly, so the whole-strings option and the "=" and "<>" rules of the
// parser play no part here.
TEST_P(Wildcard, Matches) {
  const WildcardCase& c = GetParam();
  EXPECT_EQ(WildcardMatch(c.text, c.pattern, c.caseInsensitive), c.matches) << c.text << " ~ " << c.pattern;
}

// An empty pattern matches nothing, not even empty text, while "*" and "**" match empty text.
// "abc*abc" does not match "abc" because its two fixed parts cannot share characters. "a*bc"
// matches "abcbc" only if "*" may take "bc" before the final "bc".
INSTANTIATE_TEST_SUITE_P(
    Cases, Wildcard,
    testing::Values(WildcardCase{"", "*", false, true}, WildcardCase{"", "**", false, true},
                    WildcardCase{"", "", false, false}, WildcardCase{"abc", "", false, false},
                    WildcardCase{"", "a*", false, false}, WildcardCase{"", "?", false, false},
                    WildcardCase{"abc", "abc", false, true}, WildcardCase{"abc", "ab", false, false},
                    WildcardCase{"abc", "a?c", false, true}, WildcardCase{"abc", "a*c", false, true},
                    WildcardCase{"abc", "*b*", false, true}, WildcardCase{"abcbc", "a*bc", false, true},
                    WildcardCase{"abcabc", "*abc", false, true}, WildcardCase{"abc", "abc*abc", false, false},
                    WildcardCase{"aXbYc", "a?b*c", false, true}, WildcardCase{"aXbYc", "a*?Y*", false, true},
                    WildcardCase{"ab", "a*b*", false, true}, WildcardCase{"abc", "ABC", false, false},
                    WildcardCase{"abc", "ABC", true, true}, WildcardCase{"abc", "A*", true, true},
                    // Case through the capitals of code page 1251. They pair every Czech letter of cp1250
                    // text as cp1250 does: žába / ŽÁBA, and áčďéěíňóřšťúůýž / ÁČĎÉĚÍŇÓŘŠŤÚŮÝŽ.
                    WildcardCase{"\x9E\xE1" "ba", "\x8E\xC1" "BA", true, true},
                    WildcardCase{"\x9E\xE1" "ba", "\x8E\xC1" "BA", false, false},
                    WildcardCase{"\xE1\xE8\xEF\xE9\xEC\xED\xF2\xF3\xF8\x9A\x9D\xFA\xF9\xFD\x9E",
                                 "\xC1\xC8\xCF\xC9\xCC\xCD\xD2\xD3\xD8\x8A\x8D\xDA\xD9\xDD\x8E", true, true},
                    // Other bytes pair as 1251's letters: Cyrillic а/А, я/Я; in cp1250 terms ľ does not
                    // find Ľ, and Ľ finds Ł (1251's ј/Ј).
                    WildcardCase{"\xE0\xFF", "\xC0\xDF", true, true}, WildcardCase{"\xBE", "\xBC", true, false},
                    WildcardCase{"\xBC", "\xA3", true, true}));

// Positions are 1-based. In "a*b*" the stars sit at 2 and 4, and a search starting at 5, past the
// length of 4, gives 0 for not found. MatchFixedLength compares exactly 3 characters with "?"
// matching any one, so "ab", being shorter than 3, fails.
TEST(FilterText, CharPosFromAndFixedLength) {
  EXPECT_EQ(CharPosFrom('*', "a*b*", 1), 2u);
  EXPECT_EQ(CharPosFrom('*', "a*b*", 3), 4u);
  EXPECT_EQ(CharPosFrom('*', "a*b*", 5), 0u);
  EXPECT_TRUE(MatchFixedLength("abcd", "a?c", 3, false));
  EXPECT_FALSE(MatchFixedLength("ab", "abc", 3, false));
}

// Bytes with no case partner, such as the two in the third check, come back unchanged. FloatToText
// uses a decimal comma, drops a zero fraction (12 gives "12") and writes exponents with a capital
// E.
TEST(FilterText, Cp1250CaseAndFloatText) {
  EXPECT_EQ(UpperCp1250("\x9E" "lu\x9D" "ou\xE8k\xFD"), "\x8E" "LU\x8D" "OU\xC8K\xDD");  // žluťoučký
  EXPECT_EQ(LowerCp1250("\x8E\xD8\xC9\xBC"), "\x9E\xF8\xE9\xBE");                          // ŽŘÉĽ
  EXPECT_EQ(UpperCp1250("\xF7\xDF"), "\xF7\xDF");  // ÷ and ß stay
  EXPECT_EQ(FloatToText(12), "12");
  EXPECT_EQ(FloatToText(-0.5), "-0,5");
  EXPECT_EQ(FloatToText(1.5e-7), "1,5E-7");
}

}  // namespace
}  // namespace jidelna

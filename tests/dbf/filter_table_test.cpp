// Filters and Locate over a small month-order table built through the engine.
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <unistd.h>

#include "dbf/dbf_api.h"
#include "dbf/dbf_handle.h"
#include "dbf/filter_cursor.h"
#include "dbf/filter_parser.h"

namespace jidelna {
namespace {

namespace fs = std::filesystem;

// One table record per row, appended in order. A nullptr text, or a nullopt number or date, is
// written as a blank field. When deleted is set, the record is deleted right after it is appended.
struct Row {
  double id;
  double mesic;
  const char* jidlo;  // nullptr = blank
  const char* karta;
  std::optional<double> kc;
  std::optional<double> obj1;
  std::optional<TDateTime> datum;
  const char* jmeno;
  bool deleted = false;
};

// Record numbers follow the order of the rows. (Built on first use: dates need the date unit initialised.)
std::vector<Row> MonthOrders() {
  // Both dates are built here, at call time, so each test gets them after set-up.
  const TDateTime k5March = EncodeDate(2024, 3, 5);
  const TDateTime k1April = EncodeDate(2024, 4, 1);
  // Record 4 leaves JIDLO, KARTA, KC, OBJ1 and DATUM blank, giving the NULL cases. Record 3's
  // JMENO is shaped like filter syntax, to show Locate compares it as a value. Record 6 is
  // deleted, so no visible set below contains 6.
  return {
    {12, 3, "1", "ABCD", 0, 1, k5March, "Nov\xE1k"},
    {12, 4, "2", "ABXY", -50, 2, k1April, "O'Neil"},
    {7, 3, "1", "abcd", 120, 2, k5March, "X')OR('a'='a"},
    {8, 3, nullptr, nullptr, std::nullopt, std::nullopt, std::nullopt, "Dvo\xF8\xE1k"},
    {9, 5, "1", "ABC", -2.5, 2, k1April, "Svoboda"},
      {99, 3, "1", "ZZZZ", 1, 1, k5March, "Smazan\xFD", true},
  };
}

// Each test gets its own directory, named from the process id and the test name, so concurrent
// runs and separate tests never share a table file. SetUp rebuilds the table from MonthOrders and
// opens it into handle_.
class FilterTable : public testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() /
           ("jidelna_filter_" + std::to_string(::getpid()) + "_" +
            testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(dir_);
    path_ = (dir_ / "obj.dbf").string();
    Create(path_, MonthOrders());
    // ASSERT inside SetUp stops the test if the table does not open, leaving handle_ null.
    ASSERT_EQ(DbfOpenTable(path_, false, false, nullptr, handle_), DBF_OK);
  }
  void TearDown() override {
    // handle_ is checked because a failed open leaves it null, and TearDown must still remove the
    // directory.
    if (handle_) DbfCloseTable(handle_);
    fs::remove_all(dir_);
  }

  // The layout is written first. The creator lives in its own block, so it is gone before the
  // table is reopened to append rows. Field numbers in the loop below are 1-based in AddFieldDef
  // order: 1 ID, 2 MESIC, 3 JIDLO, 4 KARTA, 5 KC, 6 OBJ1, 7 DATUM, 8 JMENO.
  static void Create(const std::string& path, const std::vector<Row>& rows) {
    OpenParams params;
    params.create = 1;
    {
      auto creator = TDbfHandle::CreateNew(path, &params);
      creator->AddFieldDef("ID", ftFloat, false, 0, 0);
      creator->AddFieldDef("MESIC", ftFloat, false, 0, 0);
      creator->AddFieldDef("JIDLO", ftString, false, 0, 1);
      creator->AddFieldDef("KARTA", ftString, false, 0, 10);
      creator->AddFieldDef("KC", ftFloat, false, 0, 0);
      creator->AddFieldDef("OBJ1", ftFloat, false, 0, 0);
      creator->AddFieldDef("DATUM", ftDate, false, 0, 0);
      creator->AddFieldDef("JMENO", ftString, false, 0, 20);
      ASSERT_EQ(creator->FinishCreate(), DBF_OK);
    }
    TDbfHandle* h = nullptr;
    ASSERT_EQ(DbfOpenTable(path, false, true, nullptr, h), DBF_OK);
    int32_t length = h->GetRecordLength();
    // One record buffer is sized from the header's record length and initialised again before each
    // row is filled.
    std::vector<uint8_t> record(static_cast<size_t>(length));
    for (const Row& row : rows) {
      DbfInitRecord(h, record.data());
      // A nullopt passes nullptr, which DbfSetFieldData writes as a blank field; otherwise the
      // address of the double is passed.
      auto number = [&](int fieldNo, std::optional<double> v) {
        DbfSetFieldData(h, fieldNo, record.data(), v ? &*v : nullptr);
      };
      auto text = [&](int fieldNo, const char* v) { DbfSetFieldData(h, fieldNo, record.data(), v); };
      number(1, row.id);
      number(2, row.mesic);
      text(3, row.jidlo);
      text(4, row.karta);
      number(5, row.kc);
      number(6, row.obj1);
      std::optional<int32_t> day;
      // DATUM is written as an int32 day number, not as a TDateTime, and a missing date passes
      // nullptr.
      if (row.datum) day = DateToDayNumber(*row.datum);
      DbfSetFieldData(h, 7, record.data(), day ? &*day : nullptr);
      text(8, row.jmeno);
      ASSERT_EQ(DbfAppendRecord(h, record.data()), DBF_OK);
      // DbfDeleteRecord takes only the handle, so it deletes the record just appended.
      if (row.deleted) {
        ASSERT_EQ(DbfDeleteRecord(h), DBF_OK);
      }
    }
    DbfCloseTable(h);
  }

  // Record numbers that the moves show from the start.
  std::set<int32_t> Visible() {
    // The set holds the record numbers of every record DbfNext returns from the start until it
    // stops returning DBF_OK. It therefore reflects the active filter and skips deleted records.
    std::set<int32_t> out;
    std::vector<uint8_t> record(static_cast<size_t>(handle_->GetRecordLength()));
    RecordInfo info;
    DbfFirst(handle_);
    while (DbfNext(handle_, record.data(), &info) == DBF_OK) out.insert(info.recNo);
    return out;
  }

  // If DbfGetRecNo does not write n, the result is 0.
  int32_t RecNo() {
    int32_t n = 0;
    DbfGetRecNo(handle_, n);
    return n;
  }

  fs::path dir_;
  std::string path_;
  TDbfHandle* handle_ = nullptr;
};

// A filter text with its options, the record numbers it must show, and whether DbfSetFilter must
// refuse it.
struct FilterCase {
  const char* text;
  uint8_t options;
  std::set<int32_t> records;
  bool refused = false;  // the check on the first record finds no value
};

// The application's own filter texts and the language's quirks on real fields.
TEST_F(FilterTable, FilterTextsShowTheirRecords) {
  const FilterCase cases[] = {
      {"id=12", 0, {1, 2}},
      {"karta='ABCD'", 0, {1}},
      {"karta='AB*'", 0, {1, 2, 5}},
      {"karta='AB?" "?'", 0, {1, 2}},
      {"karta='ab*'", kFilterCaseInsensitive, {1, 2, 3, 5}},
      {"karta='AB*'", kFilterWholeStrings, {}},
      {"vs='ABCD'", 0, {}, true},  // no field VS in this table
      {"jidlo=\"1\"", 0, {1, 3, 5}},
      {"mesic=3", 0, {1, 3, 4}},
      {"kc<>0", 0, {2, 3, 4, 5}},  // a blank KC is NULL, and NULL <> 0
      {"kc>0", 0, {3}},
      {"(kc<0) and (obj1=2)", 0, {2, 5}},
      {"cislo_zaka = 7", 0, {}, true},
      {"datum='05.03.2024'", 0, {1, 3}},
      {"(datum>'01.03.2024') AND (datum<'02.04.2024')", 0, {1, 2, 3, 5}},
      {"datum='5.3.24'", 0, {1, 3}},
      {"FIELD('karta') = ' '", kFilterWholeStrings, {4}},
      {"FIELD('karta') = ''", 0, {}},
      {"karta = ''", kFilterWholeStrings, {}},
      {"FIELD('kc') = 0", 0, {1, 4}},  // FIELD() reads a blank number as 0
      {"FIELD('id') = 12", 0, {1, 2}},
      {"FIELD('KAR' + 'TA') = 'ABCD'", 0, {1}},  // a name known only while evaluating
      {"jmeno = 'O''Neil'", 0, {}, true},  // no escape: two strings in a row
      {"POS('a', jmeno) > 0", 0, {3, 5}},
      {"1+1", 0, {}},
  };
  for (const FilterCase& c : cases) {
    SCOPED_TRACE(c.text);
    // The previous case's filter is cleared and the position moved to the start, because checking
    // a new filter reads the record last read.
    DbfClearFilter(handle_);
    DbfFirst(handle_);
    try {
      DbfSetFilter(handle_, c.text, c.options);
      EXPECT_FALSE(c.refused);
    } catch (const Exception& e) {
      EXPECT_TRUE(c.refused);
      EXPECT_STREQ(e.what(), "Invalid filter expression.");
      EXPECT_EQ(handle_->Filter().Expression(), "");
      continue;
    }
    EXPECT_EQ(Visible(), c.records);
  }
}

TEST_F(FilterTable, RefusedTextLeavesThePreviousFilterInForce) {
  // Each bad text is tried with kFilterCaseInsensitive, so the Options check shows that even the
  // options of the earlier filter survive a refusal.
  DbfSetFilter(handle_, "mesic=3", 0);
  for (const char* bad : {"mesic=", "a = 1 AND b = 2", "NOT (mesic = 3)", "   ", "mesic=3 AND obj1=1"}) {
    SCOPED_TRACE(bad);
    try {
      DbfSetFilter(handle_, bad, kFilterCaseInsensitive);
      ADD_FAILURE() << "accepted";
    } catch (const Exception& e) {
      EXPECT_STREQ(e.what(), "Invalid filter expression.");
    }
    EXPECT_EQ(handle_->Filter().Expression(), "mesic=3");
    EXPECT_EQ(handle_->Filter().Options(), 0);
    // mesic=3 matches records 1, 3 and 4, and record 6 stays hidden as deleted.
    EXPECT_EQ(Visible(), (std::set<int32_t>{1, 3, 4}));
  }
  DbfClearFilter(handle_);
  EXPECT_EQ(Visible(), (std::set<int32_t>{1, 2, 3, 4, 5}));
}

TEST_F(FilterTable, CheckOfANewFilterUsesTheRecordLastRead) {
  // "<" on a blank (NULL) field gives no value: the same text passes on one record and fails on another.
  std::vector<uint8_t> record(static_cast<size_t>(handle_->GetRecordLength()));
  // Reading record 1 first makes the check use OBJ1 = 1, so "obj1 < 5" gives a value and is
  // accepted.
  DbfFirst(handle_);
  DbfNext(handle_, record.data(), nullptr);
  EXPECT_NO_THROW(DbfSetFilter(handle_, "obj1 < 5", 0));
  DbfClearFilter(handle_);
  // Record 4 has a blank OBJ1, so the same text gives no value there and is refused. The position
  // stays at 4.
  DbfSetRecNo(handle_, 4);
  DbfGetCurrent(handle_, record.data(), nullptr);
  EXPECT_THROW(DbfSetFilter(handle_, "obj1 < 5", 0), Exception);  // a blank OBJ1 is NULL
  EXPECT_EQ(RecNo(), 4);
}

TEST_F(FilterTable, EmptyTableAcceptsAFilterWithoutReadingAnyRecord) {
  // The table is rebuilt with no rows. With no record to check against, the filter is accepted,
  // nothing is visible and Locate finds nothing.
  DbfCloseTable(handle_);
  Create(path_, {});
  ASSERT_EQ(DbfOpenTable(path_, false, false, nullptr, handle_), DBF_OK);
  EXPECT_NO_THROW(DbfSetFilter(handle_, "id=12", 0));
  EXPECT_TRUE(Visible().empty());
  EXPECT_EQ(DbfLocate(handle_, "id", Variant(int64_t{12}), 0), DBF_NOT_FOUND);
}

TEST_F(FilterTable, LocateTextOfTheKeys) {
  using V = std::vector<Variant>;
  // Names are split on ";" and trimmed, and a name with no field, such as "nothing", is dropped
  // while the values pair in order with the names that exist. The apostrophe in O'Neil is shown as
  // is, and the date-time keeps only its date. A float key is written with a decimal comma.
  EXPECT_EQ(LocateExpressionText(*handle_, "id;mesic", V{int64_t{12}, int64_t{3}}),
            "(FIELD('ID')=12)AND(FIELD('MESIC')=3)");
  EXPECT_EQ(LocateExpressionText(*handle_, " id ; nothing ;karta", V{int64_t{12}, std::string("O'Neil")}),
            "(FIELD('ID')=12)AND(FIELD('KARTA')='O'Neil')");
  EXPECT_EQ(LocateExpressionText(*handle_, "datum", V{EncodeDateTime(2024, 3, 5, 14, 30, 0)}),
            "(FIELD('DATUM')='05.03.2024')");
  EXPECT_EQ(LocateExpressionText(*handle_, "kc", V{2.5}), "(FIELD('KC')=2,5)");
}

// Names separated by ";", the key values, whether the single-value overload is used, the locate
// options, the expected result code, and the expected record number.
struct LocateCase {
  const char* names;
  std::vector<Variant> values;
  bool single;
  uint8_t options;
  uint8_t result;
  int32_t recNo;  // where a found record leaves the position
};

// Every case starts at record 3. A case that is not found must leave the position there, while a
// found one moves it. Case-insensitive "abcd" finds record 1 rather than 3, so the search starts
// from the first record, not from the current one. "AB*" acts as a wildcard only with
// kLocatePartialKey. A value count that differs from the name count gives DBF_INVALID_PARAMETER.
TEST_F(FilterTable, LocateFindsTheFirstVisibleRecordOfTheKeys) {
  const std::string hostile = "X')OR('a'='a";
  const LocateCase cases[] = {
      {"id;mesic", {int64_t{12}, int64_t{3}}, false, 0, DBF_OK, 1},
      {"id;mesic", {12.0, 4.0}, false, 0, DBF_OK, 2},
      {"ID;Mesic;jidlo", {int64_t{7}, int64_t{3}, std::string("1")}, false, 0, DBF_OK, 3},
      {"id;nothing", {int64_t{7}}, true, 0, DBF_OK, 3},
      {"nothing;id", {int64_t{9}, int64_t{0}}, false, 0, DBF_OK, 5},
      {"id;mesic", {int64_t{12}}, true, 0, DBF_INVALID_PARAMETER, 0},
      {"id;mesic", {int64_t{12}}, false, 0, DBF_INVALID_PARAMETER, 0},
      {"id;mesic", {int64_t{12}, int64_t{9}}, false, 0, DBF_NOT_FOUND, 0},
      {"nothing", {int64_t{12}}, true, 0, DBF_NOT_FOUND, 0},
      {"id", {int64_t{99}}, true, 0, DBF_NOT_FOUND, 0},  // deleted
      {"id", {std::string("8")}, true, 0, DBF_OK, 4},
      {"id", {std::string("8)OR(1=1")}, true, 0, DBF_NOT_FOUND, 0},
      {"kc", {-2.5}, true, 0, DBF_OK, 5},
      {"karta", {std::string("abcd")}, true, 0, DBF_OK, 3},
      {"karta", {std::string("abcd")}, true, kLocateCaseInsensitive, DBF_OK, 1},
      {"karta", {std::string("AB*")}, true, 0, DBF_NOT_FOUND, 0},
      {"karta", {std::string("AB*")}, true, kLocatePartialKey, DBF_OK, 1},
      {"karta", {std::string(" ")}, true, 0, DBF_OK, 4},
      {"datum", {EncodeDateTime(2024, 4, 1, 9, 15, 0)}, true, 0, DBF_OK, 2},
      {"datum;mesic", {std::string("05.03.2024"), int64_t{3}}, false, 0, DBF_OK, 1},
      // Text keys are values: an apostrophe neither ends the literal nor adds a condition.
      {"jmeno", {std::string("O'Neil")}, true, 0, DBF_OK, 2},
      {"jmeno", {hostile}, true, 0, DBF_OK, 3},
      {"id;jmeno", {int64_t{12}, hostile}, false, 0, DBF_NOT_FOUND, 0},
      {"jmeno", {std::string("Z')OR('a'='a")}, true, 0, DBF_NOT_FOUND, 0},
      {"jmeno;id", {std::string("O'Neil')OR(FIELD('ID')=7"), int64_t{7}}, false, 0, DBF_NOT_FOUND, 0},
      {"jmeno", {std::string("O'")}, true, 0, DBF_NOT_FOUND, 0},
  };
  for (const LocateCase& c : cases) {
    // The row's index, &c - cases, tells apart rows that share the same names.
    SCOPED_TRACE(std::string(c.names) + " " + std::to_string(&c - cases));
    DbfSetRecNo(handle_, 3);
    const uint8_t result = c.single ? DbfLocate(handle_, c.names, c.values.at(0), c.options)
                                    : DbfLocate(handle_, c.names, c.values, c.options);
    EXPECT_EQ(result, c.result);
    // DBF_OK expects the record given in the case; any other result expects the unchanged starting
    // record 3.
    EXPECT_EQ(RecNo(), result == DBF_OK ? c.recNo : 3);
  }
}

// A lookup answers "is it true" by its conditions directly; the full evaluation of its tokens must agree.
TEST_F(FilterTable, LookupConditionsAgreeWithTheirTokens) {
  // For each combination of the two option bits (0 to 3) and each key set, IsTrue answers from the
  // conditions directly, while Evaluate runs the token form. The two must agree on every record
  // read. Expression returns the display text passed in, not the tokens.
  auto* header = handle_->Header();
  const std::vector<std::vector<FieldEquals>> lookups = {
      {{header->FindField("ID"), FilterValue::Integer(12)}, {header->FindField("MESIC"), FilterValue::Float(4)}},
      {{header->FindField("KARTA"), FilterValue::String("AB*")}},
      {{header->FindField("KARTA"), FilterValue::String(" ")}, {header->FindField("ID"), FilterValue::Integer(8)}},
      {{header->FindField("DATUM"), FilterValue::String("05.03.2024")}},
      {{header->FindField("KC"), FilterValue{}}},
  };
  std::vector<uint8_t> record(static_cast<size_t>(handle_->GetRecordLength()));
  for (uint8_t options : {0, 1, 2, 3}) {
    for (const auto& keys : lookups) {
      TDsDbParser lookup(handle_);
      lookup.SetOptions(options);
      lookup.SetFieldEquality(keys, "shown");
      EXPECT_EQ(lookup.Expression(), "shown");
      DbfFirst(handle_);
      while (DbfNext(handle_, record.data(), nullptr) == DBF_OK) {
        const FilterValue full = lookup.Evaluate();
        EXPECT_EQ(lookup.IsTrue(), full.kind == fkBoolean && full.boolean);
      }
    }
  }
}

TEST_F(FilterTable, LocateDoesNotFindWhatTheFilterHidesAndKeepsTheFilter) {
  // mesic=3 hides record 2, where ID 12 has MESIC 4, so that key is not found and the position
  // stays at 4. ID 7 is record 3, which the filter shows. The filter itself is unchanged
  // afterwards.
  DbfSetFilter(handle_, "mesic=3", 0);
  DbfSetRecNo(handle_, 4);
  EXPECT_EQ(DbfLocate(handle_, "id;mesic", std::vector<Variant>{int64_t{12}, int64_t{4}}, 0), DBF_NOT_FOUND);
  EXPECT_EQ(RecNo(), 4);
  EXPECT_EQ(DbfLocate(handle_, "id", Variant(int64_t{7}), 0), DBF_OK);
  EXPECT_EQ(RecNo(), 3);
  EXPECT_EQ(handle_->Filter().Expression(), "mesic=3");
  EXPECT_EQ(Visible(), (std::set<int32_t>{1, 3, 4}));
}

}  // namespace
}  // namespace jidelna

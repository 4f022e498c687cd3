// The in-memory SQL table: rows go in with their kinds of value and come back sorted and joined by SELECTs.
#include "platform/sql_memtable.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "dbf/dataset/dataset_dbf.h"

namespace jidelna {
namespace {

// Every test starts from this fixture's table, which the queries reach under the name pom, so each
// test sees the same three rows.
class SqlMemTableTest : public testing::Test {
 protected:
  void SetUp() override {
    // Six columns, each with its own field type; every Insert below lists its values in this same
    // column order.
    table.Create({{"ID", ftInteger}, {"JMENO", ftString}, {"TRIDA", ftString}, {"SAZBA", ftFloat},
                  {"DATUMNAROZ", ftDate}, {"AKTIVNI", ftBoolean}});
    // Rows go in out of ID order (3, 1, 2), so any order a query returns comes from its ORDER BY
    // and not from the order of insertion.
    table.Insert({int64_t{3}, std::string("Nov\xE1k Jan"), std::string("2A"), 28.5, TDateTime(40000),
                  true});
    table.Insert({int64_t{1}, std::string("Adam Petr"), std::string("1B"), 30.0, std::monostate{}, false});
    // std::monostate leaves a value empty: ID 1 has no birth date, and ID 2 has neither a name nor
    // a rate.
    table.Insert({int64_t{2}, std::monostate{}, std::string("1B"), std::monostate{}, TDateTime(39000),
                  false});
  }
  SqlMemTable table;
  // Members are built in declaration order, so `table` already exists when the query is bound to
  // it here.
  SqlMemQuery query{table};
};

TEST_F(SqlMemTableTest, PickListJoinsNameAndClassOrderedByClassThenName) {
  // Trace of the sort by class, then by name: ID 2 (blank name, 1B), then ID 1 (Adam Petr, 1B),
  // then ID 3 (2A).
  query.SQL = "select id,trida,jmeno,(jmeno||' # '||trida) as tjm from pom order by trida,jmeno";
  query.Open();
  ASSERT_EQ(query.RecordCount(), 3);
  std::vector<std::string> texts;
  for (query.First(); !query.Eof(); query.Next()) texts.push_back(query.AsString("TJM"));
  // A blank name went in as '' and still joins.
  EXPECT_EQ(texts, (std::vector<std::string>{" # 1B", "Adam Petr # 1B", "Nov\xE1k Jan # 2A"}));
  // Record numbers count from zero: position 2 is the third row of that order, which is ID 3.
  query.SetRecNo(2);
  EXPECT_EQ(query.AsInteger("id"), 3);
}

TEST_F(SqlMemTableTest, ValuesComeBackAsTheirOwnKinds) {
  // ?1 is the first bound parameter, filled from the list given to Open.
  query.SQL = "select * from pom where id = ?1";
  query.Open({int64_t{3}});
  ASSERT_EQ(query.RecordCount(), 1);
  EXPECT_EQ(query.FieldByName("SAZBA"), Variant(28.5));
  EXPECT_EQ(query.FieldByName("DATUMNAROZ"), Variant(TDateTime(40000)));
  EXPECT_EQ(query.FieldByName("AKTIVNI"), Variant(true));
  // Reassigning SQL and opening again replaces the result; sorted by id, the first row (ID 1) has
  // an empty date and the next (ID 2) an empty rate, and both come back empty rather than as zero.
  query.SQL = "select sazba, datumnaroz from pom order by id";
  query.Open();
  EXPECT_TRUE(IsEmpty(query.FieldByName("datumnaroz")));
  query.Next();
  EXPECT_TRUE(IsEmpty(query.FieldByName("sazba")));
}

TEST_F(SqlMemTableTest, BoundTextIsNeverSql) {
  query.SQL = "select count(*) as n from pom where jmeno = ?1";
  // The quoted text is bound as a single value and compared whole, so no name matches and the
  // count stays 0.
  query.Open({std::string("x' or '1'='1")});
  EXPECT_EQ(query.AsInteger("n"), 0);
}

TEST_F(SqlMemTableTest, ErrorsAreExceptionsWithSqliteMessage) {
  // nic is not a column of pom: Open throws and leaves the query inactive.
  query.SQL = "select nic from pom";
  EXPECT_THROW(query.Open(), Exception);
  EXPECT_FALSE(query.Active());
  query.SQL = "select id from pom";
  query.Open();
  // Asking for a column outside the select list throws as well, even though the query is open.
  EXPECT_THROW(query.FieldByName("jmeno"), Exception);
}

TEST_F(SqlMemTableTest, CloseDropsTheTableAndCreateReplacesIt) {
  // Close drops pom, so the query's SQL fails until Create makes the table again.
  table.Close();
  EXPECT_FALSE(table.Active());
  query.SQL = "select * from pom";
  EXPECT_THROW(query.Open(), Exception);
  // The new table has just column A, and the same unchanged query now sees its single row.
  table.Create({{"A", ftString}});
  table.Insert({std::string("x")});
  query.Open();
  EXPECT_EQ(query.RecordCount(), 1);
}

// A dataset goes in whole: its fields as columns, its visible rows (deleted records stay out).
TEST(SqlMemTableCopyTest, CopiesTheFieldsAndVisibleRowsOfADataset) {
  namespace fs = std::filesystem;
  // The process id in the folder name keeps parallel runs from sharing files.
  fs::path folder = fs::temp_directory_path() / ("sql_memtable_" + std::to_string(::getpid()));
  fs::create_directories(folder);
  {
    // The inner block closes the database and tables before the folder is removed.
    TDsDatabase db;
    db.SetDatabaseName(folder.string());
    TDsDbfTable zaci;
    zaci.SetDatabase(&db);
    zaci.SetTableName("ZACI.DBF");
    zaci.FieldDefs().AddNumeric("ID", 6, 0);
    zaci.FieldDefs().Add("JMENO", ftString, 30);
    zaci.FieldDefs().Add("TRIDA", ftString, 3);
    zaci.FieldDefs().AddNumeric("SAZBA", 8, 2);
    zaci.FieldDefs().Add("DATUMNAROZ", ftDate);
    zaci.CreateTable();
    zaci.Open();
    zaci.AppendRecord({Variant(int64_t{1}), Variant(std::string("Nov\xE1k")), Variant(std::string("2A")),
                       Variant(28.5), Variant(EncodeDate(2001, 5, 6))});
    zaci.AppendRecord({Variant(int64_t{2}), Variant(std::string("Smazan\xFD")), Variant(std::string("1A")),
                       Variant(30.0), Variant()});
    zaci.AppendRecord({Variant(int64_t{3}), Variant(), Variant(std::string("1B")), Variant(), Variant()});
    zaci.Locate("ID", Variant(int64_t{2}));
    // Record ID 2 is marked deleted, so CopyFrom leaves it out and only two rows reach the copy.
    zaci.Delete();

    SqlMemTable table;
    table.CopyFrom(zaci);
    // Five columns, one for each field definition of ZACI.DBF.
    ASSERT_EQ(table.Columns().size(), 5u);
    SqlMemQuery query(table);
    // Class order puts 1B (ID 3, no name) before 2A (ID 1); the deleted 1A row is absent.
    query.SQL = "select id, jmeno || ' # ' || trida as tjm, sazba, datumnaroz from pom order by trida";
    query.Open();
    ASSERT_EQ(query.RecordCount(), 2);
    EXPECT_EQ(query.AsString("tjm"), " # 1B");
    EXPECT_EQ(query.AsInteger("id"), 3);
    query.Next();
    EXPECT_EQ(query.AsString("tjm"), "Nov\xE1k # 2A");
    EXPECT_EQ(query.FieldByName("sazba"), Variant(28.5));
    EXPECT_EQ(query.FieldByName("datumnaroz"), Variant(EncodeDate(2001, 5, 6)));
  }
  fs::remove_all(folder);
}

}  // namespace
}  // namespace jidelna

// The in-memory SQL table: rows go in with their kinds of value and come back sorted and joined by SELECTs.
#include "platform/sql_memtable.h"

#include <gtest/gtest.h>

namespace jidelna {
namespace {

class SqlMemTableTest : public testing::Test {
 protected:
  void SetUp() override {
    table.Create({{"ID", ftInteger}, {"JMENO", ftString}, {"TRIDA", ftString}, {"SAZBA", ftFloat},
                  {"DATUMNAROZ", ftDate}, {"AKTIVNI", ftBoolean}});
    table.Insert({int64_t{3}, std::string("Nov\xE1k Jan"), std::string("2A"), 28.5, TDateTime(40000),
                  true});
    table.Insert({int64_t{1}, std::string("Adam Petr"), std::string("1B"), 30.0, std::monostate{}, false});
    table.Insert({int64_t{2}, std::monostate{}, std::string("1B"), std::monostate{}, TDateTime(39000),
                  false});
  }
  SqlMemTable table;
  SqlMemQuery query{table};
};

TEST_F(SqlMemTableTest, PickListJoinsNameAndClassOrderedByClassThenName) {
  query.SQL = "select id,trida,jmeno,(jmeno||' # '||trida) as tjm from pom order by trida,jmeno";
  query.Open();
  ASSERT_EQ(query.RecordCount(), 3);
  std::vector<std::string> texts;
  for (query.First(); !query.Eof(); query.Next()) texts.push_back(query.AsString("TJM"));
  // A blank name went in as '' and still joins.
  EXPECT_EQ(texts, (std::vector<std::string>{" # 1B", "Adam Petr # 1B", "Nov\xE1k Jan # 2A"}));
  query.SetRecNo(2);
  EXPECT_EQ(query.AsInteger("id"), 3);
}

TEST_F(SqlMemTableTest, ValuesComeBackAsTheirOwnKinds) {
  query.SQL = "select * from pom where id = ?1";
  query.Open({int64_t{3}});
  ASSERT_EQ(query.RecordCount(), 1);
  EXPECT_EQ(query.FieldByName("SAZBA"), Variant(28.5));
  EXPECT_EQ(query.FieldByName("DATUMNAROZ"), Variant(TDateTime(40000)));
  EXPECT_EQ(query.FieldByName("AKTIVNI"), Variant(true));
  query.SQL = "select sazba, datumnaroz from pom where id = 2";
  query.Open();
  EXPECT_TRUE(IsEmpty(query.FieldByName("sazba")));
  EXPECT_TRUE(IsEmpty(query.FieldByName("datumnaroz")));
}

TEST_F(SqlMemTableTest, BoundTextIsNeverSql) {
  query.SQL = "select count(*) as n from pom where jmeno = ?1";
  query.Open({std::string("x' or '1'='1")});
  EXPECT_EQ(query.AsInteger("n"), 0);
}

TEST_F(SqlMemTableTest, ErrorsAreExceptionsWithSqliteMessage) {
  query.SQL = "select nic from pom";
  EXPECT_THROW(query.Open(), Exception);
  EXPECT_FALSE(query.Active());
  query.SQL = "select id from pom";
  query.Open();
  EXPECT_THROW(query.FieldByName("jmeno"), Exception);
}

TEST_F(SqlMemTableTest, CloseDropsTheTableAndCreateReplacesIt) {
  table.Close();
  EXPECT_FALSE(table.Active());
  query.SQL = "select * from pom";
  EXPECT_THROW(query.Open(), Exception);
  table.Create({{"A", ftString}});
  table.Insert({std::string("x")});
  query.Open();
  EXPECT_EQ(query.RecordCount(), 1);
}

}  // namespace
}  // namespace jidelna

// Re-sorting a table in place: the rows come back in order with their exact values, and an interruption
// at any write or at the rename leaves the file with every row it had.
#include "app/settings/table_sort.h"

#include <fstream>

#include "dbf/file_io.h"
#include "tests/app/masterdata/masterdata_fixture.h"

namespace jidelna {
namespace {

using TableSortTest = MasterDataTest;

TEST_F(TableSortTest, RowsComeBackInOrderWithTheirValuesAndDeletedRowsDropped) {
  AddClasses({"3B", "1A", "9Z", "2C"});
  {
    TDsDbfTable t;
    Configure(t, CanteenTable::Ceny);
    t.SetExclusive(true);
    t.Open();
    ASSERT_TRUE(t.Locate("trida", Variant(std::string("9Z"))));
    t.Delete();
  }
  TDsDbfTable ceny;
  Configure(ceny, CanteenTable::Ceny);
  ceny.SetName("DbfTr");
  ceny.SetExclusive(true);
  ceny.Open();
  ceny.Last();
  SortTableFile(ceny, {"trida"}, scratch, query);
  // An open table comes back open, on its first record.
  ASSERT_TRUE(ceny.Active());
  EXPECT_EQ(ceny.FieldByName("TRIDA").AsString(), "1A");
  EXPECT_EQ(ceny.FieldByName("SAZBA").AsMoney(), Money::FromHellers(2345));
  EXPECT_EQ(ceny.RecordCount(), 3);
  ceny.Close();
  EXPECT_EQ(Column(CanteenTable::Ceny, "TRIDA"), (std::vector<std::string>{"1A", "2C", "3B"}));
  EXPECT_FALSE(scratch.Active());
  EXPECT_FALSE(std::filesystem::exists(folder / "data20082009" / "CENY_srt.dbf"));
}

TEST_F(TableSortTest, TiesKeepTheirStoredOrderAndSeveralColumnsSort) {
  AddHolidays({{24, 12}, {1, 1}, {28, 10}, {5, 7}, {6, 7}});
  TDsDbfTable svatky;
  Configure(svatky, CanteenTable::Svatky);
  SortTableFile(svatky, {"mesic", "den"}, scratch, query);
  EXPECT_FALSE(svatky.Active());
  EXPECT_EQ(Column(CanteenTable::Svatky, "DEN"), (std::vector<std::string>{"1", "5", "6", "28", "24"}));
}

TEST_F(TableSortTest, AnInterruptionNeverLosesARow) {
  AddClasses({"3B", "1A", "2C"});
  const std::vector<std::string> before = Column(CanteenTable::Ceny, "TRIDA");
  const std::vector<std::string> sorted = {"1A", "2C", "3B"};
  // Fail the n-th write of the run, for every write it makes, then the final rename.
  bool completed = false;
  for (int n = 1; n < 200 && !completed; ++n) {
    SCOPED_TRACE(n);
    FailingFileSystem failing(PosixFileSystem());
    {
      ScopedFileSystem scoped(failing);
      failing.FailWrite(n);
      TDsDbfTable ceny;
      Configure(ceny, CanteenTable::Ceny);
      ceny.SetExclusive(true);
      try {
        SortTableFile(ceny, {"trida"}, scratch, query);
        completed = failing.Writes() < n;
      } catch (const std::exception&) {
      }
    }
    const std::vector<std::string> now = Column(CanteenTable::Ceny, "TRIDA");
    EXPECT_TRUE(now == before || now == sorted);
  }
  EXPECT_TRUE(completed);

  AddClasses({"0X"});
  FailingFileSystem failing(PosixFileSystem());
  failing.FailRename(true);
  {
    ScopedFileSystem scoped(failing);
    TDsDbfTable ceny;
    Configure(ceny, CanteenTable::Ceny);
    EXPECT_THROW(SortTableFile(ceny, {"trida"}, scratch, query), Exception);
  }
  EXPECT_EQ(Column(CanteenTable::Ceny, "TRIDA"), (std::vector<std::string>{"1A", "2C", "3B", "0X"}));
}

// A sort killed while it fills its work table leaves the work table and the copies' temporary files; the
// next sort of the table removes them, even one that then refuses the table, and leaves other files alone.
TEST_F(TableSortTest, TheNextSortRemovesWhatAKilledSortLeft) {
  AddClasses({"3B", "1A"});
  TDsDbfTable ceny;
  Configure(ceny, CanteenTable::Ceny);
  const std::filesystem::path table = ceny.TablePath();
  const std::filesystem::path data = table.parent_path();
  std::filesystem::copy_file(table, data / "CENY_srt.dbf");
  const std::vector<std::string> leftovers = {"CENY_srt.dbf", "CENY_srt.dbf.tmp31337",
                                              table.filename().string() + ".tmp4242"};
  for (const std::string& name : leftovers) std::ofstream(data / name, std::ios::app) << "half";
  std::ofstream(data / "ZACI_srt.dbf") << "another table's";
  SortTableFile(ceny, {"trida"}, scratch, query);
  EXPECT_EQ(Column(CanteenTable::Ceny, "TRIDA"), (std::vector<std::string>{"1A", "3B"}));
  for (const std::string& name : leftovers) EXPECT_FALSE(std::filesystem::exists(data / name)) << name;
  EXPECT_TRUE(std::filesystem::exists(data / "ZACI_srt.dbf"));

  for (const std::string& name : leftovers) std::ofstream(data / name) << "half";
  EXPECT_THROW(SortTableFile(ceny, {"no_such_column"}, scratch, query), std::exception);
  for (const std::string& name : leftovers) EXPECT_FALSE(std::filesystem::exists(data / name)) << name;
}

TEST(SortWorkTables, AreKnownByTheirName) {
  for (const char* name : {"CENY_srt.dbf", "data/svatky_SRT.DBF"}) EXPECT_TRUE(IsSortWorkTable(name)) << name;
  for (const char* name : {"CENY.dbf", "_srt.dbf", "CENY_srt.dbf.tmp12", "CENY_srt.txt", "CENYsrt.dbf"})
    EXPECT_FALSE(IsSortWorkTable(name)) << name;
}

}  // namespace
}  // namespace jidelna

// Upgrade of the diner table to the layout with TELEFON, EMAIL and HESLO: every diner goes over, deleted
// records stay behind, and whatever fails, the old table stays whole.
#include "app/maintenance/diner_table_upgrade.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "app/settings/tables.h"
#include "dbf/dataset/dataset_dbf.h"
#include "dbf/file_io.h"
#include "platform/progress.h"

namespace jidelna {
namespace {

namespace fs = std::filesystem;

// Reads the whole file as raw bytes, so tables can be compared byte for byte before and after.
std::string ReadBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The diner layout without the three fields that came later.
TFieldDefs OldDinerLayout() {
  // Copies each field definition except the three newer ones. Assigning def to the added field
  // carries over every attribute, not only name, type and size.
  TFieldDefs all = TableDefinition(CanteenTable::Zaci);
  TFieldDefs old;
  for (const TFieldDef& def : all) {
    if (def.Name == "TELEFON" || def.Name == "EMAIL" || def.Name == "HESLO") continue;
    old.Add(def.Name, def.DataType, def.Size) = def;
  }
  return old;
}

// data is the year folder that holds zaci.dbf. program is the root folder where the template table
// is created, and the root path is what UpgradeDinerTable receives as the program folder.
class UpgradeTest : public testing::Test {
 protected:
  void SetUp() override {
    root = fs::temp_directory_path() / ("upgrade_" + std::to_string(::getpid()) + "_" +
                                        testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(root);
    fs::create_directories(root / "data20082009");
    data.SetDatabaseName((root / "data20082009").string());
    program.SetDatabaseName(root.string());
  }
  void TearDown() override {
    data.Close();
    program.Close();
    fs::remove_all(root);
  }

  void CreateTable(TDsDatabase& database, const std::string& name, const TFieldDefs& defs) {
    TDsDbfTable table;
    table.SetDatabase(&database);
    table.SetTableName(name);
    table.FieldDefs() = defs;
    table.CreateTable();
  }

  // Three diners, the second flagged deleted.
  void MakeOldTable() {
    CreateTable(data, "zaci.dbf", OldDinerLayout());
    TDsDbfTable table;
    table.SetDatabase(&data);
    table.SetTableName("zaci.dbf");
    table.Open();
    struct {
      int id;
      const char* name;
      const char* trida;
      const char* amount;
    } diners[] = {{1, "Nov\xE1k Jan", "1A", "350.50"}, {2, "Smazan\xFD", "1A", "0"}, {3, "\x8Atoudkov\xE1 Eva", "2B", "1200"}};
    for (const auto& d : diners) {
      table.Append();
      table.FieldByName("ID").SetAsInteger(d.id);
      table.FieldByName("JMENO").SetAsString(d.name);
      table.FieldByName("TRIDA").SetAsString(d.trida);
      table.FieldByName("PZAL").SetAsString(d.amount);
      // The day equals the ID, so each record gets its own birth date.
      table.FieldByName("DATUMNAROZ").SetAsDateTime(EncodeDate(2001, 2, d.id));
      table.Post();
    }
    // Delete only flags the record and it stays in the file, so the old table holds three records,
    // one of them deleted.
    table.Locate("ID", Variant(int64_t{2}));
    table.Delete();
  }
  void MakeTemplate() { CreateTable(program, kDinerTemplateName, TableDefinition(CanteenTable::Zaci)); }

  DinerUpgradeOutcome Upgrade() { return UpgradeDinerTable(data, progress, root.string()); }

  fs::path Table() const { return root / "data20082009" / "zaci.dbf"; }

  fs::path root;
  TDsDatabase data;
  TDsDatabase program;
  RecordedProgress progress;
};

TEST_F(UpgradeTest, EveryLiveDinerGoesOverAndTheOldTableIsKeptAside) {
  MakeOldTable();
  MakeTemplate();
  const std::string oldBytes = ReadBytes(Table());

  DinerUpgradeOutcome outcome = Upgrade();
  EXPECT_EQ(outcome.result, DinerUpgradeResult::Upgraded);
  EXPECT_EQ(outcome.copied, 2);
  // The maximum counts all three records, the deleted one included. Positions are reported only
  // for the two copied records, so record 2 is skipped and the positions are 1, 3.
  EXPECT_EQ(progress.Maximum(), 3);
  EXPECT_EQ(progress.Positions(), (std::vector<int>{1, 3}));
  EXPECT_EQ(progress.EndedCount(), 1);

  TDsDbfTable table;
  table.SetDatabase(&data);
  table.SetTableName("ZACI.DBF");
  table.Open();
  ASSERT_NE(table.FindField("TELEFON"), nullptr);
  EXPECT_NE(table.FindField("HESLO"), nullptr);
  EXPECT_EQ(table.RecordCount(), 2);  // the deleted diner stayed behind
  table.First();
  EXPECT_EQ(table.FieldByName("ID").AsInteger(), 1);
  EXPECT_EQ(table.FieldByName("JMENO").AsString(), "Nov\xE1k Jan");
  EXPECT_EQ(table.FieldByName("PZAL").AsMoney(), Money::Parse("350.50"));
  EXPECT_EQ(table.FieldByName("DATUMNAROZ").AsDateTime(), EncodeDate(2001, 2, 1));
  EXPECT_EQ(table.FieldByName("TELEFON").AsString(), "");
  table.Next();
  EXPECT_EQ(table.FieldByName("JMENO").AsString(), "\x8Atoudkov\xE1 Eva");
  EXPECT_EQ(table.FieldByName("TRIDA").AsString(), "2B");
  table.Close();

  // The old table is kept byte for byte under the backup name, and the temporary table
  // zaci_new.dbf is gone.
  EXPECT_EQ(ReadBytes(root / "data20082009" / kDinerBackupName), oldBytes);
  EXPECT_FALSE(fs::exists(root / "data20082009" / "zaci_new.dbf"));

  // A second start finds the new layout and leaves it alone.
  const std::string upgradedBytes = ReadBytes(Table());
  RecordedProgress second;
  // The result is NotNeeded with no progress begun and the file unchanged.
  EXPECT_EQ(UpgradeDinerTable(data, second, root.string()).result, DinerUpgradeResult::NotNeeded);
  EXPECT_EQ(ReadBytes(Table()), upgradedBytes);
  EXPECT_EQ(second.BegunCount(), 0);
}

TEST_F(UpgradeTest, UnusableTemplateLeavesTheOldTableUntouched) {
  MakeOldTable();
  const std::string oldBytes = ReadBytes(Table());
  // The problems run in this order on one folder: no template at all, then a text file under the
  // template's name, then an old-layout table created in its place.
  for (const char* problem : {"missing", "not a table", "old layout"}) {
    SCOPED_TRACE(problem);
    std::string what = problem;
    if (what == "not a table") std::ofstream(root / kDinerTemplateName) << "nic";
    if (what == "old layout") CreateTable(program, kDinerTemplateName, OldDinerLayout());

    DinerUpgradeOutcome outcome = Upgrade();
    EXPECT_EQ(outcome.result, DinerUpgradeResult::TemplateUnusable);
    EXPECT_NE(outcome.message.find("zaci0.dbf"), std::string::npos);
    EXPECT_EQ(ReadBytes(Table()), oldBytes);
    // No backup file means the old table was never moved aside.
    EXPECT_FALSE(fs::exists(root / "data20082009" / kDinerBackupName));
  }
}

TEST_F(UpgradeTest, MissingDataDirectoryRaisesTheEngineError) {
  fs::remove_all(root / "data20082009");
  MakeTemplate();
  // A missing year folder is not turned into an outcome; the engine's exception reaches the
  // caller.
  EXPECT_THROW(Upgrade(), EDatabaseError);
}

// A write or rename that fails anywhere leaves either the old table whole or the complete new one.
TEST_F(UpgradeTest, FailureAtAnyWriteLosesNoDiner) {
  MakeOldTable();
  MakeTemplate();
  const std::string oldBytes = ReadBytes(Table());
  FailingFileSystem failing(CurrentFileSystem());
  int failedRuns = 0;
  // Fails the n-th write of each run in turn, from the first on, until n exceeds the number of
  // writes and the run succeeds. Every failed run must leave the old bytes and no temporary table,
  // so the next run starts from the same state.
  for (int n = 1;; ++n) {
    SCOPED_TRACE(n);
    DinerUpgradeOutcome outcome;
    {
      // The scope ends with the block, so the failing file system is installed only while the
      // upgrade runs.
      ScopedFileSystem scope(failing);
      failing.FailWrite(n);
      outcome = Upgrade();
    }
    if (outcome.result == DinerUpgradeResult::Upgraded) break;  // no write failed any more
    ++failedRuns;
    EXPECT_EQ(outcome.result, DinerUpgradeResult::Failed);
    EXPECT_NE(outcome.message.find("beze zm\xECny"), std::string::npos);
    EXPECT_EQ(ReadBytes(Table()), oldBytes);
    EXPECT_FALSE(fs::exists(root / "data20082009" / "zaci_new.dbf"));
    // Bounds the loop in case the upgrade never succeeds.
    ASSERT_LT(n, 500);
  }
  // More than three failed runs show that the failures landed at several different writes.
  EXPECT_GT(failedRuns, 3);

  // And a rename that fails.
  fs::remove(Table());
  fs::rename(root / "data20082009" / kDinerBackupName, Table());
  ScopedFileSystem scope(failing);
  failing.FailWrite(0);
  failing.FailRename(true);
  EXPECT_EQ(Upgrade().result, DinerUpgradeResult::Failed);
  EXPECT_EQ(ReadBytes(Table()), oldBytes);
}

}  // namespace
}  // namespace jidelna

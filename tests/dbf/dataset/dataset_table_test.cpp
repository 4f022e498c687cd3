/*
 * Checks how TDsDbfTable, bound to a TDsDatabase, maps table names to files, opens and creates
 * dBASE tables, moves between records, searches, filters, converts field values and reports events
 * and write errors. Each test builds tables through the DatasetTest fixture (CreateZaci, Table,
 * ErrorOf, Ids, ReadBytes and WriteBytes) inside the fixture's temporary directory. Several tests
 * patch the file's bytes between Close and Open, using the dBASE layout: header length at bytes
 * 8–9, record length at 10–11, both little-endian, and a deletion flag before each record. Write
 * failures are injected by installing a FailingFileSystem through ScopedFileSystem.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "dbf/dataset/dataset_dbf.h"
#include "dbf/paths.h"
#include "tests/dbf/dataset/dataset_fixture.h"

namespace jidelna::test {
namespace {

namespace fs = std::filesystem;

// ---- paths and the connection

TEST_F(DatasetTest, TablePathFollowsTheDirectoryRule) {
  // The drive root is global state, so it is saved here and restored at the end for the tests that
  // follow.
  const fs::path previousRoot = DriveRoot();
  SetDriveRoot("/srv/jidelna");
  struct Case {
    const char* databaseName;
    const char* tableName;
    const char* path;
  } cases[] = {
      {"data\\", "ZACI.DBF", "data/ZACI.dbf"},
      {"data2007", "ZACI.DBF", "data2007/ZACI.dbf"},
      {"C", "ZACI.DBF", "/srv/jidelna/c/ZACI.dbf"},
      {"data", "zaci", "data/zaci.dbf"},
      {"data", "ZACI.TXT", "data/ZACI.dbf"},
      {"data", "moje.zaci.dbf", "data/moje.zaci.dbf"},
  };
  TDsDatabase other;
  TDsDbfTable t;
  // One table is reused for every case, so TablePath must be computed from the current names at
  // each call rather than stored.
  t.SetDatabase(&other);
  for (const Case& c : cases) {
    other.SetDatabaseName(c.databaseName);
    t.SetTableName(c.tableName);
    EXPECT_EQ(t.TablePath(), fs::path(c.path)) << c.databaseName << " + " << c.tableName;
  }
  SetDriveRoot(previousRoot);
}

TEST_F(DatasetTest, UpperCaseNamesOpenLowerCaseFiles) {
  fs::create_directories(fs::path(dir.Path()) / "data20122013");
  // The directory exists only in lower case while the name is given in upper case with
  // backslashes, so opening must find the real folder and file regardless of case.
  db.SetDatabaseName(dir.Path() + "\\DATA20122013\\");
  CreateZaci("zaci.dbf", 3);
  auto t = Table("ZACI.DBF");
  t->Open();
  EXPECT_EQ(t->RecordCount(), 3);
  EXPECT_EQ(t->TablePath(), fs::path(dir.Path()) / "data20122013" / "zaci.dbf");
}

TEST_F(DatasetTest, OpeningNeedsDatabaseTableNameAndDirectory) {
  TDsDbfTable t;
  t.SetName("DbfZa");
  // The checks run in a fixed order: the Database link first, then TableName, then the
  // connection's directory, and only then the file itself.
  EXPECT_EQ(ErrorOf([&] { t.Open(); }), "DbfZa: Missing Database property");
  t.SetDatabase(&db);
  EXPECT_EQ(ErrorOf([&] { t.Open(); }), "DbfZa: Missing TableName property");
  t.SetTableName("ZACI.DBF");
  db.SetDatabaseName("");
  EXPECT_EQ(ErrorOf([&] { t.Open(); }), "DsDatabase1: Database name missing");
  // A failed connect leaves the connection down rather than half open.
  EXPECT_FALSE(db.Connected());
  db.SetDatabaseName(dir.Path());
  // The directory is valid but holds no ZACI file, so the engine's own open error comes through
  // unchanged.
  EXPECT_EQ(ErrorOf([&] { t.Open(); }), "Cannot open file");  // the engine's errors carry no name
  EXPECT_FALSE(t.Active());
}

// A pipe (which would block the program) or a folder under a table's name is refused, whether the table is
// opened or made, with a Czech message that names the file and what stands there.
TEST_F(DatasetTest, APipeOrAFolderUnderATablesNameIsNamed) {
  // The trailing slash makes the expected message below contain exactly one separator before
  // ZACI.dbf.
  db.SetDatabaseName(dir.Path() + "/");
  const fs::path file = fs::path(dir.Path()) / "ZACI.dbf";
  const struct {
    const char* what;
    std::function<void()> plant;
    std::string why;  // cp1250
  } cases[] = {
      {"pipe", [&] { ASSERT_EQ(::mkfifo(file.c_str(), 0666), 0); },
       "nen\xED to oby\xE8" "ejn\xFD soubor (je to roura nebo za\xF8\xEDzen\xED)"},
      {"folder", [&] { fs::create_directory(file); }, "je to slo\x9Eka"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    c.plant();
    // The message is assembled in cp1250, byte for byte, and must be identical for Open and
    // CreateTable.
    const std::string expected = "Soubor " + dir.Path() + "/ZACI.dbf nelze pou\x9E\xEDt: " + c.why + ".";
    auto t = Table("ZACI.DBF");
    EXPECT_EQ(ErrorOf([&] { t->Open(); }), expected);
    t->FieldDefs().Add("JMENO", ftString, 20);
    EXPECT_EQ(ErrorOf([&] { t->CreateTable(); }), expected);
    // Removing the pipe or the empty folder clears the way for the next case, which plants its own
    // object under the same name.
    fs::remove(file);
  }
}

TEST_F(DatasetTest, TableNamesWithAFolderPartAreRefused) {
  auto t = Table("ZACI.DBF");
  for (const char* name : {"..\\ZACI.DBF", "data\\ZACI.DBF", "../zaci.dbf", "/etc/passwd", "c:ZACI.DBF", ".."}) {
    // A refused name raises and leaves the previous TableName in place, checked on every
    // iteration.
    EXPECT_NE(ErrorOf([&] { t->SetTableName(name); }).find("Invalid table name"), std::string::npos) << name;
    EXPECT_EQ(t->TableName(), "ZACI.DBF");
  }
}

TEST_F(DatasetTest, ChangingTheDirectoryLeavesOpenTablesOnTheirFiles) {
  CreateZaci("ZACI.DBF", 2);
  fs::create_directories(fs::path(dir.Path()) / "next");
  TDsDatabase nextDb;
  nextDb.SetDatabaseName(dir.Path() + "/next");
  {
    TDsDbfTable t;
    t.SetDatabase(&nextDb);
    t.SetTableName("ZACI.DBF");
    t.FieldDefs().AddNumeric("ID", 5, 0);
    t.CreateTable();
  }
  auto t = Table("ZACI.DBF");
  t->Open();
  // Pointing the connection elsewhere does not close or move a table that is already open.
  db.SetDatabaseName(dir.Path() + "/next");
  EXPECT_TRUE(t->Active());
  EXPECT_EQ(t->RecordCount(), 2);
  t->Close();
  t->Open();
  // Only a fresh Open reads the new directory, where the empty table created above has no records.
  EXPECT_EQ(t->RecordCount(), 0);
}

TEST_F(DatasetTest, SettersThatNeedAClosedTableRefuseAnOpenOne) {
  CreateZaci("ZACI.DBF", 1);
  auto t = Table("ZACI.DBF");
  t->Open();
  const std::function<void()> setters[] = {
      [&] { t->SetExclusive(true); },          [&] { t->SetReadOnly(true); },
      [&] { t->SetTableName("JIDLO.DBF"); },   [&] { t->SetDatabase(nullptr); },
      [&] { t->SetBufferRecords(50); },        [&] { t->AddCalculatedField("X", ftString, 5); },
  };
  for (const auto& set : setters) {
    // Every setter in the list raises the same message, and the checks below confirm that none of
    // them changed anything.
    EXPECT_EQ(ErrorOf(set), "DbfZa: Cannot perform this operation on an open dataset");
  }
  EXPECT_FALSE(t->Exclusive());
  EXPECT_EQ(t->TableName(), "ZACI.DBF");
  EXPECT_EQ(t->Database(), &db);
  t->Close();
  // Reading the record count of a closed table raises rather than returning 0.
  EXPECT_EQ(ErrorOf([&] { t->RecordCount(); }), "DbfZa: Cannot perform this operation on a closed dataset");
}

TEST_F(DatasetTest, TheConnectionForcesReadOnlyOnTablesSetAfterwards) {
  CreateZaci("ZACI.DBF", 1);
  // This table's read-only flag is set before the connection becomes read-only, so it stays
  // writable.
  auto before = Table("ZACI.DBF", "Before");
  before->SetReadOnly(false);
  auto after = Table("ZACI.DBF", "After");
  after->Open();
  // Setting the connection read-only disconnects it, and every table on the connection closes.
  db.SetReadOnly(true);  // disconnects: every table of the connection closes
  EXPECT_FALSE(after->Active());
  after->SetReadOnly(false);
  // The connection's flag overrides the table's own when the table's flag is set, so passing false
  // still yields true.
  EXPECT_TRUE(after->ReadOnly());

  after->Open();
  EXPECT_EQ(ErrorOf([&] { after->Edit(); }), "After: Cannot modify a read-only dataset");
  after->Close();

  // The connection's flag is read when the table's is set, not at open.
  before->Open();
  before->Edit();
  before->FieldByName("JMENO").SetAsString("Nove");
  before->Post();
  EXPECT_EQ(before->FieldByName("JMENO").AsString(), "Nove");
}

TEST_F(DatasetTest, ExclusiveConnectionRefusesPackOnlyWithoutIt) {
  CreateZaci("ZACI.DBF", 2);
  auto t = Table("ZACI.DBF");
  t->Open();
  // A table opened without exclusive access cannot be packed, and the engine reports it as busy.
  EXPECT_EQ(ErrorOf([&] { t->PackTable(); }), "Table is busy");
  t->Close();
  db.SetExclusive(true);
  t->SetExclusive(false);
  // The connection's exclusive flag forces the table's flag to true, in the same way as read-only
  // above.
  EXPECT_TRUE(t->Exclusive());
  t->Open();
  // An empty error text means PackTable completed without raising.
  EXPECT_EQ(ErrorOf([&] { t->PackTable(); }), "");
}

// ---- records

TEST_F(DatasetTest, DeletedRecordsCountUntilPacked) {
  CreateZaci("ZACI.DBF", 10);
  auto t = Table("ZACI.DBF");
  t->Open();
  for (int id : {2, 5, 9}) {
    ASSERT_TRUE(t->Locate("id", Variant(id)));
    t->Delete();
  }
  // Deleted records still count in RecordCount until the table is packed, but navigation skips
  // them.
  EXPECT_EQ(t->RecordCount(), 10);
  EXPECT_EQ(Ids(*t), (std::vector<int>{1, 3, 4, 6, 7, 8, 10}));
  t->SetShowDeleted(true);
  // With ShowDeleted on, all ten records can be visited again.
  EXPECT_EQ(Ids(*t).size(), 10u);
  t->Close();

  t->SetShowDeleted(false);
  // PackTable needs exclusive access, so the table is closed and reopened with that flag.
  t->SetExclusive(true);
  t->Open();
  t->PackTable();
  t->Close();
  t->SetExclusive(false);
  t->Open();
  EXPECT_EQ(t->RecordCount(), 7);
  EXPECT_EQ(Ids(*t), (std::vector<int>{1, 3, 4, 6, 7, 8, 10}));
  t->Last();
  // After packing, record numbers close up, so the last of the seven remaining records is number
  // 7.
  EXPECT_EQ(t->RecNo(), 7);
}

TEST_F(DatasetTest, DeleteMovesToTheNextVisibleRecord) {
  CreateZaci("ZACI.DBF", 4);
  auto t = Table("ZACI.DBF");
  t->Open();
  t->SetRecNo(3);
  // Deleting record 3 of 4 lands on the next visible one, ID 4.
  t->Delete();
  EXPECT_EQ(t->FieldByName("ID").AsInteger(), 4);
  t->Delete();  // the last one: back to the prior visible record
  EXPECT_EQ(t->FieldByName("ID").AsInteger(), 2);
  t->SetRecNo(3);  // a hidden record: the next visible one, else the prior
  // Records 3 and 4 are both deleted, so there is no next visible record and the fall-back is to
  // record 2.
  EXPECT_EQ(t->RecNo(), 2);
}

TEST_F(DatasetTest, AnInsertedRecordGoesToTheEnd) {
  CreateZaci("ZACI.DBF", 5);
  auto t = Table("ZACI.DBF");
  t->Open();
  t->SetRecNo(3);
  t->Insert();
  // While an insert is pending the record has no number yet, shown as -1.
  EXPECT_EQ(t->RecNo(), -1);
  t->FieldByName("ID").SetAsInteger(99);
  t->Post();
  // The new record is appended after the five existing ones regardless of where the cursor was, so
  // it gets number 6.
  EXPECT_EQ(t->RecNo(), 6);
  EXPECT_EQ(t->FieldByName("ID").AsInteger(), 99);
  EXPECT_EQ(Ids(*t), (std::vector<int>{1, 2, 3, 4, 5, 99}));
}

TEST_F(DatasetTest, CancelRestoresTheRecordAndWritesNothing) {
  CreateZaci("ZACI.DBF", 3);
  auto t = Table("ZACI.DBF");
  t->Open();
  t->SetRecNo(2);
  t->Edit();
  t->FieldByName("JMENO").SetAsString("Zmena");
  // Cancel discards the edited value without writing it, as the reopen further down confirms.
  t->Cancel();
  EXPECT_EQ(t->FieldByName("JMENO").AsString(), "Jmeno 2");
  t->Append();
  t->FieldByName("ID").SetAsInteger(7);
  t->Cancel();
  // A cancelled Append returns to the record that was current before it, and the count stays at 3.
  EXPECT_EQ(t->RecNo(), 2);
  EXPECT_EQ(t->RecordCount(), 3);
  t->Close();
  t->Open();
  t->SetRecNo(2);
  EXPECT_EQ(t->FieldByName("JMENO").AsString(), "Jmeno 2");
}

TEST_F(DatasetTest, EmptyTableNeedsAnOpenExclusiveTable) {
  CreateZaci("ZACI.DBF", 3);
  auto t = Table("ZACI.DBF");
  // Called on a closed table it does nothing and raises nothing.
  t->EmptyTable();  // closed: nothing
  t->Open();
  EXPECT_EQ(t->RecordCount(), 3);
  // Without exclusive access the engine refuses, and the three records stay.
  EXPECT_EQ(ErrorOf([&] { t->EmptyTable(); }), "Table is busy");
  EXPECT_EQ(t->RecordCount(), 3);
  t->Close();
  t->SetExclusive(true);
  t->Open();
  t->EmptyTable();
  EXPECT_TRUE(t->IsEmpty());
  EXPECT_TRUE(t->Eof());
  EXPECT_EQ(t->RecordCount(), 0);
}

TEST_F(DatasetTest, BookmarksReturnToTheirRecord) {
  CreateZaci("ZACI.DBF", 5);
  auto t = Table("ZACI.DBF");
  t->Open();
  t->SetRecNo(4);
  TBookmark b = t->GetBookmark();
  t->First();
  TBookmark first = t->GetBookmark();
  // Bookmarks compare by record order: record 1 comes before record 4, giving -1 in one order and
  // 1 in the other.
  EXPECT_EQ(t->CompareBookmarks(first, b), -1);
  EXPECT_EQ(t->CompareBookmarks(b, first), 1);
  EXPECT_EQ(t->CompareBookmarks(b, b), 0);
  EXPECT_TRUE(t->BookmarkValid(b));
  t->GotoBookmark(b);
  EXPECT_EQ(t->FieldByName("ID").AsInteger(), 4);
  EXPECT_FALSE(t->Bof());
  EXPECT_FALSE(t->Eof());
}

// Reads what the cursor's position holds, without the framework's moves around it.
class CursorProbe : public TDsDbfTable {
 public:
  int RecordAtCursor() {
    TRecordBuffer buffer;
    return GetRecord(buffer, gmCurrent, true) == grOK ? buffer.recNo : 0;
  }
};

TEST_F(DatasetTest, ABookmarkTestSetsTheCursorAndADeletedBookmarkRaises) {
  CreateZaci("ZACI.DBF", 5);
  CursorProbe t;
  t.SetDatabase(&db);
  t.SetTableName("ZACI.DBF");
  t.Open();
  t.SetRecNo(2);
  // BookmarkValid moves the engine cursor to record 4 but leaves the dataset's current record at
  // 2.
  EXPECT_TRUE(t.BookmarkValid(4));
  EXPECT_EQ(t.RecordAtCursor(), 4);
  EXPECT_EQ(t.RecNo(), 2) << "the current record stays";
  // Every bookmark counts while the table is open, none while it is closed.
  for (TBookmark any : {TBookmark{0}, TBookmark{-3}, TBookmark{99}}) EXPECT_TRUE(t.BookmarkValid(any)) << any;
  // The last bookmark tested was 99, which is past the five records, so the cursor reads nothing
  // and the probe returns 0.
  EXPECT_EQ(t.RecordAtCursor(), 0);
  t.Close();
  // Once the table is closed, no bookmark is valid, not even one for a record that exists.
  EXPECT_FALSE(t.BookmarkValid(4));
  t.Open();

  t.SetRecNo(4);
  t.Delete();
  t.SetRecNo(2);
  // Going to it reads it with checking: the engine's error, and the dataset stays where it was.
  EXPECT_EQ(ErrorOf([&] { t.GotoBookmark(4); }), "The cursor is positioned on a record that has been deleted");
  // The failed GotoBookmark leaves RecNo at 2, the record current before the call.
  EXPECT_EQ(t.RecNo(), 2);
  EXPECT_EQ(ErrorOf([&] { t.RecordAtCursor(); }), "The cursor is positioned on a record that has been deleted");
  // Moves that fall back as for a vanished record do not check.
  t.SetRecNo(4);
  // SetRecNo on the deleted record 4 falls forward to 5 without raising, unlike GotoBookmark
  // above.
  EXPECT_EQ(t.RecNo(), 5);
  t.SetShowDeleted(true);
  t.GotoBookmark(4);
  // With deleted records shown, the same bookmark reaches record 4.
  EXPECT_EQ(t.RecNo(), 4);
}

TEST_F(DatasetTest, NavigationEndsQuietlyAtBothEnds) {
  CreateZaci("ZACI.DBF", 2);
  auto t = Table("ZACI.DBF");
  t->Open();
  EXPECT_TRUE(t->Bof());
  t->Next();
  t->Next();
  // A second Next at the last record sets Eof but stays on record 2 and raises nothing.
  EXPECT_TRUE(t->Eof());
  EXPECT_EQ(t->FieldByName("ID").AsInteger(), 2);
  t->Prior();
  t->Prior();
  EXPECT_TRUE(t->Bof());
  EXPECT_EQ(t->FieldByName("ID").AsInteger(), 1);
  // MoveBy returns how far it actually moved: from record 1 of 2 it can move only one step, not
  // five.
  EXPECT_EQ(t->MoveBy(5), 1);
  t->Close();

  CreateZaci("EMPTY.DBF", 0);
  auto e = Table("EMPTY.DBF");
  e->Open();
  EXPECT_TRUE(e->IsEmpty());
  // An empty table is at both ends at once.
  EXPECT_TRUE(e->Bof() && e->Eof());
  // On an empty table a numeric field reads as null while a text field reads as an empty string.
  EXPECT_TRUE(e->FieldByName("ID").IsNull());
  EXPECT_EQ(e->FieldByName("JMENO").AsString(), "");
  EXPECT_EQ(ErrorOf([&] { e->Delete(); }), "DbfZa: Cannot perform this operation on an empty dataset");
}

TEST_F(DatasetTest, AViewReadsOtherRecordsWithoutMovingTheCurrentOne) {
  CreateZaci("ZACI.DBF", 6);
  auto t = Table("ZACI.DBF");
  t->Open();
  t->SetFilter("ID<>3");
  // Record 3 is filtered out, and the pending edit on record 4 must survive everything that
  // follows.
  t->SetFiltered(true);
  t->SetRecNo(4);
  t->Edit();
  t->FieldByName("JMENO").SetAsString("Rozepsano");
  int scrolls = 0;
  t->AfterScroll = [&](TDataSet&) { ++scrolls; };

  const std::vector<TBookmark> rows = t->VisibleBookmarks();
  // VisibleBookmarks follows the filter, so bookmark 3 is missing.
  EXPECT_EQ(rows, (std::vector<TBookmark>{1, 2, 4, 5, 6}));
  std::vector<std::string> names;
  for (TBookmark b : rows) {
    // ReadAt runs the callback with the fields showing the given record, then returns to the
    // edited one.
    EXPECT_TRUE(t->ReadAt(b, [&] { names.push_back(t->FieldByName("JMENO").AsString()); }));
  }
  EXPECT_EQ(names, (std::vector<std::string>{"Jmeno 1", "Jmeno 2", "Jmeno 4", "Jmeno 5", "Jmeno 6"}));
  // A bookmark hidden by the filter returns false and the callback is not run.
  EXPECT_FALSE(t->ReadAt(3, [] {}));
  // No scroll events fire, the edit state holds, and the unposted text is still in the buffer.
  EXPECT_EQ(scrolls, 0);
  EXPECT_EQ(t->State(), dsEdit);
  EXPECT_EQ(t->FieldByName("JMENO").AsString(), "Rozepsano");
  t->Post();
  t->Next();
  // After Post, the cursor is back on record 4, so Next reaches 5.
  EXPECT_EQ(t->FieldByName("ID").AsInteger(), 5);
}

// ---- search

TEST_F(DatasetTest, AFailedLocateFiresBeforeScrollOnly) {
  CreateZaci("ZACI.DBF", 5);
  auto t = Table("ZACI.DBF");
  t->Open();
  t->SetRecNo(2);
  std::vector<std::string> events;
  t->BeforeScroll = [&](TDataSet&) { events.push_back("before"); };
  t->AfterScroll = [&](TDataSet&) { events.push_back("after"); };
  // Two fields are matched against two values; record 4 exists but its name differs, so Locate
  // fails.
  EXPECT_FALSE(t->Locate("id;jmeno", {Variant(4), Variant("Nikdo")}));
  // BeforeScroll fires before the search, AfterScroll only when it found a record.
  EXPECT_EQ(events, (std::vector<std::string>{"before"}));
  EXPECT_EQ(t->RecNo(), 2);
  events.clear();
  // Field names in the key list are matched regardless of case.
  EXPECT_TRUE(t->Locate("ID;JMENO", {Variant(4), Variant("Jmeno 4")}));
  EXPECT_EQ(events, (std::vector<std::string>{"before", "after"}));
  EXPECT_EQ(t->RecNo(), 4);
  // loCaseInsensitive lets the upper-case value match the stored "Jmeno 5".
  EXPECT_TRUE(t->Locate("jmeno", "JMENO 5", loCaseInsensitive));
  EXPECT_EQ(t->RecNo(), 5);
  // Two key fields with a single value is a mismatch, and Locate raises instead of searching.
  EXPECT_EQ(ErrorOf([&] { t->Locate("id;jmeno", Variant(1)); }), "Invalid parameter");
}

TEST_F(DatasetTest, LocateFinishesAPendingEditFirst) {
  CreateZaci("ZACI.DBF", 5);
  auto t = Table("ZACI.DBF");
  t->Open();
  t->SetRecNo(1);
  t->Edit();
  t->FieldByName("JMENO").SetAsString("Upraveno");
  // Locate posts the pending edit on record 1 before moving, which the reopen below shows on disk.
  ASSERT_TRUE(t->Locate("id", Variant(3)));
  EXPECT_EQ(t->State(), dsBrowse);
  EXPECT_EQ(t->FieldByName("JMENO").AsString(), "Jmeno 3");
  t->Close();
  t->Open();
  EXPECT_EQ(t->FieldByName("JMENO").AsString(), "Upraveno");
  t->SetRecNo(3);
  EXPECT_EQ(t->FieldByName("JMENO").AsString(), "Jmeno 3");
}

TEST_F(DatasetTest, LookupGivesTheResultFieldsAndStaysOnTheFoundRecord) {
  CreateZaci("ZACI.DBF", 5);
  auto t = Table("ZACI.DBF");
  t->Open();
  t->SetRecNo(2);
  // Result fields are separated by semicolons, and the blank after the semicolon is allowed.
  const std::vector<Variant> found = t->Lookup("id", {Variant(4)}, "JMENO; SAZBA");
  ASSERT_EQ(found.size(), 2u);
  EXPECT_EQ(std::get<std::string>(found[0]), "Jmeno 4");
  // The second result keeps its numeric type, read as a double.
  EXPECT_EQ(std::get<double>(found[1]), 4.5);
  // Lookup leaves the cursor on the record it found, so Next continues from record 4.
  EXPECT_EQ(t->RecNo(), 4);
  t->Next();
  EXPECT_EQ(t->RecNo(), 5);
  // Not found: nothing, and the record stays.
  EXPECT_TRUE(t->Lookup("id", 40, "JMENO").empty());
  EXPECT_EQ(t->RecNo(), 5);
  // An unknown result field raises, and the current record does not change.
  EXPECT_EQ(ErrorOf([&] { t->Lookup("id", 1, "JMENO;NIC"); }), "DbfZa: Field 'NIC' not found");
  EXPECT_EQ(t->RecNo(), 5);
}

TEST_F(DatasetTest, FilterShowsMatchingRecordsAndKeepsItsOldTextOnError) {
  CreateZaci("ZACI.DBF", 6);
  auto t = Table("ZACI.DBF");
  t->Open();
  t->SetRecNo(4);
  t->SetFilter("(ID>2)AND(ID<6)");
  t->SetFiltered(true);
  // Applying a filter moves to the first record that passes it, even though record 4 also passes.
  EXPECT_EQ(t->FieldByName("ID").AsInteger(), 3);  // a new filter moves to the first record
  EXPECT_EQ(Ids(*t), (std::vector<int>{3, 4, 5}));
  // RecordCount ignores the filter and still counts all six records.
  EXPECT_EQ(t->RecordCount(), 6);

  // A filter text that cannot be parsed raises, and the previous text and its effect remain.
  EXPECT_EQ(ErrorOf([&] { t->SetFilter("(ID>"); }), "Invalid filter expression.");
  EXPECT_EQ(t->Filter(), "(ID>2)AND(ID<6)");
  EXPECT_EQ(Ids(*t), (std::vector<int>{3, 4, 5}));

  EXPECT_TRUE(t->FindLast());
  EXPECT_EQ(t->FieldByName("ID").AsInteger(), 5);
  EXPECT_TRUE(t->FindPrior());
  EXPECT_EQ(t->FieldByName("ID").AsInteger(), 4);
  EXPECT_TRUE(t->FindFirst());
  // FindPrior from the first matching record fails and clears Found.
  EXPECT_FALSE(t->FindPrior());
  EXPECT_FALSE(t->Found());

  t->SetFiltered(false);
  EXPECT_EQ(Ids(*t).size(), 6u);
  t->Close();

  t->SetFilter("(ID>");
  t->SetFiltered(true);
  // A bad filter set while closed is caught only when the table opens, and the table stays closed.
  EXPECT_EQ(ErrorOf([&] { t->Open(); }), "Invalid filter expression.");
  EXPECT_FALSE(t->Active());
}

TEST_F(DatasetTest, FilterComparesTextWithWildcards) {
  CreateZaci("ZACI.DBF", 12);
  auto t = Table("ZACI.DBF");
  t->SetFilter("JMENO='jmeno 1*'");
  t->SetFiltered(true);
  t->Open();
  // The stored names begin with an upper-case J, so a case-sensitive comparison matches none.
  EXPECT_TRUE(Ids(*t).empty());
  t->SetFilterOptions(foCaseInsensitive);
  // With case ignored, the trailing asterisk matches "Jmeno 1" and "Jmeno 10" to "Jmeno 12".
  EXPECT_EQ(Ids(*t), (std::vector<int>{1, 10, 11, 12}));
  t->SetFilterOptions(foCaseInsensitive | foNoPartialCompare);
  // foNoPartialCompare turns the asterisk into a plain character, which no name contains.
  EXPECT_TRUE(Ids(*t).empty());
}

// ---- fields and definitions

TEST_F(DatasetTest, DuplicateFieldNamesGetACounter) {
  auto t = Table("DUP.DBF");
  t->FieldDefs().Add("NAME", ftString, 5);
  t->FieldDefs().Add("NAMX", ftString, 5);
  t->FieldDefs().Add("NAMY", ftString, 5);
  t->CreateTable();
  // Rename the other two descriptors, as a file written elsewhere may have them.
  Bytes bytes = ReadBytes(t->TablePath().string());
  // Each field descriptor is 32 bytes after the 32-byte file header, with the name at its start,
  // so index 3 is the fourth letter of the second and third names; NAMX and NAMY both become NAME.
  bytes[32 + 32 + 3] = 'E';
  bytes[32 + 64 + 3] = 'E';
  WriteBytes(t->TablePath().string(), bytes);
  t->Open();
  ASSERT_EQ(t->FieldCount(), 3);
  EXPECT_EQ(t->Fields(0).FieldName(), "NAME");
  // Repeated names get a suffix counting from 1 in descriptor order, and the first keeps its plain
  // name.
  EXPECT_EQ(t->Fields(1).FieldName(), "NAME_1");
  EXPECT_EQ(t->Fields(2).FieldName(), "NAME_2");
  // FieldByName finds the renamed field regardless of case.
  EXPECT_EQ(&t->FieldByName("name_1"), &t->Fields(1));
  EXPECT_EQ(ErrorOf([&] { t->FieldByName("NAME_3"); }), "DbfZa: Field 'NAME_3' not found");
}

TEST_F(DatasetTest, CreateTableRefusesBadDefinitionsBeforeTouchingTheFile) {
  CreateZaci("ZACI.DBF", 3);
  auto t = Table("ZACI.DBF");
  // The existing file's bytes are kept so that each refused CreateTable can be shown to leave it
  // untouched.
  const Bytes before = ReadBytes(t->TablePath().string());
  struct Case {
    const char* what;
    std::function<void(TFieldDefs&)> define;
    const char* message;
  } cases[] = {
      {"type", [](TFieldDefs& d) { d.Add("A", ftFMTBcd, 10); }, "DbfZa: Invalid field type"},
      {"unknown", [](TFieldDefs& d) { d.Add("A", ftUnknown, 10); }, "DbfZa: Invalid field type"},
      {"same name", [](TFieldDefs& d) { d.Add("ID", ftString, 3); d.Add("id", ftString, 3); },
       "DbfZa: Duplicate field name 'id'"},
      {"same first ten", [](TFieldDefs& d) { d.Add("POZNAMKA_01", ftString, 3); d.Add("POZNAMKA_02", ftString, 3); },
       "DbfZa: Duplicate field name 'POZNAMKA_02'"},
      {"no name", [](TFieldDefs& d) { d.Add("", ftString, 3); }, "DbfZa: Invalid field name ''"},
      {"no size", [](TFieldDefs& d) { d.Add("A", ftString, 0); }, "DbfZa: Invalid field size of 'A'"},
      {"too long", [](TFieldDefs& d) { d.Add("A", ftString, 300); }, "DbfZa: Invalid field size of 'A'"},
  };
  for (const Case& c : cases) {
    t->FieldDefs().Clear();
    // Every case starts from one valid definition, so the error comes from the definitions the
    // case adds.
    t->FieldDefs().Add("OK", ftString, 5);
    c.define(t->FieldDefs());
    EXPECT_EQ(ErrorOf([&] { t->CreateTable(); }), c.message) << c.what;
    // Each refusal happens before the file is opened for writing, so the bytes are unchanged.
    EXPECT_EQ(ReadBytes(t->TablePath().string()), before) << c.what;
  }
  // A hidden definition is left out, whatever it holds.
  t->FieldDefs().Clear();
  t->FieldDefs().Add("OK", ftString, 5);
  // The ftFMTBcd type would be refused above, but a hidden definition is skipped before any check.
  t->FieldDefs().Add("SKRYTE", ftFMTBcd, 5).Hidden = true;
  t->CreateTable();
  t->Open();
  EXPECT_EQ(t->FieldCount(), 1);
}

TEST_F(DatasetTest, AScratchTableTakesTheDefinitionsOfAnother) {
  CreateZaci("ZACI.DBF", 1);
  auto zaci = Table("ZACI.DBF");
  zaci->Open();
  auto pom = Table("pomzaci.dbf", "Dbf2pom");
  // Copying the open table's FieldDefs gives the new table the same four columns, sizes and types.
  pom->FieldDefs() = zaci->FieldDefs();
  pom->CreateTable();
  pom->Open();
  ASSERT_EQ(pom->FieldCount(), 4);
  EXPECT_EQ(pom->Fields(1).FieldName(), "JMENO");
  EXPECT_EQ(pom->Fields(1).Size(), 30);
  EXPECT_EQ(pom->Fields(3).DataType(), ftFloat);
}

TEST_F(DatasetTest, FieldValuesConvertBetweenTypes) {
  auto t = Table("TYPY.DBF");
  t->FieldDefs().AddNumeric("CISLO", 8, 2);
  t->FieldDefs().Add("TEXT", ftString, 10);
  t->FieldDefs().Add("DATUM", ftDate);
  t->FieldDefs().Add("PRAVDA", ftBoolean);
  t->CreateTable();
  t->Open();
  t->Append();
  // The decimal separator here is a comma, and the text is parsed as a number for the numeric
  // field.
  t->FieldByName("cislo").SetAsString("12,5");
  t->FieldByName("text").SetAsInteger(42);
  t->FieldByName("datum").SetAsString("05.03.2024");
  t->FieldByName("pravda").SetAsBoolean(true);
  t->Post();
  EXPECT_EQ(t->FieldByName("CISLO").AsString(), "12,5");
  // 12.5 reads as the integer 13, rounded half away from zero.
  EXPECT_EQ(t->FieldByName("CISLO").AsInteger(), 13);
  EXPECT_DOUBLE_EQ(t->FieldByName("CISLO").AsFloat(), 12.5);
  EXPECT_EQ(t->FieldByName("TEXT").AsInteger(), 42);
  EXPECT_EQ(t->FieldByName("DATUM").AsDateTime(), EncodeDate(2024, 3, 5));
  EXPECT_EQ(t->FieldByName("DATUM").AsString(), "05.03.2024");
  EXPECT_EQ(t->FieldByName("PRAVDA").AsString(), "True");
  EXPECT_TRUE(t->FieldByName("PRAVDA").AsBoolean());

  t->Edit();
  // Text that is not a number raises the conversion error naming the field.
  EXPECT_EQ(ErrorOf([&] { t->FieldByName("CISLO").SetAsString("dvanact"); }),
            "'dvanact' is not a valid floating point value for field 'CISLO'");
  t->FieldByName("DATUM").Clear();
  // An empty string stored into a text field makes it null.
  t->FieldByName("TEXT").SetAsString("");
  t->Post();
  EXPECT_TRUE(t->FieldByName("DATUM").IsNull());
  EXPECT_EQ(t->FieldByName("DATUM").AsDateTime(), TDateTime());
  EXPECT_TRUE(t->FieldByName("TEXT").IsNull());
  // After Post the table is back in browse mode, so setting a field raises.
  EXPECT_EQ(ErrorOf([&] { t->FieldByName("TEXT").SetAsString("x"); }), "DbfZa: Dataset not in edit or insert mode");
}

TEST_F(DatasetTest, FieldNamesCompareByTheCaseRulesOfCzechLetters) {
  const std::string capitals = "\xC8\xCDSLO";   // ČÍSLO
  const std::string small = "\xE8\xED" "slo";  // číslo
  auto t = Table("NAZVY.DBF");
  t->FieldDefs().Add(capitals, ftString, 5);
  // IndexOf matches the lower-case name to the upper-case definition, folding the cp1250 accented
  // letters as well.
  EXPECT_EQ(t->FieldDefs().IndexOf(small), 0);
  t->FieldDefs().Add(small, ftString, 5);
  // The same folding makes the two definitions duplicates when the table is created.
  EXPECT_EQ(ErrorOf([&] { t->CreateTable(); }), "DbfZa: Duplicate field name '" + small + "'");
  t->FieldDefs().Clear();
  t->FieldDefs().Add(capitals, ftString, 5);
  t->CreateTable();
  t->Open();
  t->AppendRecord({Variant("abc")});
  EXPECT_EQ(t->FieldByName(small).AsString(), "abc");
  t->Close();
  ::jidelna::test::Table engine(t->TablePath().string(), true, false);
  ASSERT_EQ(engine.OpenResult(), 0);
  ASSERT_NE(engine.H()->Header()->FindField(small), nullptr);
  EXPECT_EQ(engine.H()->Header()->FindField(small)->GetName(), capitals);
}

TEST_F(DatasetTest, ADateFieldHoldingNoSuchDayHasNoValueAndIsNotNull) {
  auto t = Table("DNY.DBF");
  t->FieldDefs().Add("DATUM", ftDate);
  t->CreateTable();
  t->Open();
  for (const char* date : {"20240229", "20240230", ""}) {
    t->Append();
    // All three rows start from the same valid date or a blank; the second is corrupted on disk
    // below.
    if (*date) t->FieldByName("DATUM").SetAsDateTime(EncodeDate(2024, 2, 29));
    t->Post();
  }
  t->Close();
  const std::string path = t->TablePath().string();
  Bytes bytes = ReadBytes(path);
  // Each record here is 1 + 8 = 9 bytes, so the second record starts 9 bytes after the header, and
  // +1 skips its deletion flag.
  const size_t second = (bytes[8] | bytes[9] << 8) + 9 + 1;  // the second record's field
  std::memcpy(bytes.data() + second, "20240230", 8);
  WriteBytes(path, bytes);

  t->Open();
  struct Read {
    bool isNull;
    std::string text;
    TDateTime date;
  };
  std::vector<Read> read;
  for (t->First(); !t->Eof(); t->Next()) {
    const TField& f = t->FieldByName("DATUM");
    read.push_back({f.IsNull(), f.AsString(), f.AsDateTime()});
  }
  ASSERT_EQ(read.size(), 3u);
  EXPECT_FALSE(read[0].isNull);
  EXPECT_EQ(read[0].text, "29.02.2024");
  // A date that does not exist is not null, yet it reads as empty text and the zero TDateTime.
  EXPECT_FALSE(read[1].isNull) << "no such day";
  EXPECT_EQ(read[1].text, "");
  EXPECT_EQ(read[1].date, TDateTime());
  // An all-blank date field is null.
  EXPECT_TRUE(read[2].isNull) << "blank";
}

TEST_F(DatasetTest, TextFieldsKeepCp1250Bytes) {
  CreateZaci("ZACI.DBF", 1);
  auto t = Table("ZACI.DBF");
  t->Open();
  const std::string name = "\x8E" "e\x9A" "li\xE8" "ka \x8A\xF9";  // cp1250
  t->Edit();
  t->FieldByName("JMENO").SetAsString(name);
  t->Post();
  t->Close();
  t->Open();
  // The cp1250 bytes survive a write and a reopen unchanged, with no conversion of their own.
  EXPECT_EQ(t->FieldByName("JMENO").AsString(), name);
}

TEST_F(DatasetTest, AmountsAreExactAndMustFitTheirField) {
  auto t = Table("PLATBY.DBF");
  t->FieldDefs().AddNumeric("CASTKA", 8, 2);
  t->FieldDefs().AddNumeric("CELE", 5, 0);
  t->FieldDefs().AddNumeric("PODIL", 8, 3);
  t->CreateTable();
  t->Open();
  t->Append();
  // 123456 hellers is 1234.56, which fits the 8-wide field with two decimals exactly.
  t->FieldByName("CASTKA").SetAsMoney(Money::FromHellers(123456));
  t->FieldByName("CELE").SetAsMoney(Money::FromHellers(-1250));
  t->FieldByName("PODIL").SetAsMoney(Money::FromHellers(5));
  t->Post();
  EXPECT_EQ(t->FieldByName("CASTKA").AsMoney(), Money::FromHellers(123456));
  // -12.50 with no decimals rounds half away from zero to -13, which reads back as -1300 hellers.
  EXPECT_EQ(t->FieldByName("CELE").AsMoney(), Money::FromHellers(-1300));  // half away from zero
  // Five hellers stored with three decimals read back with a comma and trailing zeros trimmed.
  EXPECT_EQ(t->FieldByName("PODIL").AsString(), "0,05");
  const Bytes bytes = ReadBytes(t->TablePath().string());
  // The 21 record bytes (8 + 5 + 8) sit just before the file's last byte, which is the end-of-file
  // marker, and the file stores a point as the separator.
  const std::string record(bytes.end() - 1 - 21, bytes.end() - 1);
  EXPECT_EQ(record, " 1234.56  -13   0.050");

  // Too wide for the field: refused, nothing changes.
  t->Edit();
  // 100000 crowns needs nine characters with its decimals, more than the field's eight.
  EXPECT_NE(ErrorOf([&] { t->FieldByName("CASTKA").SetAsMoney(Money::FromCrowns(100000)); }), "");
  EXPECT_NE(ErrorOf([&] { t->FieldByName("CELE").SetAsInteger(123456); }), "");
  // -99999 needs six characters with the sign, one more than the field holds, while 99999 below
  // fits in five.
  EXPECT_NE(ErrorOf([&] { t->FieldByName("CELE").SetAsFloat(-99999.0); }), "");
  t->FieldByName("CELE").SetAsFloat(99999.0);
  t->Post();
  // The refused values left nothing behind: the amount is still the one posted before.
  EXPECT_EQ(t->FieldByName("CASTKA").AsMoney(), Money::FromHellers(123456));
  EXPECT_EQ(t->FieldByName("CELE").AsInteger(), 99999);
}

TEST_F(DatasetTest, AnAmountIsReadFromTheStoredText) {
  auto t = Table("PLATBY.DBF");
  t->FieldDefs().AddNumeric("CASTKA", 10, 3);
  t->CreateTable();
  t->Open();
  t->AppendRecord({Variant(0.0)});
  t->Close();
  const std::string path = t->TablePath().string();
  Bytes bytes = ReadBytes(path);
  // The single record's field starts right after its deletion flag, at headerLength + 1.
  const int headerLength = bytes[8] | (bytes[9] << 8);
  struct Case {
    const char* stored;
    int64_t hellers;
  } cases[] = {{"  2675.005", 267501}, {"   -0.125 ", -13}, {"          ", 0}, {" 9999999.9", 999999990},
               {"     12,50", 1250},   {"12.50     ", 1250}};
  for (const Case& c : cases) {
    std::copy(c.stored, c.stored + 10, bytes.begin() + headerLength + 1);
    WriteBytes(path, bytes);
    t->Open();
    // The same number as an amount, as a float, and for the filter.
    EXPECT_EQ(t->FieldByName("CASTKA").AsMoney(), Money::FromHellers(c.hellers)) << c.stored;
    EXPECT_EQ(Money::FromDouble(t->FieldByName("CASTKA").AsFloat()), Money::FromHellers(c.hellers)) << c.stored;
    t->SetFilter("castka<>0");
    t->SetFiltered(true);
    const bool blank = std::string(c.stored).find_first_not_of(' ') == std::string::npos;
    // The filter keeps the record when the value is nonzero, and also when the field is blank,
    // because blank is NULL and NULL<>0 holds.
    EXPECT_EQ(!t->IsEmpty(), c.hellers != 0 || blank) << c.stored << " (a blank field is NULL, and NULL<>0)";
    t->SetFiltered(false);
    t->Close();
  }
  // Text that is no number: the filter sees 0, an amount is refused rather than taken as 0.
  std::copy("**********", "**********" + 10, bytes.begin() + headerLength + 1);
  WriteBytes(path, bytes);
  t->Open();
  // The filter's reading of unparsable text is 0, while AsMoney below raises instead of returning
  // 0.
  EXPECT_EQ(t->FieldByName("CASTKA").AsFloat(), 0.0);
  EXPECT_EQ(ErrorOf([&] { t->FieldByName("CASTKA").AsMoney(); }),
            "DbfZa: '**********' in field 'CASTKA' is not an amount");
}

TEST_F(DatasetTest, CalculatedFieldsFollowTheRecord) {
  CreateZaci("ZACI.DBF", 3);
  auto t = Table("ZACI.DBF");
  t->AddCalculatedField("POPIS", ftString, 40);
  // The handler runs whenever the record's values change, so POPIS always mirrors JMENO and TRIDA.
  t->OnCalcFields = [](TDataSet& d) {
    d.FieldByName("POPIS").SetAsString(d.FieldByName("JMENO").AsString() + " # " + d.FieldByName("TRIDA").AsString());
  };
  t->Open();
  t->SetRecNo(2);
  EXPECT_EQ(t->FieldByName("POPIS").AsString(), "Jmeno 2 # 1A");
  t->Edit();
  t->FieldByName("TRIDA").SetAsString("2B");
  // Setting TRIDA during an edit recomputes POPIS at once, before any Post.
  EXPECT_EQ(t->FieldByName("POPIS").AsString(), "Jmeno 2 # 2B");
  t->Cancel();
  // Cancel restores the stored TRIDA, and POPIS follows it.
  EXPECT_EQ(t->FieldByName("POPIS").AsString(), "Jmeno 2 # 1A");
  // Lookup computes the calculated field for the record it finds.
  EXPECT_EQ(std::get<std::string>(t->Lookup("id", {Variant(3)}, "POPIS").at(0)), "Jmeno 3 # 1A");
}

TEST_F(DatasetTest, MemosAreReadAndWritesToThemAreDropped) {
  auto t = Table("POZN.DBF");
  t->FieldDefs().Add("JMENO", ftString, 10);
  t->FieldDefs().Add("POZNAMKA", ftMemo, 10);
  t->CreateTable();
  t->Open();
  t->AppendRecord({Variant("Novak")});
  t->Close();
  // Point the record's memo field at block 1 of a memo file with 512-byte blocks.
  const std::string path = t->TablePath().string();
  Bytes table = ReadBytes(path);
  const int headerLength = table[8] | (table[9] << 8);
  const std::string block = "         1";
  // JMENO is 10 wide, so the memo field starts at 1 + 10 = 11 bytes into the record, and it holds
  // the block number right-aligned.
  std::copy(block.begin(), block.end(), table.begin() + headerLength + 11);
  WriteBytes(path, table);
  const std::string text = "Dieta bez lepku";
  Bytes memo(512, 0);
  // Bytes 20–21 hold the block size little-endian, 0x0200 = 512.
  memo[20] = 0x00;
  memo[21] = 0x02;
  // The block starts with a marker and a length that counts its own 8 header bytes: 15 characters
  // of text plus 8 gives 23.
  Append(memo, Bytes{0xFF, 0xFF, 0x08, 0x00, static_cast<uint8_t>(text.size() + 8), 0, 0, 0});
  Append(memo, text);
  memo.resize(1024, 0);
  const std::string memoPath = path.substr(0, path.size() - 4) + ".dbt";
  WriteBytes(memoPath, memo);

  t->Open();
  TField& field = t->FieldByName("POZNAMKA");
  EXPECT_EQ(field.AsString(), text);
  {
    auto stream = t->CreateBlobStream(field, bmRead);
    EXPECT_EQ(stream->Size(), static_cast<int64_t>(text.size()));
    // Offset 6 in "Dieta bez lepku" is the start of "bez".
    stream->Seek(6, TBlobStream::FromBeginning);
    char buf[4] = {};
    EXPECT_EQ(stream->Read(buf, 3), 3);
    EXPECT_EQ(std::string(buf, 3), "bez");
  }
  // A write stream needs edit or insert mode, like setting any field.
  EXPECT_EQ(ErrorOf([&] { t->CreateBlobStream(field, bmWrite); }), "DbfZa: Dataset not in edit or insert mode");
  t->Edit();
  {
    auto stream = t->CreateBlobStream(field, bmWrite);
    EXPECT_EQ(stream->Write("Jina", 4), 4);
  }
  // A write to the stream marks the record as modified, but Post does not store the new text.
  EXPECT_TRUE(t->Modified());
  t->Post();
  EXPECT_EQ(field.AsString(), text);
  // The memo file is still byte for byte what was written above.
  EXPECT_EQ(ReadBytes(memoPath), memo);
}

TEST_F(DatasetTest, TheCodePageTranslatesTextOfAnOpenTable) {
  CreateZaci("ZACI.DBF", 1);
  auto t = Table("ZACI.DBF");
  t->Open();
  t->Edit();
  t->FieldByName("JMENO").SetAsString("\x9F");
  t->Post();
  // Changing the code page of an open table changes how the stored byte is read, without rewriting
  // it.
  t->SetCodePage(dBASE_CSY_cp852);
  EXPECT_EQ(t->FieldByName("JMENO").AsString(), "c");
  t->SetCodePage(ascii_ANSI);
  // Going back to ascii_ANSI gives the original byte again, so the translation happens only when
  // reading.
  EXPECT_EQ(t->FieldByName("JMENO").AsString(), "\x9F");
}

TEST_F(DatasetTest, ReadingFromTheRecordGivesWhatTheFieldGives) {
  // Stored forms of a text, a flag, a number, an amount and a date, each read both ways, under both code pages.
  auto t = Table("ZACI.DBF");
  t->FieldDefs().Add("JMENO", ftString, 12);
  t->FieldDefs().Add("FLAG", ftString, 1);
  t->FieldDefs().AddNumeric("ID", 5, 0);
  t->FieldDefs().AddNumeric("CASTKA", 8, 2);
  t->FieldDefs().Add("DATUM", ftDate);
  t->CreateTable();
  t->Open();
  using namespace std::string_literals;
  // JMENO, FLAG, ID, CASTKA, DATUM as stored, each as wide as its field.
  const std::vector<std::vector<std::string>> stored = {
      {"Nov\xE1k       ", "A", "    7", "  125.50", "20240229"},  // cp1250 text with trailing blanks
      {"  Jan Eva   ", "\0"s, "   -3", "    0.00", "20240230"},    // leading blanks, a NUL flag, no such day
      {"            ", " ", "     ", "        ", "        "},       // all blank: null
      {"\0abc        "s, "x", " 1x5 ", "  ab.cd ", "2024xx01"},    // a NUL first; letters in numbers and a date
      {"a\tb\t        ", "\t", "12345", "99999.99", "        "},
  };
  // Each appended record is a placeholder whose bytes are overwritten by the stored forms below.
  for (size_t i = 0; i < stored.size(); ++i) t->AppendRecord({Variant("x")});
  t->Close();
  const std::string path = t->TablePath().string();
  Bytes bytes = ReadBytes(path);
  const size_t headerLength = bytes[8] | bytes[9] << 8, recordLength = bytes[10] | bytes[11] << 8;
  for (size_t i = 0; i < stored.size(); ++i) {
    std::string record;
    for (const std::string& field : stored[i]) record += field;
    // The five widths add up to 12 + 1 + 5 + 8 + 8 = 34, which must be the record length minus the
    // deletion flag.
    ASSERT_EQ(record.size(), recordLength - 1);
    std::memcpy(bytes.data() + headerLength + i * recordLength + 1, record.data(), record.size());
  }
  WriteBytes(path, bytes);

  for (CP_TYPE codePage : {ascii_ANSI, dBASE_CSY_cp852}) {
    t->SetCodePage(codePage);
    t->Open();
    int record = 0;
    for (t->First(); !t->Eof(); t->Next(), ++record) {
      for (int i = 0; i < t->FieldCount(); ++i) {
        const TField& f = t->Fields(i);
        const std::string where = "record " + std::to_string(record) + " " + f.FieldName();
        // FieldIsNull and FieldText read the record directly and must agree with the TField's
        // IsNull and AsString in every case.
        EXPECT_EQ(t->FieldIsNull(f), f.IsNull()) << where;
        const std::optional<std::string_view> text = t->FieldText(f);
        EXPECT_EQ(text.has_value(), !f.IsNull()) << where;
        EXPECT_EQ(std::string(text.value_or("")), f.AsString()) << where;
      }
    }
    EXPECT_EQ(record, static_cast<int>(stored.size()));
    t->Close();
  }
}

// ---- events and observers

class Recorder : public TDataSetObserver {
 public:
  void DataSetChanged(TDataSet&) override { log.push_back("changed"); }
  void DataSetScrolled(TDataSet&) override { log.push_back("scrolled"); }
  void RecordChanged(TDataSet&, const TField* f) override { log.push_back("record " + (f ? f->FieldName() : "")); }
  void StateChanged(TDataSet& d) override { log.push_back("state " + std::to_string(d.State())); }
  std::vector<std::string> log;
};

TEST_F(DatasetTest, ObserversHearOfEveryChange) {
  CreateZaci("ZACI.DBF", 3);
  auto t = Table("ZACI.DBF");
  Recorder r;
  t->AddObserver(&r);
  std::vector<std::string> events;
  t->BeforePost = [&](TDataSet& d) { events.push_back("BeforePost " + d.FieldByName("JMENO").AsString()); };
  t->AfterPost = [&](TDataSet&) { events.push_back("AfterPost"); };
  t->Open();
  t->Next();
  t->Edit();
  t->FieldByName("JMENO").SetAsString("X");
  t->Post();
  // In order: Open, its refresh and scroll, Edit, a change with no field, the JMENO change, then
  // Post and its refresh.
  EXPECT_EQ(r.log, (std::vector<std::string>{"state 1", "changed", "scrolled", "state 2", "record ", "record JMENO",
                                             "state 1", "changed"}));
  // BeforePost sees the new value before it is written.
  EXPECT_EQ(events, (std::vector<std::string>{"BeforePost X", "AfterPost"}));

  r.log.clear();
  // With controls disabled the observer hears nothing while the loop moves through every record.
  t->DisableControls();
  for (t->First(); !t->Eof(); t->Next()) {
  }
  EXPECT_TRUE(r.log.empty());
  t->EnableControls();
  // Enabling controls again sends one refresh in place of the suppressed scrolls.
  EXPECT_EQ(r.log, (std::vector<std::string>{"changed"}));
  t->RemoveObserver(&r);
}

TEST_F(DatasetTest, APostErrorLeavesTheEditOpenAndItsEventDecides) {
  CreateZaci("ZACI.DBF", 1);
  FailingFileSystem fs(PosixFileSystem());
  ScopedFileSystem scope(fs);
  auto t = Table("ZACI.DBF");
  t->Open();
  t->Edit();
  t->FieldByName("JMENO").SetAsString("X");

  // The next single write fails, so the first Post raises and the edit stays open.
  fs.FailWrite(1);
  EXPECT_EQ(ErrorOf([&] { t->Post(); }), "Cannot write file");
  EXPECT_EQ(t->State(), dsEdit);

  int calls = 0;
  t->OnPostError = [&](TDataSet&, const EDatabaseError&, TDataAction& action) {
    // The first failure retries and a later one aborts, so the count decides what each failure
    // does.
    action = ++calls == 1 ? daRetry : daAbort;
  };
  fs.FailWrite(1);
  // The write fails once, the handler asks for a retry, and the second write succeeds.
  t->Post();  // fails once, the retry writes
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(t->State(), dsBrowse);

  t->Edit();
  t->FieldByName("JMENO").SetAsString("Y");
  // Starting from 1, the next failure takes the count to 2 and the handler aborts.
  calls = 1;
  fs.FailWrite(1);
  // An aborted Post raises EAbort and still leaves the edit open.
  EXPECT_THROW(t->Post(), EAbort);
  EXPECT_EQ(t->State(), dsEdit);
  t->Cancel();
  t->Close();
  t->Open();
  // Only the retried Post reached the file, so the reopened record shows "X", not "Y".
  EXPECT_EQ(t->FieldByName("JMENO").AsString(), "X");
}

// A write that the disk refuses raises the engine's message, and the error names the table's file and
// what the write was, for the windows to say in Czech.
TEST_F(DatasetTest, AFailedWriteNamesItsTableAndItsKind) {
  struct Case {
    const char* name;
    TableWrite write;
    std::function<void(TDsDbfTable&)> act;
  } cases[] = {
      {"append", TableWrite::Append, [](TDsDbfTable& t) { t.AppendRecord({Variant(9)}); }},
      {"edit", TableWrite::Update,
       [](TDsDbfTable& t) {
         t.Edit();
         t.FieldByName("JMENO").SetAsString("X");
         t.Post();
       }},
      {"delete", TableWrite::Delete, [](TDsDbfTable& t) { t.Delete(); }},
      {"pack", TableWrite::Pack, [](TDsDbfTable& t) { t.PackTable(); }},
      {"empty", TableWrite::Empty, [](TDsDbfTable& t) { t.EmptyTable(); }},
      {"record writer", TableWrite::Update,
       [](TDsDbfTable& t) {
         // TDbfRecordWriter writes a record outside the edit cycle, and its failure is reported as
         // an update.
         TDbfRecordWriter writer(t);
         writer.Rewrite();
         writer.Set(t.FieldByName("ID"), Variant(7));
         writer.Finish();
       }},
      {"create", TableWrite::Create,
       [](TDsDbfTable& t) {
         // The table is closed first, then created anew over the same file, so the failing write
         // is the creation.
         t.Close();
         t.CreateTable();
       }},
  };
  FailingFileSystem fs(PosixFileSystem());
  ScopedFileSystem scope(fs);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case recreates the table, because an earlier case may have changed or emptied it.
    CreateZaci("ZACI.DBF", 2);
    auto t = Table("ZACI.DBF");
    // Exclusive access lets PackTable and EmptyTable reach their writes instead of being refused
    // as busy.
    t->SetExclusive(true);
    t->Open();
    fs.FailWrite(1);
    try {
      c.act(*t);
      ADD_FAILURE() << "no error";
    } catch (const EDatabaseError& error) {
      EXPECT_STREQ(error.what(), "Cannot write file");
      EXPECT_EQ(error.Code(), DBF_CANNOT_WRITE);
      EXPECT_EQ(error.Table(), t->TablePath().string());
      EXPECT_EQ(error.Write(), c.write);
    }
    // Failing writes are turned off before clean-up, so Cancel and Close do not trip over them.
    fs.FailWrite(0);
    // A failed Post or Append can leave an edit or insert pending, which must be cancelled before
    // closing.
    if (t->Active() && t->State() != dsBrowse) t->Cancel();
    t->Close();
  }
  // An open that fails carries its file too, and that it was an open.
  auto t = Table("MISSING.DBF");
  try {
    t->Open();
    ADD_FAILURE() << "no error";
  } catch (const EDatabaseError& error) {
    EXPECT_STREQ(error.what(), "Cannot open file");
    EXPECT_EQ(error.Table(), t->TablePath().string());
    // A failed open is tagged TableWrite::Open, so callers can tell it from the write kinds above.
    EXPECT_EQ(error.Write(), TableWrite::Open);
  }
}

}  // namespace
}  // namespace jidelna::test

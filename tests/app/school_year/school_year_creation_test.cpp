// Founding a new school year from a model year: the three ways of clearing the copy, the progress, and
// failures that must leave no year behind.
#include "app/school_year/school_year_creation.h"

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <sstream>

#include "app/school_year/school_year.h"
#include "dbf/file_io.h"
#include "dbf/paths.h"
#include "platform/progress.h"
#include "tests/app/school_year/school_year_fixture.h"

namespace jidelna {
namespace {

using namespace testing_school_year;

// A file of a data directory, found whatever the case of its name.
fs::path FileIn(const std::string& directory, const std::string& name) { return LocalPath(directory + "\\" + name); }

// Reads the whole file in binary mode, so the tests can compare a copied table with its model byte
// for byte, header included.
std::string ReadBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

// The file system that refuses to give a folder its final name.
class FolderRenameRefused : public ForwardingFileSystem {
 public:
  // Opening goes straight to a fresh PosixFileSystem, so every table opens as usual and only
  // Rename behaves differently.
  std::unique_ptr<File> Open(const std::string& path, FileAccess access, FileLock lock,
                             FileOpenStatus& status) override {
    return PosixFileSystem().Open(path, access, lock, status);
  }
  bool Rename(const std::string& from, const std::string& to) override {
    // Only a rename whose source is a directory is refused. File renames inside the work folder
    // still succeed, so creation runs to the end and fails only when the finished work folder is
    // given the year's name.
    return !fs::is_directory(from) && PosixFileSystem().Rename(from, to);
  }
};

// Each test runs with a fresh program folder as its working directory, holding the model year
// data20082009 that FillModel fills.
class CreationTest : public ProgramFolderTest {
 protected:
  // The model year is always 2008-2009. With the default new year the result lands in
  // data20092010. Progress goes into the steps and items members, which keep their positions
  // across calls until a test resets them.
  NewYearOutcome Create(NewYearKind kind, int mealKinds = 1, const std::string& newYear = "2009-2010") {
    NewYearRequest request;
    request.newYear = newYear;
    request.modelYear = "2008-2009";
    request.kind = kind;
    request.mealKinds = mealKinds;
    return CreateSchoolYear(request, steps, items);
  }
  // Portion prices of kinds 1-5 per class, in hellers.
  std::map<std::string, std::vector<int64_t>> ClassPrices() {
    // Maps each class of the model's price table to five prices, where index k-1 holds meal kind
    // k: SAZBA is kind 1 and SAZBA2..SAZBA5 are kinds 2 to 5.
    std::map<std::string, std::vector<int64_t>> prices;
    ForEachRow(kModel, CanteenTable::Ceny, [&](TDsDbfTable& t) {
      std::vector<int64_t>& row = prices[t.FieldByName("TRIDA").AsString()];
      row.push_back(t.FieldByName("SAZBA").AsMoney().Hellers());
      for (int k = 2; k <= 5; ++k) row.push_back(t.FieldByName("SAZBA" + std::to_string(k)).AsMoney().Hellers());
    });
    return prices;
  }
  // Record numbers start at 1, so record 1 is the first row of the table. The database and table
  // are locals, so the edited table is closed again before the test runs a creation.
  void EditModelRow(CanteenTable table, int recNo, const std::function<void(TDsDbfTable&)>& edit) {
    TDsDatabase db;
    db.SetDatabaseName(kModel);
    TDsDbfTable t;
    t.SetDatabase(&db);
    t.SetTableName(TableFileName(table));
    t.Open();
    t.SetRecNo(recNo);
    t.Edit();
    edit(t);
    t.Post();
  }

  // The outer bar: step positions out of a maximum of 100.
  RecordedProgress steps;
  // The inner bar: it counts files first, then counts records again from 1.
  RecordedProgress items;
};

TEST_F(CreationTest, DinersFromModelRebuildsTwelveMonthRowsPerKindAndOnePermanentRowPerKind) {
  // Ten diners with three meal kinds give 10 x 3 x 12 = 360 month rows and 10 x 3 = 30 permanent
  // rows.
  FillModel(10, 3);
  // A snapshot taken before the run, so the test can show that rebuilding the rows leaves the
  // model's JIDLO.DBF untouched.
  const std::string modelJidlo = ReadBytes(FileIn(kModel, "JIDLO.DBF"));
  NewYearOutcome outcome = Create(NewYearKind::DinersFromModel, 3, "2013-2014");
  ASSERT_EQ(outcome.result, NewYearResult::Created) << outcome.message;
  // The directory name is "data" followed by the digits of both calendar years, with a trailing
  // backslash.
  EXPECT_EQ(outcome.directory, "data20132014\\");
  EXPECT_TRUE(outcome.dinersWithoutPrices.empty());
  const std::string year = "data20132014";
  EXPECT_EQ(CountRows(year, CanteenTable::Jidlo), 360);
  EXPECT_EQ(CountRows(year, CanteenTable::Neprit), 30);
  EXPECT_EQ(ReadBytes(FileIn(year, "ZACI.DBF")), ReadBytes(FileIn(kModel, "ZACI.DBF")));
  EXPECT_EQ(ReadBytes(FileIn(kModel, "JIDLO.DBF")), modelJidlo);

  std::map<int, std::string> classOf;
  ForEachRow(year, CanteenTable::Zaci, [&](TDsDbfTable& t) {
    classOf[t.FieldByName("ID").AsInteger()] = t.FieldByName("TRIDA").AsString();
  });
  const auto prices = ClassPrices();
  // Per diner and kind, the months 9..12 and 1..8; September in the new year's first year.
  int row = 0;
  ForEachRow(year, CanteenTable::Jidlo, [&](TDsDbfTable& t) {
    // Each diner has 36 rows: 3 kinds of 12 months. For example, row 50 gives diner 50/36+1 = 2,
    // kind (50%36)/12+1 = 2, and month SchoolYearMonths()[2], the third month of the school year.
    const int diner = row / 36 + 1, kind = row % 36 / 12 + 1, month = SchoolYearMonths()[row % 12];
    SCOPED_TRACE(row);
    ++row;
    ASSERT_EQ(t.FieldByName("ID").AsInteger(), diner);
    ASSERT_EQ(t.FieldByName("JIDLO").AsString(), std::to_string(kind));
    ASSERT_EQ(t.FieldByName("MESIC").AsInteger(), month);
    // Months 9 to 12 belong to the first calendar year of 2013-2014. All other months belong to
    // 2014.
    EXPECT_EQ(t.FieldByName("ROK").AsString(), month >= 9 ? "2013" : "2014");
    // The price comes from the diner's class and the row's kind, taken from the model's price
    // table.
    EXPECT_EQ(t.FieldByName("SAZBA").AsMoney().Hellers(), prices.at(classOf.at(diner))[kind - 1]);
    // A rebuilt row starts with no cancellation, no day marks, no payment date and zero paid and
    // due amounts.
    EXPECT_EQ(t.FieldByName("ZRUSEN").AsString(), "");
    for (int d = 1; d <= 31; ++d) {
      EXPECT_EQ(t.FieldByName(DayStateField(d)).AsString(), "");
      EXPECT_EQ(t.FieldByName(DayOrderField(d)).AsString(), "");
    }
    EXPECT_TRUE(t.FieldByName("DAT_UHRADY").IsNull());
    EXPECT_TRUE(t.FieldByName("UHRAZENO").AsMoney().IsZero());
    EXPECT_TRUE(t.FieldByName("CASTKA").AsMoney().IsZero());
  });
  row = 0;
  ForEachRow(year, CanteenTable::Neprit, [&](TDsDbfTable& t) {
    // There are three permanent rows per diner, with kinds in order. For example, row 7 is diner
    // 3, kind 2.
    const int diner = row / 3 + 1;
    EXPECT_EQ(t.FieldByName("ID").AsInteger(), diner);
    EXPECT_EQ(t.FieldByName("JIDLO").AsString(), std::to_string(row % 3 + 1));
    EXPECT_EQ(t.FieldByName("TRIDA").AsString(), classOf.at(diner));
    for (int i = 1; i <= 9; ++i) EXPECT_EQ(t.FieldByName("NEPRIT" + std::to_string(i)).AsString(), "");
    ++row;
  });
}

TEST_F(CreationTest, DinerWhoseClassHasNoPriceRowGetsPriceZeroAndIsListed) {
  FillModel(10, 1);
  // Diner 5 follows a diner of a priced class: the cursor must not lend that class's prices.
  EditModelRow(CanteenTable::Zaci, 5, [](TDsDbfTable& t) { t.FieldByName("TRIDA").SetAsString("ZZ"); });
  NewYearOutcome outcome = Create(NewYearKind::DinersFromModel);
  ASSERT_EQ(outcome.result, NewYearResult::Created) << outcome.message;
  // Exactly one diner is reported. Diners of priced classes must not appear in the list.
  ASSERT_EQ(outcome.dinersWithoutPrices.size(), 1u);
  EXPECT_EQ(outcome.dinersWithoutPrices[0].id, 5);
  EXPECT_EQ(outcome.dinersWithoutPrices[0].trida, "ZZ");
  const std::string note = DinersWithoutPricesText(outcome.dinersWithoutPrices);
  // The note is compared in CP1250, the encoding U converts to, because the message texts use that
  // encoding.
  EXPECT_NE(note.find(outcome.dinersWithoutPrices[0].name + U(" (třída ZZ)")), std::string::npos) << note;

  const auto prices = ClassPrices();
  std::map<int, std::string> classOf;
  // Classes are read from the model's ZACI.DBF. The new year's copy has the same contents, as the
  // previous test shows.
  ForEachRow(kModel, CanteenTable::Zaci, [&](TDsDbfTable& t) {
    classOf[t.FieldByName("ID").AsInteger()] = t.FieldByName("TRIDA").AsString();
  });
  ForEachRow("data20092010", CanteenTable::Jidlo, [&](TDsDbfTable& t) {
    const int id = t.FieldByName("ID").AsInteger();
    // Diner 5 gets a price of 0, while every other diner gets the kind 1 price of their own class.
    const int64_t expected = id == 5 ? 0 : prices.at(classOf.at(id))[0];
    EXPECT_EQ(t.FieldByName("SAZBA").AsMoney().Hellers(), expected) << "diner " << id;
  });
}

TEST_F(CreationTest, DinersWithoutPricesAreListedInOneShortNote) {
  std::vector<DinerWithoutPrices> diners;
  // All 25 diners are put in class ZZ.
  for (int i = 1; i <= 25; ++i) diners.push_back({i, "Diner " + std::to_string(i), "ZZ"});
  const std::string note = DinersWithoutPricesText(diners);
  // Only the first 20 diners are named. From diner 21 on, no name appears, yet the string "25"
  // must still occur in the note.
  EXPECT_NE(note.find("Diner 20 ("), std::string::npos);
  EXPECT_EQ(note.find("Diner 21 ("), std::string::npos);
  EXPECT_NE(note.find("25"), std::string::npos);
  // An empty list gives an empty note.
  EXPECT_EQ(DinersWithoutPricesText({}), "");
}

TEST_F(CreationTest, FullCopyMovesMonthRowsToTheNewYearAndClearsDaysCodesAndPayments) {
  // Ten diners with two kinds give 10 x 2 x 12 = 240 rows to carry over.
  FillModel(10, 2);
  // A month in which diner 1 is not registered, with its own price, days, a payment and an amount due.
  EditModelRow(CanteenTable::Jidlo, 1, [](TDsDbfTable& t) {
    t.FieldByName("ZRUSEN").SetAsString("Z");
    t.FieldByName("SAZBA").SetAsMoney(Money::FromHellers(3350));
    t.FieldByName("DEN3").SetAsString("X");
    t.FieldByName("JIDLO3").SetAsString("1");
    t.FieldByName("UHRAZENO").SetAsMoney(Money::FromHellers(10000));
    t.FieldByName("DAT_UHRADY").SetAsDateTime(EncodeDate(2008, 9, 15));
    t.FieldByName("CASTKA").SetAsMoney(Money::FromHellers(5000));
  });
  // Holds the fields a full copy must keep, in record order: ID, month, kind, cancellation and
  // price.
  std::vector<std::tuple<int, int, std::string, std::string, int64_t>> before;
  ForEachRow(kModel, CanteenTable::Jidlo, [&](TDsDbfTable& t) {
    before.emplace_back(t.FieldByName("ID").AsInteger(), t.FieldByName("MESIC").AsInteger(),
                        t.FieldByName("JIDLO").AsString(), t.FieldByName("ZRUSEN").AsString(),
                        t.FieldByName("SAZBA").AsMoney().Hellers());
  });

  NewYearOutcome outcome = Create(NewYearKind::FullCopy);
  ASSERT_EQ(outcome.result, NewYearResult::Created) << outcome.message;
  const std::string year = "data20092010";
  size_t row = 0;
  ForEachRow(year, CanteenTable::Jidlo, [&](TDsDbfTable& t) {
    SCOPED_TRACE(row);
    // Stops before before[row] would read past the end if the new table had more rows than the
    // model.
    ASSERT_LT(row, before.size());
    EXPECT_EQ(std::make_tuple(t.FieldByName("ID").AsInteger(), t.FieldByName("MESIC").AsInteger(),
                              t.FieldByName("JIDLO").AsString(), t.FieldByName("ZRUSEN").AsString(),
                              t.FieldByName("SAZBA").AsMoney().Hellers()),
              before[row]);
    // The year is derived again from the month: months above 8 are 2009, the others 2010.
    EXPECT_EQ(t.FieldByName("ROK").AsString(), t.FieldByName("MESIC").AsInteger() > 8 ? "2009" : "2010");
    for (int d = 1; d <= 31; ++d) {
      EXPECT_EQ(t.FieldByName(DayStateField(d)).AsString(), "");
      EXPECT_EQ(t.FieldByName(DayOrderField(d)).AsString(), "");
    }
    EXPECT_TRUE(t.FieldByName("DAT_UHRADY").IsNull());
    EXPECT_TRUE(t.FieldByName("UHRAZENO").AsMoney().IsZero());
    EXPECT_TRUE(t.FieldByName("CASTKA").AsMoney().IsZero());
    ++row;
  });
  // The new table must have exactly as many rows as the model.
  EXPECT_EQ(row, before.size());
  // Confirms the edit landed in the first record, so the comparison above really covered the
  // cancelled, repriced month.
  EXPECT_EQ(std::get<3>(before[0]), "Z");
  // Diners, permanent cancellations and prices are copied unchanged in a full copy.
  for (const char* kept : {"ZACI.DBF", "NEPRIT.DBF", "CENY.DBF"})
    EXPECT_EQ(ReadBytes(FileIn(year, kept)), ReadBytes(FileIn(kModel, kept))) << kept;
}

TEST_F(CreationTest, CleanYearEmptiesDinersMonthsAndPermanentRowsAndCopiesEverythingElseWithItsDate) {
  FillModel(20, 1);
  // A non-table file in the model year, which must also be copied.
  std::ofstream(fs::path(kModel) / "poznamky.txt") << "poznamka";
  // A subfolder of the model year, which must not be copied.
  fs::create_directory(fs::path(kModel) / "stare");
  // Pushing every file's time back 400 days means a copy stamped with the current time would fail
  // the check on the copy's date.
  const auto old = fs::last_write_time(FileIn(kModel, "CENY.DBF")) - std::chrono::hours(24 * 400);
  for (const auto& entry : fs::directory_iterator(kModel))
    if (entry.is_regular_file()) fs::last_write_time(entry.path(), old);

  NewYearOutcome outcome = Create(NewYearKind::CleanYear);
  ASSERT_EQ(outcome.result, NewYearResult::Created) << outcome.message;
  const fs::path year = "data20092010";
  // The three tables come out empty in the new year, while the model still has rows in each.
  for (CanteenTable emptied : {CanteenTable::Zaci, CanteenTable::Jidlo, CanteenTable::Neprit}) {
    SCOPED_TRACE(TableFileName(emptied));
    EXPECT_EQ(CountRows(year.string(), emptied), 0);
    EXPECT_GT(CountRows(kModel, emptied), 0);
  }
  int kept = 0;
  for (const auto& entry : fs::directory_iterator(kModel)) {
    const std::string name = entry.path().filename().string();
    // Every other regular file must arrive with the same bytes and the same write time.
    if (!entry.is_regular_file() || SameTextAscii(name, "ZACI.DBF") || SameTextAscii(name, "JIDLO.DBF") ||
        SameTextAscii(name, "NEPRIT.DBF"))
      continue;
    SCOPED_TRACE(name);
    ++kept;
    EXPECT_EQ(ReadBytes(FileIn(year.string(), name)), ReadBytes(entry.path()));
    EXPECT_EQ(fs::last_write_time(FileIn(year.string(), name)), old);
  }
  EXPECT_EQ(kept, 8);  // six tables, the report feed and the note
  EXPECT_FALSE(fs::exists(year / "stare"));
  // No work folder of the run may remain.
  EXPECT_TRUE(NoFolderOf("20092010.tmp"));
}

TEST_F(CreationTest, ProgressRunsOverTheStepsTheFilesAndTheRecords) {
  FillModel(4, 1);
  const int files = 10;  // nine tables and the report feed
  struct Case {
    NewYearKind kind;
    std::vector<int> steps;
    // With 4 diners and 1 kind, rebuilding from diners gives 4 records, and a full copy carries 4
    // x 12 = 48 month rows. A clean year has no such step.
    int records;  // records of the step that rebuilds or clears rows
  } cases[] = {{NewYearKind::CleanYear, {10, 20, 30, 40, 50, 60, 70, 100}, 0},
               {NewYearKind::DinersFromModel, {10, 20, 30, 50, 70, 100}, 4},
               {NewYearKind::FullCopy, {10, 20, 30, 50, 70, 100}, 48}};
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.kind));
    // Each case creates the same year, so the recorders are reset and the previous directory is
    // deleted. Otherwise the next run would meet an existing directory.
    steps = {};
    items = {};
    fs::remove_all("data20092010");
    ASSERT_EQ(Create(c.kind).result, NewYearResult::Created);
    EXPECT_EQ(steps.Positions(), c.steps);
    EXPECT_EQ(steps.Maximum(), 100);
    std::vector<int> expected;
    // The inner bar first counts the files from 1 to 10, then counts the records from 1 again.
    for (int i = 1; i <= files; ++i) expected.push_back(i);
    for (int i = 1; i <= c.records; ++i) expected.push_back(i);
    EXPECT_EQ(items.Positions(), expected);
    // The inner bar is begun a second time only when there is a record step.
    EXPECT_EQ(items.BegunCount(), c.records ? 2 : 1);
    EXPECT_GE(items.EndedCount(), items.BegunCount());
  }
}

TEST_F(CreationTest, FailureLeavesNoYearAndSaysWhy) {
  struct Case {
    const char* name;
    std::function<void()> arrange;
    NewYearResult result;
    std::string message;  // the start of the message
  };
  // The held table lives outside the cases, so its exclusive open lasts through the run. It is
  // closed after each run.
  TDsDatabase heldDb;
  TDsDbfTable held;
  // The failing file system wraps the real one. The full-disk case arms it, and it is set back
  // after each run.
  FailingFileSystem failing(PosixFileSystem());
  FolderRenameRefused renameRefused;
  // Holds whatever file system a case installs. Resetting it after each run restores the normal
  // file system before the checks.
  std::unique_ptr<ScopedFileSystem> scoped;
  // Every failure message starts with this line, converted to CP1250.
  const std::string notCreated = U("Školní rok 2009-2010 nebyl založen.\n");
  const Case cases[] = {
      {"model without NEPRIT.DBF", [] { fs::remove(FileIn(kModel, "NEPRIT.DBF")); }, NewYearResult::Failed,
       notCreated + U("Ve vzorovém roce 2008-2009 chybí tabulka NEPRIT.DBF.")},
      {"table held by another program",
       [&] {
         heldDb.SetDatabaseName(kModel);
         held.SetDatabase(&heldDb);
         held.SetTableName("JIDLO.DBF");
         held.SetExclusive(true);
         held.Open();
       },
       NewYearResult::Failed,
       notCreated + U("Soubor ") + FileIn(kModel, "JIDLO.DBF").filename().string() +
           U(" vzorového roku má otevřen jiný program.")},
      {"full disk",
       [&] {
         failing.FailWrite(3);
         scoped = std::make_unique<ScopedFileSystem>(failing);
       },
       NewYearResult::Failed, notCreated + U("Soubor ")},
      {"table the engine cannot open",
       [] { std::ofstream(FileIn(kModel, "NEPRIT.DBF"), std::ios::binary | std::ios::trunc) << "no table"; },
       NewYearResult::Failed, notCreated + "Cannot read file"},
      {"final name refused", [&] { scoped = std::make_unique<ScopedFileSystem>(renameRefused); },
       NewYearResult::DirectoryNotCreated, U("POZOR! Adresář ")},
  };
  FillModel(5, 1);
  const fs::path backup = folder_ / "model_backup";
  // Cases delete, lock or overwrite model files, so the filled model is restored from this copy
  // before each case.
  fs::copy(kModel, backup);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(kModel);
    fs::copy(backup, kModel);
    c.arrange();
    NewYearOutcome outcome = Create(NewYearKind::DinersFromModel);
    // The case's setup is undone before the checks, so that they see the real file system and an
    // unlocked model.
    scoped.reset();
    failing.FailWrite(0);
    held.Close();
    EXPECT_EQ(outcome.result, c.result);
    // Only the start of the message is compared, because several messages go on with details such
    // as a file name.
    EXPECT_EQ(outcome.message.substr(0, c.message.size()), c.message) << outcome.message;
    // NoFolderOf matches any name containing 20092010, so neither the finished folder nor a work
    // folder or lock may remain.
    EXPECT_TRUE(NoFolderOf("20092010"));
    EXPECT_FALSE(SchoolYearDirectoryExists("2009-2010"));
  }
}

TEST_F(CreationTest, ExistingDirectoryIsLeftAsItIs) {
  // The year's directory already exists and holds a file of its own.
  fs::create_directory("data20092010");
  std::ofstream("data20092010/mine.txt") << "keep";
  NewYearOutcome outcome = Create(NewYearKind::CleanYear);
  EXPECT_EQ(outcome.result, NewYearResult::DirectoryNotCreated);
  // The message names the absolute path with a trailing separator.
  EXPECT_EQ(outcome.message, U("POZOR! Adresář ") + (fs::current_path() / "data20092010" / "").string() + U(" nezaložen."));
  EXPECT_EQ(ReadBytes("data20092010/mine.txt"), "keep");
  // Exactly one entry remains, so nothing was added to the existing directory.
  EXPECT_EQ(std::distance(fs::directory_iterator("data20092010"), fs::directory_iterator()), 1);
}

// What killed creations leave: a work folder (with the temporary file of a copy in it) and the lock file
// beside it, which nobody holds any more.
void LeaveAsAKillWould(const std::string& work, bool lockFile) {
  fs::create_directory(work);
  std::ofstream(work + "/JIDLO.DBF") << "half written";
  // A temporary file of a copy in progress, named after the table it was copying.
  std::ofstream(work + "/ZACI.DBF.tmp482211") << "half copied";
  // The lock file sits beside the work folder, named after it plus ".lock". It is created but
  // nobody holds it open.
  if (lockFile) std::ofstream(work + ".lock");
}

TEST_F(CreationTest, WorkFoldersOfKilledRunsGoWhileARunningOneStays) {
  FillModel(3, 1);
  // Leftovers of the year about to be created, with its lock file.
  LeaveAsAKillWould("data20092010.tmp", true);
  // A work folder of another year, with no lock file.
  LeaveAsAKillWould("data20152016.tmp", false);
  // A lock file with no work folder.
  std::ofstream("data20172018.tmp.lock");
  // Another program founding 2011-2012 right now, and things that are not ours.
  LeaveAsAKillWould("data20112012.tmp", true);
  FileOpenStatus status;
  // Holding an exclusive lock on the lock file marks the 2011-2012 run as still alive.
  auto running = PosixFileSystem().Open("data20112012.tmp.lock", FileAccess::ReadWrite, FileLock::Exclusive, status);
  ASSERT_TRUE(running);
  // Neither of these names is a work folder or lock file of a year, so both must stay.
  fs::create_directory("mydata.tmp");
  std::ofstream("data20092010.tmp.bak");

  ASSERT_EQ(Create(NewYearKind::FullCopy).result, NewYearResult::Created);
  // 3 diners x 1 kind x 12 months = 36 rows, so the half-written JIDLO.DBF of the old work folder
  // did not end up in the result.
  EXPECT_EQ(CountRows("data20092010", CanteenTable::Jidlo), 36);
  EXPECT_FALSE(fs::exists("data20092010/ZACI.DBF.tmp482211"));
  for (const char* gone : {"data20092010.tmp", "data20092010.tmp.lock", "data20152016.tmp", "data20172018.tmp.lock"})
    EXPECT_FALSE(fs::exists(gone)) << gone;
  for (const char* kept : {"data20112012.tmp/JIDLO.DBF", "data20112012.tmp.lock", "mydata.tmp", "data20092010.tmp.bak"})
    EXPECT_TRUE(fs::exists(kept)) << kept;

  // The same year while the other program is founding it: refused, and its work is left alone.
  NewYearOutcome outcome = Create(NewYearKind::FullCopy, 1, "2011-2012");
  EXPECT_EQ(outcome.result, NewYearResult::DirectoryNotCreated);
  EXPECT_EQ(ReadBytes("data20112012.tmp/JIDLO.DBF"), "half written");
  EXPECT_TRUE(fs::exists("data20112012.tmp.lock"));
  // Releasing the lock turns the 2011-2012 leftovers into those of a killed run, so the next
  // creation removes them and succeeds.
  running.reset();
  ASSERT_EQ(Create(NewYearKind::FullCopy, 1, "2011-2012").result, NewYearResult::Created);
  EXPECT_FALSE(fs::exists("data20112012.tmp"));
  EXPECT_FALSE(fs::exists("data20112012.tmp.lock"));
}

}  // namespace
}  // namespace jidelna

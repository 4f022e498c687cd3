// A table that another program holds, or that something else stands in for, stops an action with a Czech
// message that names the file and says why: the windows show every such error through ErrorText, whatever
// the engine's code (its English message stays the exception's).
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>

#include "app/diners/diner_card.h"
#include "app/maintenance/diner_table_upgrade.h"
#include "app/masterdata/holidays.h"
#include "app/settings/tables.h"
#include "billing/calculation/calculation.h"
#include "dbf/dataset/database.h"
#include "dbf/dataset/dataset_dbf.h"
#include "dbf/file_io.h"
#include "platform/codec.h"
#include "platform/messages.h"
#include "platform/progress.h"
#include "tests/fixtures/as_account.h"
#include "tools/lib/installation.h"
#include "tools/lib/sample_school.h"

namespace jidelna {
namespace {

namespace fs = std::filesystem;

// What the window would show of the action's error (UTF-8); "" when the action went through.
std::string ShownError(const std::function<void()>& action) {
  try {
    action();
  } catch (const std::exception& error) {
    return Cp1250ToUtf8(ErrorText(error));
  }
  return "";
}

class TableErrorsTest : public ::testing::Test {
 public:
  void SetUp() override {
    previous_ = fs::current_path();
    folder_ = fs::temp_directory_path() / ("jidelna-table-errors-" + std::to_string(::getpid()));
    fs::remove_all(folder_);
    SampleSchoolOptions options;
    options.diners = 12;
    MakeSampleInstallation(folder_, options);
    fs::current_path(folder_);
    year_.SetDatabaseName("data20082009\\");
  }
  void TearDown() override {
    fs::current_path(previous_);
    fs::remove_all(folder_);
  }

  static fs::path TableFile(CanteenTable table) {
    const std::string wanted = TableFileName(table);
    for (const fs::directory_entry& entry : fs::directory_iterator("data20082009"))
      if (strcasecmp(entry.path().filename().c_str(), wanted.c_str()) == 0) return entry.path();
    return fs::path("data20082009") / wanted;
  }

  std::string ClearHoliday() {
    return ShownError([this] {
      TDsDbfTable jidlo;
      jidlo.SetDatabase(&year_);
      jidlo.SetTableName(TableFileName(CanteenTable::Jidlo));
      RecordedProgress progress;
      ClearHolidayFromOrders(jidlo, 28, 10, progress);
    });
  }
  std::string Billing() {
    return ShownError([this] {
      CalculationRequest request;
      request.VypMesic = 10;
      request.VypRok = 2008;
      request.Rezim = rzBanky;
      Calculation(year_, request, ReadCalculationEnvironment(1, true, false)).Run();
    });
  }
  std::string DeleteDiner() {
    return ShownError([this] {
      TDsDbfTable za;
      za.SetDatabase(&year_);
      za.SetTableName(TableFileName(CanteenTable::Zaci));
      za.Open();
      za.First();
      const int id = za.FieldByName("ID").AsInteger();
      DinerCard card(year_, za, 1, 2008, 2009);
      card.Load(id);
      card.Delete();
    });
  }
  std::string Upgrade() {
    return ShownError([this] {
      RecordedProgress progress;
      const DinerUpgradeOutcome outcome = UpgradeDinerTable(year_, progress, ".");
      if (!outcome.message.empty()) throw Exception(outcome.message);
    });
  }

 protected:
  fs::path folder_, previous_;
  TDsDatabase year_;
};

// "Kontrola dne", "Smazat" on the diner card, a billing run and the diner-table upgrade, each while another
// program holds the table it needs.
TEST_F(TableErrorsTest, ATableAnotherProgramHoldsIsNamedWithWhy) {
  const struct {
    const char* what;
    CanteenTable held;
    FileLock lock;
    std::string (TableErrorsTest::*run)();
  } actions[] = {
      {"Kontrola dne", CanteenTable::Jidlo, FileLock::Exclusive, &TableErrorsTest::ClearHoliday},
      {"a billing run", CanteenTable::Jidlo, FileLock::Exclusive, &TableErrorsTest::Billing},
      {"Smazat", CanteenTable::Zaci, FileLock::Shared, &TableErrorsTest::DeleteDiner},
      {"the diner-table upgrade", CanteenTable::Zaci, FileLock::Shared, &TableErrorsTest::Upgrade},
  };
  for (const auto& a : actions) {
    SCOPED_TRACE(a.what);
    const fs::path held = TableFile(a.held);
    std::string shown;
    {
      // Another open of the file, as another program's would be: its locks keep this program's opens out.
      FileOpenStatus status = FileOpenStatus::Failed;
      const std::unique_ptr<File> other = PosixFileSystem().Open(held.string(), FileAccess::ReadWrite, a.lock, status);
      ASSERT_TRUE(other);
      shown = (this->*a.run)();
    }
    EXPECT_NE(shown.find("Soubor "), std::string::npos) << shown;
    EXPECT_NE(shown.find(held.filename().string()), std::string::npos) << shown;
    EXPECT_NE(shown.find("nelze otevřít: má jej otevřen jiný program."), std::string::npos) << shown;
    EXPECT_EQ(shown.find("Cannot"), std::string::npos) << shown;
  }
}

// What stands under a table's name, or its missing permissions, as the file system shows it when the error
// is worded.
TEST_F(TableErrorsTest, WhatStandsUnderATablesNameIsSaid) {
  const fs::path jidlo = TableFile(CanteenTable::Jidlo);
  const fs::path saved = folder_ / "jidlo.saved";
  fs::rename(jidlo, saved);
  constexpr uid_t kOther = 54321, kOffice = 4701;
  const struct {
    const char* what;
    std::function<void()> plant;
    const char* why;
    bool asOffice;  // the program runs as an office account, not root (whom permissions do not stop)
  } cases[] = {
      {"a link of another account",
       [&] {
         fs::create_symlink(saved, jidlo);
         ASSERT_EQ(::lchown(jidlo.c_str(), kOther, kOther), 0);
       },
       "je to odkaz na jiné místo, který patří jinému účtu", false},
      {"a dangling link of another account",
       [&] {
         fs::create_symlink(folder_ / "nikde.dbf", jidlo);
         ASSERT_EQ(::lchown(jidlo.c_str(), kOther, kOther), 0);
       },
       "je to odkaz na jiné místo, který patří jinému účtu", false},
      {"a folder", [&] { fs::create_directory(jidlo); }, "je to složka", false},
      {"a pipe", [&] { ASSERT_EQ(::mkfifo(jidlo.c_str(), 0666), 0); }, "není to obyčejný soubor", false},
      {"nothing", [] {}, "neexistuje", false},
      {"a file the office may not read",
       [&] {
         fs::copy_file(saved, jidlo);
         fs::permissions(jidlo, fs::perms(0600));
         ASSERT_EQ(::chown(jidlo.c_str(), kOther, kOther), 0);
       },
       "program k němu nemá přístupová práva", true},
  };
  if (::geteuid() != 0) GTEST_SKIP() << "only root can play other accounts";
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    c.plant();
    std::string shown;
    if (c.asOffice) {
      for (const fs::directory_entry& entry : fs::recursive_directory_iterator(folder_))
        ::lchown(entry.path().c_str(), kOffice, kOffice);
      ::chown(folder_.c_str(), kOffice, kOffice);
      ::chown(jidlo.c_str(), kOther, kOther);
      test::AsAccount as(kOffice, kOffice);
      ASSERT_TRUE(as.Ok());
      shown = Billing();
    } else {
      shown = Billing();
    }
    EXPECT_NE(shown.find(jidlo.filename().string()), std::string::npos) << shown;
    EXPECT_NE(shown.find(c.why), std::string::npos) << shown;
    EXPECT_EQ(shown.find("Cannot"), std::string::npos) << shown;
    std::error_code ignored;
    fs::remove(jidlo, ignored);
  }
}

}  // namespace
}  // namespace jidelna

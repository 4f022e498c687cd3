#include "dbf/paths.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "tests/dbf/fixtures/dbf_fixtures.h"

namespace jidelna {
namespace {

namespace fs = std::filesystem;

// Sets the drive root for one test and puts back the previous root when it goes out of scope, so
// later tests see the root unchanged.
class DriveRootGuard {
 public:
  explicit DriveRootGuard(const fs::path& root) : previous_(DriveRoot()) { SetDriveRoot(root); }
  ~DriveRootGuard() { SetDriveRoot(previous_); }

 private:
  fs::path previous_;
};

TEST(PathsTest, WindowsPathsBecomeLocalPaths) {
  DriveRootGuard root("/srv/jidelna");
  struct Case {
    const char* windows;
    const char* local;
  } cases[] = {
      {"data20122013\\ZACI.DBF", "data20122013/ZACI.DBF"},
      {"data\\", "data"},
      {".\\jidelna.ini", "jidelna.ini"},
      {"c:\\lusena\\_kdy.slo", "/srv/jidelna/c/lusena/_kdy.slo"},
      {"C:\\terminal.log", "/srv/jidelna/c/terminal.log"},
      {"C:ZACI.dbf", "/srv/jidelna/c/ZACI.dbf"},
      {"/tmp/skola\\data\\JIDLO.DBF", "/tmp/skola/data/JIDLO.DBF"},
      {"kb\\..\\slo\\SLO0901.dbf", "kb/../slo/SLO0901.dbf"},
      {"", ""},
  };
  // Both c: and C: land under the root as lowercase c, and C:ZACI.dbf, with no separator after the
  // drive, still lands in that folder; .. parts are kept as written.
  for (const Case& c : cases) EXPECT_EQ(FromWindowsPath(c.windows), fs::path(c.local)) << c.windows;
}

TEST(PathsTest, DriveLettersStayRelativeToTheWorkingDirectoryByDefault) {
  // With an empty root, the drive folder is relative to the working directory.
  DriveRootGuard root("");
  EXPECT_EQ(FromWindowsPath("c:\\lusena\\_kdy.slo"), fs::path("c/lusena/_kdy.slo"));
}

TEST(PathsTest, NamesAreFoundIgnoringCase) {
  test::TempDir dir;
  fs::create_directories(fs::path(dir.Path()) / "Data20122013");
  std::ofstream(fs::path(dir.Path()) / "Data20122013" / "zaci.dbf") << "x";

  EXPECT_EQ(LocalPath(dir.Path() + "\\DATA20122013\\ZACI.DBF"), fs::path(dir.Path()) / "Data20122013" / "zaci.dbf");
  // A name that is not there yet keeps the case it was written in, so it can be created.
  EXPECT_EQ(LocalPath(dir.Path() + "\\data20122013\\NEW.DBF"), fs::path(dir.Path()) / "Data20122013" / "NEW.DBF");
  // A missing folder keeps the case it was written in, and so does every name after it.
  EXPECT_EQ(LocalPath(dir.Path() + "\\nowhere\\ZACI.DBF"), fs::path(dir.Path()) / "nowhere" / "ZACI.DBF");
}

TEST(PathsTest, AnExactNameWinsOverOthersOfAnotherCase) {
  test::TempDir dir;
  std::ofstream(fs::path(dir.Path()) / "CENY.DBF") << "a";
  std::ofstream(fs::path(dir.Path()) / "ceny.dbf") << "b";
  EXPECT_EQ(LocalPath(dir.Path() + "/ceny.dbf"), fs::path(dir.Path()) / "ceny.dbf");
  EXPECT_EQ(LocalPath(dir.Path() + "/CENY.DBF"), fs::path(dir.Path()) / "CENY.DBF");
  // Neither matches exactly: the first in name order.
  EXPECT_EQ(LocalPath(dir.Path() + "/Ceny.dbf"), fs::path(dir.Path()) / "CENY.DBF");
}

TEST(PathsTest, PlainFileNames) {
  for (const char* good : {"ZACI.DBF", "pomzaci.dbf", "KB0901", "a b.dbf"}) EXPECT_TRUE(IsPlainFileName(good)) << good;
  // Empty names, dot names, anything with either kind of separator and drive-qualified names are
  // refused, while blanks inside a name are allowed.
  for (const char* bad : {"", ".", "..", "..\\ZACI.DBF", "data\\ZACI.DBF", "data/ZACI.DBF", "c:ZACI.DBF", "/etc/x"}) {
    EXPECT_FALSE(IsPlainFileName(bad)) << bad;
  }
}

}  // namespace
}  // namespace jidelna

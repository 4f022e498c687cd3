// The data backup without its window: the archive's name and entries, the files' dates, the copies in
// copy\, and failures that leave no archive behind.
#include <gtest/gtest.h>

#include "app/maintenance/backup.h"
#include "dbf/file_io.h"
#include "platform/codec.h"
#include "tests/app/maintenance/backup_fixture.h"

namespace jidelna {
namespace {

using namespace testing_backup;

TEST(BackupNames, ArchiveIsNamedAfterTheDayAndTheFolderEndsInABackslash) {
  EXPECT_EQ(BackupArchiveName(EncodeDate(2013, 3, 5)), "va130305.zip");
  EXPECT_EQ(BackupArchiveName(EncodeDate(2000, 12, 31)), "va001231.zip");
  EXPECT_EQ(BackupFolderText("D:\\zaloha"), "D:\\zaloha\\");
  EXPECT_EQ(BackupFolderText("D:\\zaloha\\"), "D:\\zaloha\\");
}

using BackupArchiveTest = BackupFolderTest;

TEST_F(BackupArchiveTest, ArchiveHoldsTheYearsTablesAndTheSettingsWithTheirDates) {
  const std::vector<fs::path> sources = ExpectedSources();
  ASSERT_GE(sources.size(), 11u);

  // The target folder is passed as CP1250 text and the data directory relative, with its
  // backslash; the fixture's day gives the name va130305.zip.
  const BackupResult result = ZalohujData(Utf8ToCp1250(target_.string()), "data20082009\\", Today());
  ASSERT_TRUE(result.ok) << result.error;
  EXPECT_EQ(result.archive, target_ / "va130305.zip");
  // The target folder holds the archive and nothing else.
  EXPECT_EQ(FolderNames(target_), std::vector<std::string>{"va130305.zip"});

  std::vector<std::string> names;
  for (const fs::path& source : sources) names.push_back(source.filename().string());
  // The archive's own listing and the reported entries both match the sources in the same order,
  // as bare file names.
  EXPECT_EQ(UnzipList(result.archive), names);
  EXPECT_EQ(result.entries, names);

  const auto entries = ReadArchive(result.archive);
  for (const fs::path& source : sources) {
    SCOPED_TRACE(source.string());
    const std::string name = source.filename().string();
    ASSERT_TRUE(entries.count(name));
    EXPECT_EQ(entries.at(name).bytes, ReadFile(source));
    EXPECT_EQ(entries.at(name).mtime, FileTime(source));
    // The copy of the last backup stays in copy\ with the file's date.
    EXPECT_EQ(ReadFile(fs::path("copy") / name), ReadFile(source));
    EXPECT_EQ(FileTime(fs::path("copy") / name), FileTime(source));
  }
}

// A killed sort or pack leaves files beside the tables; they are no tables of the year.
TEST_F(BackupArchiveTest, LeftoversOfKilledRewritesAreNotBackedUp) {
  // Sorted copies end in _srt in either letter case and packed copies have a .tmp suffix; none of
  // them may enter the archive.
  const std::vector<fs::path> sources = ExpectedSources();
  std::ofstream("data20082009/CENY_srt.dbf", std::ios::binary) << "a half-sorted price list";
  std::ofstream("data20082009/jidlo_SRT.DBF", std::ios::binary) << "a half-sorted table";
  std::ofstream("data20082009/JIDLO.DBF.tmp771148", std::ios::binary) << "a half-packed table";
  const BackupResult result = ZalohujData(Utf8ToCp1250(target_.string()), "data20082009\\", Today());
  ASSERT_TRUE(result.ok) << result.error;
  std::vector<std::string> names;
  for (const fs::path& source : sources) names.push_back(source.filename().string());
  EXPECT_EQ(result.entries, names);
  EXPECT_EQ(UnzipList(result.archive), names);
}

TEST_F(BackupArchiveTest, SecondBackupOfTheDayReplacesTheArchive) {
  // The first call passes the folder with a trailing backslash, the second without; both name the
  // same archive.
  ASSERT_TRUE(ZalohujData(Utf8ToCp1250(target_.string()) + "\\", "data20082009\\", Today()).ok);
  std::ofstream("data20082009/navic.dbf", std::ios::binary) << "a later table";
  const BackupResult second = ZalohujData(Utf8ToCp1250(target_.string()), "data20082009\\", Today());
  ASSERT_TRUE(second.ok) << second.error;
  EXPECT_EQ(FolderNames(target_), std::vector<std::string>{"va130305.zip"});
  const auto entries = ReadArchive(second.archive);
  ASSERT_TRUE(entries.count("navic.dbf"));
  EXPECT_EQ(entries.at("navic.dbf").bytes, "a later table");
  // ExpectedSources is read again, so it now counts navic.dbf as well.
  EXPECT_EQ(entries.size(), ExpectedSources().size());
}

// The backup gathers the passwords of jidelna.ini and the diners' personal data: its copies and the archive
// are the user's alone, even where the sources and an earlier backup were readable by everyone.
TEST_F(BackupArchiveTest, CopiesAndArchiveAreReadableByTheUserAlone) {
  // Returns only the permission bits of a file's mode.
  auto mode = [](const fs::path& p) {
    struct stat st {};
    ::stat(p.c_str(), &st);
    return st.st_mode & 07777;
  };
  // Sources, an earlier copy and an earlier archive start readable by everyone, so the test shows
  // the backup tightens its own files without touching the sources.
  fs::permissions("jidelna.ini", fs::perms(0644));
  fs::create_directories("copy");
  std::ofstream("copy/jidelna.ini") << "earlier copy";
  fs::permissions("copy/jidelna.ini", fs::perms(0644));
  std::ofstream(target_ / "va130305.zip") << "earlier archive";
  fs::permissions(target_ / "va130305.zip", fs::perms(0644));

  const BackupResult result = ZalohujData(Utf8ToCp1250(target_.string()), "data20082009\\", Today());
  ASSERT_TRUE(result.ok) << result.error;
  EXPECT_EQ(mode(result.archive), 0600u);
  for (const auto& entry : fs::directory_iterator("copy")) {
    SCOPED_TRACE(entry.path().string());
    EXPECT_EQ(mode(entry.path()), 0600u);
  }
  EXPECT_EQ(mode("jidelna.ini"), 0644u) << "the backup leaves the sources as they are";
}

// A first run only counts writes: FailWrite(0) fails none, and since the archive is written last,
// failing write number writes hits exactly the archive.
TEST_F(BackupArchiveTest, FailuresAreToldInCzechAndLeaveTheEarlierArchiveWhole) {
  // How many writes a whole backup makes: the last one is the archive's.
  int writes = 0;
  {
    FailingFileSystem counting(PosixFileSystem());
    ScopedFileSystem scope(counting);
    counting.FailWrite(0);
    ASSERT_TRUE(ZalohujData(Utf8ToCp1250(target_.string()), "data20082009\\", Today()).ok);
    writes = counting.Writes();
  }
  // A plain file in the current folder, named through program_ as a target that exists but is not
  // a folder.
  std::ofstream("not_a_folder") << "x";
  const std::string target = Utf8ToCp1250(target_.string());
  // Per case: the target text, the read and the write to fail (0 for none), and the start of the
  // expected message.
  struct {
    const char* what;
    std::string folder;
    int failRead;
    int failWrite;
    const char* message;  // start of the message
  } cases[] = {
      {"folder missing", target + "\\chybi", 0, 0, "Složka pro zálohu nebyla nalezena:\n"},
      {"a file, not a folder", Utf8ToCp1250((program_ / "not_a_folder").string()), 0, 0,
       "Složka pro zálohu nebyla nalezena:\n"},
      {"no folder chosen", "  ", 0, 0, "Vyberte složku pro zálohu."},
      {"archive cannot be written", target, 0, writes, "Zálohu nelze zapsat do souboru:\n"},
      {"a table cannot be read", target, 1, 0, "Soubor nelze přečíst:\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // An earlier archive is restored before every case, so each failure is checked against it.
    std::ofstream(target_ / "va130305.zip") << "earlier archive";
    FailingFileSystem failing(PosixFileSystem());
    ScopedFileSystem scope(failing);
    failing.FailRead(c.failRead);
    failing.FailWrite(c.failWrite);
    const BackupResult result = ZalohujData(c.folder, "data20082009\\", Today());
    EXPECT_FALSE(result.ok);
    // The error must start with the expected Czech text; it is converted to UTF-8 only for the
    // failure output.
    EXPECT_EQ(result.error.rfind(Utf8ToCp1250(c.message), 0), 0u) << Cp1250ToUtf8(result.error);
    // A failure leaves only the earlier archive in the folder, with its content unchanged.
    EXPECT_EQ(FolderNames(target_), std::vector<std::string>{"va130305.zip"});
    EXPECT_EQ(ReadFile(target_ / "va130305.zip"), "earlier archive");
  }
}

}  // namespace
}  // namespace jidelna

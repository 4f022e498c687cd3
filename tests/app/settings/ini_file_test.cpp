#include "app/settings/ini_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

#include "dbf/file_io.h"
#include "platform/codec.h"

namespace jidelna {
namespace {

namespace fs = std::filesystem;

class IniFileTest : public testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() /
           ("ini_test_" + std::to_string(::getpid()) + "_" +
            testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    path_ = (dir_ / "jidelna.ini").string();
  }
  void TearDown() override { fs::remove_all(dir_); }

  void WriteBytes(const std::string& bytes) {
    std::ofstream(path_, std::ios::binary) << bytes;
  }
  std::string ReadBytes() {
    std::ifstream in(path_, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }

  fs::path dir_;
  std::string path_;
};

TEST_F(IniFileTest, MissingFileGivesTheDefaults) {
  IniFile ini(path_);
  EXPECT_EQ(ini.ReadString("TFskola", "suiEdit9_Text", ""), "");
  EXPECT_EQ(ini.ReadString("TFdenik", "suiSpinEditPocetJidel_Value", "1"), "1");
  EXPECT_EQ(ini.ReadInteger("TFrok", "suiComboBox1_ItemIndex", 1), 1);
  EXPECT_FALSE(ini.ReadBool("TFdenik", "suiCheckBoxVikennd_Checked", false));
  EXPECT_FALSE(ini.SectionExists("TFskola"));
  ini.UpdateFile();  // nothing changed: no file appears
  EXPECT_FALSE(fs::exists(path_));
}

TEST_F(IniFileTest, ReadsWithTheRulesOfWindowsProfiles) {
  WriteBytes(
      "; comment\r\n"
      "[TFskola]\r\n"
      "suiEdit1_Text=  Z\xE1kladn\xED \x9Akola  \r\n"
      "SUIEDIT2_TEXT=first\r\n"
      "suiEdit2_Text=second\r\n"
      "quoted=\"  in quotes  \"\r\n"
      "single='x'\r\n"
      "half=\"open\r\n"
      "  spaced key  =  v  \r\n"
      "empty=\r\n"
      "noequals\r\n"
      "[ tfskola ]\r\n"
      "suiEdit3_Text=from the second section\r\n"
      "[Lusena]\n"  // a bare LF ends a line as well
      "cesta=c:\\lusena\\\n");
  IniFile ini(path_);
  EXPECT_EQ(Cp1250ToUtf8(ini.ReadString("tfSKOLA", "suiedit1_text", "-")), "Základní škola");
  EXPECT_EQ(ini.ReadString("TFskola", "suiEdit2_Text", "-"), "first");  // the first of duplicates
  EXPECT_EQ(ini.ReadString("TFskola", "quoted", "-"), "  in quotes  ");
  EXPECT_EQ(ini.ReadString("TFskola", "single", "-"), "x");
  EXPECT_EQ(ini.ReadString("TFskola", "half", "-"), "\"open");
  EXPECT_EQ(ini.ReadString("TFskola", "spaced key", "-"), "v");
  EXPECT_EQ(ini.ReadString("TFskola", "empty", "-"), "");
  EXPECT_EQ(ini.ReadString("TFskola", "noequals", "-"), "-");
  EXPECT_EQ(ini.ReadString("TFskola", "suiEdit3_Text", "-"), "-");  // only the first section counts
  EXPECT_EQ(ini.ReadString("Lusena", "cesta", ""), "c:\\lusena\\");
  EXPECT_EQ(ini.ReadSection("TFskola"),
            (std::vector<std::string>{"suiEdit1_Text", "SUIEDIT2_TEXT", "quoted", "single", "half", "spaced key",
                                      "empty"}));
}

TEST_F(IniFileTest, ReadsIntegersAndBooleans) {
  struct Case {
    const char* text;
    int32_t integer;  // with default -7
    int boolean;      // with default false, -1 = default
  };
  const Case cases[] = {
      {"5", 5, 1},          {"-12", -12, 1},        {"+3", 3, 1},
      {"0", 0, 0},          {"0x1F", 31, 1},        {"0X80000005", -2147483643, 1},
      {"-2147483643", -2147483643, 1},              {"2147483648", -7, -1},
      {"0x123456789", -7, -1},                      {"12a", -7, -1},
      {"", -7, -1},         {"0x", -7, -1},         {"1.5", -7, -1},
      {"True", -7, 1},      {"false", -7, 0},       {"TRUE", -7, 1},
      {"yes", -7, -1},
  };
  for (const Case& c : cases) {
    WriteBytes(std::string("[S]\r\nk=") + c.text + "\r\n");
    IniFile ini(path_);
    EXPECT_EQ(ini.ReadInteger("S", "k", -7), c.integer) << c.text;
    if (c.boolean < 0) {
      EXPECT_FALSE(ini.ReadBool("S", "k", false)) << c.text;
      EXPECT_TRUE(ini.ReadBool("S", "k", true)) << c.text;
    } else {
      EXPECT_EQ(ini.ReadBool("S", "k", c.boolean == 0), c.boolean == 1) << c.text;
    }
  }
}

TEST_F(IniFileTest, UnchangedFileKeepsEveryByte) {
  // LF-only lines, no final line break, odd spacing, cp1250 text and an unknown section.
  const std::string original =
      "[TFdenik]\nsuiEdit1_Text = Plat\xED s\xE1m\nsuiCheckBoxVikennd_Checked=False\n\n"
      "[Moje]\r\n; pozn\xE1mka\r\nklic=hodnota";
  WriteBytes(original);
  IniFile ini(path_);
  ini.WriteString("TFdenik", "suiEdit1_Text", "Plat\xED s\xE1m");  // the same values again
  ini.WriteString("tfdenik", "SUICHECKBOXVIKENND_CHECKED", "False");
  EXPECT_FALSE(ini.Modified());
  ini.UpdateFile();
  EXPECT_EQ(ReadBytes(), original);
}

TEST_F(IniFileTest, WritesKeepUnknownContentAndOrder) {
  WriteBytes(
      "[TFdenik]\r\nsuiEdit1_Text=A\r\nx=1\r\n\r\n"
      "[Lusena]\r\ncesta=c:\\lusena\\\r\n");
  IniFile ini(path_);
  ini.WriteString("tfdenik", "SUIEDIT1_TEXT", "Ob\xEC" "d");  // changed in place, spelling of the file kept
  ini.WriteString("TFdenik", "suiEdit2_Text", "new");      // added at the end of its section
  ini.WriteInteger("TFrok", "suiComboBox1_ItemIndex", 6);  // new section at the end
  ini.WriteString("TFrok", "SkolniRok", "2013-2014");
  ini.UpdateFile();
  EXPECT_EQ(ReadBytes(),
            "[TFdenik]\r\nsuiEdit1_Text=Ob\xEC" "d\r\nx=1\r\nsuiEdit2_Text=new\r\n\r\n"
            "[Lusena]\r\ncesta=c:\\lusena\\\r\n"
            "[TFrok]\r\nsuiComboBox1_ItemIndex=6\r\nSkolniRok=2013-2014\r\n");
  IniFile again(path_);
  EXPECT_EQ(again.ReadInteger("TFrok", "suiComboBox1_ItemIndex", 1), 6);
  again.DeleteKey("TFdenik", "x");
  again.UpdateFile();
  EXPECT_EQ(IniFile(path_).ReadString("TFdenik", "x", "gone"), "gone");
}

TEST_F(IniFileTest, LineBreakInAValueCannotAddAKey) {
  IniFile ini(path_);
  ini.WriteString("TFskola", "suiEdit1_Text", "Skola\r\n[LogON]\nFTP=evil");
  ini.UpdateFile();
  IniFile again(path_);
  EXPECT_FALSE(again.SectionExists("LogON"));
  EXPECT_EQ(again.ReadString("TFskola", "suiEdit1_Text", ""), "Skola  [LogON] FTP=evil");
}

TEST_F(IniFileTest, FailedWriteLeavesTheOldFileWhole) {
  WriteBytes("[S]\r\nk=old\r\n");
  FailingFileSystem failing(PosixFileSystem());
  ScopedFileSystem scope(failing);
  IniFile ini(path_);
  ini.WriteString("S", "k", "new");
  failing.FailWrite(1);
  EXPECT_THROW(ini.UpdateFile(), EIniFileError);
  EXPECT_EQ(ReadBytes(), "[S]\r\nk=old\r\n");
  EXPECT_EQ(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()), 1);  // no temporary left
  failing.FailWrite(0);
  ini.UpdateFile();  // the change is still pending and goes through now
  EXPECT_EQ(ReadBytes(), "[S]\r\nk=new\r\n");
}

// A write killed half-way leaves its temporary file; the next write takes it away, but never the file of
// a write that another program is making right now, nor a file of another name.
TEST_F(IniFileTest, AWriteRemovesTheTemporaryFilesOfKilledWrites) {
  WriteBytes("[S]\r\nk=old\r\n");
  for (const char* name : {"jidelna.ini.tmp132229", "jidelna.ini.tmp7", "jidelna.ini.tmp5-x", "jidelna.ini.tmp",
                           "jidelna.ini.tmp999999", "mine.ini.tmp12"})
    std::ofstream(dir_ / name) << "[S]\r\nk=half";
  FileOpenStatus status;
  auto running = PosixFileSystem().Open((dir_ / "jidelna.ini.tmp999999").string(), FileAccess::ReadWrite,
                                        FileLock::Exclusive, status);
  ASSERT_TRUE(running);
  IniFile ini(path_);
  ini.WriteString("S", "k", "new");
  ini.UpdateFile();
  EXPECT_EQ(ReadBytes(), "[S]\r\nk=new\r\n");
  std::vector<std::string> left;
  for (const auto& entry : fs::directory_iterator(dir_)) left.push_back(entry.path().filename().string());
  std::sort(left.begin(), left.end());
  EXPECT_EQ(left, (std::vector<std::string>{"jidelna.ini", "jidelna.ini.tmp", "jidelna.ini.tmp5-x",
                                            "jidelna.ini.tmp999999", "mine.ini.tmp12"}));
}

TEST_F(IniFileTest, UnreadableFileIsNeverOverwritten) {
  WriteBytes("[S]\r\nk=precious\r\n");
  FailingFileSystem failing(PosixFileSystem());
  ScopedFileSystem scope(failing);
  failing.FailRead(1);
  IniFile ini(path_);
  EXPECT_EQ(ini.ReadString("S", "k", "default"), "default");
  ini.WriteString("S", "other", "x");
  EXPECT_THROW(ini.UpdateFile(), EIniFileError);
  EXPECT_EQ(ReadBytes(), "[S]\r\nk=precious\r\n");
}

// A pipe under the settings' name (which would hang the start) is not waited on: the defaults hold, the
// note names the file, and nothing is written into it.
TEST_F(IniFileTest, APipeInsteadOfTheFileIsNotWaitedOn) {
  ASSERT_EQ(::mkfifo(path_.c_str(), 0666), 0);
  IniFile ini(path_);
  EXPECT_FALSE(ini.Readable());
  EXPECT_EQ(ini.ReadString("TFrok", "suiComboBox1_ItemIndex", "1"), "1");
  EXPECT_EQ(Cp1250ToUtf8(ini.UnreadableText()),
            "Soubor nastavení " + path_ + " nelze přečíst (není to obyčejný soubor, nebo k němu nemáte práva). "
            "Program pracuje s výchozím nastavením a jeho změny neuloží.");
  ini.WriteString("S", "k", "v");
  EXPECT_THROW(ini.UpdateFile(), EIniFileError);
  EXPECT_TRUE(fs::is_fifo(path_));
}

mode_t ModeOf(const fs::path& p) {
  struct stat st {};
  ::stat(p.c_str(), &st);
  return st.st_mode & 07777;
}

// The settings hold passwords: a file the office protected stays protected when a window saves into it,
// also where jidelna.ini is a symbolic link to a file kept elsewhere, and a new file is no other account's
// (the group gets what the umask leaves it).
TEST_F(IniFileTest, ASaveKeepsTheFilesModeAndItsSymbolicLink) {
  const mode_t umask = ::umask(0);
  ::umask(umask);
  IniFile fresh(path_);
  fresh.WriteString("LogON", "heslo", "tajne");
  fresh.UpdateFile();
  EXPECT_EQ(ModeOf(path_), 0660 & ~umask);

  for (mode_t mode : {0600, 0640}) {
    fs::permissions(path_, fs::perms(mode));
    IniFile ini(path_);
    ini.WriteString("TFskola", "suiEdit1_Text", "Skola " + std::to_string(mode));
    ini.UpdateFile();
    EXPECT_EQ(ModeOf(path_), mode) << std::oct << ModeOf(path_);
  }

  fs::create_directories(dir_ / "shared");
  const fs::path real = dir_ / "shared" / "jidelna.ini";
  fs::rename(path_, real);
  fs::create_symlink(real, path_);
  IniFile linked(path_);
  linked.WriteString("TFskola", "suiEdit1_Text", "Linked");
  linked.UpdateFile();
  EXPECT_TRUE(fs::is_symlink(path_));
  EXPECT_EQ(ModeOf(real), 0640u);
  EXPECT_EQ(IniFile(real.string()).ReadString("TFskola", "suiEdit1_Text", ""), "Linked");
  EXPECT_EQ(std::distance(fs::directory_iterator(dir_ / "shared"), fs::directory_iterator()), 1);
}

}  // namespace
}  // namespace jidelna

/*
 * Checks the settings readers against jidelna.ini in the working directory: the defaults when the
 * file is missing, the values that an installed file gives, and that stored values come back after
 * a save. Every test opens the file through OpenSettings and reads it through the functions of the
 * settings namespace; the store test also calls UpdateFile and then opens the file again. The
 * fixture moves the working directory into a fresh folder for each test, so no test sees another
 * test's file.
 */
#include "app/settings/settings.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "platform/codec.h"

namespace jidelna {
namespace {

namespace fs = std::filesystem;

// Runs each test in an empty program folder (the working directory).
class SettingsTest : public testing::Test {
 protected:
  // The current directory is saved first so that TearDown can put it back; the tests themselves
  // only change it indirectly through this fixture.
  void SetUp() override {
    previous_ = fs::current_path();
    // The folder name carries the process id and the test name, so separate runs and the tests of
    // one run never share a folder.
    dir_ = fs::temp_directory_path() /
           ("settings_test_" + std::to_string(::getpid()) + "_" +
            testing::UnitTest::GetInstance()->current_test_info()->name());
    // remove_all clears a folder that a killed earlier run may have left behind, so each test
    // starts empty.
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    // OpenSettings is given no path, so the file it finds depends on this working directory.
    fs::current_path(dir_);
  }
  void TearDown() override {
    // The old working directory comes back before the folder is removed, so the process is never
    // left standing in a deleted directory.
    fs::current_path(previous_);
    fs::remove_all(dir_);
  }
  void WriteFile(const std::string& name, const std::string& bytes) {
    std::ofstream(dir_ / name, std::ios::binary) << bytes;
  }

  fs::path previous_, dir_;
};

TEST_F(SettingsTest, FreshInstallationWithoutTheFile) {
  IniFile ini = OpenSettings();
  EXPECT_EQ(settings::MealCountText(ini), "1");                // one meal kind
  EXPECT_EQ(settings::MealCount(ini), 1);
  EXPECT_EQ(settings::SchoolYearIndex(ini), 1);                // 2008-2009
  EXPECT_EQ(settings::SchoolYearIndexText(ini), "1");
  EXPECT_FALSE(settings::WeekendMeals(ini));
  EXPECT_EQ(settings::SavingsBankAccount(ini), "");            // no savings bank
  EXPECT_EQ(settings::TerminalFolder(ini), "");                // no terminals
  EXPECT_EQ(settings::OrganisationNumber(ini), "");            // no web functions
  settings::UpdateServer server = settings::ReadUpdateServer(ini);
  EXPECT_EQ(server.user, "kalvio");
  EXPECT_EQ(server.port, "21");
  EXPECT_EQ(server.password, "");                              // only the installed file holds it
  EXPECT_TRUE(server.passive);
  // Reading the defaults never creates the file.
  EXPECT_FALSE(fs::exists(dir_ / "jidelna.ini"));
}

TEST_F(SettingsTest, EachReaderHasItsDefault) {
  IniFile ini = OpenSettings();
  // Numbered readers build their default from the number, so caption 7 reads "cena 7" and meal
  // name 6 reads "jídlo 6".
  EXPECT_EQ(settings::PriceComponentCaption(ini, 1), "cena 1");
  EXPECT_EQ(settings::PriceComponentCaption(ini, 7), "cena 7");
  EXPECT_EQ(settings::MealName(ini, 2, settings::MealNameUse::WebUpload), "text2");
  EXPECT_EQ(Cp1250ToUtf8(settings::MealName(ini, 2, settings::MealNameUse::OrderWindows)), "Jídlo 2");
  EXPECT_EQ(Cp1250ToUtf8(settings::MealName(ini, 6, settings::MealNameUse::MenuWindow)), "jídlo 6");
  EXPECT_EQ(settings::MealKindColour(ini, 3), static_cast<int>(0x80000005u));
  EXPECT_EQ(settings::VatBasis(ini), 0);
  EXPECT_EQ(settings::OtherPricesMealKind(ini), "1");
  EXPECT_EQ(settings::AlternativesOffered(ini, 1), 0);
  // The same key gives a different default depending on which default constant the caller passes.
  EXPECT_EQ(settings::Read(ini, settings::kSchoolName, settings::kSchoolNameDefaultBankFiles), "nazev skoly");
  EXPECT_EQ(settings::Read(ini, settings::kSchoolName, settings::kSchoolNameDefaultWeb), "adr1");
  EXPECT_EQ(settings::DueDay(ini), "15");
  EXPECT_EQ(settings::LastSavingsBankFile(ini), "1");
  EXPECT_EQ(settings::BankFileMaxRows(ini), 180);
  EXPECT_EQ(settings::PostalFileStem(ini), "*");
  EXPECT_FALSE(settings::SumAccounts(ini));
}

// The upper-case name shows that OpenSettings finds the file whatever the case of its name.
TEST_F(SettingsTest, ReadsTheInstalledFile) {
  // Carried over from Windows under an upper-case name.
  WriteFile("JIDELNA.INI",
            "[TFdenik]\r\nsuiSpinEditPocetJidel_Value=3\r\nsuiCheckBoxVikennd_Checked=True\r\n"
            "suiEditJ1_Text=Ob\xEC" "d\r\nsuiColorBox1_Selected=-2147483643\r\nsuiColorBox2_Selected=65280\r\n"
            "[TFskola]\r\nsuiEdit7_Text=123-456789/0800\r\nsuiEdit9_Text=12345678\r\n"
            "suiCheckBoxSumarizovatUcty_Checked=True\r\n"
            "[TFrok]\r\nsuiComboBox1_ItemIndex=6\r\n"
            "[Lusena]\r\ncesta=c:\\lusena\\\r\n"
            "[LogON]\r\nFTP=aktualizace.example\r\nFTPpassword=tajne\r\nFTPpassive=false\r\n");
  IniFile ini = OpenSettings();
  EXPECT_EQ(settings::MealCount(ini), 3);
  EXPECT_TRUE(settings::WeekendMeals(ini));
  EXPECT_EQ(Cp1250ToUtf8(settings::MealName(ini, 1, settings::MealNameUse::WebUpload)), "Oběd");
  // The file's -2147483643 and the default 0x80000005 are the same 32-bit value, so colour 1
  // equals the default.
  EXPECT_EQ(settings::MealKindColour(ini, 1), static_cast<int>(0x80000005u));
  EXPECT_EQ(settings::MealKindColour(ini, 2), 65280);
  EXPECT_EQ(settings::SavingsBankAccount(ini), "123-456789/0800");
  EXPECT_EQ(settings::OrganisationNumber(ini), "12345678");
  EXPECT_TRUE(settings::SumAccounts(ini));
  EXPECT_EQ(settings::SchoolYearIndex(ini), 6);
  EXPECT_EQ(settings::TerminalFolder(ini), "c:\\lusena\\");
  settings::UpdateServer server = settings::ReadUpdateServer(ini);
  EXPECT_EQ(server.host, "aktualizace.example");
  EXPECT_EQ(server.password, "tajne");
  EXPECT_TRUE(server.passive);  // only exactly "False" switches passive mode off
}

TEST_F(SettingsTest, StoresTheSchoolYearAndTheSavingsBankFileNumber) {
  {
    // The stores go through one IniFile that is saved and then destroyed at the end of the block,
    // so the second OpenSettings reads only what reached the disk.
    IniFile ini = OpenSettings();
    settings::StoreSchoolYear(ini, 6);
    settings::StoreLastSavingsBankFile(ini, 12);
    ini.UpdateFile();
  }
  IniFile ini = OpenSettings();
  EXPECT_EQ(settings::SchoolYearIndex(ini), 6);
  // StoreSchoolYear also writes the year as text: index 1 stands for 2008-2009, so index 6 gives
  // 2013-2014.
  EXPECT_EQ(settings::Read(ini, settings::kSchoolYearText, ""), "2013-2014");
  EXPECT_EQ(settings::LastSavingsBankFile(ini), "12");
}

}  // namespace
}  // namespace jidelna

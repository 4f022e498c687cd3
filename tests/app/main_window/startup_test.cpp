// Start-up decisions: school year, menu state, status text and data directory from the settings.
#include "app/main_window/startup.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cctype>
#include <filesystem>
#include <ostream>
#include <fstream>

#include "app/settings/ini_file.h"

#include "platform/codec.h"

namespace jidelna {
namespace {

// One parameter row: the stored index text, the expected first (od) and second (to) year, the
// expected data directory, whether the terminal and internet items are enabled, and whether
// exactly one warning is expected.
struct YearCase {
  const char* storedIndex;
  int od;
  int to;
  const char* dataDir;
  bool exchangesEnabled;
  bool warns;
};

// Found by googletest through argument-dependent lookup to print a parameter in failure output;
// the index is quoted so that the empty and space-padded indexes stay visible.
void PrintTo(const YearCase& c, std::ostream* out) { *out << "index \"" << c.storedIndex << "\""; }

// Builds a unique test name from characters googletest accepts: every non-alphanumeric character
// becomes '_' and the parameter's position is appended, so " 6 " at position 4 becomes
// "index__6__4" and the empty index at position 11 becomes "index__11".
std::string CaseName(const testing::TestParamInfo<YearCase>& info) {
  std::string name = "index_";
  // The cast to unsigned char keeps std::isalnum defined for bytes above 127.
  for (char c : std::string(info.param.storedIndex)) name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
  return name + "_" + std::to_string(info.index);
}

class StartupYearTest : public testing::TestWithParam<YearCase> {};

// One start-up per row on a fresh menu: years, data directory, status text built from the two
// years, the two exchange items enabled together, and the warning count.
TEST_P(StartupYearTest, YearsDirectoryStatusAndExchangeItems) {
  const YearCase& c = GetParam();
  StartupSettings settings;
  settings.yearIndex = c.storedIndex;
  MainMenuState menu;
  StartupState state = ApplyStartup(settings, menu);
  EXPECT_EQ(state.skolniRokOd, c.od);
  EXPECT_EQ(state.skolniRokDo, c.to);
  EXPECT_EQ(state.cestaDat, c.dataDir);
  // The status text is held in CP1250, so it is converted before the comparison with the UTF-8
  // literal.
  EXPECT_EQ(Cp1250ToUtf8(state.statusText),
            "Školní rok " + std::to_string(c.od) + "-" + std::to_string(c.to));
  EXPECT_EQ(menu.terminalEnabled, c.exchangesEnabled);
  EXPECT_EQ(menu.internetEnabled, c.exchangesEnabled);
  EXPECT_EQ(state.warnings.size(), c.warns ? 1u : 0u);
  if (c.warns) {
    // The warning names the default year the start fell back to.
    EXPECT_NE(Cp1250ToUtf8(state.warnings[0]).find("2008-2009"), std::string::npos);
  }
}

// Usable indexes are 0 to 6 and give the years 2007+index and 2008+index, with the directory
// "data" followed by both years and a backslash; only index 6 enables the exchange items.
// Surrounding spaces are accepted. Worked 16-bit cases: 65542 - 65536 = 6 gives 2013-2014, 65536
// wraps to 0 and gives 2007-2008, -65535 + 65536 = 1 gives 2008-2009, while 65543 wraps to 7,
// which is outside the list.
INSTANTIATE_TEST_SUITE_P(
    Indexes, StartupYearTest,
    testing::Values(YearCase{"0", 2007, 2008, "data20072008\\", false, false},
                    YearCase{"1", 2008, 2009, "data20082009\\", false, false},  // the reader's default
                    YearCase{"5", 2012, 2013, "data20122013\\", false, false},
                    YearCase{"6", 2013, 2014, "data20132014\\", true, false},
                    YearCase{" 6 ", 2013, 2014, "data20132014\\", true, false},
                    // Taken as a 16-bit number.
                    YearCase{"65542", 2013, 2014, "data20132014\\", true, false},
                    YearCase{"65536", 2007, 2008, "data20072008\\", false, false},
                    YearCase{"-65535", 2008, 2009, "data20082009\\", false, false},
                    // Not usable: the default year, and a note.
                    YearCase{"7", 2008, 2009, "data20082009\\", false, true},
                    YearCase{"-1", 2008, 2009, "data20082009\\", false, true},
                    YearCase{"65543", 2008, 2009, "data20082009\\", false, true},
                    YearCase{"", 2008, 2009, "data20082009\\", false, true},
                    YearCase{"2x", 2008, 2009, "data20082009\\", false, true}),
    CaseName);

// Passing the running year as the third argument turns an unusable index from a fallback to the
// default year into keeping that year, its directory, its status text and the menu's enabled
// state, still with one warning.
TEST(StartupTest, ALaterStartWithAnIndexOutsideTheListKeepsTheYearAndTheExchangeItems) {
  struct Case {
    const char* earlier;  // the index of the start-up before
    const char* stored;
  };
  // The earlier indexes 6, 0 and 3 show that the kept year is the earlier one and not the default
  // 2008-2009.
  for (const Case& c : {Case{"6", "7"}, Case{"6", "-1"}, Case{"0", "65543"}, Case{"0", "x"}, Case{"3", ""}}) {
    SCOPED_TRACE(std::string(c.earlier) + " then " + c.stored);
    StartupSettings settings;
    settings.yearIndex = c.earlier;
    MainMenuState menu;
    const StartupState before = ApplyStartup(settings, menu);
    // A copy taken before the second call, because ApplyStartup writes into the same menu object.
    const MainMenuState menuBefore = menu;
    settings.yearIndex = c.stored;
    const StartupState after = ApplyStartup(settings, menu, SchoolYear{before.skolniRokOd, before.skolniRokDo});
    EXPECT_EQ(after.skolniRokOd, before.skolniRokOd);
    EXPECT_EQ(after.skolniRokDo, before.skolniRokDo);
    EXPECT_EQ(after.cestaDat, before.cestaDat);
    EXPECT_EQ(after.statusText, before.statusText);
    EXPECT_EQ(menu.terminalEnabled, menuBefore.terminalEnabled);
    EXPECT_EQ(menu.internetEnabled, menuBefore.internetEnabled);
    ASSERT_EQ(after.warnings.size(), 1u);
    // The warning names the first year of the school year that is kept.
    EXPECT_NE(Cp1250ToUtf8(after.warnings[0]).find("zůstává ve školním roce " + std::to_string(before.skolniRokOd)),
              std::string::npos);
  }
}

// A default-constructed StartupSettings gives one meal type, the year 2008-2009, no weekend meals,
// no savings bank and no warning.
TEST(StartupTest, FreshInstallationStartsOnDefaults) {
  MainMenuState menu;
  StartupState state = ApplyStartup(StartupSettings{}, menu);
  EXPECT_EQ(state.pocetJidel, 1);
  EXPECT_EQ(state.skolniRokOd, 2008);
  EXPECT_FALSE(state.jidlaVikend);
  EXPECT_FALSE(state.sporozirOn);
  EXPECT_TRUE(state.warnings.empty());
  // No terminals, no web functions, no savings bank.
  EXPECT_FALSE(menu.terminalVisible);
  EXPECT_FALSE(menu.hledatCipVisible);
  EXPECT_FALSE(menu.separatorN1Visible);
  EXPECT_FALSE(menu.internetVisible);
  EXPECT_FALSE(menu.jidelnicekVisible);
  EXPECT_FALSE(menu.separatorN7Visible);
  EXPECT_FALSE(menu.sporoziroVisible);
}

// Anything other than a whole number from 1 to 5 falls back to one meal type with exactly one
// warning; 5 itself is accepted unchanged.
TEST(StartupTest, MealCountOutsideOneToFiveFallsBackToOneAndSaysSo) {
  // Just below and just above the range, a word, the empty text and a decimal number.
  for (const char* stored : {"0", "6", "dva", "", "1.5"}) {
    SCOPED_TRACE(stored);
    StartupSettings settings;
    settings.pocetJidel = stored;
    MainMenuState menu;
    StartupState state = ApplyStartup(settings, menu);
    EXPECT_EQ(state.pocetJidel, 1);
    ASSERT_EQ(state.warnings.size(), 1u);
    EXPECT_NE(Cp1250ToUtf8(state.warnings[0]).find("jedním druhem jídla"), std::string::npos);
  }
  StartupSettings five;
  five.pocetJidel = "5";
  MainMenuState menu;
  EXPECT_EQ(ApplyStartup(five, menu).pocetJidel, 5);
}

// An organisation number without a terminal folder hides the terminal and chip-search items for
// every usable year, shows the internet and menu items, and enables internet only for index 6.
TEST(StartupTest, NoTerminalFolderWithOrganisationNumberHidesTerminalButKeepsInternetDisabled) {
  StartupSettings settings;
  settings.organisationNumber = "12345678";
  for (int index = 0; index <= 6; ++index) {
    SCOPED_TRACE(index);
    settings.yearIndex = std::to_string(index);
    MainMenuState menu;
    ApplyStartup(settings, menu);
    EXPECT_FALSE(menu.terminalVisible);
    EXPECT_FALSE(menu.hledatCipVisible);
    EXPECT_TRUE(menu.internetVisible);
    EXPECT_TRUE(menu.jidelnicekVisible);
    EXPECT_EQ(menu.internetEnabled, index == 6);
  }
}

// The settings as the file holds them, read with each reader's default.
class StartupSettingsFileTest : public testing::Test {
 protected:
  // The folder carries the process id and the test name, so concurrent runs and tests never share
  // a settings file.
  void SetUp() override {
    folder = std::filesystem::temp_directory_path() /
             ("startup_settings_" + std::to_string(::getpid()) + "_" +
              testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::create_directories(folder);
  }
  void TearDown() override { std::filesystem::remove_all(folder); }
  StartupSettings Read(const std::string& text) {
    // Written in binary mode so the CRLF line ends reach the reader byte for byte.
    std::ofstream(folder / "jidelna.ini", std::ios::binary) << text;
    return ReadStartupSettings(IniFile((folder / "jidelna.ini").string()));
  }
  std::filesystem::path folder;
};

// A file that does not exist yields the reader's defaults, held as text: "1" meal type and index
// "1", everything else empty or false.
TEST_F(StartupSettingsFileTest, MissingFileGivesTheReadersDefaults) {
  StartupSettings settings = ReadStartupSettings(IniFile((folder / "none.ini").string()));
  EXPECT_EQ(settings.pocetJidel, "1");
  EXPECT_EQ(settings.yearIndex, "1");
  EXPECT_FALSE(settings.jidlaVikend);
  EXPECT_EQ(settings.terminalFolder, "");
  EXPECT_EQ(settings.organisationNumber, "");
  EXPECT_EQ(settings.sporoziroAccount, "");
}

// Index 6 with a terminal folder, an account and an organisation number: every exchange and
// savings item shows and the stored meal count and weekend flag reach the state.
TEST_F(StartupSettingsFileTest, StoredValuesReachTheStartUp) {
  StartupSettings settings = Read(
      "[TFdenik]\r\nsuiSpinEditPocetJidel_Value=2\r\nsuiCheckBoxVikennd_Checked=True\r\n"
      "[TFrok]\r\nsuiComboBox1_ItemIndex=6\r\n[Lusena]\r\ncesta=c:\\terminal\\\r\n"
      "[TFskola]\r\nsuiEdit7_Text=123/0800\r\nsuiEdit9_Text=70994234\r\n");
  MainMenuState menu;
  StartupState state = ApplyStartup(settings, menu);
  EXPECT_TRUE(state.jidlaVikend);
  EXPECT_EQ(state.pocetJidel, 2);
  EXPECT_EQ(state.skolniRokOd, 2013);
  EXPECT_TRUE(state.sporozirOn);
  EXPECT_TRUE(menu.terminalVisible);
  EXPECT_TRUE(menu.terminalEnabled);
  EXPECT_TRUE(menu.internetVisible);
  EXPECT_TRUE(menu.sporoziroVisible);
  // The stored "False" turns weekend meals off again; the same menu object is reused.
  EXPECT_FALSE(ApplyStartup(Read("[TFdenik]\r\nsuiCheckBoxVikennd_Checked=False\r\n"), menu).jidlaVikend);
}

// Runs ApplyStartup twice on one menu object, the way a second choice of the school year does.
TEST(StartupTest, SecondRunShowsSavingsBankItemOnceTheAccountIsSetButNeverHiddenItems) {
  StartupSettings settings;
  MainMenuState menu;
  ApplyStartup(settings, menu);
  EXPECT_FALSE(menu.sporoziroVisible);
  EXPECT_FALSE(menu.terminalVisible);

  // The account and the terminal folder are set; then a school year is chosen again.
  settings.sporoziroAccount = "123456789/0800";
  settings.terminalFolder = "c:\\terminal\\";
  settings.organisationNumber = "12345678";
  // The terminal folder and organisation number set after the first run do not bring back the
  // terminal and internet items hidden by that run.
  StartupState state = ApplyStartup(settings, menu);
  EXPECT_TRUE(state.sporozirOn);
  EXPECT_TRUE(menu.sporoziroVisible);
  EXPECT_FALSE(menu.terminalVisible);
  EXPECT_FALSE(menu.hledatCipVisible);
  EXPECT_FALSE(menu.internetVisible);

  // Clearing the account hides the savings item again: unlike the terminal items it is decided
  // anew on every run.
  settings.sporoziroAccount.clear();
  ApplyStartup(settings, menu);
  EXPECT_FALSE(menu.sporoziroVisible);
}

}  // namespace
}  // namespace jidelna

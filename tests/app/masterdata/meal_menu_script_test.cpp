// The meal menu's SQL script ajid.txt: the school's rows deleted, then one row per meal kind and day of
// the 366 days from 1 September 2013, each statement over five CR LF lines.
#include <fstream>
#include <sstream>

#include "app/web/web_school_key.h"
#include "app/web/web_sql_values.h"
#include "app/masterdata/meal_menu.h"
#include "dbf/file_io.h"
#include "tests/app/masterdata/masterdata_fixture.h"

namespace jidelna {
namespace {

// Splits the script at each CR LF and resumes two characters past it, so text after the last CR LF
// is left out of the result; the check on start then reports it.
std::vector<std::string> Lines(const std::string& script) {
  std::vector<std::string> lines;
  size_t start = 0;
  for (size_t end; (end = script.find("\r\n", start)) != std::string::npos; start = end + 2)
    lines.push_back(script.substr(start, end - start));
  EXPECT_EQ(start, script.size()) << "every line ends in CR LF";
  return lines;
}

// Each key is run for one, two and five meal kinds, with every shape check repeated for each
// count.
TEST(MealMenuScriptTest, EveryKindGetsTheDaysFromSeptember2013ToSeptember2014) {
  const SchoolKey key = *SchoolKey::From("61384984");
  for (int pocetJidel : {1, 2, 5}) {
    SCOPED_TRACE(pocetJidel);
    const std::vector<std::string> lines = Lines(MenuScript(key, pocetJidel));
    // One delete line plus five lines per insert, one insert per kind and day: for pocetJidel 2
    // that is 1 + 5 * 366 * 2 = 3661 lines.
    ASSERT_EQ(lines.size(), 1u + 5u * 366u * static_cast<size_t>(pocetJidel));
    EXPECT_EQ(lines[0], "delete from jidelnicek WHERE ICO='61384984';");
    EXPECT_EQ(std::vector<std::string>(lines.begin() + 1, lines.begin() + 6),
              (std::vector<std::string>{"INSERT into jidelnicek SET", " ICO = '61384984'", ",DATUM = '2013-9-1'",
                                        ",JIDLO = '1'", ";"}));
    EXPECT_EQ(lines[1 + 5 * 365 + 2], ",DATUM = '2014-9-1'");
    // Day 59 traced: September's 30 days bring day 30 to 1 October, so day 59 is 30 October.
    EXPECT_EQ(lines[1 + 5 * 59 + 2], ",DATUM = '2013-10-30'");
    // 122 days reach 1 January, 31 more reach 1 February at day 153 and 28 more reach 1 March at
    // day 181, so day 182 is 2 March.
    EXPECT_EQ(lines[1 + 5 * 182 + 2], ",DATUM = '2014-3-2'");  // 2014 has no 29 February
    // The last insert ends the script: size - 1 is its ";", size - 2 its JIDLO with the highest
    // kind and size - 3 its DATUM.
    EXPECT_EQ(lines[lines.size() - 2], ",JIDLO = '" + std::to_string(pocetJidel) + "'");
    EXPECT_EQ(lines[lines.size() - 3], ",DATUM = '2014-9-1'");
  }
}

// Leading zeros are kept; an empty string, quotes, spaces or letters all throw.
TEST(MealMenuScriptTest, OnlyDigitsAreQuotedWithoutAConnection) {
  EXPECT_EQ(SqlValues::QuotedDigits("0042"), "'0042'");
  for (const char* bad : {"", "1'; drop table zaci; --", "12 3", "1a"})
    EXPECT_THROW(SqlValues::QuotedDigits(bad), std::invalid_argument) << bad;
  // The key that reaches the script is checked before: a key with anything but digits is none.
  EXPECT_FALSE(SchoolKey::From("123'4"));
}

class MealMenuScriptFileTest : public MasterDataTest {};

TEST_F(MealMenuScriptFileTest, TheFileHoldsTheScriptOrStaysAsItWas) {
  const SchoolKey key = *SchoolKey::From("12345");
  ASSERT_TRUE(WriteMenuScript(kMenuScriptFile, key, 2));
  // Binary mode keeps the CR LF pairs as written, so the comparison sees the exact bytes.
  std::ifstream in(kMenuScriptFile, std::ios::binary);
  std::stringstream written;
  written << in.rdbuf();
  EXPECT_EQ(written.str(), MenuScript(key, 2));

  // The failing file system wraps the current one and is installed for the rest of this scope,
  // with a write set to fail.
  FailingFileSystem failing(CurrentFileSystem());
  ScopedFileSystem scoped(failing);
  failing.FailWrite(1);
  EXPECT_FALSE(WriteMenuScript(kMenuScriptFile, *SchoolKey::From("999"), 1));
  std::ifstream again(kMenuScriptFile, std::ios::binary);
  std::stringstream kept;
  kept << again.rdbuf();
  // The failed write for key 999 must leave the earlier script for key 12345 in place.
  EXPECT_EQ(kept.str(), MenuScript(key, 2));
}

}  // namespace
}  // namespace jidelna

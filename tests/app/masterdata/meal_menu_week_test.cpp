// The meal menu's weeks: "Nový týden" drops the first pocetJidel x 7 rows (the oldest week, by the order
// the menu is stored in) and appends seven days per meal kind after the last day; the day texts and the
// colours of the days.
#include <tuple>

#include "app/masterdata/meal_menu.h"
#include "tests/app/masterdata/masterdata_fixture.h"

namespace jidelna {
namespace {

// One row as it matters here: the day, the meal kind, the day text and the first text.
using MenuRow = std::tuple<std::string, std::string, std::string, std::string>;

class MealMenuWeekTest : public MasterDataTest {
 protected:
  void SetUp() override {
    MasterDataTest::SetUp();
    Configure(menu, CanteenTable::Jidelnic);
    menu.SetExclusive(true);
  }
  // `weeks` weeks from `first`, stored week by week and kind by kind, each text naming its row; the first
  // `rows` rows only when rows >= 0.
  std::vector<MenuRow> Fill(TDateTime first, int weeks, int kinds, int rows = -1) {
    std::vector<MenuRow> stored;
    menu.Open();
    for (int w = 0; w < weeks; ++w)
      for (int kind = 1; kind <= kinds; ++kind)
        for (int i = 0; i < kDaysPerWeek; ++i) {
          if (rows >= 0 && static_cast<int>(stored.size()) == rows) break;
          const TDateTime day = IncDay(first, 7 * w + i);
          const std::string text = "k" + std::to_string(kind) + " " + FormatDate(day);
          menu.Append();
          menu.FieldByName("DATUM").SetAsDateTime(day);
          menu.FieldByName("DENTX").SetAsString(MenuDayText(day));
          menu.FieldByName("JIDLO").SetAsString(std::to_string(kind));
          menu.FieldByName("TEXT_A").SetAsString(text);
          menu.Post();
          stored.emplace_back(FormatDate(day), std::to_string(kind), MenuDayText(day), text);
        }
    menu.Close();
    return stored;
  }
  std::vector<MenuRow> Rows() {
    std::vector<MenuRow> rows;
    const bool wasOpen = menu.Active();
    if (!wasOpen) menu.Open();
    for (menu.First(); !menu.Eof(); menu.Next())
      rows.emplace_back(FormatDate(menu.FieldByName("DATUM").AsDateTime()), menu.FieldByName("JIDLO").AsString(),
                        menu.FieldByName("DENTX").AsString(), menu.FieldByName("TEXT_A").AsString());
    if (!wasOpen) menu.Close();
    return rows;
  }

  TDsDbfTable menu;
};

TEST_F(MealMenuWeekTest, NewWeekDropsTheOldestAndAppendsTheDaysAfterTheLast) {
  struct Case {
    const char* name;
    int pocetJidel;
    TDateTime first;  // first day in the table
    int weeks;
    int kindsStored;
    int rows;             // rows stored (-1: whole weeks)
    TDateTime newWeek;    // first day of the appended week
  };
  const TDateTime today = EncodeDate(2012, 11, 14);  // a Wednesday
  const Case cases[] = {
      // Two kinds, the table ending on Sunday 11 November 2012: the first 14 rows go.
      {"two kinds, two weeks", 2, EncodeDate(2012, 10, 29), 2, 2, -1, EncodeDate(2012, 11, 12)},
      {"one kind, three weeks", 1, EncodeDate(2012, 10, 22), 3, 1, -1, EncodeDate(2012, 11, 12)},
      // The new week starts on the day after the last, whatever weekday that is.
      {"weeks from a Thursday", 1, EncodeDate(2012, 11, 1), 2, 1, -1, EncodeDate(2012, 11, 15)},
      // A menu of one week goes on after that week.
      {"a single week", 2, EncodeDate(2012, 11, 5), 1, 2, -1, EncodeDate(2012, 11, 12)},
      // Fewer rows than a week (a meal kind added since): all of them go.
      {"less than a week", 2, EncodeDate(2012, 11, 5), 1, 1, 3, EncodeDate(2012, 11, 8)},
      // An empty menu starts with the week of today.
      {"empty", 2, EncodeDate(2012, 11, 5), 0, 2, -1, EncodeDate(2012, 11, 12)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MakeDataDirectory(folder, 2008);
    std::vector<MenuRow> expected = Fill(c.first, c.weeks, c.kindsStored, c.rows);
    const size_t dropped = std::min<size_t>(expected.size(), static_cast<size_t>(c.pocetJidel) * kDaysPerWeek);
    expected.erase(expected.begin(), expected.begin() + static_cast<std::ptrdiff_t>(dropped));
    for (int kind = 1; kind <= c.pocetJidel; ++kind)
      for (int i = 0; i < kDaysPerWeek; ++i) {
        const TDateTime day = IncDay(c.newWeek, i);
        expected.emplace_back(FormatDate(day), std::to_string(kind), MenuDayText(day), "");
      }
    menu.Open();
    EXPECT_EQ(AddMenuWeek(menu, c.pocetJidel, today), c.newWeek);
    EXPECT_TRUE(menu.Active());
    EXPECT_EQ(menu.RecNo(), 1);
    EXPECT_EQ(menu.RecordCount(), static_cast<int>(expected.size())) << "the deleted rows are packed away";
    menu.Close();
    EXPECT_EQ(Rows(), expected);
  }
}

TEST_F(MealMenuWeekTest, TheFirstNewRowOfTheNovemberWeekReadsAsItsMonday) {
  Fill(EncodeDate(2012, 10, 29), 2, 2);
  menu.Open();
  AddMenuWeek(menu, 2, EncodeDate(2012, 11, 14));
  const std::vector<MenuRow> rows = Rows();
  ASSERT_EQ(rows.size(), 28u);
  EXPECT_EQ(std::get<2>(rows[14]), U("12.11.12 pondělí"));
  EXPECT_EQ(std::get<1>(rows[14]), "1");
  EXPECT_EQ(std::get<2>(rows[27]), U("18.11.12 neděle"));
  EXPECT_EQ(std::get<1>(rows[27]), "2");
}

TEST_F(MealMenuWeekTest, DayTextsAreTwoDigitDateAndTheCzechWeekday) {
  struct Case {
    TDateTime day;
    const char* text;
  };
  const Case cases[] = {
      {EncodeDate(2012, 11, 12), "12.11.12 pondělí"}, {EncodeDate(2012, 11, 13), "13.11.12 úterý"},
      {EncodeDate(2012, 11, 14), "14.11.12 středa"},  {EncodeDate(2012, 11, 15), "15.11.12 čtvrtek"},
      {EncodeDate(2012, 11, 16), "16.11.12 pátek"},   {EncodeDate(2012, 11, 17), "17.11.12 sobota"},
      {EncodeDate(2012, 11, 18), "18.11.12 neděle"},  {EncodeDate(2013, 1, 1), "01.01.13 úterý"},
      {EncodeDate(2000, 3, 5), "05.03.00 neděle"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(MenuDayText(c.day), U(c.text));
    EXPECT_LE(MenuDayText(c.day).size(), 20u) << "DENTX is C20";
  }
}

TEST_F(MealMenuWeekTest, WeekendsAreRedWithoutWeekendMealsAndHolidaysGreen) {
  AddHolidays({{17, 11}, {28, 10}, {1, 1}});
  TDsDbfTable svatky;
  Configure(svatky, CanteenTable::Svatky);
  svatky.Open();
  const MenuHolidays holidays = MenuHolidays::Read(svatky);
  struct Case {
    TDateTime day;
    bool jidlaVikend;
    MenuDayColour colour;
  };
  const Case cases[] = {
      {EncodeDate(2012, 11, 17), false, MenuDayColour::Weekend},  // a Saturday holiday, no weekend meals
      {EncodeDate(2012, 11, 17), true, MenuDayColour::Holiday},   // the same with weekend meals
      {EncodeDate(2012, 11, 18), false, MenuDayColour::Weekend},
      {EncodeDate(2012, 11, 18), true, MenuDayColour::Plain},
      {EncodeDate(2013, 1, 1), false, MenuDayColour::Holiday},    // holidays hold in every year
      {EncodeDate(2013, 10, 28), false, MenuDayColour::Holiday},
      {EncodeDate(2012, 11, 16), false, MenuDayColour::Plain},
  };
  for (const Case& c : cases)
    EXPECT_EQ(DayColour(c.day, c.jidlaVikend, holidays), c.colour) << FormatDate(c.day) << " " << c.jidlaVikend;
}

}  // namespace
}  // namespace jidelna

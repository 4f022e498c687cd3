// The pieces of the terminal protocol that need no files: records, status line, window and day codes.
#include <gtest/gtest.h>

#include "app/terminal/terminal_protocol.h"
#include "tests/app/terminal/fixtures/terminal_fake.h"

namespace jidelna {
namespace {

using test::Cp;

// A record is 70 characters: 5 for the prefix, 8 for the card, 1 for the group, then three meals
// of 14 day codes each, and 14 for the name.
TEST(TerminalRecord, EncodesTheSeventyCharacters) {
  vetaTerminalu v;
  v.karta = "12AB34CD";
  // A group of 5 is sent as 4, which is why position 13 holds "4".
  v.skupina = GroupForTerminal("5");
  v.kody1 = "11X**11111**01";
  v.jmeno = NameForTerminal(Cp("Žluťoučký kůň"));
  const std::string line = v.Encode();
  ASSERT_EQ(line.size(), 70u);
  EXPECT_EQ(line.substr(0, 5), "Q0001");
  EXPECT_EQ(line.substr(5, 8), "12AB34CD");
  EXPECT_EQ(line.substr(13, 1), "4");
  EXPECT_EQ(line.substr(14, 14), "11X**11111**01");
  // Meals 2 and 3 were never set, so their 28 characters default to '*'.
  EXPECT_EQ(line.substr(28, 28), std::string(28, '*'));
  EXPECT_EQ(line.substr(56), "Zlutouckykun  ");

  // Decoding and encoding again must give the identical line.
  const std::optional<vetaTerminalu> back = vetaTerminalu::Decode(line);
  ASSERT_TRUE(back);
  EXPECT_EQ(back->karta, "12AB34CD");
  EXPECT_EQ(back->kody1, "11X**11111**01");
  EXPECT_EQ(back->Encode(), line);
}

// Short fields are padded with blanks to their width and long names are cut; the name loses its
// blank before the cut, leaving the first 14 letters.
TEST(TerminalRecord, FieldsAreFittedToTheirWidths) {
  vetaTerminalu v;
  v.karta = "ABC";
  v.skupina = "2";
  v.kody1 = "1";
  v.jmeno = NameForTerminal("Konstantinopolska Marie");
  const std::string line = v.Encode();
  ASSERT_EQ(line.size(), 70u);
  EXPECT_EQ(line.substr(5, 8), "ABC     ");
  EXPECT_EQ(line.substr(56), "Konstantinopol");
}

TEST(TerminalRecord, DecodeTakesAnyLineHoldingTheCardAndTheMealOneCodes) {
  const std::string good = "Q0001" "12AB34CD" "1" "11111**11111**" + std::string(28, '*') + "Novak         ";
  ASSERT_EQ(good.size(), 70u);
  EXPECT_TRUE(vetaTerminalu::Decode(good));
  EXPECT_TRUE(vetaTerminalu::Decode(good + "  "));  // trailing text is ignored

  // The terminal program drops the name's trailing blanks: 61 characters, completed as they were.
  const std::optional<vetaTerminalu> trimmed = vetaTerminalu::Decode(good.substr(0, 61));
  ASSERT_TRUE(trimmed);
  EXPECT_EQ(trimmed->Encode(), good);
  // Cut inside the codes of meal 2: what is missing is "no meal", the name blank.
  const std::optional<vetaTerminalu> cut = vetaTerminalu::Decode(good.substr(0, 28) + "11");
  ASSERT_TRUE(cut);
  EXPECT_EQ(cut->karta, "12AB34CD");
  EXPECT_EQ(cut->kody1, "11111**11111**");
  EXPECT_EQ(cut->kody2, "11" + std::string(12, '*'));
  EXPECT_EQ(cut->kody3, std::string(14, '*'));
  EXPECT_EQ(cut->jmeno, std::string(14, ' '));
  // Exactly 28 characters, meal 1 complete and nothing after, is still a record.
  EXPECT_TRUE(vetaTerminalu::Decode(good.substr(0, 28)));

  // Without all fourteen codes of meal 1 nothing may be taken.
  EXPECT_FALSE(vetaTerminalu::Decode(good.substr(0, 27)));
  // The line must start with the record prefix; a different first character is refused even if the
  // rest is a valid record.
  EXPECT_FALSE(vetaTerminalu::Decode("X" + good.substr(1)));
  EXPECT_FALSE(vetaTerminalu::Decode(""));
}

TEST(TerminalRecord, GroupAboveThreeIsSentAsFour) {
  const std::pair<std::string, std::string> cases[] = {
      {"0", "0"}, {"1", "1"}, {"3", "3"}, {"4", "4"}, {"5", "4"}, {"9", "4"}, {" ", "4"}, {"", "4"}};
  // "0" to "3" pass unchanged; every other value tried, a blank and an empty text included,
  // becomes "4".
  for (const auto& [skupina, sent] : cases) EXPECT_EQ(GroupForTerminal(skupina), sent) << skupina;
}

TEST(TerminalRecord, NameLosesBlanksAndDiacritics) {
  const std::pair<std::string, std::string> cases[] = {
      {"Žluťoučký kůň", "Zlutouckykun  "},
      {"Nováková Jana Marie Terezie", "NovakovaJanaMa"},
      {"", "              "},
      {"  Łódź  ", "Lodz          "},
  };
  // Blanks anywhere are removed and letters with diacritics become plain letters, then the result
  // is fitted to 14 characters.
  for (const auto& [jmeno, sent] : cases) EXPECT_EQ(NameForTerminal(Cp(jmeno)), sent) << jmeno;
}

TEST(TerminalRecord, RetiringLineKeepsTheOldHeadOnly) {
  const std::string old = "Q0001" "OLDCARD1" "2" "1111100111110A" + std::string(28, '*') + "Novak         ";
  const std::string line = RetiringLine(old);
  ASSERT_EQ(line.size(), 70u);
  // The retiring line keeps the first 14 characters of the old record (prefix, card and group),
  // stars all 42 meal codes and puts a fixed text in the name field.
  EXPECT_EQ(line, "Q0001OLDCARD12" + std::string(42, '*') + "CipZrusen     ");
}

TEST(TerminalRequestLines, WeeksAndCardRead) {
  const TDateTime monday = EncodeDate(2026, 12, 28);
  // The first-week line carries the window's Monday as yyyymmdd; the second carries the date seven
  // days later, which here rolls into the next year.
  EXPECT_EQ(prikazTerminalu::FirstWeek(monday), "W1120261228");
  EXPECT_EQ(prikazTerminalu::SecondWeek(monday), "W2120270104");
  // A card request is the request prefix followed by the card as given.
  EXPECT_EQ(prikazTerminalu::RecordOfCard("12AB34CD"), "P000112AB34CD");
}

TEST(TerminalStatusLine, FieldsBetweenCommas) {
  const stavovyRadek s{"12,3,OK"};
  EXPECT_EQ(s.Field(0), "12");
  EXPECT_EQ(s.Field(1), "3");
  EXPECT_EQ(s.Field(2), "OK");
  // A field index past the last comma gives no value rather than an empty text.
  EXPECT_EQ(s.Field(3), std::nullopt);
  EXPECT_EQ(s.NumberField(0), 12);
  EXPECT_EQ(s.NumberField(1), 3);
  // NumberField gives no value for a field that is not an integer, such as the third field here.
  EXPECT_EQ(s.NumberField(2), std::nullopt);

  EXPECT_EQ(stavovyRadek{" 7 ,1"}.Field(0), " 7 ");  // not trimmed
  EXPECT_EQ(stavovyRadek{"0"}.NumberField(0), 0);
  EXPECT_EQ(stavovyRadek{"0"}.NumberField(1), std::nullopt);
}

TEST(TerminalStatusLine, AFieldThatIsNoNumberGivesNoCount) {
  // The whole field must be one integer: letters, an empty field, a fraction, a doubled sign and a
  // value too large to parse all give no count.
  for (const char* text : {"x,1", ",1", "1x,1", "1.5,1", "--1,1", "99999999999999,1"})
    EXPECT_EQ(stavovyRadek{text}.NumberField(0), std::nullopt) << text;
  // A leading blank is accepted before the number, and a single minus sign gives a negative count.
  EXPECT_EQ(stavovyRadek{" 8,1"}.NumberField(0), 8);
  EXPECT_EQ(stavovyRadek{"-1,1"}.NumberField(0), -1);
}

TEST(TerminalWindow, StartsOnTheMondayOfTheWeek) {
  struct Case {
    TDateTime today;
    TDateTime monday;
  } cases[] = {
      {EncodeDate(2026, 12, 7), EncodeDate(2026, 12, 7)},     // Monday: that day
      {EncodeDate(2026, 12, 13), EncodeDate(2026, 12, 7)},    // Sunday: six days earlier
      {EncodeDateTime(2026, 12, 10, 15, 30, 0), EncodeDate(2026, 12, 7)},
      {EncodeDate(2027, 1, 1), EncodeDate(2026, 12, 28)},     // across the year
  };
  // OfWeek keeps only the date and goes back to that week's Monday, even when the day is in a new
  // year.
  for (const Case& c : cases) EXPECT_EQ(oknoTerminalu::OfWeek(c.today).pondeli, c.monday) << FormatDate(c.today);

  const oknoTerminalu w{EncodeDate(2026, 12, 28)};
  // Day(1) is the Monday itself and Day(14) is thirteen days later; Contains is true exactly for
  // those 14 days.
  EXPECT_EQ(w.Day(1), EncodeDate(2026, 12, 28));
  EXPECT_EQ(w.Day(14), EncodeDate(2027, 1, 10));
  EXPECT_TRUE(w.Contains(EncodeDate(2027, 1, 10)));
  EXPECT_FALSE(w.Contains(EncodeDate(2027, 1, 11)));
  EXPECT_FALSE(w.Contains(EncodeDate(2026, 12, 27)));
  // Positions 6, 7, 13 and 14 are the Saturdays and Sundays of the two weeks.
  for (int p = 1; p <= 14; ++p) EXPECT_EQ(oknoTerminalu::IsWeekend(p), p == 6 || p == 7 || p == 13 || p == 14);
}

TEST(TerminalDayCodeOut, NormalisesAndSends) {
  struct Case {
    const char* den;
    const char* jidlo;
    int position;
    bool holiday;
    bool notRegistered;
    const char* stored;
    char sent;
  } cases[] = {
      {" ", "2", 1, false, false, "2", '2'},  // served, ordered 2
      {" ", "0", 2, false, false, "1", '1'},  // served day with "no meal" gets "1"
      {" ", " ", 3, false, false, "1", '1'},
      {"", "", 3, false, false, "1", '1'},
      {"X", "2", 4, false, false, "0", '0'},  // cancelled day holds "0"
      {"S", "A", 4, false, false, "0", '0'},
      {"i", "0", 5, false, false, "0", '0'},
      {" ", "0", 6, false, false, "0", '*'},  // weekend: left alone, sent as "*"
      {" ", " ", 14, false, false, " ", '*'},
      {"X", "1", 13, false, false, "0", '*'},
      {" ", "3", 8, true, false, "3", '*'},   // holiday
      {" ", "0", 9, false, true, "1", '*'},   // month not registered
      {" ", "A", 10, false, false, "A", 'A'},  // issued stays
  };
  // NormalizedOrderCode decides what the tables hold: any cancellation state gives "0" on any
  // position, a served working day without a meal gives "1", and otherwise the meal code is kept.
  // DayCodeOut then sends '*' on weekends, holidays and months not registered and sends the stored
  // code's first character otherwise.
  for (const Case& c : cases) {
    const std::string stored = NormalizedOrderCode(c.den, c.jidlo, c.position);
    EXPECT_EQ(stored, c.stored) << c.den << "/" << c.jidlo << "@" << c.position;
    EXPECT_EQ(DayCodeOut(stored, c.position, c.holiday, c.notRegistered), c.sent)
        << c.den << "/" << c.jidlo << "@" << c.position;
  }
}

TEST(TerminalDayCodeIn, TurnsCodesIntoStatesAndMerges) {
  struct Case {
    char c;
    int position;
    bool holiday;
    const char* oldState;
    const char* state;
    const char* code;
  } cases[] = {
      {'0', 1, false, " ", "T", "0"},  // no meal on a served day: cancelled at the terminal
      {'*', 1, false, "", "T", "0"},
      {'N', 1, false, "T", "T", "0"},
      {'0', 2, false, "i", "i", "0"},  // web and permanent cancellations survive "no meal"
      {'0', 2, false, "S", "S", "0"},
      {'0', 3, false, "X", "X", "0"},
      {'A', 4, false, "X", " ", "A"},  // a meal clears any cancellation
      {'1', 4, false, "i", " ", "1"},
      {'2', 5, false, "S", " ", "2"},
      {'1', 6, false, "X", " ", " "},  // weekend and holidays are blank
      {'0', 14, false, " ", " ", " "},
      {'1', 8, true, "X", " ", " "},
  };
  // DayCodeIn maps '0', '*' and 'N' on a working day to state "T" with code "0" and a meal to a
  // blank state with that meal's code; weekends and holidays give blanks. MergeReceivedState lets
  // a "T" give way to an older "i", "S" or "X", while a blank state always replaces the old one.
  for (const Case& c : cases) {
    const DayFromTerminal d = DayCodeIn(c.c, c.position, c.holiday);
    EXPECT_EQ(d.code, c.code) << c.c << "@" << c.position;
    EXPECT_EQ(MergeReceivedState(d.state, c.oldState), c.state) << c.c << " over " << c.oldState;
  }
}

TEST(TerminalDayCodeIn, OnlyTheCodesOfTheExchangeAreKnown) {
  for (char c : std::string("012345ABCDEF*N")) EXPECT_TRUE(IsKnownDayCode(c)) << c;
  // Lowercase letters, other digits, blanks, quotes and control or high bytes are all unknown; the
  // check is case sensitive.
  for (char c : std::string("Z96GXn a\"'-\x1A\xFF\x9A")) EXPECT_FALSE(IsKnownDayCode(c)) << static_cast<int>(c);
  EXPECT_FALSE(IsKnownDayCode('\0'));
  EXPECT_EQ(DayCodeText('Z'), "\"Z\"");
  // DayCodeText quotes a printable code and writes any other byte as 0x with two uppercase hex
  // digits; a blank counts as not printable.
  EXPECT_EQ(DayCodeText('\xFF'), "0xFF");
  EXPECT_EQ(DayCodeText('\x1A'), "0x1A");
  EXPECT_EQ(DayCodeText(' '), "0x20");
}

TEST(TerminalDayCodeIn, OnlyZeroToFiveAreLogged) {
  for (const char* code : {"0", "1", "2", "3", "4", "5"}) EXPECT_TRUE(IsLoggedOrderCode(code)) << code;
  // Only a one-character text from "0" to "5" is logged; letters, blanks, empty text and longer
  // texts are not.
  for (const char* code : {"A", "F", "6", " ", "", ",", "0,"}) EXPECT_FALSE(IsLoggedOrderCode(code)) << code;
}

}  // namespace
}  // namespace jidelna

// The diner card's work on the tables: a new diner's rows and ID, an edit reaching every table, rows an
// older diner lacks, the card history, the class choice, pupil numbers and the deletion with packing.
#include <gtest/gtest.h>

#include "app/diners/diner_card.h"
#include "platform/clock.h"
#include "platform/qt/scripted_messages.h"
#include "tests/app/diners/diner_card_fixture.h"

namespace jidelna {
namespace {

using test::U;
using Row = test::CardTables::Row;

class DinerCardTest : public testing::Test {
 protected:
  DinerCard MakeCard(int pocetJidel = 2) { return DinerCard(tables.database, tables.dbfZa, pocetJidel, 2008, 2009); }
  static Row Diner(const std::string& jmeno, const std::string& trida = "1A", const std::string& cislo = "1",
                   const std::string& karta = "") {
    return {{"JMENO", jmeno}, {"TRIDA", trida}, {"SKUPINA", "A"}, {"CISLO_ZAKA", cislo}, {"KARTA", karta}};
  }
  std::vector<Row> Cards() { return tables.Rows(CanteenTable::Karty, {"ID", "JMENO", "TRIDA", "KARTA", "DATUM", "CAS"}); }

  test::CardFolder folder;
  test::CardTables tables;
  ScriptedMessages messages;
  FixedClock clock{EncodeDateTime(2009, 3, 17, 7, 5, 9)};
};

// Load(0) opens a new diner, so the pages are empty and there is no original card. The pages are
// indexed by meal kind from 0, and index n-1 of zrusen or neprit stands for month or slot n.
TEST_F(DinerCardTest, ANewDinerGetsTwelveMonthRowsAndAWeekdayRowPerMealKind) {
  DinerCard card = MakeCard(2);
  MealKindPages pages = card.Load(0);
  EXPECT_EQ(pages, MealKindPages{});
  EXPECT_EQ(card.puvodniKarta, "");
  test::CardTables::Fill(card, Diner(U("Žluťoučký Kůň"), "1A", "3"));
  pages[0].sazba.fill(Money::FromHellers(2550));
  pages[0].zrusen[7 - 1] = true;
  pages[1].sazba.fill(Money::FromHellers(1200));
  pages[1].neprit[1 - 1] = true;
  pages[1].neprit[9 - 1] = true;
  // Kind 3 has a price here, but the card was made with two kinds, so only 2 × 12 month rows are
  // expected.
  pages[2].sazba.fill(Money::FromHellers(999));  // a kind not in use is not written
  const LocalSave saved = card.SaveLocal(pages);
  card.Close();
  EXPECT_EQ(saved.id, 1);  // the first diner of an empty register
  EXPECT_TRUE(saved.newDiner);

  const auto diners = tables.Rows(CanteenTable::Zaci, {"ID", "JMENO", "TRIDA", "CISLO_ZAKA"});
  ASSERT_EQ(diners.size(), 1u);
  EXPECT_EQ(diners[0], (Row{{"ID", "1"}, {"JMENO", U("Žluťoučký Kůň")}, {"TRIDA", "1A"}, {"CISLO_ZAKA", "3"}}));

  const auto months = tables.Rows(CanteenTable::Jidlo, {"ID", "MESIC", "ROK", "JIDLO", "SAZBA", "ZRUSEN"});
  // The rows come kind by kind, in school-year order from September to August. Months from 9 up
  // belong to 2008. For example, i = 13 gives kind 13/12+1 = 2 and order[1] = 10, which is October
  // 2008.
  ASSERT_EQ(months.size(), 24u);
  const int order[12] = {9, 10, 11, 12, 1, 2, 3, 4, 5, 6, 7, 8};
  for (int i = 0; i < 24; ++i) {
    const int kind = i / 12 + 1;
    const int month = order[i % 12];
    SCOPED_TRACE(i);
    EXPECT_EQ(months[i].at("ID"), "1");
    EXPECT_EQ(months[i].at("MESIC"), std::to_string(month));
    EXPECT_EQ(months[i].at("ROK"), month >= 9 ? "2008" : "2009");
    EXPECT_EQ(months[i].at("JIDLO"), std::to_string(kind));
    EXPECT_EQ(Money::Parse(months[i].at("SAZBA")), Money::FromHellers(kind == 1 ? 2550 : 1200));
    // A true zrusen entry is stored as "Z". Only kind 1's July was set, so every other row stays
    // empty.
    EXPECT_EQ(months[i].at("ZRUSEN"), kind == 1 && month == 7 ? "Z" : "");
  }
  const auto weekdays = tables.Rows(CanteenTable::Neprit, {"ID", "TRIDA", "JIDLO", "NEPRIT1", "NEPRIT2", "NEPRIT9"});
  ASSERT_EQ(weekdays.size(), 2u);
  // A true neprit entry is stored as "T" in NEPRITn; false is stored as empty.
  EXPECT_EQ(weekdays[0], (Row{{"ID", "1"}, {"TRIDA", "1A"}, {"JIDLO", "1"}, {"NEPRIT1", ""}, {"NEPRIT2", ""}, {"NEPRIT9", ""}}));
  EXPECT_EQ(weekdays[1], (Row{{"ID", "1"}, {"TRIDA", "1A"}, {"JIDLO", "2"}, {"NEPRIT1", "T"}, {"NEPRIT2", ""}, {"NEPRIT9", "T"}}));
}

// IDs are the largest existing ID plus one. Deleting the top diner frees its number again, but
// deleting a lower one frees nothing.
TEST_F(DinerCardTest, ANewDinerTakesTheLargestIdPlusOneAlsoAfterADeletion) {
  EXPECT_EQ(tables.NewDiner(Diner("A")), 1);
  EXPECT_EQ(tables.NewDiner(Diner("B", "1A", "2")), 2);
  EXPECT_EQ(tables.NewDiner(Diner("C", "1A", "3")), 3);
  DinerCard card = MakeCard();
  card.Load(3);
  card.Delete();
  card.Close();
  // The diner table is closed after Delete and Close, as the deletion test checks, so it is
  // reopened before the next NewDiner.
  tables.dbfZa.Open();
  EXPECT_EQ(tables.NewDiner(Diner("D", "1A", "3")), 3);
  // Deleting diner 1 does not free a number below the largest.
  DinerCard first = MakeCard();
  first.Load(1);
  first.Delete();
  first.Close();
  tables.dbfZa.Open();
  EXPECT_EQ(tables.NewDiner(Diner("E")), 4);
}

// An edit must change only the fields the card owns and must leave the neighbouring diner
// untouched.
TEST_F(DinerCardTest, AnEditReachesTheDinerTheMonthRowsAndTheWeekdayRows) {
  MealKindPages pages{};
  pages[0].sazba.fill(Money::FromHellers(2550));
  const int other = tables.NewDiner(Diner("Other", "1A", "1"), 2, pages);
  const int id = tables.NewDiner(Diner("Novak", "1A", "2"), 2, pages);
  // A day state and a payment the card must not touch.
  {
    TDsDbfTable j;
    tables.Configure(j, CanteenTable::Jidlo);
    j.Open();
    // This finds this diner's March row for meal kind 1. Day mark DEN5 and payment UHRAZENO are
    // set there so the test can check that SaveLocal keeps them.
    ASSERT_TRUE(j.Locate(keys::kMonthOrder, {Variant(int64_t{id}), Variant(int64_t{3}), Variant(std::string("1"))}));
    j.Edit();
    j.FieldByName("DEN5").SetAsString("X");
    j.FieldByName("UHRAZENO").SetAsString("510.00");
    j.Post();
  }

  DinerCard card = MakeCard(2);
  MealKindPages loaded = card.Load(id);
  EXPECT_EQ(loaded, pages);
  EXPECT_EQ(card.Dbf2.FieldByName("JMENO").AsString(), "Novak");
  test::CardTables::Fill(card, {{"JMENO", U("Novák Jiří")}, {"TRIDA", "2B"}, {"SKUPINA", "B"}, {"HESLO", "4711"}});
  loaded[0].sazba[3 - 1] = Money::FromHellers(2800);
  loaded[0].zrusen[8 - 1] = true;
  loaded[1].neprit[5 - 1] = true;
  const LocalSave saved = card.SaveLocal(loaded);
  card.Close();
  EXPECT_EQ(saved.id, id);
  EXPECT_FALSE(saved.newDiner);
  EXPECT_FALSE(saved.cardGivenUp);
  EXPECT_FALSE(saved.cardToSend);
  // After SaveLocal and Close, the shared diner table is left positioned on the saved record.
  EXPECT_EQ(tables.dbfZa.FieldByName("ID").AsInteger(), id);  // the table stands on the saved diner

  EXPECT_EQ(tables.Rows(CanteenTable::Zaci, {"JMENO", "TRIDA", "HESLO"}, id),
            (std::vector<Row>{{{"JMENO", U("Novák Jiří")}, {"TRIDA", "2B"}, {"HESLO", "4711"}}}));
  EXPECT_EQ(tables.Rows(CanteenTable::Zaci, {"JMENO"}, other), (std::vector<Row>{{{"JMENO", "Other"}}}));
  const auto months = tables.Rows(CanteenTable::Jidlo, {"MESIC", "JIDLO", "SAZBA", "ZRUSEN", "DEN5", "UHRAZENO", "ROK"}, id);
  ASSERT_EQ(months.size(), 24u);
  for (const Row& row : months) {
    const bool march = row.at("MESIC") == "3" && row.at("JIDLO") == "1";
    const bool august = row.at("MESIC") == "8" && row.at("JIDLO") == "1";
    SCOPED_TRACE(row.at("MESIC") + "/" + row.at("JIDLO"));
    // The expected price is 2800 for the edited March row of kind 1 and 2550 for the other kind-1
    // months. Kind 2 is 0, because only pages[0] was given prices when the diner was created.
    EXPECT_EQ(Money::Parse(row.at("SAZBA")), Money::FromHellers(march ? 2800 : row.at("JIDLO") == "1" ? 2550 : 0));
    EXPECT_EQ(row.at("ZRUSEN"), august ? "Z" : "");
    EXPECT_EQ(row.at("DEN5"), march ? "X" : "");
    EXPECT_EQ(Money::Parse(row.at("UHRAZENO")), Money::FromHellers(march ? 51000 : 0));
  }
  // The weekday row keeps the class it was written with.
  EXPECT_EQ(tables.Rows(CanteenTable::Neprit, {"JIDLO", "TRIDA", "NEPRIT5"}, id),
            (std::vector<Row>{{{"JIDLO", "1"}, {"TRIDA", "1A"}, {"NEPRIT5", ""}},
                              {{"JIDLO", "2"}, {"TRIDA", "1A"}, {"NEPRIT5", "T"}}}));
  // The other diner's rows are as they were.
  for (const Row& row : tables.Rows(CanteenTable::Jidlo, {"ZRUSEN"}, other)) EXPECT_EQ(row.at("ZRUSEN"), "");
}

// The diner was created with one meal kind and loaded into a card for two. The missing kind loads
// as an empty page, and its rows are added only when the card is saved.
TEST_F(DinerCardTest, RowsAnOlderDinerLacksAreCreatedAtTheSaveAndNoOtherRowIsShownOrWritten) {
  const int id = tables.NewDiner(Diner("One kind"), 1);
  const int neighbour = tables.NewDiner(Diner("Two kinds", "1A", "2"), 2);
  DinerCard card = MakeCard(2);  // the number of meal kinds was raised since
  MealKindPages pages = card.Load(id);
  EXPECT_EQ(pages[1], MealKindPage{});
  pages[1].sazba.fill(Money::FromHellers(1450));
  pages[1].neprit[2 - 1] = true;
  card.SaveLocal(pages);
  card.Close();
  const auto months = tables.Rows(CanteenTable::Jidlo, {"MESIC", "ROK", "JIDLO", "SAZBA"}, id);
  ASSERT_EQ(months.size(), 24u);
  // Index 12 is the first row of kind 2, so it is September 2008, at the start of the school year.
  EXPECT_EQ(months[12], (Row{{"MESIC", "9"}, {"ROK", "2008"}, {"JIDLO", "2"}, {"SAZBA", months[12].at("SAZBA")}}));
  EXPECT_EQ(Money::Parse(months[12].at("SAZBA")), Money::FromHellers(1450));
  EXPECT_EQ(months[23].at("ROK"), "2009");
  EXPECT_EQ(tables.Rows(CanteenTable::Neprit, {"JIDLO", "NEPRIT2"}, id).size(), 2u);
  // The neighbour already had both kinds; its row count and NEPRIT2 values show that the save
  // wrote nothing to it.
  EXPECT_EQ(tables.Rows(CanteenTable::Jidlo, {"SAZBA"}, neighbour).size(), 24u);
  for (const Row& row : tables.Rows(CanteenTable::Neprit, {"NEPRIT2"}, neighbour)) EXPECT_EQ(row.at("NEPRIT2"), "");
}

// Loading an unknown ID is refused. A diner deleted behind an open card must not be saved onto
// whatever record the table now points to.
TEST_F(DinerCardTest, ADinerWhoIsGoneIsNeitherLoadedNorSavedOverAnother) {
  const int keep = tables.NewDiner(Diner("Keep"));
  const int gone = tables.NewDiner(Diner("Gone", "1A", "2"));
  DinerCard missing = MakeCard();
  EXPECT_THROW(missing.Load(77), CardSaveRefused);

  DinerCard card = MakeCard();
  MealKindPages pages = card.Load(gone);
  // Another program deletes the diner while the card is open.
  tables.dbfZa.Locate(keys::kDiner, Variant(int64_t{gone}));
  tables.dbfZa.Delete();
  // The table is moved to the first record, "Keep", which a save that trusted the cursor would
  // overwrite.
  tables.dbfZa.First();
  test::CardTables::Fill(card, {{"JMENO", "Overwritten"}});
  pages[0].zrusen.fill(true);
  EXPECT_THROW(card.SaveLocal(pages), CardSaveRefused);
  card.Close();
  EXPECT_EQ(tables.Rows(CanteenTable::Zaci, {"JMENO"}, keep), (std::vector<Row>{{{"JMENO", "Keep"}}}));
  // No month row in the whole table has been cancelled, so none of the filled zrusen flags reached
  // any diner.
  for (const Row& row : tables.Rows(CanteenTable::Jidlo, {"ZRUSEN"})) EXPECT_EQ(row.at("ZRUSEN"), "");
}

// One million crowns does not fit the price field. The check runs before any write, so neither the
// diner nor the month rows appear.
TEST_F(DinerCardTest, APriceTooLargeForItsFieldStopsTheSaveBeforeAnythingIsWritten) {
  DinerCard card = MakeCard(1);
  MealKindPages pages = card.Load(0);
  test::CardTables::Fill(card, Diner("Big"));
  pages[0].sazba[1] = Money::FromCrowns(1000000);
  EXPECT_THROW(card.SaveLocal(pages), CardSaveRefused);
  card.Close();
  EXPECT_TRUE(tables.Rows(CanteenTable::Zaci, {"ID"}).empty());
  EXPECT_TRUE(tables.Rows(CanteenTable::Jidlo, {"ID"}).empty());
}

// A history row is written whenever a non-empty stored card changes, whether it is replaced or
// emptied. A send is requested whenever the new card is non-empty and differs from the old one.
TEST_F(DinerCardTest, AGivenUpCardIsRecordedAndTheTerminalsAreToldOnlyOfANewOne) {
  struct Case {
    const char* name;
    const char* oldCard;
    const char* newCard;
    bool history;
    bool send;
  } cases[] = {
      {"card replaced", "OLDC0001", "NEWC0001", true, true},
      {"card field emptied", "OLDC0001", "", true, false},
      {"first card", "", "NEWC0001", false, true},
      {"card unchanged", "OLDC0001", "OLDC0001", false, false},
      {"no card", "", "", false, false},
  };
  int pupil = 1;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const int id = tables.NewDiner(Diner(U("Dvořák"), "1A", std::to_string(pupil++), c.oldCard));
    const size_t before = Cards().size();
    DinerCard card = MakeCard();
    card.Load(id);
    EXPECT_EQ(card.puvodniKarta, c.oldCard);
    // Stale terminal text is placed here; SaveLocal must clear it whatever the case.
    card.zaznamTerminalu = "left over from an earlier save";
    test::CardTables::Fill(card, {{"KARTA", c.newCard}});
    const LocalSave saved = card.SaveLocal({});
    card.Close();
    EXPECT_EQ(card.zaznamTerminalu, "");
    EXPECT_EQ(saved.cardGivenUp, c.history);
    EXPECT_EQ(saved.cardToSend, c.send);
    const auto cards = Cards();
    ASSERT_EQ(cards.size(), before + (c.history ? 1 : 0));
    if (c.history) {
      // The history row records the old card with the diner's name and class, plus the date and
      // time from the fixed clock.
      EXPECT_EQ(cards.back(), (Row{{"ID", std::to_string(id)}, {"JMENO", U("Dvořák")}, {"TRIDA", "1A"},
                                   {"KARTA", c.oldCard}, {"DATUM", "17.03.2009"}, {"CAS", "07:05"}}));
    }
  }
}

// TakeClass copies the chosen price row's class, group, price, VAT and CENA7 onto the record. It
// fills all 12 months of each kind in use and leaves the unused third kind and the zrusen flags
// alone.
TEST_F(DinerCardTest, TheClassChoiceFillsTheRecordAndEveryMonthOfTheKindsInUse) {
  TDsDbfTable ceny;
  tables.Configure(ceny, CanteenTable::Ceny);
  ceny.Open();
  ASSERT_TRUE(ceny.Locate(keys::kClass, Variant(std::string("2B"))));
  DinerCard card = MakeCard(2);
  MealKindPages pages = card.Load(0);
  pages[0].zrusen[0] = true;
  test::CardTables::Fill(card, {{"CISLO_ZAKA", "7"}});
  card.TakeClass(ceny, pages);
  EXPECT_EQ(card.Dbf2.FieldByName("TRIDA").AsString(), "2B");
  EXPECT_EQ(card.Dbf2.FieldByName("SKUPINA").AsString(), "B");
  EXPECT_EQ(card.Dbf2.FieldByName("SAZBA").AsMoney(), Money::FromHellers(3000));
  EXPECT_EQ(card.Dbf2.FieldByName("DPH").AsInteger(), 10);
  EXPECT_EQ(card.Dbf2.FieldByName("CENA7").AsMoney(), Money::FromHellers(750));
  EXPECT_EQ(card.Dbf2.FieldByName("CISLO_ZAKA").AsInteger(), 7);
  for (int m = 0; m < 12; ++m) {
    EXPECT_EQ(pages[0].sazba[m], Money::FromHellers(3000));
    EXPECT_EQ(pages[1].sazba[m], Money::FromHellers(1450));
    EXPECT_EQ(pages[2].sazba[m], Money());
  }
  EXPECT_TRUE(pages[0].zrusen[0]);
  card.Close();
}

// Pupil numbers are unique only within a class, and the diner's own number is not taken for the
// purpose of checking.
TEST_F(DinerCardTest, PupilNumbersAreCheckedAndChosenWithinTheClass) {
  const int id = tables.NewDiner(Diner("Own", "1A", "2"));
  tables.NewDiner(Diner("Other", "1A", "1"));
  tables.NewDiner(Diner("Other class", "2B", "3"));
  DinerCard card = MakeCard();
  card.Load(id);
  EXPECT_TRUE(card.PupilNumberTaken(1));
  EXPECT_FALSE(card.PupilNumberTaken(2));  // the diner's own
  EXPECT_FALSE(card.PupilNumberTaken(3));  // in another class
  // 1 is held by "Other" and 2 by the diner itself. The 3 in class 2B does not count, so the first
  // free number is 3.
  EXPECT_EQ(card.FreePupilNumber(), 3);     // the own number counts as taken
  card.Close();

  DinerCard fresh = MakeCard();
  fresh.Load(0);
  test::CardTables::Fill(fresh, {{"TRIDA", "1A"}});
  // A new diner has no own number, so in 1A the 2 held by "Own" is taken.
  EXPECT_TRUE(fresh.PupilNumberTaken(2));
  fresh.Close();

  // A full class has no number left.
  for (int n = 3; n <= 99; ++n) tables.NewDiner(Diner("Many", "1A", std::to_string(n)), 1);
  DinerCard full = MakeCard();
  full.Load(0);
  test::CardTables::Fill(full, {{"TRIDA", "1A"}});
  EXPECT_EQ(full.FreePupilNumber(), std::nullopt);
  test::CardTables::Fill(full, {{"TRIDA", "2B"}});
  // Class 2B holds only 3, so 1 is the first free number.
  EXPECT_EQ(full.FreePupilNumber(), 1);
  full.Close();

  struct Typed {
    const char* text;
    std::optional<int> number;
  } typed[] = {{"", std::nullopt}, {"  ", std::nullopt}, {"12", 12}, {" 7", 7}, {"1a", std::nullopt},
               {"a=1 or 1=1", std::nullopt}};
  // Only digits count, optionally after leading blanks. An empty string, blanks alone or any other
  // character gives no number.
  for (const Typed& t : typed) EXPECT_EQ(TypedPupilNumber(t.text), t.number) << t.text;
}

// A specific symbol may be empty or all blanks, or digits followed by trailing blanks. A leading
// blank or tab, an inner blank, a sign, a point or a letter fails.
TEST(SpecificSymbol, IsEmptyOrDigits) {
  for (const char* good : {"", "   ", "7", "0123456789", "12  "}) EXPECT_TRUE(SpecificSymbolValid(good)) << good;
  for (const char* bad : {"AB12", "12A", "1 2", "-12", "12.5", " 12", "\t12"}) EXPECT_FALSE(SpecificSymbolValid(bad)) << bad;
}

// Lengths 1, 3 and 5 fail; only the empty string and four characters pass.
TEST(BankCode, IsEmptyOrFourCharacters) {
  for (const char* good : {"", "0100", "2010"}) EXPECT_TRUE(BankCodeValid(good)) << good;
  for (const char* bad : {"1", "123", "01000"}) EXPECT_FALSE(BankCodeValid(bad)) << bad;
}

// Deletion removes the diner's rows from every table and packs them. A stored card goes into the
// history, even if the field was cleared without saving.
TEST_F(DinerCardTest, DeletingRemovesEveryRowOfTheDinerAndPacksTheTables) {
  const int other = tables.NewDiner(Diner("Other", "1A", "1", "KEEP0001"));
  const int id = tables.NewDiner(Diner("Leaving", "1A", "2", "GONE0001"));
  const int plain = tables.NewDiner(Diner("No card", "1A", "3"));
  DinerCard card = MakeCard();
  card.Load(id);
  test::CardTables::Fill(card, {{"KARTA", ""}});  // what the field shows unsaved does not count
  card.Delete();
  card.Close();
  // After Delete and Close, the diner table is closed and no longer held exclusively.
  EXPECT_FALSE(tables.dbfZa.Active());
  EXPECT_FALSE(tables.dbfZa.Exclusive());

  EXPECT_EQ(tables.Rows(CanteenTable::Zaci, {"ID"}), (std::vector<Row>{{{"ID", std::to_string(other)}},
                                                                      {{"ID", std::to_string(plain)}}}));
  EXPECT_EQ(tables.RecordCount(CanteenTable::Zaci), 2);  // packed: no deleted records left
  // Two diners remain: 2 × 24 month rows = 48, and 2 × 2 weekday rows = 4.
  EXPECT_EQ(tables.RecordCount(CanteenTable::Jidlo), 48);
  EXPECT_EQ(tables.RecordCount(CanteenTable::Neprit), 4);
  EXPECT_TRUE(tables.Rows(CanteenTable::Jidlo, {"ID"}, id).empty());
  EXPECT_EQ(tables.Rows(CanteenTable::Jidlo, {"ID"}, plain).size(), 24u);
  const auto cards = Cards();
  ASSERT_EQ(cards.size(), 1u);
  EXPECT_EQ(cards[0].at("KARTA"), "GONE0001");
  EXPECT_EQ(cards[0].at("JMENO"), "Leaving");

  // A diner without a card leaves no history row.
  tables.dbfZa.Open();
  DinerCard second = MakeCard();
  second.Load(plain);
  // The stored card is empty; a card that is only typed leaves no history row.
  test::CardTables::Fill(second, {{"KARTA", "TYPED001"}});
  second.Delete();
  second.Close();
  EXPECT_EQ(Cards().size(), 1u);
  EXPECT_EQ(tables.RecordCount(CanteenTable::Jidlo), 24);
}

// Tag decides which diner Delete removes. With no such ID, Delete throws and leaves the table
// open, shared and whole.
TEST_F(DinerCardTest, ADeletionThatFindsNoDinerDeletesNothingAndLeavesTheTableShared) {
  const int id = tables.NewDiner(Diner("Stays"));
  DinerCard card = MakeCard();
  card.Load(id);
  card.Tag = 55;  // no such diner
  EXPECT_THROW(card.Delete(), CardSaveRefused);
  card.Close();
  EXPECT_TRUE(tables.dbfZa.Active());
  EXPECT_FALSE(tables.dbfZa.Exclusive());
  EXPECT_EQ(tables.RecordCount(CanteenTable::Zaci), 1);
  EXPECT_EQ(tables.RecordCount(CanteenTable::Jidlo), 24);
}

}  // namespace
}  // namespace jidelna

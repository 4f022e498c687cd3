// "Ostatní ceny": several classes picked by "S", the templates, the seven captions and the exact sums.
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QPushButton>

#include "app/masterdata/tftridy.h"
#include "billing/reports/tfostace.h"
#include "platform/data_controls/db_grid.h"
#include "platform/sql_memtable.h"
#include "report_windows_fixture.h"

namespace jidelna::billing_test {
namespace {

// The title line prints the template's title and then parameters P1, P2, P3 and P7 joined by bars,
// so one line checks the first three price captions and the last; CENA1 and CENA2 are summed under
// "Celkem".
std::string PricesTemplate(const std::string& title) {
  return "[report]\ntitle=" + title + R"(
[title]
line={#TITLE}: {#P1}|{#P2}|{#P3}|{#P7}
[column]
field=ID
width=3
format=integer
[column]
field=JIDLO
width=1
format=integer
[column]
field=CENA1
width=8
format=money
sum=yes
[column]
field=CENA2
width=8
format=money
sum=yes
[summary]
total=Celkem
)";
}

class OstaceWindowTest : public ReportWindowTest {
 protected:
  void SetUp() override {
    ReportWindowTest::SetUp();
    // The class picker the window opens for "S"; it works over the fixture's own scratch table and
    // query.
    classList_ = std::make_unique<TFtridy>(db_, scratch_, query_, pocetJidel_);
    WriteTemplate("ostace1.pts", PricesTemplate("tridy"));
    WriteTemplate("ostace2.pts", PricesTemplate("vse"));
    // Only the first two captions are set here, under the TFdenik section of jidelna.ini; the test
    // expects "cena 3" to "cena 7" for the other five.
    WriteSettings("[TFdenik]\r\nsuiEdit1_Text=Mléko\r\nsuiEdit2_Text=Ovoce\r\n");
    SetServingDays(10, 20);
    // Amounts whose sum a sum of doubles would not keep exact.
    struct Diner {
      int id;
      const char* trida;
      const char* cena1;
      const char* cena2;
    } diners[] = {{1, "1A", "0.10", "12.35"}, {2, "2B", "0.20", "0.05"}, {3, "11A", "100.00", "1.00"}};
    for (const Diner& d : diners) {
      AddDiner({.id = d.id, .trida = d.trida, .ucet = "H"});
      // Must follow AddDiner, because SetPrices finds the diner's row by ID.
      SetPrices(d.id, d.cena1, d.cena2);
      AddMonth({.id = d.id});
      AddMonth({.id = d.id, .kind = 2});  // other prices go with meal kind 1 only
    }
  }
  void TearDown() override {
    classList_.reset();
    ReportWindowTest::TearDown();
  }

  void SetPrices(int id, const char* cena1, const char* cena2) {
    TDsDbfTable t;
    Open(t, CanteenTable::Zaci);
    // The ASSERT returns only from this helper, so a missing diner stops the price edit and fails
    // the test without ending SetUp.
    ASSERT_TRUE(t.Locate("ID", Variant(int64_t{id})));
    t.Edit();
    t.FieldByName("CENA1").SetAsMoney(Money::Parse(cena1));
    t.FieldByName("CENA2").SetAsMoney(Money::Parse(cena2));
    t.Post();
  }

  // "S": the rows of these classes selected in the picker, then "OK".
  void PickSeveral(std::vector<std::string> classes) {
    // The classes are captured by value because the handler runs later, when the window opens the
    // picker, after PickSeveral has returned.
    messages_.OnModal([classes](QDialog& w) {
      auto& list = static_cast<TFtridy&>(w);
      EXPECT_EQ(list.Tag, TFtridy::kMultiPick);
      // Each picker row whose TRIDA matches is selected by bookmark. An empty list selects
      // nothing, and "OK" then leaves the class box empty, which means the whole school.
      for (list.DbfTr.First(); !list.DbfTr.Eof(); list.DbfTr.Next())
        for (const std::string& trida : classes)
          if (list.DbfTr.FieldByName("TRIDA").AsString() == trida)
            list.DBGrid1->SelectBookmark(list.DbfTr.GetBookmark(), true);
      list.suiButton1->click();
    });
  }

  SqlMemTable scratch_;
  SqlMemQuery query_{scratch_};
  int16_t pocetJidel_ = 2;
  std::unique_ptr<TFtridy> classList_;
};

TEST_F(OstaceWindowTest, SeveralClassesPrintWithTheClassTemplateAndTheSevenCaptions) {
  struct Case {
    std::vector<std::string> picked;  // nothing picked: the box is emptied, the whole school
    const char* classBox;
    const char* title;
    // Worked sums for 1A and 2B: 0.10 + 0.20 = 0.30 and 12.35 + 0.05 = 12.40. The school adds
    // diner 3's 100.00 and 1.00, giving 100.30 and 13.40. Each diner counts once even though each
    // has a meal kind 2 row.
    const char* sums;
  } cases[] = {
      {{"2B", "1A"}, "1A,2B", "tridy", "0,30 12,40"},
      {{}, "", "vse", "100,30 13,40"},
  };
  TFostace window(db_, *classList_, 2012, 2013);
  messages_.OnModal([&](QDialog&) {
    for (const Case& c : cases) {
      SCOPED_TRACE(c.classBox);
      PickSeveral(c.picked);
      window.suiButton4->click();
      // The picks arrive as "2B", "1A" but the box reads "1A,2B", so the box's order does not
      // follow the order of the picked vector.
      EXPECT_EQ(FromQString(window.suiEdit1->text()), c.classBox);
      std::string text;
      ExpectRun();
      ExpectPreview(text);
      window.suiButton1->click();
      EXPECT_EQ(seen_.Rezim, rzOstatniCeny);
      EXPECT_EQ(seen_.FiltrTridy, c.classBox);
      EXPECT_EQ(seen_.VypMesic, 10);
      EXPECT_EQ(seen_.VypRok, 2012);
      const std::vector<std::string> captions{Utf8ToCp1250("Mléko"), "Ovoce",  "cena 3", "cena 4",
                                              "cena 5",              "cena 6", "cena 7"};
      EXPECT_EQ(window.Sestava1.Parameters(), captions);
      // HasLine converts the expected text to cp1250, so the caption "Mléko" is written here in
      // UTF-8.
      EXPECT_TRUE(HasLine(text, std::string(c.title) + ": Mléko|Ovoce|cena 3|cena 7")) << text;
      EXPECT_TRUE(HasLine(text, c.sums)) << text;
    }
  });
  messages_.ShowModal(window);
  EXPECT_EQ(runs_, 2);
  // Once the window closes, the picker's table is left closed and its grid is back to single
  // selection, so a later single pick does not inherit the multi-select mode.
  EXPECT_FALSE(classList_->DbfTr.Active());
  EXPECT_FALSE(classList_->DBGrid1->MultiSelect());
}

}  // namespace
}  // namespace jidelna::billing_test

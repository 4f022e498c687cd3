// The diner's card print: the calculation's request, the feed rendered through kartaz.pts, the change log of
// one diner opened on its newest change and printed through kartazh.pts, and the windows "Strávník" and
// "Historie" from the main menu's "Tisk karty".
#include <gtest/gtest.h>

#include <QLabel>
#include <fstream>
#include <QPushButton>

#include "app/diners/card_print.h"
#include "app/diners/tfkartatisk.h"
#include "app/main_window/tform1.h"
#include "platform/clock.h"
#include "platform/codec_qt.h"
#include "platform/data_controls/db_grid.h"
#include "platform/qt/scripted_messages.h"
#include "platform/sql_memtable.h"
#include "tests/app/diners/diner_card_fixture.h"

namespace jidelna {
namespace {

using test::U;

// The template is written as cp1250 in binary mode, so each "\n" stays one byte. It goes into the
// working directory, which CardFolder has made this test's own folder. The render checks convert
// the output back with Cp1250ToUtf8 so they can compare it with UTF-8 literals.
void WriteTemplate(const std::string& name, const char* utf8) {
  std::ofstream(name, std::ios::binary) << Utf8ToCp1250(utf8);
}

// The title fills {JMENO} and {TRIDA} from the feed, giving "Karta Svoboda 2B". The three columns
// are 3, 4 and 8 wide, so the dash line is 3+1+4+1+8 = 17 characters. KC is money with sum=yes, so
// the "Celkem" line carries 510.00 + 467.50 = 977,50 under it.
constexpr const char* kCardTemplateText =
    "[report]\n"
    "[title]\n"
    "line=Karta {JMENO} {TRIDA}\n"
    "[column]\nfield=MESIC\ncaption=Měs\nwidth=3\nformat=integer\n"
    "[column]\nfield=ROK\ncaption=Rok\nwidth=4\n"
    "[column]\nfield=KC\ncaption=Částka\nwidth=8\nformat=money\nsum=yes\n"
    "[summary]\ntotal=Celkem\n";

// {#P1} and {#P2} are the report's first and second parameters, which SetUpReport fills with the
// name and the class; the test renders "Novak (1A)".
constexpr const char* kHistoryTemplateText =
    "[report]\n"
    "[title]\n"
    "line={#P1} ({#P2})\n"
    "[column]\nfield=DATUM\ncaption=Datum\nwidth=10\nformat=date\n"
    "[column]\nfield=OBJ_P\ncaption=P\nwidth=1\n"
    "[column]\nfield=OBJ_N\ncaption=N\nwidth=1\n"
    "[column]\nfield=ODKUD\ncaption=K\nwidth=1\n";

class CardPrintTest : public testing::Test {
 protected:
  void SetUp() override {
    novak = tables.NewDiner({{"JMENO", "Novak"}, {"TRIDA", "1A"}, {"SKUPINA", "A"}});
    svoboda = tables.NewDiner({{"JMENO", "Svoboda"}, {"TRIDA", "2B"}, {"SKUPINA", "B"}});
  }
  // CardCalculator is a global that captures this fixture, so it is cleared here and cannot reach
  // into the next test after the fixture is gone.
  void TearDown() override { CardCalculator() = nullptr; }

  // A stand-in for the calculation: records the request and writes two month rows of the diner to the feed,
  // which it needs to itself.
  void InstallCalculation() {
    // The feed is opened exclusively and emptied. The window's copy must therefore be closed
    // before the calculation runs, and rows from an earlier run cannot stay.
    CardCalculator() = [this](const CardPrintRequest& request) {
      requests.push_back(request);
      TDsDbfTable feed;
      tables.Configure(feed, CanteenTable::Disketa);
      feed.SetExclusive(true);
      OpenForRun open(feed);
      feed.EmptyTable();
      for (auto [month, kc] : {std::pair{9, "510.00"}, {10, "467.50"}}) {
        feed.Append();
        feed.FieldByName("ID").SetAsInteger(request.FiltrId);
        // Any ID other than novak's is written as Svoboda.
        feed.FieldByName("JMENO").SetAsString(request.FiltrId == novak ? "Novak" : "Svoboda");
        feed.FieldByName("TRIDA").SetAsString(request.FiltrId == novak ? "1A" : "2B");
        feed.FieldByName("MESIC").SetAsInteger(month);
        // ROK is one less than VypRok, so a request for 2009 prints 2008.
        feed.FieldByName("ROK").SetAsString(std::to_string(request.VypRok - 1));
        feed.FieldByName("KC").SetAsString(kc);
        feed.Post();
      }
    };
  }
  // A change of diner `id`'s order code on day `day` of March 2009.
  void Changed(int id, int day, const char* before, const char* after, const char* where) {
    TDsDbfTable zmeny;
    tables.Configure(zmeny, CanteenTable::Zmeny);
    OpenForRun open(zmeny);
    zmeny.Append();
    zmeny.FieldByName("ID").SetAsInteger(id);
    zmeny.FieldByName("DATUM").SetAsDateTime(EncodeDate(2009, 3, day));
    zmeny.FieldByName("JIDLO").SetAsString("1");
    zmeny.FieldByName("OBJ_P").SetAsString(before);
    zmeny.FieldByName("OBJ_N").SetAsString(after);
    // The day is appended to "7:0", so day 2 gives "7:02"; this form holds only for one-digit
    // days.
    zmeny.FieldByName("DATCAS").SetAsString("2.3.2009 7:0" + std::to_string(day));
    zmeny.FieldByName("ODKUD").SetAsString(where);
    zmeny.Post();
  }

  // Members are built in declaration order, so the folder is the working directory before the
  // tables open. They are destroyed in reverse order, so the tables close before the folder is
  // removed.
  test::CardFolder folder;
  test::CardTables tables;
  ScriptedMessages messages;
  std::vector<CardPrintRequest> requests;
  int novak = 0;
  int svoboda = 0;
};

TEST_F(CardPrintTest, TheCardAsksForAllMonthsOfTheDinerAndPrintsTheFeed) {
  // Only the diner and the year come from the arguments; the rest of the request is fixed, and
  // Rezim 401 is checked again on the recorded request.
  EXPECT_EQ(CardPrintRequestFor(svoboda, 2009),
            (CardPrintRequest{svoboda, "", "", 8, 2009, 401, 0}));

  TDsDbfTable disketa;
  tables.Configure(disketa, CanteenTable::Disketa);
  disketa.SetExclusive(true);
  disketa.Open();
  TSestava report;
  // A leftover parameter, which the check further on shows PrepareCardPrint clears.
  report.AddParameter("left over");
  // Without the calculation nothing is printed and the feed is left closed.
  EXPECT_FALSE(PrepareCardPrint(disketa, report, CardPrintRequestFor(svoboda, 2009)));
  EXPECT_FALSE(disketa.Active());

  InstallCalculation();
  disketa.Open();  // the calculation cannot have it while the window holds it
  // On success the feed is open again for the report and the template is named. The file itself is
  // only read at RenderText, which is why it can be written afterwards.
  ASSERT_TRUE(PrepareCardPrint(disketa, report, CardPrintRequestFor(svoboda, 2009)));
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].FiltrId, svoboda);
  EXPECT_EQ(requests[0].Rezim, 401);
  EXPECT_EQ(requests[0].VypRok, 2009);
  EXPECT_TRUE(disketa.Active());
  EXPECT_EQ(report.TemplateName(), "kartaz.pts");
  EXPECT_TRUE(report.Parameters().empty());

  WriteTemplate("kartaz.pts", kCardTemplateText);
  EXPECT_EQ(Cp1250ToUtf8(report.RenderText()),
            "Karta Svoboda 2B\n"
            "Měs Rok    Částka\n"
            "-----------------\n"
            "  9 2008   510,00\n"
            " 10 2008   467,50\n"
            "Celkem     977,50\n");
  // A successful print shows no message.
  EXPECT_TRUE(messages.Shown().empty());
}

TEST_F(CardPrintTest, TheHistoryShowsOneDinersChangesFromTheNewestAndPrintsThem) {
  // Four changes alternate between the two diners on days 2 to 5, and each ODKUD letter identifies
  // one row.
  Changed(novak, 2, "1", "0", "x");
  Changed(svoboda, 3, "1", "0", "t");
  Changed(novak, 4, "0", "2", "i");
  Changed(svoboda, 5, "2", "1", "m");
  ChangeHistory history(tables.database);
  history.SetDiner(novak);
  history.Open();
  EXPECT_TRUE(history.DbfH.Exclusive());
  // Open leaves the cursor on the newest change (day 4). Walking from First still goes oldest
  // first, "x" then "i", so the rows are in date order with the cursor placed on the last one.
  EXPECT_EQ(history.DbfH.FieldByName("OBJ_N").AsString(), "2");  // the newest change of the diner
  std::vector<std::string> days;
  for (history.DbfH.First(); !history.DbfH.Eof(); history.DbfH.Next())
    days.push_back(history.DbfH.FieldByName("ODKUD").AsString());
  EXPECT_EQ(days, (std::vector<std::string>{"x", "i"}));

  TSestava report;
  history.SetUpReport(report, "Novak", "1A");
  EXPECT_EQ(report.TemplateName(), "kartazh.pts");
  WriteTemplate("kartazh.pts", kHistoryTemplateText);
  EXPECT_EQ(Cp1250ToUtf8(report.RenderText()),
            "Novak (1A)\n"
            "Datum      P N K\n"
            "----------------\n"
            "02.03.2009 1 0 x\n"
            "04.03.2009 0 2 i\n");
  history.Close();
}

TEST_F(CardPrintTest, StravnikShowsTheDinerPrintsTheCardAndOpensTheHistory) {
  Changed(novak, 2, "1", "0", "x");
  Changed(svoboda, 3, "1", "0", "t");
  Changed(novak, 4, "0", "2", "i");
  InstallCalculation();
  TFkartaTisk window(tables.database, tables.dbfZa, 2009);
  // Tag carries the diner's ID and must be set before show, which fills Label1 and Label2 from
  // that diner.
  window.Tag = novak;
  window.show();
  EXPECT_EQ(window.width(), 390);
  EXPECT_EQ(window.height(), 160);
  EXPECT_EQ(FromQString(window.Label1->text()), "Novak");
  EXPECT_EQ(FromQString(window.Label2->text()), "1A");

  // Printing sends exactly the request CardPrintRequestFor builds, shows the preview modally,
  // closes Dbf1 afterwards and leaves the window open.
  window.suiButton1->click();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0], CardPrintRequestFor(novak, 2009));
  EXPECT_EQ(messages.ModalWindows(), std::vector<std::string>{"TReportPreview"});
  EXPECT_FALSE(window.Dbf1.Active());
  EXPECT_TRUE(window.isVisible());

  int rows = 0;
  std::string newest, titles;
  // The handler runs when the next modal dialog opens, here the history window that suiButton3
  // opens. The grid is synced before it is read. Column 3 is "Změna", so the current row shows the
  // newest change's "2".
  messages.OnModal([&](QDialog& w) {
    auto& history = static_cast<TFhistorie&>(w);
    DbGridModel& grid = history.suiDBGrid1->Model();
    grid.Sync();
    rows = grid.rowCount();
    newest = grid.CellText(grid.CurrentRow(), 3);
    for (int c = 0; c < grid.columnCount(); ++c)
      titles += FromQString(grid.headerData(c, Qt::Horizontal).toString()) + "|";
    EXPECT_EQ(history.Sestava1.Parameters(), std::vector<std::string>{});
    // The parameters stay empty until the double click, which then sets the name, the class and
    // kartazh.pts.
    history.suiDBGrid1DblClick();
    EXPECT_EQ(history.Sestava1.Parameters(), (std::vector<std::string>{"Novak", "1A"}));
    EXPECT_EQ(history.Sestava1.TemplateName(), "kartazh.pts");
  });
  window.suiButton3->click();
  EXPECT_EQ(rows, 2);
  EXPECT_EQ(newest, "2");
  EXPECT_EQ(titles, U("Datum|Jídlo|Původní|Změna|   Provedeno|Kde|"));
  // The first preview came from the card print, then the history window, then the preview opened
  // by the double click inside it.
  EXPECT_EQ(messages.ModalWindows(),
            (std::vector<std::string>{"TReportPreview", "TFhistorie", "TReportPreview"}));
  EXPECT_TRUE(messages.Texts().empty());

  // suiButton2 only hides the window.
  window.suiButton2->click();
  EXPECT_FALSE(window.isVisible());
}

}  // namespace
}  // namespace jidelna

// The report component laid out to text over a .dbf table and an in-memory query: groups and exact sums,
// parameter lines, the plain table where no template of ours exists, one record only, page breaks, and
// templates that cannot print.
#include <gtest/gtest.h>

#include "platform/report/report_layout.h"
#include "platform/sql_memtable.h"
#include "tests/platform/report/report_fixture.h"

namespace jidelna {
namespace {

const char* const kGroupedTemplate = R"([report]
title=Platby
; the page number needs the page count, known only after a first layout
[pageheader]
line=Strana {#PAGE} z {#PAGES}
[title]
line={#TITLE} {#P1}/{#P2}
line=  {#PARAMS}
[group]
field=TRIDA
header=Třída {TRIDA}
footer=Celkem {TRIDA}
[column]
field=JMENO
caption=Jméno
width=15
[column]
field=POCET
caption=Počet
width=5
format=integer
sum=yes
[column]
field=KC
caption=Kč
width=10
format=money
sum=yes
[column]
field=DATUM
caption=Datum
width=10
format=date
[summary]
total=Celkem
line=Poslední {JMENO}, {{ok}
)";

TEST_F(ReportTest, GroupsSumExactlyAndPlaceTheParameterLines) {
  WriteTemplate("platby.pts", kGroupedTemplate);
  report.SetTemplateName("platby.pts");
  report.AddParameter("9");
  report.AddParameter("2013");
  EXPECT_EQ(Rendered(),
            "Strana 1 z 1\n"
            "Platby 9/2013\n"
            "  9\n"
            "  2013\n"
            "Jméno           Počet         Kč Datum\n"
            "-------------------------------------------\n"
            "Třída 1A\n"
            "Čížek Jan          20    1197,64 01.09.2013\n"
            "Šťastná Eva         3       0,10 02.09.2013\n"
            "Celkem 1A          23    1197,74\n"
            "Třída 2B\n"
            "Řezník Petr         1       0,20 03.09.2013\n"
            "Žák Ondřej         19  999999,99 04.09.2013\n"
            "Celkem 2B          20 1000000,19\n"
            "Celkem             43 1001197,93\n"
            "Poslední Žák Ondřej, {ok}\n");
  EXPECT_TRUE(messages.Shown().empty());
}

TEST_F(ReportTest, GroupsBreakPagesAndRepeatTheHeaders) {
  WriteTemplate("trida.pts", R"([report]
title=Seznam
details=yes
[pageheader]
line={#TITLE} {#PAGE}/{#PAGES}
[group]
field=TRIDA
header=Třída {TRIDA}
newpage=yes
[column]
field=JMENO
width=12
)");
  report.SetTemplateName("TRIDA.PTS");  // found whatever the case of the file
  EXPECT_EQ(Rendered(),
            "Seznam 1/2\n"
            "JMENO\n"
            "------------\n"
            "Třída 1A\n"
            "Čížek Jan\n"
            "Šťastná Eva\n"
            "\f\n"
            "Seznam 2/2\n"
            "JMENO\n"
            "------------\n"
            "Třída 2B\n"
            "Řezník Petr\n"
            "Žák Ondřej\n");
}

TEST_F(ReportTest, WithoutDetailsOnlyTheGroupSumsPrint) {
  WriteTemplate("vysumskup.pts", R"([report]
details=no
[group]
field=TRIDA
footer={TRIDA}
[column]
field=TRIDA
caption=Třída
width=5
[column]
field=KC
width=10
format=money
sum=yes
[summary]
total=Celkem
)");
  report.SetTemplateName("vysumskup.pts");
  EXPECT_EQ(Rendered(),
            "Třída         KC\n"
            "----------------\n"
            "1A       1197,74\n"
            "2B    1000000,19\n"
            "Celkem\n"  // a caption wider than the room before the first sum gets a line of its own
            "      1001197,93\n");
}

TEST_F(ReportTest, FullPagesContinueOnTheNextWithTheHeaders) {
  ReportTemplate layout;
  layout.page.marginTop = 140;  // leaves 18 mm: four lines of 9 points
  layout.page.marginBottom = 139;
  layout.pageHeaderLines = {"{#PAGE}"};
  layout.columns = {{"JMENO", Utf8ToCp1250("Jméno"), 12, ReportFormat::Text, false}};
  std::string error;
  ReportDocument document = LayOutReport(layout, ReadReportData(feed, false), {}, "x.pts", error);
  ASSERT_EQ(error, "");
  ASSERT_EQ(document.height, 4);
  ASSERT_EQ(document.pages.size(), 4u);
  const char* const names[] = {"Čížek Jan", "Šťastná Eva", "Řezník Petr", "Žák Ondřej"};
  for (size_t p = 0; p < document.pages.size(); ++p) {
    const auto& lines = document.pages[p].lines;
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[0].text, std::to_string(p + 1));
    EXPECT_EQ(Cp1250ToUtf8(lines[1].text), "Jméno");
    EXPECT_TRUE(lines[1].bold);
    EXPECT_EQ(Cp1250ToUtf8(lines[3].text), names[p]);
  }
}

TEST_F(ReportTest, WithoutATemplateOfOursAPlainTableIsPrinted) {
  const std::string expected =
      "kartaz.pts\n"
      "Novák Jan\n"
      "1.A\n"
      "\n"
      "TRIDA JMENO       POCET        KC DATUM\n"
      "--------------------------------------------\n"
      "1A    Čížek Jan      20   1197,64 01.09.2013\n"
      "1A    Šťastná Eva     3      0,10 02.09.2013\n"
      "2B    Řezník Petr     1      0,20 03.09.2013\n"
      "2B    Žák Ondřej     19 999999,99 04.09.2013\n";
  struct Case { const char* what; std::string content; };
  const Case cases[] = {{"no file", ""},
                        {"binary template of another program", std::string("TPF0\0\x01\x02Sestava", 15)},
                        {"text of another kind", "object Sestava1: TSestava\r\n  Left = 8\r\nend\r\n"}};
  report.SetTemplateName("kartaz.pts");
  report.AddParameter(Utf8ToCp1250("Novák Jan"));
  report.AddParameter("1.A");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::filesystem::remove("kartaz.pts");
    if (!c.content.empty()) std::ofstream("kartaz.pts", std::ios::binary) << c.content;
    EXPECT_EQ(Rendered(), expected);
  }
  EXPECT_TRUE(messages.Shown().empty());
}

TEST_F(ReportTest, TheCurrentRecordOnlyAndTheRecordKeptInPlace) {
  WriteTemplate("slozenka.pts", "[report]\n[title]\nline={JMENO}: {KC} Kč\n");
  report.SetTemplateName("slozenka.pts");
  ASSERT_TRUE(feed.Locate("JMENO", Variant(Utf8ToCp1250("Řezník Petr"))));
  const int at = feed.RecNo();

  report.TiskJedenZaznam = true;
  EXPECT_EQ(Rendered(), "Řezník Petr: 0,20 Kč\n");
  EXPECT_EQ(feed.RecNo(), at);

  report.TiskJedenZaznam = false;  // the title shows the first record, and the table is back where it was
  EXPECT_EQ(Rendered(), "Čížek Jan: 1197,64 Kč\n");
  EXPECT_EQ(feed.RecNo(), at);
}

TEST_F(ReportTest, AnInMemoryQueryIsASourceToo) {
  SqlMemTable pom;
  pom.CopyFrom(feed);
  SqlMemQuery query(pom);
  query.SQL = "select jmeno, trida, kc, pocet from pom where trida = ?1 order by kc";
  query.Open({Variant(std::string("2B"))});
  report.SetQuery(&query);
  report.SetTemplateName("trvaleos.pts");
  EXPECT_EQ(Rendered(),
            "trvaleos.pts\n"
            "\n"
            "JMENO       TRIDA        KC POCET\n"
            "---------------------------------\n"
            "Řezník Petr 2B         0,20     1\n"
            "Žák Ondřej  2B    999999,99    19\n");

  query.Next();
  report.TiskJedenZaznam = true;
  WriteTemplate("trvaleos.pts", "[report]\n[column]\nfield=JMENO\nwidth=12\n[column]\nfield=KC\nformat=money\nsum=yes\n");
  EXPECT_EQ(Rendered(), "JMENO                KC\n-----------------------\nŽák Ondřej    999999,99\n");
}

TEST_F(ReportTest, AMalformedTemplateIsNamedAndNothingPrints) {
  struct Case { const char* text; const char* message; };
  const Case cases[] = {
      {"; sumárně\n[title]\nline=x\n", "řádek 2:\nšablona musí začínat oddílem [report]."},
      {"[report]\nfontsize=velké\n", "řádek 2:\nvelikost písma je číslo od 6 do 16, je tam velké"},
      {"[report]\nmargins=10,10\n", "řádek 2:\nokraje jsou čtyři čísla"},
      {"[report]\norientation=naležato\n", "řádek 2:\norientace je portrait nebo landscape"},
      {"[report]\n[sloupec]\n", "řádek 2:\nneznámý oddíl [sloupec]"},
      {"[report]\n[title\n", "řádek 2:\noddíl nemá uzavírací závorku"},
      {"[report]\n[report]\n", "řádek 2:\noddíl [report] je tu podruhé."},
      {"[report]\n\n[column]\ncaption=Jméno\n\n[column]\nfield=KC\n", "řádek 3:\nsloupec nemá pole (field=)."},
      {"[report]\n[column]\nfield=KC\nwidth=0\n", "řádek 4:\nšířka sloupce je číslo od 1 do 250, je tam 0"},
      {"[report]\n[column]\nfield=KC\nformat=měna\n", "řádek 4:\nformát je text, integer, money nebo date, je tam měna"},
      {"[report]\n[column]\nfield=JMENO\nsum=yes\n", "řádek 2:\nsečíst (sum=yes) lze jen sloupec"},
      {"[report]\n[column]\nfield=KC\nsum=asi\n", "řádek 4:\nhodnota má být yes nebo no, je tam asi"},
      {"[report]\n[group]\nheader=x\n", "řádek 2:\nskupina nemá pole (field=)."},
      {"[report]\nwidth=3\n", "řádek 2:\nneznámá položka width"},
      {"[report]\n[title]\nTřída\n", "řádek 3:\nřádek má mít tvar položka=hodnota, je tam Třída"},
      {"[report]\n[title]\nline=Měsíc {#P1\n", "řádek 3:\nchybí zavírací závorka } za {#P1"},
      {"[report]\n[title]\nline=Měsíc {#MESIC}\n", "řádek 3:\nneznámá značka {#MESIC}"},
      {"[report]\n[title]\nline=Měsíc {}\n", "řádek 3:\nprázdné {} v textu Měsíc {}"},
  };
  report.SetTemplateName("vadna.pts");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    messages.Clear();
    WriteTemplate("vadna.pts", c.text);
    EXPECT_EQ(report.RenderText(), "");
    ASSERT_EQ(messages.Shown().size(), 1u);
    const Message& m = messages.Shown()[0];
    EXPECT_EQ(m.icon, MessageIcon::Stop);
    EXPECT_EQ(Cp1250ToUtf8(m.text).rfind("Chyba v šabloně sestavy vadna.pts, ", 0), 0u) << Cp1250ToUtf8(m.text);
    EXPECT_NE(Cp1250ToUtf8(m.text).find(c.message), std::string::npos) << Cp1250ToUtf8(m.text);
  }
}

TEST_F(ReportTest, AFieldTheSourceLacksIsNamed) {
  const char* const templates[] = {"[report]\n[column]\nfield=CENA1\n", "[report]\n[group]\nfield=CENA1\n",
                                   "[report]\n[summary]\nline=Celkem {CENA1}\n"};
  report.SetTemplateName("ostace1.pts");
  for (const char* text : templates) {
    SCOPED_TRACE(text);
    messages.Clear();
    WriteTemplate("ostace1.pts", text);
    EXPECT_EQ(report.RenderText(), "");
    EXPECT_EQ(messages.Texts(),
              std::vector<std::string>{Utf8ToCp1250("Šablona sestavy ostace1.pts používá pole CENA1, které zdroj dat nemá.")});
  }
}

TEST_F(ReportTest, NumbersTooWideShowHashesAndTextIsCut) {
  WriteTemplate("uzke.pts", "[report]\n[column]\nfield=JMENO\nwidth=4\n[column]\nfield=KC\nwidth=6\nformat=money\n");
  report.SetTemplateName("uzke.pts");
  EXPECT_EQ(Rendered(),
            "JMEN     KC\n"
            "-----------\n"
            "Číže ######\n"
            "Šťas   0,10\n"
            "Řezn   0,20\n"
            "Žák  ######\n");
}

TEST_F(ReportTest, AnEmptySourceStillPrintsTheBands) {
  WriteTemplate("prazdna.pts", kGroupedTemplate);
  report.SetTemplateName("prazdna.pts");
  feed.EmptyTable();
  EXPECT_EQ(Rendered(),
            "Strana 1 z 1\n"
            "Platby /\n"
            "Jméno           Počet         Kč Datum\n"
            "-------------------------------------------\n"
            "Celkem              0       0,00\n"
            "Poslední , {ok}\n");
}

}  // namespace
}  // namespace jidelna

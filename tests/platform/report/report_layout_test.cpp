// The report component laid out to text over a .dbf table and an in-memory query: groups and exact sums,
// parameter lines, the plain table where no template of ours exists, one record only, page breaks, and
// templates that cannot print.
#include <gtest/gtest.h>

#include "platform/report/report_layout.h"
#include "platform/sql_memtable.h"
#include "tests/platform/report/report_fixture.h"

namespace jidelna {
namespace {

// An INI-like template: lines starting with ";" are comments. [pageheader] and [title] lines take
// {#...} marks for the page, the page count, the title and the parameters; {#PARAMS} prints one
// parameter per line after its prefix. [group] breaks on TRIDA. Each [column] sets its field,
// caption, width, format and sum, and in [summary] "{{" prints a single brace.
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

// Sums stay exact: 1197.64 + 0.10 = 1197.74 and 0.20 + 999999.99 = 1000000.19. The report total is
// 1001197.93 with 43 = 20 + 3 + 1 + 19. The rule is 15 + 1 + 5 + 1 + 10 + 1 + 10 = 43 wide;
// numbers and their captions are right-aligned, text left-aligned.
TEST_F(ReportTest, GroupsSumExactlyAndPlaceTheParameterLines) {
  WriteTemplate("platby.pts", kGroupedTemplate);
  report.SetTemplateName("platby.pts");
  // Parameters are numbered from 1 in the order added: {#P1} is 9, {#P2} 2013.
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
  // A template that lays out shows no message at all.
  EXPECT_TRUE(messages.Shown().empty());
}

// newpage=yes puts every group after the first on a new page: a form-feed line, then the page
// header and column captions again. A column without caption= is headed by its field name.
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

// With details=no only the group footers and the summary print, each group's sum sitting under its
// column.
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

// LayOutReport is called directly with a template built in code. A page holds the page header, the
// caption, the rule and one record, so the four records take four pages.
TEST_F(ReportTest, FullPagesContinueOnTheNextWithTheHeaders) {
  ReportTemplate layout;
  layout.page.marginTop = 140;  // leaves 18 mm: four lines of 9 points
  layout.page.marginBottom = 139;
  layout.pageHeaderLines = {"{#PAGE}"};
  layout.columns = {{"JMENO", Utf8ToCp1250("Jméno"), 12, ReportFormat::Text, false}};
  std::string error;
  // error is filled with a message only when the layout fails, so it must stay empty here.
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
    // Column captions are marked bold.
    EXPECT_TRUE(lines[1].bold);
    EXPECT_EQ(Cp1250ToUtf8(lines[3].text), names[p]);
  }
}

// A missing file, or a file that is not our template, falls back to a plain table of every field.
// It is preceded by the template name, the parameters and a note saying why.
TEST_F(ReportTest, WithoutATemplateOfOursAPlainTableIsPrinted) {
  // The note says first why the rows look as they do.
  const std::string head = "kartaz.pts\nNovák Jan\n1.A\n";
  // Plain columns are as wide as their widest value or caption, not the field's size: 5 + 1 + 11 +
  // 1 + 5 + 1 + 9 + 1 + 10 gives the 44-dash rule.
  const std::string table =
      "\n"
      "TRIDA JMENO       POCET        KC DATUM\n"
      "--------------------------------------------\n"
      "1A    Čížek Jan      20   1197,64 01.09.2013\n"
      "1A    Šťastná Eva     3      0,10 02.09.2013\n"
      "2B    Řezník Petr     1      0,20 03.09.2013\n"
      "2B    Žák Ondřej     19 999999,99 04.09.2013\n";
  const std::string missing = "Šablona sestavy kartaz.pts chybí: data jsou vytištěna bez úprav.\n";
  const std::string foreign = "Soubor kartaz.pts není šablona tohoto programu: data jsou vytištěna bez úprav.\n";
  struct Case { const char* what; std::string content; const std::string& note; };
  const Case cases[] = {{"no file", "", missing},
                        {"binary template of another program", std::string("TPF0\0\x01\x02Sestava", 15), foreign},
                        {"text of another kind", "object Sestava1: TSestava\r\n  Left = 8\r\nend\r\n", foreign}};
  report.SetTemplateName("kartaz.pts");
  report.AddParameter(Utf8ToCp1250("Novák Jan"));
  report.AddParameter("1.A");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case starts without the file, so "no file" really has none and the others write only
    // their own content.
    std::filesystem::remove("kartaz.pts");
    if (!c.content.empty()) std::ofstream("kartaz.pts", std::ios::binary) << c.content;
    EXPECT_EQ(Rendered(), head + c.note + table);
  }
  // The fallback is told in the printed note, never as a message.
  EXPECT_TRUE(messages.Shown().empty());
}

// TiskJedenZaznam prints only the current record. Either way the data set stands on the same
// record after rendering.
TEST_F(ReportTest, TheCurrentRecordOnlyAndTheRecordKeptInPlace) {
  WriteTemplate("slozenka.pts", "[report]\n[title]\nline={JMENO}: {KC} Kč\n");
  report.SetTemplateName("slozenka.pts");
  // Moves the feed to a record other than the first.
  ASSERT_TRUE(feed.Locate("JMENO", Variant(Utf8ToCp1250("Řezník Petr"))));
  const int at = feed.RecNo();

  report.TiskJedenZaznam = true;
  EXPECT_EQ(Rendered(), "Řezník Petr: 0,20 Kč\n");
  EXPECT_EQ(feed.RecNo(), at);

  report.TiskJedenZaznam = false;  // the title shows the first record, and the table is back where it was
  EXPECT_EQ(Rendered(), "Čížek Jan: 1197,64 Kč\n");
  EXPECT_EQ(feed.RecNo(), at);
}

// SqlMemTable copies the feed's fields and rows. The query's ?1 is bound by Open and its rows
// ordered by kc, and SetQuery makes the report read the query instead of the data set. The plain
// table keeps the query's column order.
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
            "Šablona sestavy trvaleos.pts chybí: data jsou vytištěna bez úprav.\n"
            "\n"
            "JMENO       TRIDA        KC POCET\n"
            "---------------------------------\n"
            "Řezník Petr 2B         0,20     1\n"
            "Žák Ondřej  2B    999999,99    19\n");

  // Moves to the second row, which is the row printed with one record only.
  query.Next();
  report.TiskJedenZaznam = true;
  WriteTemplate("trvaleos.pts", "[report]\n[column]\nfield=JMENO\nwidth=12\n[column]\nfield=KC\nformat=money\nsum=yes\n");
  // Without width= the money column is 10 wide, so 12 + 1 + 10 gives the 23-dash rule; no
  // [summary] means the sum prints nowhere.
  EXPECT_EQ(Rendered(), "JMENO                KC\n-----------------------\nŽák Ondřej    999999,99\n");
}

// Each bad template makes RenderText return an empty string and show one Stop message. The message
// starts with the template's name, then the file's line number and the reason.
TEST_F(ReportTest, AMalformedTemplateIsNamedAndNothingPrints) {
  struct Case { const char* text; const char* message; };
  // Lines count from 1 including comment and blank lines. A missing key is reported at its
  // section's line, a bad value at the key's own line.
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
      {"[report]\n[column]\nfield=KC\nformat=měna\n", "řádek 4:\nformát je text, integer, money, amount nebo date, je tam měna"},
      {"[report]\n[column]\nfield=JMENO\nsum=yes\n", "řádek 2:\nsečíst (sum=yes) lze jen sloupec"},
      {"[report]\n[column]\nfield=KC\nsum=asi\n", "řádek 4:\nhodnota má být yes nebo no, je tam asi"},
      {"[report]\n[group]\nheader=x\n", "řádek 2:\nskupina nemá pole (field=)."},
      {"[report]\nwidth=3\n", "řádek 2:\nneznámá položka width"},
      {"[report]\n[title]\nTřída\n", "řádek 3:\nřádek má mít tvar položka=hodnota, je tam Třída"},
      {"[report]\n[title]\nline=Měsíc {#P1\n", "řádek 3:\nchybí zavírací závorka } za {#P1"},
      {"[report]\n[form]\nsize=10,10\n\n[text]\ntext=Stravné {MESIC/{ROK}\n", "řádek 6:\nchybí zavírací závorka } za {MESIC/"},
      {"[report]\n[title]\nline=Měsíc {#MESIC}\n", "řádek 3:\nneznámá značka {#MESIC}"},
      {"[report]\n[title]\nline=Měsíc {}\n", "řádek 3:\nprázdné {} v textu Měsíc {}"},
  };
  report.SetTemplateName("vadna.pts");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    // Clears the previous case's message so the size check sees this case only.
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

// A field the source lacks is named in one message whether a column, a group or a band line uses
// it, and nothing prints.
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

// A number too wide shows "#"; a text wraps in its column (a word too long for it is broken), a caption of
// one word too long is cut.
TEST_F(ReportTest, NumbersTooWideShowHashesAndTextWrapsInItsColumn) {
  WriteTemplate("uzke.pts", "[report]\n[column]\nfield=JMENO\nwidth=6\n[column]\nfield=KC\nwidth=6\nformat=money\n");
  report.SetTemplateName("uzke.pts");
  // At width 6 "Čížek Jan" wraps at its blank, while "Šťastná" (7 letters) is broken inside the
  // word. "1197,64" has 7 characters, too many for 6, so it shows as ######.
  EXPECT_EQ(Rendered(),
            "JMENO      KC\n"
            "-------------\n"
            "Čížek  ######\n"
            "Jan\n"
            "Šťastn   0,10\n"
            "á Eva\n"
            "Řezník   0,20\n"
            "Petr\n"
            "Žák    ######\n"
            "Ondřej\n");
  WriteTemplate("uzke.pts", "[report]\n[column]\nfield=JMENO\nwidth=4\n");
  ReportDocument document;
  ASSERT_TRUE(report.Prepare(document));
  // The one-word caption "JMENO" is cut to the column's 4, and cut records that something was cut.
  EXPECT_TRUE(document.cut);
  EXPECT_EQ(document.pages[0].lines[0].text, "JMEN");
}

// With no records every band still prints. Missing parameters leave {#P1}/{#P2} empty and
// {#PARAMS} adds no line. Sums are zero, the summary's field is empty and no group prints.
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

// rule=yes gives a column without a field that prints underscores its width. newline=yes moves a
// column onto its own line under the row, with its caption on a second caption line. {#RIGHT}
// pushes the rest to the table's right edge: 7 + 11 + 3 = 21 = 12 + 1 + 8.
TEST_F(ReportTest, RuledAndMultiLineColumnsCountsRightAlignedTextAndTheSchool) {
  WriteTemplate("sez2.pts", R"([report]
title=Seznam
[pageheader]
line={#SCHOOL}{#RIGHT}{#PAGE}/{#PAGES}
[title]
line={#TITLE} ({#COUNT} strávníků)
[group]
field=TRIDA
header=Třída {TRIDA}
footer=Počet {#COUNT}
[column]
field=JMENO
caption=Jméno
width=12
[column]
caption=Podpis
width=8
rule=yes
[column]
field=KC
caption={#P1}
width=10
format=money
sum=yes
newline=yes
[summary]
total=Celkem
)");
  // Supplies the values behind marks such as {#SCHOOL}; TearDown sets the source back to nullptr
  // for later tests.
  SetReportValueSource([] { return ReportValues{{"SCHOOL", Utf8ToCp1250("ZŠ Žďár")}}; });
  report.SetTemplateName("sez2.pts");
  report.AddParameter(Utf8ToCp1250("Záloha"));
  EXPECT_EQ(Rendered(),
            "ZŠ Žďár           1/1\n"
            "Seznam (4 strávníků)\n"
            "Jméno        Podpis\n"
            "    Záloha\n"
            "---------------------\n"
            "Třída 1A\n"
            "Čížek Jan    ________\n"
            "   1197,64\n"
            "Šťastná Eva  ________\n"
            "      0,10\n"
            "Počet 2\n"
            "   1197,74\n"
            "Třída 2B\n"
            "Řezník Petr  ________\n"
            "      0,20\n"
            "Žák Ondřej   ________\n"
            " 999999,99\n"
            "Počet 2\n"
            "1000000,19\n"
            "Celkem\n"
            "1001197,93\n");
  SetReportValueSource(nullptr);
  EXPECT_EQ(Rendered().substr(0, 22), std::string(18, ' ') + "1/1\n");  // no source: the school prints empty
}

// Texts longer than their line: the header's right part stays whole at the edge while the school's name
// wraps under it, a long band line wraps at its blanks, a caption of several words that would run into its
// neighbour goes on two lines, stored values print by their names (a title line whose field names to
// nothing is left out), and amounts carry thousands separators.
TEST_F(ReportTest, LongTextsWrapAndTheRightPartStaysOnThePage) {
  WriteTemplate("dlouha.pts", R"([report]
margins=15,15,100,15
fontsize=12
[pageheader]
line={#SCHOOL}{#RIGHT}strana {#PAGE} z {#PAGES}
[title]
line=Nadpis sestavy, který je delší než řádek stránky
line=Plátce {JMENO}
[values]
field=TRIDA
1A=první A
[values]
field=JMENO
Čížek Jan=
[column]
field=TRIDA
caption=Oddělení
width=8
[column]
field=POCET
caption=Dnů celkem
width=10
format=integer
sum=yes
[column]
field=KC
caption=Částka
width=12
format=amount
sum=yes
[summary]
total=Celkem
)");
  SetReportValueSource([] {
    return ReportValues{{"SCHOOL", Utf8ToCp1250("Základní škola a mateřská škola Jihlava, příspěvková organizace")}};
  });
  report.SetTemplateName("dlouha.pts");
  ReportDocument document;
  // On failure the first message's text is printed to show why.
  ASSERT_TRUE(report.Prepare(document)) << (messages.Texts().empty() ? "" : Cp1250ToUtf8(messages.Texts()[0]));
  EXPECT_FALSE(document.cut);
  EXPECT_EQ(document.width, 36);  // the table is 32 wide: the header takes the page's edge
  // Thousands are separated by a no-break space, seen here as U+00A0 after conversion to UTF-8.
  const std::string nbsp = "\u00A0";
  EXPECT_EQ(Rendered(),
            "Základní škola a        strana 1 z 1\n"
            "mateřská škola Jihlava, příspěvková\n"
            "organizace\n"
            "Nadpis sestavy, který je delší než\n"
            "řádek stránky\n"
            "                Dnů\n"
            "Oddělení     celkem       Částka\n"
            "--------------------------------\n"
            "první A          20     1" + nbsp + "197,64\n"
            "první A           3         0,10\n"
            "2B                1         0,20\n"
            "2B               19   999" + nbsp + "999,99\n"
            "Celkem           43 1" + nbsp + "001" + nbsp + "197,93\n");
  SetReportValueSource(nullptr);
}

// A form: [form] gives each area's size in mm and how many areas go across and down a page. offset
// shifts every area. [box] and [text] places are in mm within their area, and a field text is
// formatted and aligned within its width.
const char* const kSlipForm = R"([report]
margins=8,10,10,10
[form]
size=95,50
across=2
down=1
offset=2,3
[box]
at=0,0
size=95,50
dashed=yes
[text]
at=5,5
text={#SCHOOL}: {JMENO}
[text]
at=5,15
field=KC
format=money
width=40
align=right
size=12
bold=yes
)";

TEST_F(ReportTest, AFormPutsEachRecordInAnAreaAtItsPlacesSoManyAreasAPage) {
  WriteTemplate("tisl.pts", kSlipForm);
  report.SetTemplateName("tisl.pts");
  ReportDocument document;
  ASSERT_TRUE(report.Prepare(document));
  EXPECT_FALSE(document.cut);
  // Four records at two areas a page make two pages. Each area adds its box and two texts, so the
  // right-hand area's items start at index 3.
  ASSERT_EQ(document.pages.size(), 2u);  // four slips, two a page
  const ReportPage& second = document.pages[1];
  ASSERT_EQ(second.items.size(), 6u);
  const ReportItem& frame = second.items[3];  // the right-hand area: its frame, then its texts
  EXPECT_EQ(frame.kind, ReportItem::Box);
  EXPECT_DOUBLE_EQ(frame.x, 2 + 95);
  EXPECT_DOUBLE_EQ(frame.y, 3);
  EXPECT_TRUE(frame.dashed);
  const ReportItem& amount = second.items[5];
  EXPECT_EQ(amount.text, "999999,99");
  EXPECT_DOUBLE_EQ(amount.y, 3 + 15);
  // The amount's nine characters at 12 points end at offset 2 + area 95 + x 5 + width 40.
  EXPECT_NEAR(amount.x + 9 * ReportCharWidthMm(12), 2 + 95 + 5 + 40, 1e-9);  // right-aligned in its room
  EXPECT_EQ(amount.size, 12);
  EXPECT_TRUE(amount.bold);
  // Form text is listed by position: both areas' names at y 5 first, then both amounts at y 15.
  // {#SCHOOL} is empty as no value source is set.
  EXPECT_EQ(Rendered(), ": Čížek Jan\n: Šťastná Eva\n1197,64\n0,10\n\f\n: Řezník Petr\n: Žák Ondřej\n0,20\n999999,99\n");

  // Once: one area for the whole report, with the first record. A text longer than its room prints smaller
  // (15 mm hold six characters of 10 points, eleven of 6), and is cut only where even that does not fit.
  std::string once = kSlipForm;
  // once=yes makes a single area for the whole report, filled from the first record.
  once.replace(once.find("down=1"), 6, "down=1\nonce=yes");
  // At x 80 the 95 mm area leaves 15 mm, where the 11 characters of ": Čížek Jan" fit only at 6
  // points.
  once.replace(once.find("at=5,5"), 6, "at=80,5");
  WriteTemplate("tisl.pts", once);
  ASSERT_TRUE(report.Prepare(document));
  EXPECT_FALSE(document.cut);
  ASSERT_EQ(document.pages.size(), 1u);
  EXPECT_EQ(document.pages[0].items[1].size, 6);
  EXPECT_EQ(Rendered(), ": Čížek Jan\n1197,64\n");
  // At x 88 only 7 mm remain, too little even at 6 points, so the text is cut to five characters.
  once.replace(once.find("at=80,5"), 7, "at=88,5");
  WriteTemplate("tisl.pts", once);
  ASSERT_TRUE(report.Prepare(document));
  EXPECT_TRUE(document.cut);
  EXPECT_EQ(Rendered(), ": Číž\n1197,64\n");
}

TEST_F(ReportTest, AFormThatDoesNotFitItsPageOrMixesInTableSectionsIsRefused) {
  struct Case { std::string text; const char* message; };
  std::string tooWide = kSlipForm;
  // Three areas of 95 mm plus the 2 mm offset need 287 mm across, more than the page's 192.
  tooWide.replace(tooWide.find("across=2"), 8, "across=3");
  const Case cases[] = {
      {tooWide, "Šablona sestavy tisl.pts: oblasti formuláře se na stránku nevejdou (na stránce je místo 192 x 277 mm)."},
      {"[report]\n[text]\nat=1,1\ntext=x\n", "řádek 2:\noddíl [text] patří do formuláře: před ním má být [form]."},
      {"[report]\n[form]\nsize=10,10\n[column]\nfield=KC\n", "řádek 4:\nformulář ([form]) nemá sloupce"},
      {"[report]\n[form]\nacross=2\n", "řádek 2:\nformulář nemá rozměr oblasti"},
      {"[report]\n[form]\nsize=10;10\n", "řádek 3:\nmají tu být dva rozměry v milimetrech"},
      {"[report]\n[form]\nsize=10,10\n[text]\nat=1,1\n", "řádek 4:\ntext formuláře má mít buď text=, nebo field=."},
      {"[report]\n[column]\nfield=KC\nrule=yes\n", "řádek 2:\nlinkovaný sloupec (rule=yes) nemá pole."},
  };
  report.SetTemplateName("tisl.pts");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    messages.Clear();
    WriteTemplate("tisl.pts", c.text);
    EXPECT_EQ(report.RenderText(), "");
    ASSERT_EQ(messages.Shown().size(), 1u);
    EXPECT_NE(Cp1250ToUtf8(messages.Shown()[0].text).find(c.message), std::string::npos)
        << Cp1250ToUtf8(messages.Shown()[0].text);
  }
}

// FormatReportTemplate writes a parsed template back with CR LF line ends, keeping a text's height
// and the [values] entries. Formatting, parsing and formatting again must give the same text, both
// for this form and for a template built in code.
TEST_F(ReportTest, TheTemplateOfAFormReadsBackAsWritten) {
  std::string form = kSlipForm;  // with a text's room height and the names of a field's values
  form.replace(form.find("at=5,5"), 6, "at=5,5\nheight=8.5");
  form += "[values]\nfield=TYPPLATBY\nS=sporožiro\n*=složenka\n";
  const TemplateParseResult first = ParseReportTemplate(Utf8ToCp1250(form), "tisl.pts");
  ASSERT_TRUE(first.report);
  const std::string written = Cp1250ToUtf8(FormatReportTemplate(*first.report));
  EXPECT_NE(written.find("height=8.5\r\n"), std::string::npos) << written;
  EXPECT_NE(written.find("[values]\r\nfield=TYPPLATBY\r\nS=sporožiro\r\n*=složenka\r\n"), std::string::npos) << written;
  ReportTemplate withColumns;
  withColumns.columns = {{"", "Podpis", 8, ReportFormat::Text, false, true, true}};
  for (const ReportTemplate& original : {*first.report, withColumns}) {
    const TemplateParseResult again = ParseReportTemplate(FormatReportTemplate(original), "x.pts");
    ASSERT_TRUE(again.report) << Cp1250ToUtf8(again.error);
    EXPECT_EQ(FormatReportTemplate(*again.report), FormatReportTemplate(original));
  }
}

// A report feed of sixty fields, as wide as DISKETA.DBF, of which some are blank in every record.
TEST_F(ReportTest, APlainTableOfSixtyFieldsFitsAnA4PageAndKeepsEveryColumnThatHoldsData) {
  TDsDbfTable wide;
  wide.SetDatabase(&db);
  wide.SetTableName("SIROKA.DBF");
  for (int f = 1; f <= 60; ++f) {
    const std::string name = "POLE" + std::to_string(f);
    // A multiple of 3 is numeric even when it is also a multiple of 5, as 15 is.
    if (f % 3 == 0) wide.FieldDefs().AddNumeric(name, 10, 2);
    else wide.FieldDefs().Add(name, ftString, f % 5 == 0 ? 40 : 12);
  }
  wide.CreateTable();
  wide.Open();
  for (int r = 0; r < 3; ++r) {
    wide.Append();
    for (int f = 1; f <= 60; ++f) {
      // Multiples of 7 stay blank in every record, so those columns must be dropped.
      if (f % 7 == 0) continue;  // blank in every record
      TField& field = wide.FieldByName("POLE" + std::to_string(f));
      // Amounts 1234.50, 1234.51 and 1234.52, one for each record.
      if (f % 3 == 0) field.SetAsMoney(Money::Parse("1234.5" + std::to_string(r)));
      else field.SetAsString(std::string(f % 5 == 0 ? 35 : 9, static_cast<char>('a' + r)));
    }
    wide.Post();
  }
  report.SetDataSet(&wide);
  report.SetTemplateName("siroka.pts");
  ReportDocument document;
  ASSERT_TRUE(report.Prepare(document));
  EXPECT_FALSE(document.cut);
  EXPECT_EQ(document.setup.orientation, ReportOrientation::Landscape);
  std::string all;
  for (const ReportPage& page : document.pages)
    for (const ReportLine& line : page.lines) {
      EXPECT_LE(line.text.size(), static_cast<size_t>(document.width));
      all += line.text + "\n";
    }
  for (int f = 1; f <= 60; ++f) {
    const std::string name = "POLE" + std::to_string(f);
    // A caption counts only if a blank or the line's end follows it, so POLE1 is not found inside
    // POLE10.
    const bool caption = all.find(name + " ") != std::string::npos || all.find(name + "\n") != std::string::npos;
    EXPECT_EQ(caption, f % 7 != 0) << name;
  }
  EXPECT_NE(Cp1250ToUtf8(all).find("Šablona sestavy siroka.pts chybí: data jsou vytištěna bez úprav.\n"
                                   "Vynechány prázdné sloupce: POLE7, POLE14, POLE21, POLE28, POLE35, POLE42, POLE49,"),
            std::string::npos)
      << all;
  // The third record's 35-character value must print whole, not wrapped.
  EXPECT_NE(all.find(std::string(35, 'c')), std::string::npos);  // long values whole
  wide.Close();
}

}  // namespace
}  // namespace jidelna

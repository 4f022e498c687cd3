// Permanent cancellations without the window: a month applied row by row, rows that must stay untouched,
// the report rows and their order, the terminals' fortnight and the report laid out to text.
#include <gtest/gtest.h>

#include <array>
#include <string>

#include "app/orders/permanent_cancellations.h"
#include "platform/progress.h"
#include "platform/report/report.h"
#include "tests/app/orders/permanent_fixture.h"

namespace jidelna {
namespace {

std::string Trimmed(std::string text) {
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

int Number(const std::string& text) { return Trimmed(text).empty() ? 0 : static_cast<int>(std::stod(text)); }

// The month row of (diner, month, meal kind) among rows read from JIDLO.DBF.
PermanentTest::Row& MonthRow(PermanentTest::Rows& rows, int id, int month, const std::string& kind) {
  for (PermanentTest::Row& row : rows)
    if (Number(row["ID"]) == id && Number(row["MESIC"]) == month && Trimmed(row["JIDLO"]) == kind) return row;
  throw std::runtime_error("no month row");
}

struct ReportRow {
  int id;
  const char* jmeno;
  const char* trida;
  std::array<int, 7> days;  // Monday .. Sunday
};

class PermanentRunTest : public PermanentTest {
 protected:
  PermanentResult Run(int month, int year, Progress& progress = NoProgress()) {
    return ApplyPermanentCancellations({neprit, jidlo, svatky, zaci, disketa}, month, year, scratch, query,
                                       progress);
  }
  void ExpectReport(const std::vector<ReportRow>& expected, int month) {
    Rows rows = Read(disketa);
    ASSERT_EQ(rows.size(), expected.size());
    for (size_t i = 0; i < rows.size(); ++i) {
      SCOPED_TRACE(i);
      Row& row = rows[i];
      EXPECT_EQ(Number(row["ID"]), expected[i].id);
      EXPECT_EQ(Trimmed(row["JMENO"]), expected[i].jmeno);
      EXPECT_EQ(Trimmed(row["TRIDA"]), expected[i].trida);
      EXPECT_EQ(Number(row["MESIC"]), month);
      EXPECT_EQ(row["ROK"], "2012");
      EXPECT_EQ(Number(row["JIDLO"]), 1);
      for (int w = 1; w <= 7; ++w) {
        EXPECT_EQ(row["CENA" + std::to_string(w)].empty(), false) << w;  // 0 is written, not left blank
        EXPECT_EQ(Number(row["CENA" + std::to_string(w)]), expected[i].days[w - 1]) << w;
      }
    }
  }
};

TEST_F(PermanentRunTest, AMonthIsAppliedRowByRowAndNothingElseChanges) {
  Rows expected = Read(jidlo);
  auto cancel = [&](int id, std::vector<int> days) {
    Row& row = MonthRow(expected, id, 11, "1");
    for (int day : days) {
      row[DayStateField(day)] = "S";
      row[DayOrderField(day)] = "0";
    }
  };
  cancel(1, {2, 9, 23, 30});              // Fridays; 16 is a holiday; "i" on the 9th is overwritten
  cancel(2, {5, 12, 19, 26, 3, 10, 24});  // Mondays ("X" on the 5th overwritten) and Saturdays but the 17th
  cancel(9, {1, 8, 15, 22, 29});          // Thursdays of a diner missing from the register
  // Diner 3's November is not registered, diner 4 has no kind-2 rows, diner 5 and kind 2 of diner 1 have no
  // flags, December is another month: all of them stay as they were.

  RecordedProgress progress;
  const PermanentResult result = Run(11, 2012, progress);

  EXPECT_EQ(Read(jidlo), expected);
  EXPECT_EQ(result.reportRows, 3);
  EXPECT_EQ(result.daysSet, 16);
  EXPECT_EQ(result.withoutMonthRow, 1);
  EXPECT_EQ(result.unknownDiners, 1);
  EXPECT_EQ(progress.Maximum(), 7);
  EXPECT_EQ(progress.Positions(), (std::vector<int>{1, 2, 3, 4, 5, 6, 7}));
  EXPECT_EQ(progress.EndedCount(), 1);

  // Ordered by class and name; the diner missing from the register has neither.
  const std::vector<ReportRow> report = {{9, "", "", {0, 0, 0, 5, 0, 0, 0}},
                                         {2, "Adam Jan", "1A", {4, 0, 0, 0, 0, 3, 0}},
                                         {1, "Novak Petr", "2A", {0, 0, 0, 0, 4, 0, 0}}};
  ExpectReport(report, 11);

  // A second run sets the same days again and replaces the report rather than adding to it.
  Run(11, 2012);
  EXPECT_EQ(Read(jidlo), expected);
  ExpectReport(report, 11);
}

TEST_F(PermanentRunTest, AnUnregisteredMonthIsLeftAloneAndTheNextOneTakesTheFlags) {
  // December 2012 starts on a Saturday; no holidays. Diner 3 is registered in December.
  Rows before = Read(jidlo);
  Run(12, 2012);
  Rows after = Read(jidlo);
  EXPECT_EQ(MonthRow(after, 3, 11, "1"), MonthRow(before, 3, 11, "1"));
  Row& december = MonthRow(after, 3, 12, "1");
  for (int day = 1; day <= 31; ++day) {
    const bool wednesday = day % 7 == 5;  // 5, 12, 19, 26
    EXPECT_EQ(december[DayStateField(day)], wednesday ? "S" : (day == 9 ? "i" : "")) << day;
  }
  ExpectReport({{9, "", "", {0, 0, 0, 4, 0, 0, 0}},
                {2, "Adam Jan", "1A", {5, 0, 0, 0, 0, 5, 0}},
                {3, "Zeman Ota", "1A", {0, 0, 4, 0, 0, 0, 0}},
                {1, "Novak Petr", "2A", {0, 0, 0, 0, 4, 0, 0}}},
               12);
}

TEST_F(PermanentRunTest, ARowWhoseFlaggedDaysAreAllHolidaysStillGetsItsReportRow) {
  svatky.Open();
  for (int day : {2, 9, 23, 30}) svatky.AppendRecord({int64_t{day}, int64_t{11}});
  svatky.Close();
  Run(11, 2012);
  const Rows rows = Read(disketa);
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(Number(rows[2].at("ID")), 1);
  EXPECT_EQ(Number(rows[2].at("CENA5")), 0);
}

TEST(PermanentTerminalWindow, TheMonthOfTheMondayAndOfTheMondayFourteenDaysLaterAreRefused) {
  struct Case {
    TDateTime monday;
    int month;
    bool refused;
  };
  const TDateTime october28 = EncodeDate(2013, 10, 28);
  const TDateTime december3 = EncodeDate(2012, 12, 3);
  const TDateTime june17 = EncodeDate(2013, 6, 17);
  const Case cases[] = {
      {october28, 10, true}, {october28, 11, true}, {october28, 9, false}, {october28, 12, false},
      {december3, 12, true}, {december3, 11, false}, {december3, 1, false},
      {june17, 6, true},     {june17, 7, true},      // 17 June + 14 days = 1 July
  };
  for (const Case& c : cases)
    EXPECT_EQ(MonthInTerminalWindow(c.monday, c.month), c.refused) << FormatDate(c.monday) << " " << c.month;

  MarkerReading marker;
  EXPECT_EQ(TerminalRefusal(marker, 10), "");
  marker.status = MarkerStatus::Valid;
  marker.marker.monday = october28;
  EXPECT_EQ(TerminalRefusal(marker, 12), "");
  EXPECT_EQ(TerminalRefusal(marker, 11),
            U("Nelze! Období je v rozsahu terminálu.   Proveďte příjem z terminálu. 28.10.2013"));
  marker.status = MarkerStatus::Damaged;
  EXPECT_NE(TerminalRefusal(marker, 3), "");
}

TEST(PermanentQuestionText, NamesTheMonthInCzech) {
  EXPECT_EQ(PermanentQuestion(11, "2012"), U("Opravdu odhlásit na období: listopad 2012 ?"));
  EXPECT_EQ(PermanentQuestion(3, "2013"), U("Opravdu odhlásit na období: březen 2013 ?"));
  EXPECT_EQ(CzechMonthName(7), U("červenec"));
}

TEST_F(PermanentRunTest, TheReportListsTheRowsUnderTheMonthAndYear) {
  Run(11, 2012);
  TSestava report;
  disketa.Open();
  SetUpPermanentReport(report, disketa, "11", "2012");
  EXPECT_EQ(report.TemplateName(), "trvaleo.pts");

  // Without a template of ours: the plain table under the template's name, the parameter lines and the
  // note that the template is missing.
  const std::string plain = Cp1250ToUtf8(report.RenderText());
  EXPECT_EQ(plain.rfind("trvaleo.pts\n11\n2012\nŠablona sestavy trvaleo.pts chybí", 0), 0u) << plain;
  EXPECT_NE(plain.find("\nID "), std::string::npos);

  WriteTemplate("trvaleo.pts", kPermanentTemplateText);
  EXPECT_EQ(Cp1250ToUtf8(report.RenderText()),
            "Trvalé odhlášky 11/2012\n"
            "Tř. Jméno        J Po Čt Pá So\n"
            "------------------------------\n"
            "                 1  0  5  0  0\n"
            "1A  Adam Jan     1  4  0  0  3\n"
            "2A  Novak Petr   1  0  0  4  0\n"
            "Celkem              4  5  4  3\n");
  disketa.Close();
  EXPECT_TRUE(messages.Shown().empty());
}

}  // namespace
}  // namespace jidelna

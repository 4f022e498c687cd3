// The window "Trvalé odhlášky" offscreen: the month and its year, the question, the refusal while the
// terminals hold the month, and "Zapsat" ending in the report's preview (or its editor under /ES).
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <memory>

#include "app/orders/permanent_cancellations.h"
#include "app/orders/tftrvaleodhl.h"
#include "platform/clock.h"
#include "platform/codec_qt.h"
#include "platform/command_line.h"
#include "platform/qt/month_spinner.h"
#include "platform/qt/number_edit.h"
#include "tests/app/orders/permanent_fixture.h"

namespace jidelna {
namespace {

// The clock member fixes today at 20 November 2012, and that date is why the window opens on month
// 11. The window is given the fixture's database, ZACI, the scratch table and query, and both
// years of the school year.
class PermanentWindowTest : public PermanentTest {
 protected:
  void SetUp() override {
    PermanentTest::SetUp();
    window = std::make_unique<TFtrvaleodhl>(database, zaci, scratch, query, 2012, 2013);
    window->show();
  }
  void TearDown() override {
    // The window is destroyed first, while the working folder and the tables it uses still exist.
    window.reset();
    // Clears switches such as /ES that a test set, so later tests start with an empty command
    // line.
    CommandLine::Set(std::vector<std::string>{});
    PermanentTest::TearDown();
  }
  std::string YearShown() const { return FromQString(window->suiNumberEdit2->text()); }

  // 20 November 2012 lies in school year 2012/2013, so the window picks November with the year
  // 2012.
  FixedClock clock{EncodeDate(2012, 11, 20)};
  std::unique_ptr<TFtrvaleodhl> window;
};

TEST_F(PermanentWindowTest, ShowsTheCurrentMonthWithTheYearOfTheSchoolYear) {
  EXPECT_EQ(window->width(), 360);
  EXPECT_EQ(window->height(), 140);
  EXPECT_EQ(window->suiSpinEdit1->Month(), 11);
  EXPECT_EQ(YearShown(), "2012");
  EXPECT_TRUE(window->suiNumberEdit2->isReadOnly());
  EXPECT_FALSE(window->suiProgressBar1->isVisible());
  // September to December take the first year, 2012; January to August take the second, 2013.
  for (auto [month, year] : {std::pair{9, "2012"}, {12, "2012"}, {1, "2013"}, {8, "2013"}}) {
    window->suiSpinEdit1->setValue(month);
    EXPECT_EQ(YearShown(), year) << month;
  }
}

TEST_F(PermanentWindowTest, OnlyTheFirstButtonOfTheQuestionWrites) {
  const Rows before = Read(jidlo);
  // Answer 2 is the second button "Ne", and kMessageClosed means the box was closed. Each must
  // leave JIDLO as it was, open no preview and keep the window shown.
  for (int answer : {2, kMessageClosed}) {
    messages.Clear();
    messages.Answer(answer);
    window->suiButton1->click();
    ASSERT_EQ(messages.Shown().size(), 1u);
    const Message& question = messages.Shown()[0];
    EXPECT_EQ(question.caption, U("Odhláška třídy"));
    EXPECT_EQ(question.text, U("Opravdu odhlásit na období: listopad 2012 ?"));
    EXPECT_EQ(question.icon, MessageIcon::Warning);
    EXPECT_EQ(question.buttons, (std::vector<std::string>{U("Odhlásit"), "Ne"}));
  }
  EXPECT_EQ(Read(jidlo), before);
  EXPECT_TRUE(messages.ModalWindows().empty());
  EXPECT_TRUE(window->isVisible());
}

TEST_F(PermanentWindowTest, AMonthTheTerminalsHoldIsRefusedAndNothingIsWritten) {
  // 29 October plus fourteen days is 12 November, so both October and November fall in the
  // terminals' window and November is refused.
  WriteMarker(EncodeDate(2012, 10, 29));  // the fourteen days run into November
  const Rows jidloBefore = Read(jidlo);
  const Rows feedBefore = Read(disketa);
  // Answer 1 confirms the question, so the refusal arrives as the second message, with the Stop
  // icon.
  messages.Answer(1);
  window->suiButton1->click();
  ASSERT_EQ(messages.Shown().size(), 2u);
  EXPECT_EQ(messages.Shown()[1].text,
            U("Nelze! Období je v rozsahu terminálu.   Proveďte příjem z terminálu. 29.10.2012"));
  EXPECT_EQ(messages.Shown()[1].icon, MessageIcon::Stop);
  EXPECT_EQ(Read(jidlo), jidloBefore);
  EXPECT_EQ(Read(disketa), feedBefore);
  EXPECT_TRUE(window->isVisible());

  // December lies beyond the fortnight.
  messages.Clear();
  window->suiSpinEdit1->setValue(12);
  // The question is not answered again here, yet the write still reaches the report preview.
  window->suiButton1->click();
  EXPECT_EQ(messages.ModalWindows(), std::vector<std::string>{"TReportPreview"});
}

TEST_F(PermanentWindowTest, ZapsatWritesTheMonthAndPreviewsTheReport) {
  WriteTemplate("trvaleo.pts", kPermanentTemplateText);
  std::string previewed;
  bool feedOpen = false;
  // Runs while the preview is modal. At that point the feed Dbf1 is still open and the report can
  // be rendered; once the preview ends, Dbf1 is closed and the window is accepted and hidden.
  messages.OnModal([&](QDialog&) {
    feedOpen = window->Dbf1.Active();
    previewed = Cp1250ToUtf8(window->Sestava1.RenderText());
  });
  window->suiButton1->click();

  EXPECT_EQ(messages.ModalWindows(), std::vector<std::string>{"TReportPreview"});
  EXPECT_TRUE(feedOpen);
  EXPECT_EQ(previewed.substr(0, previewed.find('\n')), "Trvalé odhlášky 11/2012");
  EXPECT_NE(previewed.find("2A  Novak Petr   1  0  0  4  0\n"), std::string::npos) << previewed;
  EXPECT_EQ(window->Sestava1.Parameters(), (std::vector<std::string>{"11", "2012"}));
  EXPECT_FALSE(window->Dbf1.Active());
  EXPECT_FALSE(window->isVisible());
  EXPECT_EQ(window->result(), QDialog::Accepted);
  Rows rows = Read(jidlo);
  // Fill appends diner 1, kind 1, November first, and 2 November 2012 is a Friday, that diner's
  // flagged weekday.
  EXPECT_EQ(rows[0]["DEN2"], "S");  // diner 1, kind 1, November: a Friday
  EXPECT_EQ(Read(disketa).size(), 3u);
}

TEST_F(PermanentWindowTest, UnderTheDesignerSwitchTheTemplateOpensInTheEditor) {
  // With "/ES" on the command line, Zapsat opens the report editor instead of the preview.
  CommandLine::Set(std::vector<std::string>{"/ES"});
  window->suiButton1->click();
  EXPECT_EQ(messages.ModalWindows(), std::vector<std::string>{"TReportEditor"});
  EXPECT_FALSE(window->isVisible());
}

}  // namespace
}  // namespace jidelna

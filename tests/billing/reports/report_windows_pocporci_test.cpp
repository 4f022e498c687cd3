// "Počet porcí": the day range and grouping it asks for, the template per grouping with the two dates,
// the refused range and a date outside the school year.
#include <gtest/gtest.h>

#include <QApplication>
#include "app/controls/date_field.h"
#include <QFocusEvent>
#include <QPushButton>
#include <QTest>

#include "billing/reports/tfpocporci.h"
#include "platform/typed_date.h"
#include "report_windows_fixture.h"

namespace jidelna::billing_test {
namespace {

// Prints the template's title with both dates, then one row per group. POCET and KCPOCET are
// summed under "Celkem", so the total line gives both the portion count and the money.
std::string PortionsTemplate(const std::string& title) {
  return "[report]\ntitle=" + title + R"(
[title]
line={#TITLE} {#P1} - {#P2}
[column]
field=DATUM
width=10
format=date
[column]
field=JIDLO
width=1
format=integer
[column]
field=SKUPINA
width=1
[column]
field=TRIDA
width=3
[column]
field=SAZBA
width=6
format=money
[column]
field=TYPPLATBY
width=1
[column]
field=POCET
width=3
format=integer
sum=yes
[column]
field=KCPOCET
width=8
format=money
sum=yes
[summary]
total=Celkem
)";
}

class PocporciWindowTest : public ReportWindowTest {
 protected:
  void SetUp() override {
    ReportWindowTest::SetUp();
    // Five templates, one per grouping. Each title is its own file name, so the printed text shows
    // which template was chosen.
    for (const char* name : {"pocp1", "pocp1t", "pocp2", "pocp3", "pocp4"})
      WriteTemplate(std::string(name) + ".pts", PortionsTemplate(name));
    // Friday 5 to Monday 8 October 2012: two serving days around a weekend.
    AddDiner({.id = 1, .trida = "1A", .skupina = "1", .ucet = "H"});
    // Diner 2 is the one whose row shows payment type B in the payment-type grouping (the row "1 B
    // 1 31,50"), and the only one priced at 31.50.
    AddDiner({.id = 2, .trida = "2B", .skupina = "2", .ucet = "1", .kodBanky = "0100"});
    AddDiner({.id = 3, .trida = "1A", .skupina = "1", .ucet = "H"});
    AddMonth({.id = 1, .sazba = Kc(2500)});
    // Days({5}) marks day 5 for diner 2; per the totals below, diner 2 then eats only on Monday
    // the 8th.
    AddMonth({.id = 2, .sazba = Kc(3150), .states = Days({5})});
    AddMonth({.id = 3, .zrusen = "Z"});  // not registered: counts nowhere
  }

  // Sets the date directly, with no focus change, so the period check that runs on leaving the
  // field does not fire here.
  static void SetDate(DateEdit* edit, int year, int month, int day) { edit->setDate(QDate(year, month, day)); }
};

TEST_F(PocporciWindowTest, EachGroupingRunsItsModeAndPrintsItsTemplateWithTheDates) {
  struct Case {
    int grouping;
    int rezim;
    const char* title;
    const char* firstRow;  // the first row of the report
  } cases[] = {
      {0, rzPorceSkupiny, "pocp1", "1 1 2 50,00"},
      {1, rzPorceTridy, "pocp1t", "1 1A 2 50,00"},
      {2, rzPorceSazby, "pocp2", "1 25,00 2 50,00"},
      {3, rzPorceTypPlatby, "pocp3", "1 B 1 31,50"},
      {4, rzPorceSkupinyDen, "pocp4", "05.10.2012 1 1 1 25,00"},
  };
  calculation_->FiltrTridy = "1A";  // left by an earlier report; the day modes take every class
  calculation_->FiltrId = 3;
  TFpocporci window(db_, 2012, 2013);
  EXPECT_EQ(window.windowTitle(), QString::fromUtf8("   Počet porcí"));
  messages_.OnModal([&](QDialog&) {
    EXPECT_EQ(window.DateEdit1->date(), QDate(2012, 11, 1));  // tomorrow
    EXPECT_EQ(window.DateEdit2->date(), QDate(2012, 11, 1));
    EXPECT_EQ(window.ItemIndex(), 0);
    SetDate(window.DateEdit1, 2012, 10, 5);
    SetDate(window.DateEdit2, 2012, 10, 8);
    for (const Case& c : cases) {
      SCOPED_TRACE(c.title);
      // Only the grouping changes between cases; each grouping runs its own calculation mode and
      // template over the same two dates.
      window.SetItemIndex(c.grouping);
      std::string text;
      ExpectRun();
      ExpectPreview(text);
      window.suiButton1->click();
      EXPECT_EQ(seen_.Rezim, c.rezim);
      EXPECT_EQ(seen_.DatumOd, EncodeDate(2012, 10, 5));
      EXPECT_EQ(seen_.DatumDo, EncodeDate(2012, 10, 8));
      EXPECT_EQ(seen_.FiltrTridy, "");
      EXPECT_EQ(seen_.FiltrId, 0);
      // Both dates are passed to the report in dd.mm.yyyy form and appear as P1 and P2 in the
      // title line.
      EXPECT_EQ(window.Sestava1.Parameters(), (std::vector<std::string>{"05.10.2012", "08.10.2012"}));
      EXPECT_TRUE(HasLine(text, std::string(c.title) + " 05.10.2012 - 08.10.2012")) << text;
      // Worked total: diner 1 eats 2 × 25.00 = 50.00 and diner 2 eats 1 × 31.50, so every grouping
      // ends with "Celkem 3 81,50".
      EXPECT_TRUE(HasLine(text, c.firstRow)) << text;
      // Three portions: diner 1 on both days, diner 2 only on Monday.
      EXPECT_TRUE(HasLine(text, "Celkem 3 81,50")) << text;
      // The data feed is closed again after each preview.
      EXPECT_FALSE(window.Dbf2.Active());
    }
  });
  messages_.ShowModal(window);
  // Five runs, one per grouping, and no message at any point.
  EXPECT_EQ(runs_, 5);
  EXPECT_TRUE(messages_.Shown().empty());
}

TEST_F(PocporciWindowTest, AReversedRangeIsRefusedAndOneDayIsARange) {
  TFpocporci window(db_, 2012, 2013);
  messages_.OnModal([&](QDialog&) {
    SetDate(window.DateEdit1, 2012, 10, 8);
    SetDate(window.DateEdit2, 2012, 10, 5);
    // With "Od" after "Do", the click stops before the calculation window opens: one Stop box with
    // only "OK", and focus goes to "Do data".
    window.suiButton1->click();
    ASSERT_EQ(messages_.Shown().size(), 1u);
    const Message& refusal = messages_.Shown()[0];
    EXPECT_EQ(refusal.text, Utf8ToCp1250("Interval datumů není správný!"));
    EXPECT_EQ(refusal.caption, "Pozor");
    EXPECT_EQ(refusal.icon, MessageIcon::Stop);
    EXPECT_EQ(refusal.buttons, std::vector<std::string>{"OK"});
    EXPECT_EQ(runs_, 0);
    EXPECT_EQ(window.focusWidget(), window.DateEdit2);

    // Both dates are now 8 October. The same day at both ends is accepted and counts only Monday:
    // 25.00 + 31.50 = 56.50 for 2 portions.
    SetDate(window.DateEdit2, 2012, 10, 8);
    std::string text;
    ExpectRun();
    ExpectPreview(text);
    window.suiButton1->click();
    EXPECT_EQ(runs_, 1);
    EXPECT_TRUE(HasLine(text, "Celkem 2 56,50")) << text;  // Monday: diners 1 and 2
  });
  messages_.ShowModal(window);
  // Only the earlier refusal is in the list, so the successful run showed no message.
  EXPECT_EQ(messages_.Shown().size(), 1u);
}

TEST_F(PocporciWindowTest, ADateOutsideTheSchoolYearWarnsOnLeavingAndIsRefusedByOk) {
  TFpocporci window(db_, 2012, 2013);
  messages_.OnModal([&](QDialog&) {
    struct Case {
      QDate date;
      const char* warning;  // "" none
    } cases[] = {
        {QDate(2013, 10, 5), "Datum 05.10.2013 neodpovídá období!"},
        {QDate(2012, 3, 1), "Datum 01.03.2012 neodpovídá období!"},
        {QDate(2012, 12, 31), ""},
        {QDate(2013, 8, 31), ""},
    };
    for (const Case& c : cases) {
      for (DateEdit* edit : {window.DateEdit1, window.DateEdit2}) {
        messages_.Clear();
        edit->setDate(c.date);
        // Sending FocusOut directly runs the same check that leaving the field with Tab runs. On a
        // warning, focus is kept on that edit.
        QFocusEvent leave(QEvent::FocusOut, Qt::TabFocusReason);
        QApplication::sendEvent(edit, &leave);
        if (*c.warning) {
          ASSERT_EQ(messages_.Shown().size(), 1u) << c.warning;
          EXPECT_EQ(messages_.Shown()[0].text, Utf8ToCp1250(c.warning));
          EXPECT_EQ(messages_.Shown()[0].icon, MessageIcon::Stop);
          EXPECT_EQ(window.focusWidget(), edit);
        } else {
          EXPECT_TRUE(messages_.Shown().empty()) << c.date.toString().toStdString();
        }
      }
    }
    // Counting would read this school year's records for another year's days: "OK" refuses the range.
    SetDate(window.DateEdit1, 2012, 10, 5);
    SetDate(window.DateEdit2, 2013, 10, 5);
    messages_.Clear();
    // Dates set without leaving the field are checked again by "OK": the out-of-period "Do" date
    // is refused, focus moves to it and nothing runs.
    window.suiButton1->click();
    ASSERT_EQ(messages_.Shown().size(), 1u);
    EXPECT_EQ(messages_.Shown()[0].text, Utf8ToCp1250("Datum 05.10.2013 neodpovídá období!"));
    EXPECT_EQ(window.focusWidget(), window.DateEdit2);
    EXPECT_EQ(runs_, 0);
  });
  messages_.ShowModal(window);
}

// A text "Od data" refuses, typed and left with Tab: its refusal alone, once (no period warning about a
// date never typed); it stays to be corrected and "Do data" keeps its date. "OK" refuses it again and runs
// nothing; once corrected, the run counts the days the fields show.
TEST_F(PocporciWindowTest, ARefusedDateIsSaidAloneAndStaysToBeCorrected) {
  TFpocporci window(db_, 2012, 2013);
  messages_.OnModal([&](QDialog&) {
    window.activateWindow();
    // QTest sends keys to the focused widget, which needs an active window; the wait allows up to
    // 120000 ms.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window, 120000));  // at once, unless the machine is busy
    for (const char* typed : {"2.12.0013", "2.12.1", "31.11.2012"}) {
      SCOPED_TRACE(typed);
      messages_.Clear();
      QTest::mouseClick(window.DateEdit1, Qt::LeftButton);
      // Ctrl+A selects the whole field, so the typed text replaces the date instead of being added
      // to it.
      QTest::keyClick(window.DateEdit1, Qt::Key_A, Qt::ControlModifier);
      QTest::keyClicks(window.DateEdit1, typed);
      QTest::keyClick(window.DateEdit1, Qt::Key_Tab);
      QApplication::processEvents();
      const std::string refusal = TypedDateRefusal("Od data", typed);
      EXPECT_EQ(messages_.Texts(), std::vector<std::string>{refusal});
      // The refused text stays in the field, and "Do data" keeps its default of 01.11.2012.
      EXPECT_EQ(window.DateEdit1->text(), typed);
      EXPECT_EQ(window.DateEdit2->text(), "01.11.2012");
      EXPECT_EQ(QApplication::focusWidget(), window.DateEdit1);

      messages_.Clear();
      QTest::mouseClick(window.suiButton1, Qt::LeftButton);
      QApplication::processEvents();
      EXPECT_EQ(messages_.Texts(), std::vector<std::string>{refusal});
      EXPECT_EQ(runs_, 0);
      EXPECT_EQ(window.DateEdit1->text(), typed);
      EXPECT_EQ(QApplication::focusWidget(), window.DateEdit1);
    }
    messages_.Clear();
    // Focus is still on "Od data" after the last refusal, so these keys go there. The run below
    // shows "5.10.12" read as 5 October 2012.
    QTest::keyClicks(QApplication::focusWidget(), "5.10.12");
    std::string text;
    ExpectRun();
    ExpectPreview(text);
    QTest::mouseClick(window.suiButton1, Qt::LeftButton);
    EXPECT_TRUE(messages_.Texts().empty());
    EXPECT_EQ(runs_, 1);
    EXPECT_EQ(seen_.DatumOd, EncodeDate(2012, 10, 5));
    // "Do data" was never touched, so the range ends on its default date.
    EXPECT_EQ(seen_.DatumDo, EncodeDate(2012, 11, 1));
    EXPECT_EQ(window.Sestava1.Parameters(), (std::vector<std::string>{"05.10.2012", "01.11.2012"}));
  });
  messages_.ShowModal(window);
}

}  // namespace
}  // namespace jidelna::billing_test

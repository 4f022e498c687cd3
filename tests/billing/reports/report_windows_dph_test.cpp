// "Výkaz DPH": the request it sets, the template of one class or of the school, and the VAT sums.
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QPushButton>

#include "app/masterdata/tftridy.h"
#include "app/main_window/tform1.h"
#include "program/billing_wiring.h"
#include "billing/reports/tfdph.h"
#include "platform/command_line.h"
#include "platform/qt/month_spinner.h"
#include "platform/qt/number_edit.h"
#include "platform/sql_memtable.h"
#include "report_windows_fixture.h"

namespace jidelna::billing_test {
namespace {

// The VAT columns summed; the title names the template that printed.
std::string VatTemplate(const std::string& title) {
  return "[report]\ntitle=" + title + R"(
[title]
line={#TITLE}
[column]
field=ID
width=3
format=integer
[column]
field=ZAKL9
width=10
format=money
sum=yes
[column]
field=DAN9
width=10
format=money
sum=yes
[column]
field=ZAKL19
width=10
format=money
sum=yes
[column]
field=DAN19
width=10
format=money
sum=yes
[summary]
total=Celkem
)";
}

class DphWindowTest : public ReportWindowTest {
 protected:
  void SetUp() override {
    ReportWindowTest::SetUp();
    classList_ = std::make_unique<TFtridy>(db_, scratch_, query_, pocetJidel_);
    WriteTemplate("dph1.pts", VatTemplate("jedna trida"));
    WriteTemplate("dph2.pts", VatTemplate("cela skola"));
    // October 2012: 20 serving days at 25.00; the rates of 2012 are 14 % and 20 %.
    SetServingDays(10, 20);
    AddDiner({.id = 1, .trida = "1A", .ucet = "H", .dph = 9});
    AddDiner({.id = 2, .trida = "2B", .ucet = "H", .dph = 21});
    AddDiner({.id = 3, .trida = "1A", .ucet = "H", .dph = 21});
    AddMonth({.id = 1});
    AddMonth({.id = 2});
    AddMonth({.id = 3, .states = Days({2})});
  }
  void TearDown() override {
    classList_.reset();
    ReportWindowTest::TearDown();
  }

  SqlMemTable scratch_;
  SqlMemQuery query_{scratch_};
  int16_t pocetJidel_ = 1;
  std::unique_ptr<TFtridy> classList_;
};

TEST_F(DphWindowTest, OneClassOrTheSchoolWithTheirTemplatesAndExactSums) {
  struct Case {
    const char* classBox;
    const char* title;
    const char* total;  // the sums of ZAKL9 DAN9 ZAKL19 DAN19 under "Celkem"
  } cases[] = {
      // 20 x 25.00 at 14 %: 438.60 and 61.46; 19 x 25.00 at 20 %: 395.83 and 79.20
      {"1A", "jedna trida", "438,60 61,46 395,83 79,20"},
      // with 20 x 25.00 at 20 %: 416.67 and 83.40
      {"", "cela skola", "438,60 61,46 812,50 162,60"},
  };
  // What an earlier caller left in the request.
  calculation_->FiltrId = 7;
  calculation_->Setridit = 1;
  calculation_->Rozdelit = 2;
  TFdph window(db_, *classList_, 2012, 2013);
  messages_.OnModal([&](QDialog&) {
    EXPECT_EQ(window.suiSpinEdit1->Month(), 10);  // the clock's month
    EXPECT_EQ(window.suiNumberEdit2->text(), "2012");
    EXPECT_EQ(window.suiButton1->text(), "Tisk");
    for (const Case& c : cases) {
      SCOPED_TRACE(c.classBox);
      window.suiEdit1->setText(c.classBox);
      std::string text;
      ExpectRun();
      ExpectPreview(text);
      window.suiButton1->click();
      EXPECT_EQ(seen_.Rezim, rzDph);
      EXPECT_EQ(seen_.FiltrTridy, c.classBox);
      EXPECT_EQ(seen_.FiltrId, 0);
      EXPECT_EQ(seen_.VypMesic, 10);
      EXPECT_EQ(seen_.VypRok, 2012);
      EXPECT_EQ(seen_.Setridit, 0);
      EXPECT_EQ(seen_.Rozdelit, 2);  // not the report's to change
      EXPECT_TRUE(window.Sestava1.Parameters().empty());
      EXPECT_TRUE(text.starts_with(c.title)) << text;
      EXPECT_TRUE(HasLine(text, c.total)) << text;
      // The feed stays open for the report until the next print, which closes it for the run.
      EXPECT_TRUE(window.Dbf2.Active());
    }
  });
  messages_.ShowModal(window);
  EXPECT_EQ(runs_, 2);
  EXPECT_TRUE(messages_.Shown().empty());
}

TEST_F(DphWindowTest, TheYearFollowsTheMonthAndTheClassComesFromThePicker) {
  clock_.Set(EncodeDate(2013, 1, 15));  // January: the spinner's first value, so no change is announced
  TFdph window(db_, *classList_, 2012, 2013);
  messages_.OnModal([&](QDialog&) {
    EXPECT_EQ(window.suiSpinEdit1->Month(), 1);
    EXPECT_EQ(window.suiNumberEdit2->text(), "2013");
    for (auto [month, year] : {std::pair{3, "2013"}, {8, "2013"}, {9, "2012"}, {12, "2012"}}) {
      window.suiSpinEdit1->setValue(month);
      EXPECT_EQ(window.suiNumberEdit2->text(), year) << month;
    }
    // Closed by the frame's close button: the row it stood on.
    messages_.OnModal([](QDialog& w) {
      static_cast<TFtridy&>(w).DbfTr.Locate("TRIDA", Variant(std::string("1A")));
      w.reject();
    });
    window.suiButton3->click();
    EXPECT_EQ(window.suiEdit1->text(), "1A");
    messages_.OnModal([](QDialog& w) {
      auto& list = static_cast<TFtridy&>(w);
      EXPECT_EQ(list.Tag, TFtridy::kSinglePick);
      list.DbfTr.Locate("TRIDA", Variant(std::string("2B")));
      list.suiButton1->click();
    });
    window.suiButton3->click();
    EXPECT_EQ(window.suiEdit1->text(), "2B");
    ExpectRun();
    std::string text;
    ExpectPreview(text);
    window.suiButton1->click();
    EXPECT_EQ(seen_.FiltrTridy, "2B");
    EXPECT_EQ(seen_.VypMesic, 12);
    EXPECT_EQ(seen_.VypRok, 2012);
  });
  messages_.ShowModal(window);
  EXPECT_FALSE(classList_->DbfTr.Active());
  EXPECT_FALSE(classList_->DbfTr.ReadOnly());
}

TEST_F(DphWindowTest, UnderTheDesignerSwitchThePrintButtonOpensTheTemplate) {
  CommandLine::Set(std::vector<std::string>{"/ES"});
  TFdph window(db_, *classList_, 2012, 2013);
  messages_.OnModal([&](QDialog&) {
    EXPECT_EQ(window.suiButton1->text(), "Tisk /ES");
    ExpectRun();
    messages_.OnModal([](QDialog&) {});  // the template editor
    window.suiButton1->click();
  });
  messages_.ShowModal(window);
  CommandLine::Set(std::vector<std::string>{});
  EXPECT_EQ(messages_.ModalWindows(), (std::vector<std::string>{"TFdph", "TFdisketa", "TReportEditor"}));
}

TEST(ReportWindowsWiring, TheMenuItemsOpenTheFourReportWindows) {
  TForm1 form;
  WireBillingWindows(form);
  for (const char* item : {"VkazDPH1", "Ostatnceny1", "Poetporc1", "Vpisneplati1"})
    EXPECT_TRUE(form.IsWired(item)) << item;
}

}  // namespace
}  // namespace jidelna::billing_test

// "Výpis neplatičů": the payment types ticked, the month or everything up to it, the month line of the
// report, and the ticks kept in the settings file between uses.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>

#include "app/settings/ini_file.h"
#include "app/masterdata/tftridy.h"
#include "billing/reports/tfvypnepla.h"
#include "platform/command_line.h"
#include "platform/qt/month_spinner.h"
#include "platform/sql_memtable.h"
#include "report_windows_fixture.h"

namespace jidelna::billing_test {
namespace {

constexpr const char* kNonPayersTemplateText = R"([report]
title=Neplatici
[title]
line={#TITLE} {#P1}
[column]
field=ID
width=3
format=integer
[column]
field=MESIC
width=2
format=integer
[column]
field=TYPPLATBY
width=1
[column]
field=CASTKA
width=10
format=money
sum=yes
[column]
field=UHRAZENO
width=10
format=money
sum=yes
[summary]
total=Celkem
)";

class VypneplaWindowTest : public ReportWindowTest {
 protected:
  void SetUp() override {
    ReportWindowTest::SetUp();
    // The class list is built over the fixture's scratch table and query and takes the meal count
    // by reference, so those members must outlive it. TearDown resets it before the base class
    // tears down.
    classList_ = std::make_unique<TFtridy>(db_, scratch_, query_, pocetJidel_);
    WriteTemplate("vypnepla.pts", kNonPayersTemplateText);
    // Four diners of four payment types; September and October rows, some paid in full.
    AddDiner({.id = 1, .trida = "1A", .ucet = "H"});
    AddDiner({.id = 2, .trida = "1A", .ucet = "123", .kodBanky = "0800"});  // savings bank when in use
    AddDiner({.id = 3, .trida = "2B", .ucet = "*"});
    AddDiner({.id = 4, .trida = "2B", .ucet = "F"});
    // Kc takes hundredths, so Kc(47520) prints as 475,20. Traced for all ticks: September of diner
    // 1 and October of diner 3 are paid in full and drop out, and November of diner 4 is after the
    // month. That leaves 475.20 + 333.33 + 0.10 = 808.63 due and 111.11 paid.
    AddMonth({.id = 1, .mesic = 9, .castka = Kc(50010), .uhrazeno = Kc(50010)});
    AddMonth({.id = 1, .mesic = 10, .castka = Kc(47520), .uhrazeno = Kc(0)});
    AddMonth({.id = 2, .mesic = 9, .castka = Kc(33333), .uhrazeno = Kc(11111)});
    AddMonth({.id = 3, .mesic = 9, .castka = Kc(10), .uhrazeno = Kc(0)});
    AddMonth({.id = 3, .mesic = 10, .castka = Kc(20), .uhrazeno = Kc(20)});
    AddMonth({.id = 4, .mesic = 11, .castka = Kc(99999), .uhrazeno = Kc(0)});  // after the chosen month
  }
  void TearDown() override {
    classList_.reset();
    ReportWindowTest::TearDown();
  }

  // Years 2012 and 2013 are the two halves of the school year. Month 10 prints with 2012 and month
  // 3 with 2013. `sporozirOn` decides whether box 1 can be ticked.
  std::unique_ptr<TFvypnepla> Window(bool sporozirOn) {
    return std::make_unique<TFvypnepla>(db_, *classList_, 2012, 2013, sporozirOn);
  }

  // Box i is ticked only when the digit i+1 appears in `boxes`. Every other box is unticked, so
  // "14" leaves boxes 1 and 4 ticked and "" clears all five.
  static void Tick(TFvypnepla& w, const std::string& boxes) {
    QCheckBox* all[] = {w.suiCheckBox1, w.suiCheckBox2, w.suiCheckBox3, w.suiCheckBox4, w.suiCheckBox5};
    for (int i = 0; i < 5; ++i) all[i]->setChecked(boxes.find(char('1' + i)) != std::string::npos);
  }

  // Prints and returns the report's text.
  std::string Print(TFvypnepla& w) {
    std::string text;
    // Both expectations are set before the click, because the click runs the calculation and the
    // preview in one go. `text` is returned only after that.
    ExpectRun();
    ExpectPreview(text);
    w.suiButton1->click();
    return text;
  }

  SqlMemTable scratch_;
  SqlMemQuery query_{scratch_};
  // One meal kind, the count the class list and the window are built with.
  int16_t pocetJidel_ = 1;
  std::unique_ptr<TFtridy> classList_;
};

TEST_F(VypneplaWindowTest, TicksAndPaymentDateChooseTheRowsAndTheSumsAreExact) {
  struct Case {
    const char* boxes;  // the ticked boxes 1-5
    bool paymentDate;
    const char* letters;
    int rezim;
    const char* sums;  // the total of CASTKA and UHRAZENO
  } cases[] = {
      // Everything up to October that is not paid in full: 475.20 (H), 333.33 (S), 0.10 (*)
      {"12345", false, "S*HBF", rzNeplatici, "Celkem 808,63 111,11"},
      {"23", false, "*H", rzNeplatici, "Celkem 475,30 0,00"},
      {"5", false, "F", rzNeplatici, "Celkem 0,00 0,00"},  // November is after the month
      {"", false, "", rzNeplatici, "Celkem 0,00 0,00"},
      // October's rows whatever was paid
      {"23", true, "*H", rzNeplaticiMesic, "Celkem 475,40 0,20"},
  };
  // Values left by an earlier caller: the window must reset them, since every case expects FiltrId
  // and Setridit back at 0.
  calculation_->FiltrId = 2;
  calculation_->Setridit = 1;
  env_.sporozirOn = true;
  std::unique_ptr<TFvypnepla> window = Window(true);
  // Everything runs inside the modal loop that ShowModal at the end starts. The window is only
  // live while it is shown.
  messages_.OnModal([&](QDialog&) {
    EXPECT_TRUE(window->suiCheckBox1->isEnabled());
    for (const Case& c : cases) {
      SCOPED_TRACE(c.boxes + std::string(c.paymentDate ? " DU" : ""));
      Tick(*window, c.boxes);
      // With the payment-date box on, the mode becomes rzNeplaticiMesic: October's rows alone,
      // paid or not. For `*` and H that gives 475.20 + 0.20 due and 0.20 paid.
      window->suiCheckBoxDU->setChecked(c.paymentDate);
      const std::string text = Print(*window);
      EXPECT_EQ(seen_.Rezim, c.rezim);
      EXPECT_EQ(seen_.FiltrTypPlatby, c.letters);
      // The month is never set here, so 10 is the window's own opening month.
      EXPECT_EQ(seen_.VypMesic, 10);
      EXPECT_EQ(seen_.VypRok, 2012);
      EXPECT_EQ(seen_.FiltrId, 0);
      EXPECT_EQ(seen_.Setridit, 0);
      EXPECT_EQ(seen_.FiltrTridy, "");
      EXPECT_EQ(window->Sestava1.TemplateName(), "vypnepla.pts");
      EXPECT_TRUE(HasLine(text, "Neplatici 10 / 2012")) << text;
      EXPECT_TRUE(HasLine(text, c.sums)) << text;
      EXPECT_FALSE(window->Dbf1.Active());
    }
  });
  messages_.ShowModal(*window);
  // One calculation per case, including the case with nothing ticked.
  EXPECT_EQ(runs_, 5);
}

TEST_F(VypneplaWindowTest, TheMonthLineAndTheClass) {
  std::unique_ptr<TFvypnepla> window = Window(true);
  messages_.OnModal([&](QDialog&) {
    window->suiSpinEdit1->setValue(3);
    window->suiEdit1->setText("2B");
    Tick(*window, "2");
    const std::string text = Print(*window);
    // The month line is the template's {#P1}, built as month " / " year. Month 3 falls in the
    // second year, 2013.
    EXPECT_EQ(window->Sestava1.Parameters(), std::vector<std::string>{"3 / 2013"});
    EXPECT_EQ(seen_.FiltrTridy, "2B");
    EXPECT_EQ(seen_.VypMesic, 3);
    EXPECT_EQ(seen_.VypRok, 2013);
    // Diner 3 is the only `*` diner in 2B. Its October row is paid in full, so only September's
    // row stands.
    EXPECT_TRUE(HasLine(text, "3 9 * 0,10 0,00")) << text;  // September's 0.10 of diner 3
  });
  messages_.ShowModal(*window);
}

TEST_F(VypneplaWindowTest, TheTicksAreKeptAndAStoredSavingsBankTickCountsWhileDisabled) {
  {
    std::unique_ptr<TFvypnepla> window = Window(true);
    // Closing the first window stores each box as True or False under TFvypnepla. The payment-date
    // box is not stored.
    messages_.OnModal([&](QDialog&) { Tick(*window, "14"); });
    messages_.ShowModal(*window);
  }
  IniFile ini("jidelna.ini");
  for (auto [key, value] : {std::pair{"suiCheckBox1_Checked", "True"}, {"suiCheckBox2_Checked", "False"},
                            {"suiCheckBox3_Checked", "False"}, {"suiCheckBox4_Checked", "True"},
                            {"suiCheckBox5_Checked", "False"}})
    EXPECT_EQ(ini.ReadString("TFvypnepla", key, "?"), value) << key;
  EXPECT_FALSE(ini.ValueExists("TFvypnepla", "suiCheckBoxDU_Checked"));

  // Savings-bank payments are off now: the box is disabled but its stored tick still counts.
  std::unique_ptr<TFvypnepla> window = Window(false);
  messages_.OnModal([&](QDialog&) {
    EXPECT_FALSE(window->suiCheckBox1->isEnabled());
    EXPECT_TRUE(window->suiCheckBox1->isChecked());
    EXPECT_TRUE(window->suiCheckBox4->isChecked());
    EXPECT_FALSE(window->suiCheckBox2->isChecked());
    Print(*window);
    // Box 1 is disabled but still ticked from the settings, so S joins B from box 4.
    EXPECT_EQ(seen_.FiltrTypPlatby, "SB");
  });
  messages_.ShowModal(*window);
}

TEST_F(VypneplaWindowTest, UnderTheDesignerSwitchTheTemplateOpensInTheEditor) {
  // The switch changes the button's caption and sends the print to the template editor. The switch
  // is cleared again before the test ends, so later tests start without it.
  CommandLine::Set(std::vector<std::string>{"/ES"});
  std::unique_ptr<TFvypnepla> window = Window(true);
  messages_.OnModal([&](QDialog&) {
    EXPECT_EQ(window->suiButton1->text(), "Tisk /ES");
    ExpectRun();
    // Answers the windows opened by the click, which are recorded in the order checked below.
    messages_.OnModal([](QDialog&) {});
    window->suiButton1->click();
  });
  messages_.ShowModal(*window);
  CommandLine::Set(std::vector<std::string>{});
  EXPECT_EQ(messages_.ModalWindows(), (std::vector<std::string>{"TFvypnepla", "TFdisketa", "TReportEditor"}));
}

}  // namespace
}  // namespace jidelna::billing_test

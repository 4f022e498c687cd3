// The billing windows in the main menu. The class overview's print asks the program's calculation window for mode 300: the hook that the billing
// wiring installs fills the request from the overview's choice and runs the calculation.
#include "app/orders/class_cancellations.h"
#include "app/main_window/tform1.h"
#include "billing/reports/tfvyucto.h"
#include "program/billing_wiring.h"
#include "tests/billing/reports/report_windows_fixture.h"

namespace jidelna::billing_test {
namespace {

class ClassOverviewCalculationTest : public ReportWindowTest {
 protected:
  void TearDown() override {
    ClassOverviewCalculator() = nullptr;
    ReportWindowTest::TearDown();
  }
};

TEST_F(ClassOverviewCalculationTest, TheWiredCalculationRunsModeThreeHundredForTheOverviewsChoice) {
  AddDiner({.id = 1, .ucet = "H"});
  AddMonth({.id = 1, .states = "X T", .codes = "1A2B"});
  TForm1 form;
  WireBillingWindows(form);
  ASSERT_TRUE(ClassOverviewCalculator());

  // Whatever an earlier caller left in the request does not count.
  calculation_->FiltrId = 7;
  calculation_->Setridit = 1;
  ExpectRun();
  ClassOverviewCalculator()({"1A,2B", 10, 2012, true});
  EXPECT_EQ(runs_, 1);
  EXPECT_EQ(seen_.Rezim, rzPrehledTridy);
  EXPECT_EQ(seen_.FiltrTridy, "1A,2B");
  EXPECT_EQ(seen_.FiltrId, 0);
  EXPECT_EQ(seen_.VypMesic, 10);
  EXPECT_EQ(seen_.VypRok, 2012);
  EXPECT_EQ(seen_.Setridit, 0);
  EXPECT_EQ(seen_.Rozdelit, 2);

  ExpectRun();
  ClassOverviewCalculator()({"1A", 10, 2012, false});
  EXPECT_EQ(seen_.Rozdelit, 0);
  EXPECT_EQ(ReadFeed().at(0).S("DNI"), "X-T" + std::string(28, '-'));
  FollowOnWindows() = {};
}

TEST_F(ClassOverviewCalculationTest, TheMainMenuOpensTheBillingWindowAndTheClassLists) {
  TForm1 form;
  WireBillingWindows(form);
  EXPECT_TRUE(form.IsWired("Vytovn1"));
  EXPECT_TRUE(form.IsWired("iskseznamu1"));
  FollowOnWindows() = {};
}

}  // namespace
}  // namespace jidelna::billing_test

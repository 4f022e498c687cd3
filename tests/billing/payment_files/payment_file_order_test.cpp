// The postal slips and the savings-bank file list the diners in the billing's order of class and name:
// names in Czech alphabetical order ("Č" after "C", "Ch" after "H", "Š" after "S").
#include <gtest/gtest.h>

#include "billing/payment_files/postal_slips.h"
#include "billing/payment_files/savings_bank.h"
#include "tests/billing/billing_fixture.h"

namespace jidelna::billing_test {
namespace {

class PaymentFileOrderTest : public BillingTest {
 protected:
  void SetUp() override {
    BillingTest::SetUp();
    previous_ = fs::current_path();
    fs::current_path(folder_);
    fs::create_directory("slo");
    SetServingDays(10, 20);
  }
  void TearDown() override {
    fs::current_path(previous_);
    BillingTest::TearDown();
  }

  // The feed's IDs in table order.
  std::vector<int64_t> FeedIds() {
    std::vector<int64_t> ids;
    for (const FeedRecord& r : ReadFeed()) ids.push_back(r.I("ID"));
    return ids;
  }

  fs::path previous_;
};

TEST_F(PaymentFileOrderTest, SlipsAndSavingsBankListNamesInCzechOrderAsTheBilling) {
  // Byte order would give Chalupa, Cibulka, Horák, Tichý, Šťastný, Čermák.
  const char* names[] = {"Tichý Ota", "Šťastný Jan", "Horák Ivo", "Čermák Jan", "Chalupa Petr", "Cibulka Adam"};
  const std::vector<int64_t> czech = {6, 4, 3, 5, 2, 1};  // Cibulka, Čermák, Horák, Chalupa, Šťastný, Tichý
  struct Case {
    const char* what;
    int mode;
    std::string ucet, kodBanky;
    std::function<void()> prepare;
  } cases[] = {
      {"postal slips", rzSlozenky, "*", "", [this] { ASSERT_TRUE(PrepareSlips(db_, 10, 2012, FeedRun::Month).ok); }},
      {"savings bank", rzSporoziro, "1234567890", "0800", [this] { PrepareSavingsBankFeed(db_); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    for (CanteenTable table : {CanteenTable::Zaci, CanteenTable::Jidlo}) {
      TDsDbfTable t;
      t.SetExclusive(true);
      Open(t, table);
      t.EmptyTable();
    }
    for (int id = 1; id <= 6; ++id) {
      AddDiner({.id = id, .jmeno = Utf8ToCp1250(names[id - 1]), .cislo = id, .ucet = c.ucet, .kodBanky = c.kodBanky});
      AddMonth({.id = id});
    }
    CalculationRequest request;
    request.Rezim = static_cast<int16_t>(c.mode);
    request.VypMesic = 10;
    request.VypRok = 2012;
    CalculationEnvironment env;
    env.sporozirOn = true;
    Run(request, env);
    EXPECT_EQ(FeedIds(), czech);  // the billing's own order
    c.prepare();
    EXPECT_EQ(FeedIds(), czech);
  }
}

}  // namespace
}  // namespace jidelna::billing_test

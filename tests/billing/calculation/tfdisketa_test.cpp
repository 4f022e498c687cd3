// The calculation window: starts the run 700 ms after it is shown and closes itself at the end.
#include <gtest/gtest.h>

#include <QProgressBar>

#include "billing/calculation/tfdisketa.h"
#include "tests/billing/billing_fixture.h"
#include "platform/codec_qt.h"
#include "platform/timer.h"

namespace jidelna::billing_test {
namespace {

class TFdisketaTest : public BillingTest {
 protected:
  ManualTimers timers_;
};

TEST_F(TFdisketaTest, RunsAfterTheStartTimerAndClosesItself) {
  SetServingDays(10, 20);
  AddDiner({.id = 1, .ucet = "H"});
  AddMonth({.id = 1});
  TFdisketa window(db_, [] { return CalculationEnvironment{}; });
  EXPECT_EQ(window.windowTitle(), ToQString(Utf8ToCp1250("Probíhá výpočet")));
  EXPECT_EQ(window.size(), QSize(475, 95));
  EXPECT_EQ(Fdisketa, &window);
  window.Rezim = rzHotove;
  window.VypMesic = 10;
  window.VypRok = 2012;
  window.SJrz = 1;
  bool closedByItself = false;
  messages_.OnModal([&](QDialog&) {
    EXPECT_TRUE(window.Timer1.Active());
    EXPECT_EQ(window.Timer1.Interval(), 700);
    window.Timer1.Fire();
    closedByItself = !window.isVisible();
  });
  messages_.ShowModal(window);
  EXPECT_TRUE(closedByItself);
  EXPECT_FALSE(window.Timer1.Active());
  EXPECT_EQ(window.SJrz, 0);  // the deposit flag does not outlive the run
  EXPECT_TRUE(ReadFeed().empty());  // the diner has no deposit

  // The next run, without the caller clearing the flag, bills the month.
  messages_.OnModal([&](QDialog&) { window.Timer1.Fire(); });
  messages_.ShowModal(window);
  ASSERT_EQ(ReadFeed().size(), 1u);
  EXPECT_EQ(ReadFeed()[0].M("KC"), Kc(50000));
  EXPECT_EQ(window.suiProgressBar1->maximum(), 1);
}

TEST_F(TFdisketaTest, AnErrorEndsTheRunWithItsMessageAndLeavesTheWindowOpen) {
  TDsDbfTable holder;  // a report window that forgot to close its dataset on the feed
  holder.SetDatabase(&db_);
  holder.SetTableName("DISKETA.DBF");
  holder.SetExclusive(true);
  holder.Open();
  TFdisketa window(db_, [] { return CalculationEnvironment{}; });
  window.Rezim = rzSeznamTridy;
  window.VypMesic = 10;
  bool stayedOpen = false;
  messages_.OnModal([&](QDialog&) {
    window.Timer1.Fire();
    stayedOpen = window.isVisible();
  });
  messages_.ShowModal(window);
  EXPECT_TRUE(stayedOpen);
  ASSERT_EQ(messages_.Shown().size(), 1u);
  EXPECT_EQ(messages_.Shown()[0].icon, MessageIcon::Stop);
}

}  // namespace
}  // namespace jidelna::billing_test

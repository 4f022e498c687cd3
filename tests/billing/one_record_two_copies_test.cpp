// Two copies of the program on one data folder writing the same record: the other copy's write lands just
// before this one writes the record, and both changes are kept. The per-diner grid save, a hand payment,
// the billing's amounts due, a class cancellation and new prices, each against another's write.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "app/masterdata/new_prices.h"
#include "app/orders/class_cancellations.h"
#include "app/orders/diner_orders.h"
#include "app/settings/table_setup.h"
#include "billing/payments/payments.h"
#include "platform/progress.h"
#include "tests/billing/billing_fixture.h"
#include "tests/fixtures/other_write_at_lock.h"

namespace jidelna::billing_test {
namespace {

class OneRecordTwoCopiesTest : public BillingTest {
 protected:
  void SetUp() override {
    BillingTest::SetUp();
    other_.SetDatabaseName(dir_.string());
    SetServingDays(10, 20);
    AddDiner({.id = 1});
    AddDiner({.id = 2});
    AddMonth({.id = 1});
    AddMonth({.id = 2});
  }
  void TearDown() override {
    other_.Close();
    BillingTest::TearDown();
  }

  // Runs `ours` with the other copy's `theirs` landing before our n-th lock of record `recNo` of `table`.
  void Interleave(const std::string& table, int recNo, int nth, const std::function<void()>& ours,
                  const std::function<void()>& theirs) {
    test::OtherWriteAtLock hook(table, recNo, nth, theirs);
    {
      ScopedFileSystem files(hook);
      ours();
    }
    ASSERT_TRUE(hook.Ran()) << "the other copy's write did not land";
    EXPECT_TRUE(messages_.Texts().empty());
  }

  int MonthRecNo(int id) {
    TDsDbfTable t;
    Open(t, CanteenTable::Jidlo);
    EXPECT_TRUE(t.Locate(keys::kMonthOrder, {Variant(int64_t{id}), Variant(int64_t{10}), Variant(std::string("1"))}));
    return t.RecNo();
  }
  // Day states of diner `id`'s October row, "." for none.
  std::string States(int id, int days = 31) {
    TDsDbfTable t;
    Open(t, CanteenTable::Jidlo);
    EXPECT_TRUE(t.Locate(keys::kMonthOrder, {Variant(int64_t{id}), Variant(int64_t{10}), Variant(std::string("1"))}));
    std::string states;
    for (int day = 1; day <= days; ++day) {
      const std::string s = t.FieldByName(DayStateField(day)).AsString();
      states += s.empty() ? '.' : s[0];
    }
    return states;
  }
  std::pair<Money, std::string> Payment(int id) {
    TDsDbfTable t;
    Open(t, CanteenTable::Jidlo);
    EXPECT_TRUE(t.Locate(keys::kMonthOrder, {Variant(int64_t{id}), Variant(int64_t{10}), Variant(std::string("1"))}));
    return {t.FieldByName("UHRAZENO").AsMoney(), t.FieldByName("DAT_UHRADY").AsString()};
  }

  // The per-diner grid of October (one meal kind): `days` toggled to "X" and saved, through `database`.
  void SaveGrid(TDsDatabase& database, int id, std::initializer_list<int> days) {
    const DinerOrdersContext context{&database, 2012, "", false};
    const DayColumns columns = DniP(GridStart(false, EncodeDate(2012, 10, 31), 10, 2012), ReadHolidayDays(database), 2012);
    LoadedDiner loaded = cti2(context, columns, id, {"Obed"});
    ASSERT_TRUE(loaded.writable);
    for (int day : days) ASSERT_TRUE(loaded.grid.Toggle(2, day, false));
    ASSERT_TRUE(zapis2(context, loaded.grid, id));
  }
  void Pay(TDsDatabase& database, int id, Money amount) {
    TDsDbfTable jidlo;
    jidlo.SetDatabase(&database);
    jidlo.SetTableName(TableFileName(CanteenTable::Jidlo));
    ASSERT_TRUE(RecordPayment(jidlo, id, 10, amount, EncodeDate(2012, 10, 30)));
    jidlo.Close();
  }
  void Bill(TDsDatabase& database) {
    CalculationRequest request;
    request.Rezim = rzBanky;
    request.VypMesic = 10;
    request.VypRok = 2012;
    Calculation(database, request, {}).Run();
  }

  TDsDatabase other_;
};

const std::string kJidlo = "JIDLO.DBF";
const std::string kPaidOn = "30.10.2012";

TEST_F(OneRecordTwoCopiesTest, AGridSaveAndAPaymentKeepEachOther) {
  const int row = MonthRecNo(1);
  // The payment lands after the first day of the grid has been written into the row.
  Interleave(kJidlo, row, 2, [&] { SaveGrid(db_, 1, {1, 2}); }, [&] { Pay(other_, 1, Kc(45000)); });
  EXPECT_EQ(States(1, 5), "XX...");
  EXPECT_EQ(Payment(1), std::pair(Kc(45000), kPaidOn));

  // The grid's write lands as the payment is written.
  Interleave(kJidlo, row, 1, [&] { Pay(db_, 1, Kc(47500)); }, [&] { SaveGrid(other_, 1, {3}); });
  EXPECT_EQ(States(1, 5), "XXX..");
  EXPECT_EQ(Payment(1), std::pair(Kc(47500), kPaidOn));
}

TEST_F(OneRecordTwoCopiesTest, AGridSaveKeepsTheAmountDueThatBillingWroteMeanwhile) {
  EXPECT_EQ(StoredAmount(1, 10, 1), Kc(0));
  // The grid writes only the days it changed; billing lands between its two.
  Interleave(kJidlo, MonthRecNo(1), 2, [&] { SaveGrid(db_, 1, {1, 2}); }, [&] { Bill(other_); });
  EXPECT_EQ(States(1, 3), "XX.");
  // Billed while day 1 was already cancelled and day 2 not yet: 19 of the 20 days at 25.00.
  EXPECT_EQ(StoredAmount(1, 10, 1), Kc(47500));
  EXPECT_EQ(StoredAmount(2, 10, 1), Kc(50000));
}

TEST_F(OneRecordTwoCopiesTest, AClassCancellationAndAGridSaveKeepEachOther) {
  ClassCancellation request{EncodeDate(2012, 10, 1), EncodeDate(2012, 10, 2), "1A", {1}, 2012};
  Interleave(kJidlo, MonthRecNo(1), 1, [&] { CancelClasses(db_, request, NoProgress()); },
             [&] { SaveGrid(other_, 1, {15}); });
  EXPECT_EQ(States(1, 16), "XX............X.");
  EXPECT_EQ(States(2, 3), "XX.");
}

TEST_F(OneRecordTwoCopiesTest, NewPricesKeepWhatTheDinerCardSavedMeanwhile) {
  TDsDbfTable ceny, zaci, jidlo;
  for (auto [table, which] : {std::pair(&ceny, CanteenTable::Ceny), std::pair(&zaci, CanteenTable::Zaci)}) {
    table->SetDatabase(&db_);
    table->SetTableName(TableFileName(which));
  }
  ConfigureExclusive(jidlo, "Dbf2", db_, CanteenTable::Jidlo);
  NewPrices change;
  change.target = {PriceTarget::Scope::Class, "1A", "1"};
  change.prices.sazba.fill(Kc(3000));
  change.month = 10;
  change.year = 2012;
  // The card of diner 1 saves his street as the new prices reach his record.
  Interleave(TableFileName(CanteenTable::Zaci), 1, 1, [&] { ChangePrices(ceny, zaci, jidlo, change, NoProgress()); },
             [&] {
               TDsDbfTable card;
               card.SetDatabase(&other_);
               card.SetTableName(TableFileName(CanteenTable::Zaci));
               card.Open();
               ASSERT_TRUE(card.Locate("ID", Variant(int64_t{1})));
               card.Edit();
               card.FieldByName("ULICE").SetAsString("Nova 1");
               card.Post();
             });
  Open(zaci, CanteenTable::Zaci);
  ASSERT_TRUE(zaci.Locate("ID", Variant(int64_t{1})));
  EXPECT_EQ(zaci.FieldByName("ULICE").AsString(), "Nova 1");
  EXPECT_EQ(zaci.FieldByName("SAZBA").AsMoney(), Kc(3000));
}

}  // namespace
}  // namespace jidelna::billing_test

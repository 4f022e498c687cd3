// The payment-file windows regroup the report feed when they are shown: a program stopped at any moment of
// that leaves a feed the file can be made from as if nothing had happened, and a feed that holds nothing of
// the month makes no file and no reference table.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "billing/calculation/calculation.h"
#include "billing/calculation/feed_per_diner.h"
#include "billing/payment_files/bank_orders.h"
#include "billing/payment_files/postal_slips.h"
#include "billing/payment_files/savings_bank.h"
#include "dbf/dataset/database.h"
#include "dbf/dataset/dataset_dbf.h"
#include "platform/codec.h"
#include "platform/qt/scripted_messages.h"
#include "payment_file_fixture.h"
#include "tests/billing/imports/payment_import_fixture.h"
#include "tools/lib/installation.h"
#include "tools/lib/sample_school.h"

namespace jidelna::billing_test {
namespace {

constexpr int kMonth = 10, kYear = 2008;

// One payment-file window: the billing run it follows, what showing it does, and making the file.
struct PaymentFileWindow {
  const char* name;
  int billingMode;
  std::function<void(TDsDatabase&)> show;
  // The file made: whether it was made, and the error when not.
  std::function<std::pair<bool, std::string>(TDsDatabase&)> make;
};

void PrintTo(const PaymentFileWindow& window, std::ostream* out) { *out << window.name; }

BankFileSettings Bank() {
  BankFileSettings s;
  s.schoolName = "Skolni jidelna";
  s.schoolAccount = "19-2000145399/0800";
  return s;
}

SavingsBankSettings Savings() {
  SavingsBankSettings s;
  s.collectionAccount = "19-2000145399";
  return s;
}

const std::vector<PaymentFileWindow>& Windows() {
  static const std::vector<PaymentFileWindow> windows = {
      {"bank", rzBanky, [](TDsDatabase& db) { PrepareBankFeed(db, Bank()); },
       [](TDsDatabase& db) {
         const BankFilesResult r =
             WriteBankFiles(db, Bank(), kMonth, kYear, FeedRun::Month, "out", EncodeDate(kYear, kMonth, 31));
         return std::make_pair(r.ok, r.error);
       }},
      {"savings bank", rzSporoziro, [](TDsDatabase& db) { PrepareSavingsBankFeed(db); },
       [](TDsDatabase& db) {
         const SavingsBankResult r = MakeSavingsBankFile(db, Savings(), 2, "out", EncodeDate(kYear, kMonth, 31),
                                                         BillingMonth{kMonth, kYear});
         return std::make_pair(r.ok, r.error);
       }},
      // The slips write their reference table when the window is shown; printing writes nothing.
      {"slips", rzSlozenky, [](TDsDatabase& db) { PrepareSlips(db, kMonth, kYear, FeedRun::Month); },
       [](TDsDatabase& db) {
         const SlipsResult r = PrepareSlips(db, kMonth, kYear, FeedRun::Month);
         return std::make_pair(r.ok, r.error);
       }},
  };
  return windows;
}

class FeedReplacementTest : public ::testing::TestWithParam<PaymentFileWindow> {
 protected:
  void SetUp() override {
    previous_ = fs::current_path();
    folder_ = fs::temp_directory_path() / ("jidelna-feed-" + std::to_string(::getpid()));
    fs::remove_all(folder_);
    SampleSchoolOptions options;
    options.diners = 30;
    MakeSampleInstallation(folder_, options);
    fs::current_path(folder_);
    db_.SetDatabaseName("data20082009");
    GiveSavingsDinersTenDigitAccounts(db_);
    fs::create_directory("out");
  }
  void TearDown() override {
    fs::current_path(previous_);
    fs::remove_all(folder_);
  }

  void Bill(int mode, int month) {
    CalculationRequest request;
    request.Rezim = static_cast<int16_t>(mode);
    request.VypMesic = static_cast<int16_t>(month);
    request.VypRok = kYear;
    CalculationEnvironment env;
    env.sporozirOn = true;
    Calculation(db_, request, env).Run();
  }

  std::map<std::string, std::string> Written() { return PaymentFilesWritten(FeedFile()); }

  fs::path FeedFile() {
    TDsDbfTable t;
    t.SetDatabase(&db_);
    t.SetTableName("DISKETA.DBF");
    return t.TablePath();
  }

  void ClearOutputs() {
    for (const char* folder : {"out", "kb", "slo"}) {
      fs::remove_all(folder);
      fs::create_directory(folder);
    }
  }

  fs::path folder_, previous_;
  TDsDatabase db_;
  ScriptedMessages messages_;
};

TEST_P(FeedReplacementTest, ShowingTheWindowKilledAtAnyChangeThenMakingTheFileGivesTheUninterruptedFile) {
  const PaymentFileWindow& window = GetParam();
  Bill(window.billingMode, kMonth);
  const fs::path feed = FeedFile();
  const std::string billed = Bytes(feed);
  auto restore = [&] {
    ClearOutputs();
    std::ofstream(feed, std::ios::binary | std::ios::trunc) << billed;
  };

  restore();
  window.show(db_);
  const auto [madeOk, madeError] = window.make(db_);
  ASSERT_TRUE(madeOk) << Cp1250ToUtf8(madeError);
  const std::map<std::string, std::string> uninterrupted = Written();

  int kills = 0;
  for (int n = 1;; ++n) {
    SCOPED_TRACE(n);
    ASSERT_LT(n, 500);
    restore();
    const std::optional<int> exit = RunKilledAtChange(n, [&] { window.show(db_); });
    ASSERT_TRUE(exit.has_value());
    if (*exit != KilledAtChange::kKilled) break;  // showing ended before its n-th change
    ++kills;
    // The office opens the window again and makes the file.
    const std::map<std::string, std::string> before = Written();
    window.show(db_);
    const auto [ok, error] = window.make(db_);
    if (ok) {
      EXPECT_EQ(Written(), uninterrupted);
    } else {
      EXPECT_EQ(error, MonthNotBilledMessage(kMonth, kYear));
      EXPECT_EQ(Written(), before);
    }
  }
  EXPECT_GT(kills, 0);
}

TEST_P(FeedReplacementTest, AFeedWithoutRowsOfTheMonthMakesNoFileAndNoReferenceTable) {
  const PaymentFileWindow& window = GetParam();
  // An empty feed, and the feed of another month's billing.
  EmptyFeed(db_);
  for (const char* feed : {"empty", "September"}) {
    SCOPED_TRACE(feed);
    ClearOutputs();
    window.show(db_);
    const auto [ok, error] = window.make(db_);
    EXPECT_FALSE(ok);
    EXPECT_EQ(Cp1250ToUtf8(error),
              "V podkladech (DISKETA.DBF) není vyúčtování za 10/2008.\nMěsíc je nutné nejdříve vyúčtovat. Nic "
              "nebylo zapsáno.");
    std::map<std::string, std::string> written = Written();
    written.erase("feed");
    EXPECT_TRUE(written.empty()) << "no file and no reference table: " << written.begin()->first;
    Bill(window.billingMode, 9);
  }
}

INSTANTIATE_TEST_SUITE_P(Windows, FeedReplacementTest, ::testing::ValuesIn(Windows()),
                         [](const auto& info) {
                           std::string name = info.param.name;
                           std::erase(name, ' ');
                           return name;
                         });

}  // namespace
}  // namespace jidelna::billing_test

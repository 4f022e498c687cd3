// Two programs on one data folder: a payment file is made only from the feed of the run it follows, one
// calculation runs at a time, a run stopped at any moment leaves no feed that passes for another run's, and a
// run's own feed without anyone to pay says so.
#include <gtest/gtest.h>

#include <QPushButton>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "billing/calculation/feed_identity.h"
#include "billing/imports/payment_import.h"
#include "billing/payment_files/bank_orders.h"
#include "billing/payment_files/postal_slips.h"
#include "billing/payment_files/savings_bank.h"
#include "billing/payment_files/tfbanka.h"
#include "billing/payment_files/tfsporo.h"
#include "billing/payment_files/tftisksl.h"
#include "dbf/engine_types.h"
#include "dbf/file_io.h"
#include "payment_file_fixture.h"
#include "tests/billing/billing_fixture.h"
#include "tests/fixtures/killed_at_change.h"

namespace jidelna::billing_test {
namespace {

// Checks that the bank, savings-bank and slip paths make a payment file only while the feed table
// DISKETA.DBF still belongs to the run they were given. db_ and other_ are opened on the same data
// folder to play two computers. Bill runs a Calculation and returns the FeedIdentity it leaves,
// and ScopeOf narrows that to the RunScope the writers take. Written snapshots what the feed
// records as written, so a refusal can be shown to change nothing. BeforeChange slips the other
// computer's import in just before a chosen file first changes, and RunKilledAtChange stops work
// at each change in turn.
constexpr int kMonth = 10, kYear = 2012;

// Bank settings rebuilt on each call, so showing and making the bank file always see the same
// values.
BankFileSettings Bank() {
  BankFileSettings s;
  s.schoolName = "Skolni jidelna";
  s.schoolAccount = "19-2000145399/0800";
  s.sumAccounts = true;
  return s;
}

// Only the collection account is set, given without a bank code.
SavingsBankSettings Savings() {
  SavingsBankSettings s;
  s.collectionAccount = "19-2000145399";
  return s;
}

// Copies the run's dinerId, classes and stamp into the RunScope that the bank and slip writers
// take to name the run the feed must belong to.
RunScope ScopeOf(const FeedIdentity& run) { return {run.dinerId, run.classes, run.stamp}; }

// What showing a payment-file window and making its file did: "" when it went through, else its error.
std::string ErrorOf(const std::function<void()>& show) {
  // Only Exception is turned into text; any other exception escapes and fails the test.
  try {
    show();
    return "";
  } catch (const Exception& error) {
    return error.what();
  }
}

// A payment-file window as its unit does its work: showing it, and making its file, from the feed of `run`.
struct PaymentFileWindow {
  // Used by PrintTo and, with spaces removed, as the parameterized test's name, so it must stay
  // unique per window.
  const char* name;
  // The calculation mode passed to Bill, so each window is tested with a run of its own kind.
  int mode;
  // Both show and make return "" when the step went through, else the refusal text.
  std::function<std::string(TDsDatabase&, const FeedIdentity& run)> show;
  std::function<std::string(TDsDatabase&, const FeedIdentity& run)> make;
};

void PrintTo(const PaymentFileWindow& window, std::ostream* out) { *out << window.name; }

const std::vector<PaymentFileWindow>& Windows() {
  // Built once on first call; the lambdas capture nothing, so one list serves every instantiated
  // test.
  static const std::vector<PaymentFileWindow> windows = {
      {"bank", rzBanky,
       [](TDsDatabase& db, const FeedIdentity& run) {
         return ErrorOf([&] { PrepareBankFeed(db, Bank(), NoProgress(), run); });
       },
       [](TDsDatabase& db, const FeedIdentity& run) {
         // The bank file is made from the month's feed into "out", dated 31 October 2012, for the
         // scope of `run`.
         return WriteBankFiles(db, Bank(), kMonth, kYear, FeedRun::Month, "out", EncodeDate(kYear, kMonth, 31),
                               ScopeOf(run))
             .error;
       }},
      {"savings bank", rzSporoziro,
       [](TDsDatabase& db, const FeedIdentity& run) {
         return ErrorOf([&] { PrepareSavingsBankFeed(db, NoProgress(), run); });
       },
       [](TDsDatabase& db, const FeedIdentity& run) {
         // Unlike the bank and slip writers, the savings-bank file takes the run's full
         // FeedIdentity rather than a RunScope.
         return MakeSavingsBankFile(db, Savings(), 2, "out", EncodeDate(kYear, kMonth, 31), BillingMonth{kMonth, kYear},
                                    run)
             .error;
       }},
      // The slips are made when the window is shown.
      {"slips", rzSlozenky,
       [](TDsDatabase& db, const FeedIdentity& run) {
         return PrepareSlips(db, kMonth, kYear, FeedRun::Month, ScopeOf(run)).error;
       },
       [](TDsDatabase& db, const FeedIdentity& run) {
         // Making the slips repeats PrepareSlips with the same scope, so when the window was shown
         // first it runs twice against the same run.
         return PrepareSlips(db, kMonth, kYear, FeedRun::Month, ScopeOf(run)).error;
       }},
  };
  return windows;
}

class RunFeedTest : public BillingTest {
 protected:
  void SetUp() override {
    BillingTest::SetUp();
    // The working directory moves into the test folder so the relative folders kb, out and slo
    // land there; TearDown moves it back.
    previous_ = fs::current_path();
    fs::current_path(folder_);
    fs::create_directory("kb");
    fs::create_directory("out");
    // A second database on the same folder, so a run or import through it changes the very feed
    // db_ reads.
    other_.SetDatabaseName(dir_.string());
    SetServingDays(kMonth, 20);
    // Classes 1A (ids 1 to 3), 2B (ids 4 and 5) and 11A (id 6) let a run be limited to part of the
    // school, as the 2B and 11A cases do.
    AddDiner({.id = 1, .jmeno = "Adam", .trida = "1A", .cislo = 1, .ucet = "1234567890", .kodBanky = "0100"});
    // Siblings paying from one account, the younger one with the smaller number.
    AddDiner({.id = 2, .jmeno = "Zuzana", .trida = "1A", .cislo = 2, .ucet = "5555555555", .kodBanky = "0100"});
    AddDiner({.id = 3, .jmeno = "Alois", .trida = "1A", .cislo = 3, .ucet = "5555555555", .kodBanky = "0100"});
    AddDiner({.id = 4, .jmeno = "Cyril", .trida = "2B", .cislo = 1, .ucet = "*"});
    AddDiner({.id = 5, .jmeno = "Dana", .trida = "2B", .cislo = 2, .ucet = "2000145399", .kodBanky = "0800"});
    // Meals without a price: nothing to collect.
    AddDiner({.id = 6, .jmeno = "Emil", .trida = "11A", .cislo = 1, .ucet = "1111111111", .kodBanky = "0100"});
    // Every diner gets the month at Kc(2500) except id 6, whose Kc(0) leaves a bank run of class
    // 11A with only zero amounts.
    for (int id = 1; id <= 6; ++id) AddMonth({.id = id, .mesic = kMonth, .sazba = id == 6 ? Kc(0) : Kc(2500)});
  }
  void TearDown() override {
    other_.Close();
    fs::current_path(previous_);
    BillingTest::TearDown();
  }

  // A run of the billing window on `db`.
  static FeedIdentity Bill(TDsDatabase& db, int mode, const std::string& classes = "", bool deposit = false) {
    // The request carries the mode, October 2012, the class filter and the deposit flag as 1 or 0;
    // the identity returned is what tests later compare with ReadFeedIdentity.
    CalculationRequest request;
    request.Rezim = static_cast<int16_t>(mode);
    request.VypMesic = kMonth;
    request.VypRok = kYear;
    request.FiltrTridy = classes;
    request.SJrz = deposit ? 1 : 0;
    CalculationEnvironment env;
    env.sporozirOn = true;
    Calculation run(db, request, env);
    run.Run();
    return run.Identity();
  }

  fs::path TableFile(const char* name) {
    // The table is named but never opened; only its path under db_ is taken.
    TDsDbfTable t;
    t.SetDatabase(&db_);
    t.SetTableName(name);
    return t.TablePath();
  }
  fs::path FeedFile() { return TableFile("DISKETA.DBF"); }

  // Compared before and after a refused step: equal maps mean no payment file was recorded as
  // written.
  std::map<std::string, std::string> Written() { return PaymentFilesWritten(FeedFile()); }

  fs::path previous_;
  TDsDatabase other_;  // the second computer
};

class RunFeedWindowTest : public RunFeedTest, public ::testing::WithParamInterface<PaymentFileWindow> {};

TEST_P(RunFeedWindowTest, AnotherRunOrImportBeforeTheFileIsMadeIsRefusedAndNothingIsWritten) {
  const PaymentFileWindow& window = GetParam();
  struct Other {
    const char* what;
    std::function<void(TDsDatabase&)> write;
  };
  // The two ways the other computer replaces the feed between the run and its file: a run of its
  // own for class 2B, or a statement import writing protocol rows.
  const Other others[] = {
      {"the other computer bills class 2B", [&](TDsDatabase& db) { Bill(db, window.mode, "2B"); }},
      {"the other computer imports a statement",
       [](TDsDatabase& db) {
         FeedRow payment;
         payment.Set(Feed::VS, "121010101");
         payment.Set(Feed::SLOVY, "ok");
         ProtocolFeed(db).Replace({payment});
       }},
  };
  for (const Other& other : others) {
    // With shownBefore false the interference comes before the window is shown and the show must
    // refuse; with true the show has passed and the make must refuse.
    for (const bool shownBefore : {false, true}) {
      SCOPED_TRACE(std::string(other.what) + (shownBefore ? " after the window was shown" : ""));
      // Files left by the previous iteration are removed so each one starts from empty folders.
      for (const char* folder : {"out", "kb", "slo"}) fs::remove_all(folder);
      fs::create_directory("out");
      fs::create_directory("kb");
      // A fresh run on db_ each time, so the feed always starts as this run's.
      const FeedIdentity run = Bill(db_, window.mode);
      if (shownBefore) {
        ASSERT_EQ(window.show(db_, run), "");
      }
      other.write(other_);
      const std::map<std::string, std::string> before = Written();
      const std::string error = shownBefore ? window.make(db_, run) : window.show(db_, run);
      // rfind from position 0 only matches at the start, so this checks the error's prefix; the
      // decoded text goes into the failure message.
      EXPECT_EQ(Cp1250ToUtf8(error).rfind("Podklady (DISKETA.DBF) ", 0), 0u) << Cp1250ToUtf8(error);
      EXPECT_NE(Cp1250ToUtf8(error).find("Výpočet spusťte znovu. Nic nebylo zapsáno."), std::string::npos);
      EXPECT_EQ(Written(), before);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Windows, RunFeedWindowTest, ::testing::ValuesIn(Windows()), [](const auto& info) {
  // Parameter names may hold only letters, digits and underscores, so "savings bank" becomes
  // "savingsbank".
  std::string name = info.param.name;
  std::erase(name, ' ');
  return name;
});

TEST_F(RunFeedTest, AWindowOpenedFromARunRefusesTheFeedOfAnotherRun) {
  struct Case {
    int mode;
    std::function<void(const RunScope&)> show;  // shows the window opened from the run; its file button
    std::function<bool()> makeEnabled;
  };
  // Each window type has its own pointer so makeEnabled can query the one show last made; a second
  // show replaces and destroys the first.
  std::unique_ptr<TFbanka> banka;
  std::unique_ptr<TFsporo> sporo;
  std::unique_ptr<TFtisksl> tisksl;
  const Case cases[] = {
      {rzBanky,
       [&](const RunScope& scope) {
         banka = std::make_unique<TFbanka>(db_);
         // Month and year are set as text before show, and Scope names the run the window was
         // opened from.
         banka->Mesic = "10", banka->Rok = "2012", banka->Scope = scope;
         banka->show();
       },
       [&] { return banka->suiButton1->isEnabled(); }},
      {rzSporoziro,
       [&](const RunScope& scope) {
         sporo = std::make_unique<TFsporo>(db_);
         sporo->Mesic = "10", sporo->Rok = "2012", sporo->Scope = scope;
         sporo->show();
       },
       [&] { return sporo->suiButton1->isEnabled(); }},
      {rzSlozenky,
       [&](const RunScope& scope) {
         tisksl = std::make_unique<TFtisksl>(db_);
         tisksl->Mesic = "10", tisksl->Rok = "2012", tisksl->Scope = scope;
         tisksl->show();
       },
       [&] { return tisksl->suiButton3->isEnabled(); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode);
    // db_ bills first, then other_ bills class 2B on the same folder, so the feed now holds the
    // other run.
    const FeedIdentity run = Bill(db_, c.mode);
    Bill(other_, c.mode, "2B");
    const std::map<std::string, std::string> before = Written();
    c.show(ScopeOf(run));
    // The last message shown must begin with the notice that the feed now holds another
    // calculation.
    EXPECT_EQ(Cp1250ToUtf8(messages_.Texts().back()).rfind("Podklady (DISKETA.DBF) teď obsahují jiný výpočet", 0), 0u)
        << Cp1250ToUtf8(messages_.Texts().back());
    EXPECT_FALSE(c.makeEnabled());
    EXPECT_EQ(Written(), before);
    // Opened from its own run, the window goes on.
    c.show(ScopeOf(Bill(db_, c.mode)));
    EXPECT_TRUE(c.makeEnabled());
  }
}

// The file system, with `hook` run once just before the first change (a file made, or a write) of a file that
// `when` picks.
class BeforeChange : public ForwardingFileSystem {
 public:
  BeforeChange(std::function<bool(const fs::path&)> when, std::function<void()> hook)
      : when_(std::move(when)), hook_(std::move(hook)) {}
  // Only opening with Create counts as a change by itself; any other opening is wrapped and counts
  // at its first Write.
  std::unique_ptr<File> Open(const std::string& path, FileAccess access, FileLock lock,
                             FileOpenStatus& status) override {
    if (access == FileAccess::Create) Changing(path);
    std::unique_ptr<File> file = PosixFileSystem().Open(path, access, lock, status);
    // A failed open is passed back unwrapped, with status as the POSIX file system set it.
    if (!file) return file;
    return std::make_unique<Watched>(std::move(file), *this, path);
  }
  std::unique_ptr<File> CreateNew(const std::string& path, unsigned mode, FileLock lock,
                                  FileOpenStatus& status) override {
    Changing(path);
    // A newly created file is not wrapped, since its creation has already been reported as the
    // change.
    return PosixFileSystem().CreateNew(path, mode, lock, status);
  }

 private:
  class Watched : public ForwardingFile {
   public:
    Watched(std::unique_ptr<File> base, BeforeChange& owner, std::string path)
        : ForwardingFile(std::move(base)), owner_(owner), path_(std::move(path)) {}
    int64_t Write(const void* buffer, int64_t count) override {
      // Every write reports first; the hook fires only on the first report whose path `when_`
      // accepts.
      owner_.Changing(path_);
      return ForwardingFile::Write(buffer, count);
    }

   private:
    BeforeChange& owner_;
    std::string path_;
  };

  void Changing(const std::string& path) {
    if (!hook_ || !when_(path)) return;
    // The hook is moved out and cleared before it runs, so it fires at most once even if it
    // changes files through this same file system.
    auto hook = std::move(hook_);
    hook_ = nullptr;
    hook();
  }
  std::function<bool(const fs::path&)> when_;
  std::function<void()> hook_;
};

// The other computer's import writes its protocol into the feed; "written" or "refused".
std::string ImportOn(TDsDatabase& other) {
  try {
    FeedRow payment;
    payment.Set(Feed::VS, "121010101");
    ProtocolFeed(other).Replace({payment});
    return "written";
  } catch (const std::exception&) {
    return "refused";
  }
}

TEST_F(RunFeedTest, AnImportBetweenTheRunsEmptyingAndItsRowsLeavesOnlyTheRunsRows) {
  // The months table; its first change marks the point between emptying the feed and writing the
  // run's rows.
  const fs::path months = TableFile("JIDLO.DBF");
  std::string imported = "not tried";
  // The run writes the month's amounts between emptying the feed and writing its rows.
  BeforeChange files([&](const fs::path& path) { return path == months; }, [&] { imported = ImportOn(other_); });
  FeedIdentity run;
  {
    // The hooked file system is in force only inside this block, for this one run.
    const ScopedFileSystem scoped(files);
    run = Bill(db_, rzBanky);
  }
  // The import did write mid-run, so the checks below show the run's rows replaced it.
  EXPECT_EQ(imported, "written");
  EXPECT_EQ(ReadFeedIdentity(db_), run);
  // The disturbed feed must match, byte for byte, the feed of a second, undisturbed run with the
  // same request.
  const std::string disturbed = Bytes(FeedFile());
  Bill(db_, rzBanky);
  EXPECT_EQ(disturbed, Bytes(FeedFile()));
}

TEST_F(RunFeedTest, AnImportWhileTheReferenceTableIsWrittenWaitsForTheFile) {
  const FeedIdentity run = Bill(db_, rzBanky);
  PrepareBankFeed(db_, Bank(), NoProgress(), run);
  const std::string prepared = Bytes(FeedFile());
  std::string imported = "not tried";
  // Fires at the first change to any file in kb, while the bank files are being written from the
  // prepared feed.
  BeforeChange files([](const fs::path& path) { return path.parent_path().filename() == "kb"; },
                     [&] { imported = ImportOn(other_); });
  BankFilesResult result;
  {
    const ScopedFileSystem scoped(files);
    result = WriteBankFiles(db_, Bank(), kMonth, kYear, FeedRun::Month, "out", EncodeDate(kYear, kMonth, 31),
                            ScopeOf(run));
  }
  EXPECT_TRUE(result.ok) << Cp1250ToUtf8(result.error);
  // Refused rather than written mid-way, the import leaves kb/KB1210.dbf a byte copy of the feed
  // as prepared.
  EXPECT_EQ(imported, "refused");
  EXPECT_EQ(Bytes("kb/KB1210.dbf"), prepared);
}

TEST_F(RunFeedTest, TheRefusalSaysWhatTheFeedHoldsNow) {
  const FeedIdentity run = Bill(db_, rzBanky);
  // other_ bills 2B after db_'s run, so the feed now names that 2B run.
  Bill(other_, rzBanky, "2B");
  // The message names first what the feed holds now, then the run the file was asked for, then
  // says nothing was written; both folders stay empty.
  EXPECT_EQ(Cp1250ToUtf8(WriteBankFiles(db_, Bank(), kMonth, kYear, FeedRun::Month, "out",
                                        EncodeDate(kYear, kMonth, 31), ScopeOf(run))
                             .error),
            "Podklady (DISKETA.DBF) teď obsahují jiný výpočet: vyúčtování Banky za 10/2012, třídy 2B.\n"
            "Soubor z nich nelze vytvořit, patří k jinému výpočtu než vyúčtování Banky za 10/2012.\n"
            "Výpočet spusťte znovu. Nic nebylo zapsáno.");
  EXPECT_TRUE(FilesIn("kb").empty());
  EXPECT_TRUE(FilesIn("out").empty());
}

TEST_F(RunFeedTest, ARunWhileAnotherProgramCalculatesOnTheFolderIsRefused) {
  Bill(db_, rzBanky);
  const std::string feed = Bytes(FeedFile());
  const std::string months = Bytes(TableFile("JIDLO.DBF"));
  {
    // The lock held through other_ for this block stands for another program calculating on the
    // folder.
    const CalculationLock running(other_);
    try {
      Bill(db_, rzSlozenky);
      ADD_FAILURE() << "the run went through";
    } catch (const Exception& error) {
      EXPECT_EQ(Cp1250ToUtf8(error.what()),
                "V této složce dat právě počítá jiný program nebo jiný počítač (vyúčtování, sestava nebo soubor "
                "plateb).\nPočkejte, až skončí, a akci opakujte; nic nebylo zapsáno.");
    }
  }
  // The refused run left the feed and the months table byte for byte as they were.
  EXPECT_EQ(Bytes(FeedFile()), feed);
  EXPECT_EQ(Bytes(TableFile("JIDLO.DBF")), months);
  Bill(db_, rzSlozenky);  // once the other has ended
}

TEST_F(RunFeedTest, StoppedAtAnyChangeTheFeedAndItsIdentityAgree) {
  struct Step {
    const char* what;
    int billed;              // the run before it
    bool keepsRun;           // the feed stays that run's
    std::function<void(const FeedIdentity& run)> work;
  };
  const Step steps[] = {
      {"another run", rzBanky, false, [&](const FeedIdentity&) { Bill(db_, rzSlozenky, "2B"); }},
      {"showing the bank window", rzBanky, true,
       [&](const FeedIdentity& run) { PrepareBankFeed(db_, Bank(), NoProgress(), run); }},
      {"showing the savings-bank window", rzSporoziro, true,
       [&](const FeedIdentity& run) { PrepareSavingsBankFeed(db_, NoProgress(), run); }},
      {"showing the slips", rzSlozenky, true,
       [&](const FeedIdentity& run) { PrepareSlips(db_, kMonth, kYear, FeedRun::Month, ScopeOf(run)); }},
  };
  // Every Bill gives a new stamp, so identities from different runs are compared without it.
  auto withoutStamp = [](FeedIdentity id) {
    id.stamp = 0;
    return id;
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    // A reference pass records the feed before and after the step's work and the identity the work
    // leaves.
    const FeedIdentity first = Bill(db_, step.billed);
    const std::string before = Bytes(FeedFile());
    step.work(first);
    const std::string after = Bytes(FeedFile());
    const FeedIdentity made = *ReadFeedIdentity(db_);
    int kills = 0;
    // n picks the change at which the work is stopped; the loop ends at the first n the work
    // outlives. If the work makes 3 changes, n = 1 to 3 are killed, n = 4 ends it and kills is 3;
    // ASSERT_LT stops a runaway loop.
    for (int n = 1;; ++n) {
      SCOPED_TRACE(n);
      ASSERT_LT(n, 500);
      // A fresh run before each attempt, so every kill starts from a whole feed of that run.
      const FeedIdentity run = Bill(db_, step.billed);
      const std::optional<int> exit = test::RunKilledAtChange(n, [&] { step.work(run); });
      ASSERT_TRUE(exit.has_value());
      if (*exit != test::KilledAtChange::kKilled) break;
      ++kills;
      // The feed as it was with its run, the feed whole with the identity it gets, or a feed of no run.
      const std::optional<FeedIdentity> found = ReadFeedIdentity(db_);
      // A feed with no identity passes for no run, which is an allowed outcome.
      if (!found) continue;
      const std::string feed = Bytes(FeedFile());
      if (feed == before) {
        EXPECT_EQ(*found, run);
      } else {
        EXPECT_EQ(feed, after);
        EXPECT_EQ(withoutStamp(*found), withoutStamp(made));
        // Steps that only prepare the run's own feed must keep its stamp; another run brings a
        // stamp of its own.
        if (step.keepsRun) {
          EXPECT_EQ(found->stamp, run.stamp);
        }
      }
    }
    // At least one change must have been interrupted, or the loop proved nothing.
    EXPECT_GT(kills, 0);
  }
}

TEST_F(RunFeedTest, ARunsOwnFeedWithoutAnyoneToPaySaysSo) {
  struct Case {
    const char* what;
    int mode;
    const char* classes;
    bool deposit;
    std::function<std::string(const FeedIdentity&)> make;
    // The whole expected text, compared exactly after decoding from CP1250.
    const char* error;
  };
  const Case cases[] = {
      {"slips of a class of bank payers", rzSlozenky, "1A", false,
       [&](const FeedIdentity& run) {
         return PrepareSlips(db_, kMonth, kYear, FeedRun::Month, ScopeOf(run)).error;
       },
       "Podklady (DISKETA.DBF) obsahují vyúčtování Složenky za 10/2012, třídy 1A, ale žádného strávníka, který "
       "platí složenkou.\nNic nebylo zapsáno."},
      {"deposit slips of a class without deposits", rzSlozenky, "2B", true,
       [&](const FeedIdentity& run) {
         return PrepareSlips(db_, kMonth, kYear, FeedRun::Deposit, ScopeOf(run)).error;
       },
       "Podklady (DISKETA.DBF) obsahují vyúčtování jednorázových záloh Složenky za 10/2012, třídy 2B, ale žádného "
       "strávníka s jednorázovou zálohou, který platí složenkou.\nNic nebylo zapsáno."},
      {"a bank file whose amounts are all 0", rzBanky, "11A", false,
       [&](const FeedIdentity& run) {
         PrepareBankFeed(db_, Bank(), NoProgress(), run);
         return WriteBankFiles(db_, Bank(), kMonth, kYear, FeedRun::Month, "out", EncodeDate(kYear, kMonth, 31),
                               ScopeOf(run))
             .error;
       },
       "Podklady (DISKETA.DBF) obsahují vyúčtování Banky za 10/2012, třídy 11A, ale žádného strávníka, který platí "
       "inkasem z banky a má k úhradě nebo k vrácení jinou částku než 0 Kč.\nNic nebylo zapsáno."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const FeedIdentity run = Bill(db_, c.mode, c.classes, c.deposit);
    EXPECT_EQ(Cp1250ToUtf8(c.make(run)), c.error);
    EXPECT_TRUE(FilesIn("kb").empty());
    EXPECT_TRUE(FilesIn("out").empty());
    // The slip folder may not exist at all; if it does, it must be empty.
    EXPECT_FALSE(fs::exists("slo") && !FilesIn("slo").empty());
  }
}

TEST_F(RunFeedTest, PrintingFromTheFeedKeepsItTheRuns) {
  const FeedIdentity run = Bill(db_, rzBanky);
  {
    TDsDbfTable print;  // as the billing window's "Tisk" reads it
    print.SetDatabase(&db_);
    print.SetTableName("DISKETA.DBF");
    // Opened exclusively and read row by row, yet this must leave the feed's identity untouched.
    print.SetExclusive(true);
    print.Open();
    // Each row's KC is read and discarded.
    for (print.First(); !print.Eof(); print.Next()) print.FieldByName("KC").AsMoney();
  }
  // Afterwards the identity is still the run's and its bank file can be made.
  EXPECT_EQ(ReadFeedIdentity(db_), run);
  EXPECT_EQ(WriteBankFiles(db_, Bank(), kMonth, kYear, FeedRun::Month, "out", EncodeDate(kYear, kMonth, 31),
                           ScopeOf(run))
                .error,
            "");
}

TEST_F(RunFeedTest, ShowingTheBankWindowAgainChangesNothing) {
  const FeedIdentity run = Bill(db_, rzBanky);
  PrepareBankFeed(db_, Bank(), NoProgress(), run);
  const std::string shown = Bytes(FeedFile());
  // A second preparation for the same run must leave the feed byte for byte as the first did, and
  // the file can still be made.
  PrepareBankFeed(db_, Bank(), NoProgress(), run);
  EXPECT_EQ(Bytes(FeedFile()), shown);
  EXPECT_EQ(WriteBankFiles(db_, Bank(), kMonth, kYear, FeedRun::Month, "out", EncodeDate(kYear, kMonth, 31),
                           ScopeOf(run))
                .error,
            "");
}

}  // namespace
}  // namespace jidelna::billing_test

// The bank statement import: transactions matched by variable symbol through the reference tables, payments
// recorded on the meal-kind-1 month rows (replaced, never added), statuses, malformed statements refused
// whole, and the processed statement moved to gpc.
#include <gtest/gtest.h>

#include <QListWidget>
#include <QPushButton>
#include <iterator>

#include "billing/imports/bank_statement.h"
#include "billing/imports/tfzbanky.h"
#include "app/main_window/tform1.h"
#include "billing/reports/tfvyucto.h"
#include "program/billing_wiring.h"
#include "billing/payment_files/bank_orders.h"
#include "tests/billing/billing_fixture.h"
#include "payment_import_fixture.h"
#include "tests/billing/payment_files/payment_file_fixture.h"
#include "platform/codec_qt.h"
#include "platform/report/report.h"
#include "tools/lib/installation.h"

namespace jidelna::billing_test {
namespace {

// A reference row as a bank file leaves it in kb\KB<YYMM>.dbf.
struct RefSpec {
  int id = 0;     // the account's first diner
  int ownId = 0;  // OBJ3: the diner the row is for
  std::string vs;
  Money kc;
  int mesic = 10;
  std::string jmeno;
};

class BankStatementTest : public PaymentImportTest<BillingTest> {
 protected:
  void SetUp() override {
    BillingTest::SetUp();
    previous_ = fs::current_path();
    fs::current_path(folder_);
    for (const char* f : {"kb", "gpc", "vypisy"}) fs::create_directory(f);
    kb_.SetDatabaseName((folder_ / "kb").string());
  }
  void TearDown() override {
    kb_.Close();
    fs::current_path(previous_);
    BillingTest::TearDown();
  }

  void MakeReference(const std::string& name, const std::vector<RefSpec>& rows) {
    TDsDbfTable t;
    t.SetDatabase(&kb_);
    t.SetTableName(name);
    t.FieldDefs() = TableDefinition(CanteenTable::Disketa);
    t.CreateTable();
    t.Open();
    for (const RefSpec& r : rows) {
      t.Append();
      t.FieldByName("ID").SetAsInteger(r.id);
      t.FieldByName("OBJ3").SetAsInteger(r.ownId ? r.ownId : r.id);
      t.FieldByName("OBJ1").SetAsInteger(1);
      t.FieldByName("VS").SetAsString(r.vs);
      t.FieldByName("KC").SetAsMoney(r.kc);
      t.FieldByName("MESIC").SetAsInteger(r.mesic);
      t.FieldByName("ROK").SetAsString(std::to_string(YearOfMonth(r.mesic, 2012)));
      t.FieldByName("JMENO").SetAsString(r.jmeno.empty() ? "Diner " + std::to_string(r.ownId ? r.ownId : r.id)
                                                        : Utf8ToCp1250(r.jmeno));
      t.FieldByName("TRIDA").SetAsString("1A");
      t.Post();
    }
  }

  StatementImport Import(const char* name) { return ImportStatement(db_, folder_ / "vypisy" / name, 2012, 2013); }

  TDsDatabase kb_;
  fs::path previous_;
};

TEST_F(BankStatementTest, MatchedPaymentsAreRecordedAndEveryTransactionGetsItsStatus) {
  // Diner 3 already has a payment recorded by hand: it stays, its sibling gets its own share, and the
  // protocol shows each of the two with its share and what became of it.
  for (int id = 1; id <= 7; ++id) AddMonth({.id = id, .uhrazeno = id == 3 ? Kc(10000) : Kc(0)});
  MakeReference("KB1210.dbf", {{.id = 1, .vs = "121010101", .kc = Kc(52000), .jmeno = "Novák Adam"},
                               {.id = 2, .ownId = 2, .vs = "121010102", .kc = Kc(52000)},
                               {.id = 2, .ownId = 3, .vs = "121010102", .kc = Kc(52000)},
                               {.id = 4, .vs = "121010104", .kc = Kc(52000), .jmeno = "Dvořák Karel"},
                               {.id = 5, .vs = "121010105", .kc = Kc(-6000)},
                               {.id = 6, .ownId = 6, .vs = "121010106", .kc = Kc(10000)},
                               {.id = 6, .ownId = 7, .vs = "121010106", .kc = Kc(-4000)}});
  WriteLines(folder_ / "vypisy" / "vypis01.GPC",
                 {"0740000019200014539900000000000000000000000000000000000000000000",  // statement header
                  Line075({.vs10 = "0121010101", .hellers = 52000}),
                  Line075({.vs10 = "0121010102", .hellers = 104000}),
                  Line075({.vs10 = "0120910101", .hellers = 52000}),   // another school year
                  Line075({.vs10 = "0121110101", .hellers = 52000}),   // a month without a bank file
                  Line075({.vs10 = "0121010104", .hellers = 50000}),   // short by 20 crowns
                  Line075({.vs10 = "0121010105", .hellers = 6000, .accounting = '1'}),  // a debit
                  Line075({.vs10 = "0121010199", .hellers = 0}),
                  Line075({.vs10 = "0121010106", .hellers = 6000})});  // one account: 100 less a 40 refund

  const StatementImport result = Import("vypis01.GPC");
  ASSERT_TRUE(result.ok) << Cp1250ToUtf8(result.error);
  EXPECT_EQ(result.moveError, "");
  EXPECT_EQ(Statuses(), (std::vector<std::string>{"ok", "ok", " uhr. 100", "neni soubor KB", "neni soubor KB",
                                                  "rozdil Kc v souctu", "ok", "nenasel VS", "ok"}));
  EXPECT_EQ(Paid(1), std::make_pair(Kc(52000), std::string("05.11.2012")));
  EXPECT_EQ(Paid(2), std::make_pair(Kc(52000), std::string("05.11.2012")));
  EXPECT_EQ(Paid(3), std::make_pair(Kc(10000), std::string("")));  // kept, not replaced
  EXPECT_EQ(Paid(4), std::make_pair(Kc(0), std::string("")));
  EXPECT_EQ(Paid(5), std::make_pair(Kc(-6000), std::string("05.11.2012")));
  EXPECT_EQ(Paid(6).first, Kc(10000));
  EXPECT_EQ(Paid(7).first, Kc(-4000));

  const std::vector<FeedRecord> rows = ReadFeed();
  EXPECT_EQ(rows[0].S("JMENO"), Utf8ToCp1250("Novák Adam"));
  EXPECT_EQ(rows[0].M("UHRAZENO"), Kc(52000));
  EXPECT_EQ(rows[0].M("CASTKA"), Kc(52000));
  EXPECT_EQ(rows[0].S("VS"), "0121010101");
  EXPECT_EQ(rows[0].S("DNI"), "051112");
  for (int i : {1, 2}) {
    SCOPED_TRACE(i);
    EXPECT_EQ(rows[i].S("JMENO"), "Diner " + std::to_string(i + 1));
    EXPECT_EQ(rows[i].M("KC"), Kc(52000));  // the shares add up to the line's 1040
    EXPECT_EQ(rows[i].M("CASTKA"), Kc(52000));
    EXPECT_EQ(rows[i].S("VS"), "0121010102");
  }
  EXPECT_EQ(rows[5].S("JMENO"), Utf8ToCp1250("Dvořák Karel"));  // the difference names the diner
  EXPECT_EQ(rows[5].M("KC"), Kc(50000));
  EXPECT_EQ(rows[6].M("KC"), Kc(-6000));
  EXPECT_EQ(rows[6].S("TYPPLATBY"), "1");

  // Moved: in gpc, no longer in the chosen folder.
  EXPECT_TRUE(fs::exists("gpc/vypis01.GPC"));
  EXPECT_FALSE(fs::exists("vypisy/vypis01.GPC"));

  // The same payment a second time shows what is recorded and writes nothing.
  WriteLines(folder_ / "vypisy" / "vypis02.gpc", {Line075({.vs10 = "0121010101", .hellers = 52000,
                                                               .date = "061112"})});
  ASSERT_TRUE(Import("vypis02.gpc").ok);
  EXPECT_EQ(Statuses(), (std::vector<std::string>{"05.11.12 uhr. 520"}));
  EXPECT_EQ(Paid(1), std::make_pair(Kc(52000), std::string("05.11.2012")));
}

// One order for three siblings, one of whom has no month row (the card was deleted after billing): the
// two shares are recorded and the protocol shows each diner under its own ID, the third as not recorded.
TEST_F(BankStatementTest, ASiblingWithoutAMonthRowIsShownAsNotRecorded) {
  AddMonth({.id = 1});
  AddMonth({.id = 2});
  MakeReference("KB1210.dbf", {{.id = 1, .ownId = 1, .vs = "121010101", .kc = Kc(53600)},
                               {.id = 1, .ownId = 2, .vs = "121010101", .kc = Kc(89000)},
                               {.id = 1, .ownId = 3, .vs = "121010101", .kc = Kc(108400)},
                               {.id = 4, .ownId = 4, .vs = "121010104", .kc = Kc(10000)}});
  WriteLines(folder_ / "vypisy" / "v.gpc", {Line075({.vs10 = "0121010101", .hellers = 251000}),
                                            Line075({.vs10 = "0121010104", .hellers = 10000})});
  ASSERT_TRUE(Import("v.gpc").ok);
  EXPECT_EQ(Statuses(), (std::vector<std::string>{"ok", "ok", "nenasel mesic", "nenasel mesic"}));
  const std::vector<FeedRecord> rows = ReadFeed();
  ASSERT_EQ(rows.size(), 4u);
  const int64_t ids[] = {1, 2, 3, 4};
  const Money shares[] = {Kc(53600), Kc(89000), Kc(108400), Kc(10000)};
  for (size_t i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(rows[i].I("ID"), ids[i]);
    EXPECT_EQ(rows[i].M("KC"), shares[i]);
  }
  EXPECT_EQ(Paid(1).first, Kc(53600));
  EXPECT_EQ(Paid(2).first, Kc(89000));
}

// The same statement again (a sibling account included) finds every month paid and records nothing, and
// a payment recorded by hand is never replaced.
TEST_F(BankStatementTest, AStatementImportedTwiceRecordsNothingTheSecondTime) {
  for (int id = 1; id <= 4; ++id) AddMonth({.id = id});
  MakeReference("KB1210.dbf", {{.id = 1, .vs = "121010101", .kc = Kc(52000)},
                               {.id = 2, .ownId = 2, .vs = "121010102", .kc = Kc(52000)},
                               {.id = 2, .ownId = 3, .vs = "121010102", .kc = Kc(30000)},
                               {.id = 4, .vs = "121010104", .kc = Kc(10000)}});
  const std::vector<std::string> statement = {Line075({.vs10 = "0121010101", .hellers = 52000}),
                                              Line075({.vs10 = "0121010102", .hellers = 82000}),
                                              Line075({.vs10 = "0121010104", .hellers = 10000})};
  WriteLines(folder_ / "vypisy" / "v1.gpc", statement);
  ASSERT_TRUE(Import("v1.gpc").ok);
  EXPECT_EQ(Statuses(), (std::vector<std::string>{"ok", "ok", "ok"}));
  EXPECT_EQ(Paid(2), std::make_pair(Kc(52000), std::string("05.11.2012")));
  EXPECT_EQ(Paid(3), std::make_pair(Kc(30000), std::string("05.11.2012")));

  // The office corrects diner 3 by hand; then the statement comes again under another name.
  {
    TDsDbfTable t;
    Open(t, CanteenTable::Jidlo);
    ASSERT_TRUE(t.Locate(keys::kMonthOrder, {Variant(int64_t{3}), Variant(int64_t{10}), Variant(std::string("1"))}));
    t.Edit();
    t.FieldByName("UHRAZENO").SetAsMoney(Kc(25000));
    t.Post();
  }
  std::vector<std::string> again = statement;
  for (std::string& line : again) line.replace(122, 6, "071112");
  WriteLines(folder_ / "vypisy" / "v2.gpc", again);
  ASSERT_TRUE(Import("v2.gpc").ok);
  EXPECT_EQ(Statuses(), (std::vector<std::string>{"05.11.12 uhr. 520", "05.11.12 uhr. 770", "05.11.12 uhr. 100"}));
  EXPECT_EQ(Paid(1), std::make_pair(Kc(52000), std::string("05.11.2012")));
  EXPECT_EQ(Paid(2), std::make_pair(Kc(52000), std::string("05.11.2012")));
  EXPECT_EQ(Paid(3), std::make_pair(Kc(25000), std::string("05.11.2012")));
  EXPECT_EQ(Paid(4), std::make_pair(Kc(10000), std::string("05.11.2012")));
}

// A statement import killed at any moment and then run again reports and records what one uninterrupted
// run does: nothing it wrote before the kill counts as paid before. A write that fails takes back the rest.
TEST_F(BankStatementTest, AnImportKilledOrFailingAtAnyMomentRecordsAllOrNothing) {
  for (int id = 1; id <= 4; ++id) AddMonth({.id = id, .uhrazeno = id == 3 ? Kc(10000) : Kc(0)});
  MakeReference("KB1210.dbf", {{.id = 1, .vs = "121010101", .kc = Kc(52000)},
                               {.id = 2, .ownId = 2, .vs = "121010102", .kc = Kc(52000)},
                               {.id = 2, .ownId = 3, .vs = "121010102", .kc = Kc(52000)},
                               {.id = 4, .vs = "121010104", .kc = Kc(30000)}});
  {
    // What the last report left in the feed.
    TDsDbfTable t;
    Open(t, CanteenTable::Disketa);
    t.AppendRecord({Variant(int64_t{42})});
  }
  const char* name = "výpis\n100%.gpc";  // any name the folder holds
  WriteLines(folder_ / "vypisy" / name, {Line075({.vs10 = "0121010101", .hellers = 52000}),
                                         Line075({.vs10 = "0121010102", .hellers = 104000}),
                                         Line075({.vs10 = "0121010104", .hellers = 10000}),
                                         Line075({.vs10 = "0121010104", .hellers = 30000})});
  ExpectImportsToRecordAllOrNothing([&] { Import(name); }, folder_ / "vypisy" / name, folder_ / "gpc" / name,
                                    {1, 2, 3, 4});
  EXPECT_EQ(Statuses(), (std::vector<std::string>{"ok", "ok", " uhr. 100", "rozdil Kc v souctu", "ok"}));
  EXPECT_EQ(Paid(4).first, Kc(30000));
}

// Two imports on one data folder, as two computers sharing it start them: while one runs, another is
// refused and never takes the running one's journal for an interrupted import.
TEST_F(BankStatementTest, OneImportRunsAtATimeAndEveryPaymentIsRecordedOnce) {
  AddMonth({.id = 1});
  AddMonth({.id = 2});
  MakeReference("KB1210.dbf", {{.id = 1, .vs = "121010101", .kc = Kc(52000)},
                               {.id = 2, .vs = "121010102", .kc = Kc(30000)}});
  const fs::path source = folder_ / "vypisy" / "v.gpc";
  WriteLines(source, {Line075({.vs10 = "0121010101", .hellers = 52000}),
                      Line075({.vs10 = "0121010102", .hellers = 30000})});
  {
    const ImportLock running(db_);
    try {
      Import("v.gpc");
      ADD_FAILURE() << "a second import ran";
    } catch (const Exception& refused) {
      EXPECT_NE(std::string(refused.what()).find(Utf8ToCp1250("právě zpracovává jiný program")), std::string::npos);
    }
    EXPECT_EQ(Paid(1).first, Kc(0));
    EXPECT_TRUE(fs::exists(source));
  }
  ExpectOneImportAtATime([&] { return Import("v.gpc").ok; }, source, folder_ / "gpc" / "v.gpc",
                         {{1, Kc(52000)}, {2, Kc(30000)}});
}

// An import killed once its payments are written and before its statement moved is taken back when the
// program starts again and before a window that reads payments opens: the month rows hold what they held,
// a blank payment blank again, and the protocol is the last report's.
TEST_F(BankStatementTest, AnImportKilledPartWayIsTakenBackAtStartUpAndBeforePaymentWindows) {
  AddMonth({.id = 1});
  AddMonth({.id = 2});
  {
    TDsDbfTable t;
    Open(t, CanteenTable::Jidlo);
    ASSERT_TRUE(t.Locate(keys::kMonthOrder, {Variant(int64_t{2}), Variant(int64_t{10}), Variant(std::string("1"))}));
    t.Edit();
    t.FieldByName("UHRAZENO").Clear();
    t.Post();
  }
  MakeReference("KB1210.dbf", {{.id = 1, .vs = "121010101", .kc = Kc(52000)},
                               {.id = 2, .vs = "121010102", .kc = Kc(30000)}});
  const fs::path source = folder_ / "vypisy" / "v.gpc";
  WriteLines(source, {Line075({.vs10 = "0121010101", .hellers = 52000}),
                      Line075({.vs10 = "0121010102", .hellers = 30000})});
  const std::string jidlo = Bytes(dir_ / "JIDLO.dbf"), disketa = Bytes(dir_ / "DISKETA.dbf");
  auto killAfterWrites = [&] {
    PausedChild import(folder_ / "gpc", {}, [&] { return Import("v.gpc").ok ? 0 : 1; });
    ASSERT_TRUE(import.Paused());
    import.Kill();
    ASSERT_EQ(Paid(1).first, Kc(52000)) << "killed after its writes";
  };
  auto expectTakenBack = [&] {
    EXPECT_TRUE(Bytes(dir_ / "JIDLO.dbf") == jidlo) << "the month rows as they were, byte for byte";
    EXPECT_TRUE(Bytes(dir_ / "DISKETA.dbf") == disketa) << "the last report's feed";
    EXPECT_FALSE(fs::exists(dir_ / "uhrady.jnl"));
    EXPECT_TRUE(fs::exists(source));
  };

  std::ofstream("jidelna.ini", std::ios::binary) << "[TFrok]\r\nsuiComboBox1_ItemIndex=5\r\n";
  TForm1 form;
  WireBillingWindows(form);
  killAfterWrites();
  form.FormShow();
  EXPECT_EQ(form.cestaDat, "data20122013\\");
  expectTakenBack();
  EXPECT_TRUE(messages_.Texts().empty());

  // The program kept running while another one's import was killed: payment entry opens on what was before.
  Form1 = &form;
  killAfterWrites();
  std::string seen;
  messages_.OnModal([&](QDialog& window) {
    seen = window.objectName().toStdString();
    expectTakenBack();
  });
  form.MenuItem("Zpishrady1")->trigger();
  Form1 = nullptr;
  EXPECT_EQ(seen, "Fzapla");
  FollowOnWindows() = {};
}

// A deposit run's bank file keeps its own reference table: the month's statement still matches what the
// month's file collected, and a deposit symbol is known as a deposit of its diner.
TEST_F(BankStatementTest, MonthAndDepositBankFilesAreBothMatchedAfterwards) {
  fs::create_directory("out");
  SetServingDays(10, 20);
  AddDiner({.id = 1, .jmeno = Utf8ToCp1250("Novák Adam"), .cislo = 1, .ucet = "123456789", .kodBanky = "0100",
            .jrZaloha = Kc(100000), .jrzMesic = 6});
  AddDiner({.id = 2, .cislo = 2, .ucet = "987654321", .kodBanky = "0300"});
  AddMonth({.id = 1});
  AddMonth({.id = 2});
  BankFileSettings settings;
  settings.schoolAccount = "2000145399/0800";
  auto makeFile = [&](FeedRun run) {
    CalculationRequest request;
    request.Rezim = rzBanky;
    request.VypMesic = 10;
    request.VypRok = 2012;
    request.SJrz = run == FeedRun::Deposit ? 1 : 0;
    Run(request);
    PrepareBankFeed(db_, settings);
    const BankFilesResult made = WriteBankFiles(db_, settings, 10, 2012, run, "out", EncodeDate(2012, 10, 31));
    ASSERT_TRUE(made.ok) << Cp1250ToUtf8(made.error);
  };
  makeFile(FeedRun::Month);
  const std::string monthTable = Bytes("kb/KB1210.dbf");
  makeFile(FeedRun::Deposit);
  EXPECT_EQ(Bytes("kb/KB1210.dbf"), monthTable);
  ASSERT_TRUE(fs::exists("kb/KBJ1210.dbf"));
  EXPECT_NE(Bytes("out/abo1031.kpc").find("123456789 100000 9121010101 01000558 1"), std::string::npos);

  WriteLines(folder_ / "vypisy" / "v.gpc", {Line075({.vs10 = "0121010101", .hellers = 50000}),
                                            Line075({.vs10 = "0121010102", .hellers = 50000}),
                                            Line075({.vs10 = "9121010101", .hellers = 100000}),
                                            Line075({.vs10 = "9121010102", .hellers = 100000})});
  const StatementImport result = Import("v.gpc");
  ASSERT_TRUE(result.ok) << Cp1250ToUtf8(result.error);
  EXPECT_EQ(Statuses(), (std::vector<std::string>{"ok", "ok", "zaloha JRZ zaplacena", "rozdil Kc v souctu"}));
  EXPECT_EQ(Paid(1), std::make_pair(Kc(50000), std::string("05.11.2012")));  // the deposit is not a month's payment
  EXPECT_EQ(Paid(2), std::make_pair(Kc(50000), std::string("05.11.2012")));
  const std::vector<FeedRecord> rows = ReadFeed();
  EXPECT_EQ(rows[2].I("ID"), 1);
  EXPECT_EQ(rows[2].S("JMENO"), Utf8ToCp1250("Novák Adam"));
  EXPECT_EQ(rows[2].M("CASTKA"), Kc(100000));
  EXPECT_EQ(rows[2].M("UHRAZENO"), Kc(100000));
}

TEST_F(BankStatementTest, AMalformedStatementIsRefusedWholeAndNothingIsWritten) {
  AddMonth({.id = 1});
  MakeReference("KB1210.dbf", {{.id = 1, .vs = "121010101", .kc = Kc(52000)}});
  const std::string good = Line075({.vs10 = "0121010101", .hellers = 52000});
  std::string letters = good;
  letters.replace(48, 12, "0000052000x0");
  struct Case {
    const char* name;
    std::string bad;
    const char* message;
  };
  const Case cases[] = {
      {"amount with a letter", letters, "částka"},
      {"amount beyond the range", Line075({.vs10 = "0121010101", .hellers = 2147483648LL}), "částka"},
      {"a day that does not exist", Line075({.vs10 = "0121010101", .hellers = 52000, .date = "310212"}), "datum"},
      {"cut short", good.substr(0, 100), "je příliš krátký"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    {
      // What the last report left in the feed stays.
      TDsDbfTable t;
      Open(t, CanteenTable::Disketa);
      t.AppendRecord({Variant(int64_t{42})});
    }
    const size_t feedRows = ReadFeed().size();
    WriteLines(folder_ / "vypisy" / "zly.gpc", {good, c.bad});
    const StatementImport result = Import("zly.gpc");
    EXPECT_FALSE(result.ok);
    EXPECT_EQ(result.error.rfind(Utf8ToCp1250("Řádek 2 výpisu není platný záznam 075: "), 0), 0u)
        << Cp1250ToUtf8(result.error);
    EXPECT_NE(result.error.find(Utf8ToCp1250(c.message)), std::string::npos) << Cp1250ToUtf8(result.error);
    EXPECT_EQ(Paid(1).first, Kc(0));
    EXPECT_EQ(ReadFeed().size(), feedRows);
    EXPECT_TRUE(fs::exists("vypisy/zly.gpc"));
    EXPECT_FALSE(fs::exists("gpc/zly.gpc"));
  }
}

// A file without a single "075" record is no statement: refused, the protocol kept and the file left where
// it is.
TEST_F(BankStatementTest, AFileWithoutTransactionsIsRefusedAndLeftInPlace) {
  AddMonth({.id = 1});
  MakeReference("KB1210.dbf", {{.id = 1, .vs = "121010101", .kc = Kc(52000)}});
  std::string utf16 = "\xFF\xFE";
  for (char c : Line075({.vs10 = "0121010101", .hellers = 52000}) + "\r\n") utf16 += std::string{c, '\0'};
  const struct {
    const char* name;
    std::string bytes;
  } cases[] = {{"empty", ""},
               {"UTF-16", utf16},
               {"header only", "0740000019200014539900000000000000000000000000000000000000000000\r\n"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    {
      TDsDbfTable t;
      Open(t, CanteenTable::Disketa);
      t.AppendRecord({Variant(int64_t{42})});
    }
    const size_t feedRows = ReadFeed().size();
    std::ofstream(folder_ / "vypisy" / "cizi.gpc", std::ios::binary) << c.bytes;
    const StatementImport result = Import("cizi.gpc");
    EXPECT_FALSE(result.ok);
    EXPECT_EQ(result.error.rfind(Utf8ToCp1250("Soubor cizi.gpc neobsahuje žádnou platbu"), 0), 0u)
        << Cp1250ToUtf8(result.error);
    EXPECT_EQ(ReadFeed().size(), feedRows);
    EXPECT_EQ(Paid(1).first, Kc(0));
    EXPECT_TRUE(fs::exists("vypisy/cizi.gpc"));
    EXPECT_FALSE(fs::exists("gpc/cizi.gpc"));
  }
}

TEST_F(BankStatementTest, MissingFoldersOrHeldTablesWriteNothing) {
  AddMonth({.id = 1});
  MakeReference("KB1210.dbf", {{.id = 1, .vs = "121010101", .kc = Kc(52000)}});
  WriteLines(folder_ / "vypisy" / "v.gpc", {Line075({.vs10 = "0121010101", .hellers = 52000})});
  fs::remove_all("gpc");
  const StatementImport result = Import("v.gpc");
  EXPECT_FALSE(result.ok);
  EXPECT_EQ(result.error.rfind(Utf8ToCp1250("Ve složce programu chybí složka gpc"), 0), 0u);
  EXPECT_EQ(Paid(1).first, Kc(0));
  EXPECT_TRUE(fs::exists("vypisy/v.gpc"));

  // The month rows held by another window: the error ends the import before anything is written.
  fs::create_directory("gpc");
  {
    TDsDbfTable holder;
    holder.SetDatabase(&db_);
    holder.SetTableName("JIDLO.DBF");
    holder.SetExclusive(true);
    holder.Open();
    EXPECT_THROW(Import("v.gpc"), std::exception);
  }
  EXPECT_EQ(Paid(1).first, Kc(0));
  EXPECT_TRUE(fs::exists("vypisy/v.gpc"));

  // A statement chosen in gpc itself stays there.
  fs::rename("vypisy/v.gpc", "gpc/v.gpc");
  ASSERT_TRUE(ImportStatement(db_, folder_ / "gpc" / "v.gpc", 2012, 2013).ok);
  EXPECT_EQ(Paid(1).first, Kc(52000));
  EXPECT_TRUE(fs::exists("gpc/v.gpc"));
}

TEST_F(BankStatementTest, WindowListsStatementsImportsTheSelectedOneAndPreviewsTheProtocol) {
  AddMonth({.id = 1});
  MakeReference("KB1210.dbf", {{.id = 1, .vs = "121010101", .kc = Kc(52000)}});
  TFzbanky window(db_, 2012, 2013);
  EXPECT_EQ(window.windowTitle(), QString::fromUtf8("Úhrada z banky"));
  window.DirectoryEdit1->setText(ToQString((folder_ / "vypisy").string()));

  window.suiButton2Click();  // nothing there yet
  EXPECT_EQ(messages_.Texts(), (std::vector<std::string>{Utf8ToCp1250("Soubor úhrad z banky nebyl nalezen!")}));
  window.suiButton1Click();
  EXPECT_EQ(messages_.Texts().back(), Utf8ToCp1250("Nebyl označen soubor úhrad z banky!"));

  WriteLines(folder_ / "vypisy" / "b.GPC", {Line075({.vs10 = "0121010101", .hellers = 52000})});
  WriteLines(folder_ / "vypisy" / "a.gpc", {});
  WriteLines(folder_ / "vypisy" / "c.txt", {});
  messages_.Clear();
  window.suiButton2Click();
  ASSERT_EQ(window.LMDListBox1->count(), 2);
  EXPECT_EQ(window.LMDListBox1->item(0)->text(), "a.gpc");
  EXPECT_EQ(window.LMDListBox1->item(1)->text(), "b.GPC");

  window.LMDListBox1->setCurrentRow(1);
  window.suiButton1Click();
  EXPECT_TRUE(messages_.Texts().empty());
  EXPECT_EQ(messages_.ModalWindows(), (std::vector<std::string>{"TReportPreview"}));
  EXPECT_EQ(window.LMDListBox1->count(), 0);
  EXPECT_TRUE(window.suiButton1->isEnabled());
  EXPECT_EQ(Paid(1).first, Kc(52000));
  EXPECT_TRUE(fs::exists("gpc/b.GPC"));

  // An import killed after it recorded everything, while its file was being moved: the list finishes the move.
  fs::copy_file("gpc/b.GPC", "vypisy/b.GPC");
  WriteLines(dir_ / "uhrady.jnl",
             {"zpracovani uhrad", "stav=presun", "soubor=" + (folder_ / "vypisy" / "b.GPC").string()});
  window.suiButton2Click();
  EXPECT_EQ(window.LMDListBox1->count(), 1);
  EXPECT_FALSE(fs::exists("vypisy/b.GPC"));
  EXPECT_FALSE(fs::exists(dir_ / "uhrady.jnl"));
}

// The protocol counts the statement's payments, not its rows (a line for three diners, one of them without
// a month row, has a row for each), and shows the ordered amount with thousands apart as the paid one.
TEST_F(BankStatementTest, TheProtocolCountsTheStatementsPaymentsAndSeparatesThousands) {
  AddMonth({.id = 1});
  AddMonth({.id = 2});
  AddMonth({.id = 4});
  MakeReference("KB1210.dbf", {{.id = 1, .ownId = 1, .vs = "121010101", .kc = Kc(53600)},
                               {.id = 1, .ownId = 2, .vs = "121010101", .kc = Kc(89000)},
                               {.id = 1, .ownId = 3, .vs = "121010101", .kc = Kc(108400)},
                               {.id = 4, .vs = "121010104", .kc = Kc(100800)}});
  std::ofstream("zbanky.pts", std::ios::binary) << InstallationTemplateText("zbanky.pts");
  WriteLines(folder_ / "vypisy" / "v.gpc", {Line075({.vs10 = "0121010101", .hellers = 251000}),
                                            Line075({.vs10 = "0121010104", .hellers = 100800})});
  TFzbanky window(db_, 2012, 2013);
  window.DirectoryEdit1->setText(ToQString((folder_ / "vypisy").string()));
  window.suiButton2Click();
  window.LMDListBox1->setCurrentRow(0);
  window.suiButton1Click();
  ASSERT_EQ(Statuses().size(), 4u);

  TDsDbfTable feed;
  Open(feed, CanteenTable::Disketa);
  window.Sestava1.SetDataSet(&feed);
  const std::string text = window.Sestava1.RenderText();
  window.Sestava1.SetDataSet(nullptr);
  EXPECT_NE(text.find(Utf8ToCp1250("Počet plateb: 2.")), std::string::npos) << Cp1250ToUtf8(text);
  auto count = [&text](const std::string& what) {
    int n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
  };
  for (const char* amount : {"1\xA0" "008,00", "1\xA0" "084,00"})  // paid, and ordered
    EXPECT_EQ(count(amount), 2) << amount;
}

}  // namespace
}  // namespace jidelna::billing_test

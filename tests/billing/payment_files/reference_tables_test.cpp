// The payment files against the imports: what the bank or the post office collects by the files the program
// made is matched whole, also where an account's diners meet the end of a batch, and after a run for one
// class or one diner has made its own files of the month.
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>

#include "billing/imports/bank_statement.h"
#include "billing/imports/postal_payments.h"
#include "billing/payment_files/bank_orders.h"
#include "billing/payment_files/postal_slips.h"
#include "payment_file_fixture.h"
#include "tests/billing/imports/payment_import_fixture.h"

namespace jidelna::billing_test {
namespace {

std::string Padded(std::string s, size_t width, char fill = '0') {
  if (s.size() < width) s.insert(0, width - s.size(), fill);
  return s.substr(s.size() - width);
}

// The bank's "075" record of what it collected by an item line of a bank file
// ("<account> <hellers> <symbol> <bank code>0558 <ID>").
std::string Transaction(const std::string& item) {
  std::istringstream in(item);
  std::string account, hellers, symbol, bank;
  in >> account >> hellers >> symbol >> bank;
  std::erase(account, '-');
  return "075" + Padded("2000145399", 16) + Padded(account, 16) + Padded("1", 13) + Padded(hellers, 12) + "2" +
         Padded(symbol, 10) + "00" + bank.substr(0, 4) + "0558" + Padded("", 10) + "051112" +
         std::string(20, ' ') + "0" + "0203" + "051112";
}

// The statement of every order of the bank files in `folder`.
std::vector<std::string> StatementOf(const fs::path& folder) {
  std::vector<std::string> statement;
  for (const std::string& name : FilesIn(folder)) {
    std::istringstream in(Bytes(folder / name));
    for (std::string line; std::getline(in, line);) {
      if (!line.empty() && line.back() == '\r') line.pop_back();
      std::istringstream words(line);
      std::vector<std::string> w;
      for (std::string word; words >> word;) w.push_back(word);
      if (w.size() == 5 && w[3].size() == 8 && w[3].ends_with("0558")) statement.push_back(Transaction(line));
    }
  }
  return statement;
}

// The post office's payment record "2" of a slip paid in full.
std::string PostalPayment(const std::string& symbol, Money amount) {
  std::string line(127, ' ');
  auto put = [&line](size_t from, const std::string& value) { line.replace(from - 1, value.size(), value); };
  put(1, "2000001");
  put(8, "05.11.2012");
  put(23, Padded(amount.ToString('.'), 11, ' '));
  put(38, symbol);
  return line;
}

class ReferenceTablesTest : public PaymentImportTest<BillingTest> {
 protected:
  void SetUp() override {
    BillingTest::SetUp();
    previous_ = fs::current_path();
    fs::current_path(folder_);
    for (const char* f : {"kb", "gpc", "slo", "pslo", "vypisy"}) fs::create_directory(f);
    SetServingDays(10, 20);
    SetServingDays(11, 20);
    settings_.schoolAccount = "2000145399/0800";
  }
  void TearDown() override {
    fs::current_path(previous_);
    BillingTest::TearDown();
  }

  // A diner billed 20 days at 25 Kč in October and November, less the days cancelled in October.
  void Diner(int id, const std::string& trida, const std::string& ucet, const std::string& kodBanky,
             std::initializer_list<int> cancelled = {}) {
    AddDiner({.id = id, .trida = trida, .cislo = id, .ucet = ucet, .kodBanky = kodBanky});
    AddMonth({.id = id, .mesic = 10, .states = Days(cancelled)});
    AddMonth({.id = id, .mesic = 11});
  }

  void Bill(int mode, int month, const RunScope& scope) {
    CalculationRequest request;
    request.Rezim = static_cast<int16_t>(mode);
    request.VypMesic = static_cast<int16_t>(month);
    request.VypRok = 2012;
    request.FiltrId = static_cast<int32_t>(scope.dinerId);
    request.FiltrTridy = scope.classes;
    Run(request);
  }

  void MakeBankFiles(int month, const std::string& folder, const RunScope& scope = {}) {
    Bill(rzBanky, month, scope);
    PrepareBankFeed(db_, settings_);
    fs::create_directory(folder);
    const BankFilesResult made =
        WriteBankFiles(db_, settings_, month, 2012, FeedRun::Month, folder, EncodeDate(2012, 10, 31), scope);
    ASSERT_TRUE(made.ok) << Cp1250ToUtf8(made.error);
  }

  StatementImport ImportStatementOf(const std::string& folder) {
    WriteLines(folder_ / "vypisy" / "v.gpc", StatementOf(folder));
    return ImportStatement(db_, folder_ / "vypisy" / "v.gpc", 2012, 2013);
  }

  // Diner `id` moves to class `trida`.
  void MoveDiner(int id, const std::string& trida) {
    TDsDbfTable t;
    Open(t, CanteenTable::Zaci);
    ASSERT_TRUE(t.Locate("ID", Variant(int64_t{id})));
    t.Edit();
    t.FieldByName("TRIDA").SetAsString(trida);
    t.Post();
  }

  void CancelDay(int id, int month, int day) {
    TDsDbfTable t;
    Open(t, CanteenTable::Jidlo);
    ASSERT_TRUE(
        t.Locate(keys::kMonthOrder, {Variant(int64_t{id}), Variant(int64_t{month}), Variant(std::string("1"))}));
    t.Edit();
    t.FieldByName("DEN" + std::to_string(day)).SetAsString("X");
    t.Post();
  }

  // OBJ3 of every row of the reference table kb\`name`.
  std::vector<int64_t> ReferenceDiners(const std::string& name) {
    TDsDatabase kb;
    kb.SetDatabaseName((folder_ / "kb").string());
    TDsDbfTable t;
    t.SetDatabase(&kb);
    t.SetTableName(name);
    t.Open();
    std::vector<int64_t> diners;
    for (t.First(); !t.Eof(); t.Next()) diners.push_back(t.FieldByName("OBJ3").AsInteger());
    t.Close();
    return diners;
  }

  BankFileSettings settings_;
  fs::path previous_;
};

TEST_F(ReferenceTablesTest, AnAccountsDinersStayInOneBatchAndWhatItPaysIsMatchedWhole) {
  Diner(1, "1A", "1001", "0100");
  Diner(2, "1A", "1002", "0100");
  Diner(3, "1A", "1003", "0100");
  Diner(4, "2B", "1003", "0100", {1, 2});  // a sibling on the same account
  Diner(5, "2B", "1005", "0100");
  settings_.sumAccounts = true;
  settings_.maxRows = 3;  // the third row, the account's first, would end the first batch
  MakeBankFiles(10, "out");

  EXPECT_EQ(FilesIn("out"), (std::vector<std::string>{"abo1031.kpc", "abo1101.kpc"}));
  // The account's two diners are one order of the second file.
  EXPECT_EQ(Bytes("out/abo1031.kpc").find("\n1003 "), std::string::npos);
  EXPECT_NE(Bytes("out/abo1101.kpc").find("\n1003 95000 121010103 01000558 3\r\n"), std::string::npos);
  const StatementImport result = ImportStatementOf("out");
  ASSERT_TRUE(result.ok) << Cp1250ToUtf8(result.error);
  EXPECT_EQ(Statuses(), (std::vector<std::string>{"ok", "ok", "ok", "ok"}));
  for (int id : {1, 2, 3, 5}) EXPECT_EQ(Paid(id).first, Kc(50000)) << id;
  EXPECT_EQ(Paid(4).first, Kc(45000));
}

// A bank file for one diner or one class after the month's: the month's statement still matches everyone.
TEST_F(ReferenceTablesTest, ABankFileForFewerDinersKeepsTheOthersInTheMonthsReferenceTable) {
  Diner(1, "1A", "1001", "0100");
  Diner(2, "1A", "1002", "0100", {3});
  Diner(3, "2B", "1003", "0100");
  Diner(4, "2B", "1004", "0100");
  Diner(5, "2B", "H", "");  // pays in cash: in no bank file
  const struct {
    int month;
    RunScope scope;
  } cases[] = {{10, RunScope{2, ""}}, {11, RunScope{0, "2B"}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.month);
    const std::string all = "out" + std::to_string(c.month), few = "few" + std::to_string(c.month);
    MakeBankFiles(c.month, all);
    MakeBankFiles(c.month, few, c.scope);
    EXPECT_EQ(StatementOf(few).size(), c.scope.dinerId ? 1u : 2u);
    const StatementImport result = ImportStatementOf(all);
    ASSERT_TRUE(result.ok) << Cp1250ToUtf8(result.error);
    EXPECT_EQ(Statuses(), (std::vector<std::string>{"ok", "ok", "ok", "ok"}));
    for (int id = 1; id <= 4; ++id)
      EXPECT_EQ(Paid(id, c.month).first, Kc(id == 2 && c.month == 10 ? 47500 : 50000)) << id;
  }
}

// Three diners of three classes pay from one account: the month's file orders them as one. A later file for
// the class of one of them (unchanged, or re-billed with another amount) orders that diner alone. The bank
// may collect both files' orders, in either order: each is matched.
TEST_F(ReferenceTablesTest, AnAccountsOrderAndALaterFileForOneOfItsDinersAreBothMatched) {
  Diner(1, "1A", "1003", "0100");
  Diner(2, "2B", "1003", "0100");
  Diner(3, "A", "1003", "0100");
  Diner(4, "2B", "1004", "0100");
  Diner(5, "1A", "1005", "0100");
  settings_.sumAccounts = true;
  const std::string paid = "05.11.12 uhr. ";

  // The second sibling's class, unchanged; the month's statement first.
  MakeBankFiles(10, "out10");
  MakeBankFiles(10, "few10", RunScope{0, "2B"});
  ASSERT_EQ(StatementOf("few10").size(), 2u);
  StatementImport result = ImportStatementOf("out10");
  ASSERT_TRUE(result.ok) << Cp1250ToUtf8(result.error);
  EXPECT_EQ(Statuses(), (std::vector<std::string>{"ok", "ok", "ok"}));
  for (int id = 1; id <= 5; ++id) EXPECT_EQ(Paid(id, 10).first, Kc(50000)) << id;
  result = ImportStatementOf("few10");
  ASSERT_TRUE(result.ok) << Cp1250ToUtf8(result.error);
  EXPECT_EQ(Statuses(), (std::vector<std::string>{paid + "500", paid + "500"}));

  // The first sibling's class re-billed for a cancelled day; the class's statement first.
  MakeBankFiles(11, "out11");
  CancelDay(1, 11, 5);
  MakeBankFiles(11, "few11", RunScope{0, "1A"});
  result = ImportStatementOf("few11");
  ASSERT_TRUE(result.ok) << Cp1250ToUtf8(result.error);
  EXPECT_EQ(Statuses(), (std::vector<std::string>{"ok", "ok"}));
  EXPECT_EQ(Paid(1, 11).first, Kc(47500));
  result = ImportStatementOf("out11");
  ASSERT_TRUE(result.ok) << Cp1250ToUtf8(result.error);
  EXPECT_EQ(Statuses(), (std::vector<std::string>{paid + "475", "ok", "ok", "ok", paid + "500"}));
  EXPECT_EQ(Paid(1, 11).first, Kc(47500));
  for (int id = 2; id <= 4; ++id) EXPECT_EQ(Paid(id, 11).first, Kc(50000)) << id;
}

// A diner who moved to another class since the month's file: the file for the new class replaces the
// diner's order, so the bank is never taken to collect it twice.
TEST_F(ReferenceTablesTest, AFileForTheClassADinerMovedToReplacesTheDinersOrder) {
  Diner(1, "1A", "1001", "0100");
  Diner(2, "2B", "1002", "0100");
  MakeBankFiles(10, "out");
  MoveDiner(1, "2B");
  MakeBankFiles(10, "few", RunScope{0, "2B"});
  std::vector<int64_t> diners = ReferenceDiners("KB1210.dbf");
  std::sort(diners.begin(), diners.end());
  EXPECT_EQ(diners, (std::vector<int64_t>{1, 2}));
  ASSERT_TRUE(ImportStatementOf("few").ok);
  EXPECT_EQ(Statuses(), (std::vector<std::string>{"ok", "ok"}));
}

// Slips shown for one diner or one class after the month's: the month's postal payments still match.
TEST_F(ReferenceTablesTest, SlipsForFewerDinersKeepTheOthersInTheMonthsReferenceTable) {
  for (int id = 1; id <= 4; ++id) Diner(id, id <= 2 ? "1A" : "2B", "*", "", {id});
  const struct {
    int month;
    RunScope scope;
  } cases[] = {{10, RunScope{2, ""}}, {11, RunScope{0, "2B"}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.month);
    Bill(rzSlozenky, c.month, {});
    ASSERT_TRUE(PrepareSlips(db_, c.month, 2012, FeedRun::Month).ok);
    std::vector<std::string> paid;  // every slip of the month, paid
    std::vector<Money> amounts;
    for (const FeedRecord& slip : ReadFeed()) {
      paid.push_back(PostalPayment(slip.S("VS"), slip.M("KC")));
      amounts.push_back(slip.M("KC"));
    }
    ASSERT_EQ(paid.size(), 4u);
    Bill(rzSlozenky, c.month, c.scope);
    const SlipsResult few = PrepareSlips(db_, c.month, 2012, FeedRun::Month, c.scope);
    ASSERT_TRUE(few.ok) << Cp1250ToUtf8(few.error);
    EXPECT_EQ(few.slips, c.scope.dinerId ? 1 : 2);

    WriteLines(folder_ / "platby.txt", paid);
    const PostalImport result = ImportPostalFile(db_, folder_ / "platby.txt", 2012, 2013);
    ASSERT_TRUE(result.ok) << Cp1250ToUtf8(result.error);
    EXPECT_EQ(Statuses(), (std::vector<std::string>{"ok", "ok", "ok", "ok"}));
    for (int id = 1; id <= 4; ++id) EXPECT_EQ(Paid(id, c.month).first, amounts[static_cast<size_t>(id - 1)]) << id;
  }
}

}  // namespace
}  // namespace jidelna::billing_test

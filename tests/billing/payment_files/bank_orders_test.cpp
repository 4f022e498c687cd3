// The bank collection-order files: the feed regrouped per diner, the reference table, and the files byte for
// byte (headers, parts, groups of 25, batches, the split files of bank 2010, summed accounts).
#include <gtest/gtest.h>

#include <QLabel>
#include <QPushButton>

#include "app/settings/ini_file.h"
#include "app/main_window/tform1.h"
#include "program/billing_wiring.h"
#include "billing/reports/tfvyucto.h"
#include "billing/calculation/feed_per_diner.h"
#include "billing/payment_files/bank_orders.h"
#include "billing/payment_files/tfbanka.h"
#include "tests/billing/billing_fixture.h"
#include "tools/lib/sample_school.h"
#include "payment_file_fixture.h"
#include "platform/codec_qt.h"

namespace jidelna::billing_test {
namespace {

// One row of the feed as a bank billing run leaves it: one diner and meal kind.
struct FeedSpec {
  // Each spec becomes one DISKETA.DBF row; several specs with the same `id` stand for one diner's
  // separate meal kinds, which PrepareBankFeed later nets into one row.
  int id = 0;
  Money kc;
  std::string ucet = "123";
  std::string kodBanky = "0100";
  std::string vs;  // default: 1210101 + two digits of the ID
  std::string specSymb;
  // Empty gives the ASCII name "Diner N", which the error test looks for; a given name is treated
  // as UTF-8 and stored in CP1250.
  std::string jmeno;
};

// The code under test reads and writes paths relative to the working directory (kb/KB1210.dbf,
// abo.txt, out/...), so every test runs from inside the fixture's folder, where SetUp also creates
// the kb and out folders.
class BankOrdersTest : public BillingTest {
 protected:
  void SetUp() override {
    BillingTest::SetUp();
    // Saved before the move so TearDown can restore it before the base fixture's own teardown.
    previous_ = fs::current_path();
    fs::current_path(folder_);
    fs::create_directory("kb");
    fs::create_directory("out");
    // Longer than the header's 20-character name field, so header_ expects it cut to "Školní
    // jídelna Praha".
    settings_.schoolName = U("Školní jídelna Praha 4 Modřany");
    // The prefixed account reappears verbatim in every group line ("2 19-2000145399 ...") and its
    // bank code in every part line ("... 0800").
    settings_.schoolAccount = "19-2000145399/0800";
  }
  void TearDown() override {
    fs::current_path(previous_);
    BillingTest::TearDown();
  }

  // Files and messages are compared in CP1250, so every UTF-8 literal with accents passes through
  // here first.
  static std::string U(const char* utf8) { return Utf8ToCp1250(utf8); }

  // Appends straight to the feed table, skipping billing; class, month, year and payment type are
  // fixed to 1A, October 2012 and "B".
  void AddFeed(const FeedSpec& s) {
    TDsDbfTable t;
    t.SetDatabase(&db_);
    t.SetTableName("DISKETA.DBF");
    t.Open();
    t.Append();
    // Zero-pads to two digits: id 7 gives "07", id 61 gives "61".
    const std::string two = (s.id < 10 ? "0" : "") + std::to_string(s.id % 100);
    t.FieldByName("ID").SetAsInteger(s.id);
    t.FieldByName("JMENO").SetAsString(s.jmeno.empty() ? "Diner " + std::to_string(s.id) : U(s.jmeno.c_str()));
    t.FieldByName("TRIDA").SetAsString("1A");
    t.FieldByName("UCET").SetAsString(s.ucet);
    t.FieldByName("KOD_BANKY").SetAsString(s.kodBanky);
    t.FieldByName("SPEC_SYMB").SetAsString(s.specSymb);
    t.FieldByName("TYPPLATBY").SetAsString("B");
    t.FieldByName("MESIC").SetAsInteger(10);
    t.FieldByName("ROK").SetAsString("2012");
    // With the default, id 3 gets VS "121010103", the symbol every expected item line uses.
    t.FieldByName("VS").SetAsString(s.vs.empty() ? "1210101" + two : s.vs);
    t.FieldByName("KC").SetAsMoney(s.kc);
    t.Post();
  }

  // October 2012 written on 31.10.2012: that date gives the first file its name abo1031.kpc and
  // the header its "311012".
  BankFilesResult Write() { return WriteBankFiles(db_, settings_, 10, 2012, FeedRun::Month, "out", EncodeDate(2012, 10, 31)); }

  // The reference table's rows: ID, VS, OBJ1, OBJ3, KC.
  std::vector<std::tuple<int, std::string, int, int, Money>> Reference(const std::string& name = "KB1210.dbf") {
    // The reference table sits in the kb folder, named KB plus year and month (KB1210.dbf), so it
    // is opened through a database of its own.
    TDsDatabase kb;
    kb.SetDatabaseName((folder_ / "kb").string());
    TDsDbfTable t;
    t.SetDatabase(&kb);
    t.SetTableName(name);
    t.Open();
    std::vector<std::tuple<int, std::string, int, int, Money>> rows;
    for (t.First(); !t.Eof(); t.Next())
      rows.emplace_back(t.FieldByName("ID").AsInteger(), t.FieldByName("VS").AsString(),
                        t.FieldByName("OBJ1").AsInteger(), t.FieldByName("OBJ3").AsInteger(),
                        t.FieldByName("KC").AsMoney());
    // Rows come back in table order; the tests compare that order too.
    return rows;
  }

  // "UHL1", the date as DDMMYY, the school name cut or padded to 20 characters, then a fixed tail.
  const std::string header_ = U("UHL1311012Školní jídelna Praha7777777777001999");
  // Shared by PrepareBankFeed and WriteBankFiles; a test changes its fields before calling them.
  BankFileSettings settings_;
  fs::path previous_;
};

TEST_F(BankOrdersTest, OneBatchWithRefundsAndCollectionsIsWrittenByteForByte) {
  AddFeed({.id = 1, .kc = Kc(52000), .ucet = "123456789", .kodBanky = "0100"});
  AddFeed({.id = 2, .kc = Kc(-6000), .ucet = "222", .kodBanky = "0300"});
  AddFeed({.id = 1, .kc = Kc(10050), .ucet = "123456789", .kodBanky = "0100"});  // meal kind 2
  AddFeed({.id = 3, .kc = Kc(6000), .ucet = "333", .kodBanky = "0600"});
  AddFeed({.id = 3, .kc = Kc(-6000), .ucet = "333", .kodBanky = "0600"});  // nets to 0: no order
  AddFeed({.id = 4, .kc = Kc(0), .ucet = "444", .kodBanky = "0600"});       // nothing to pay: not in the feed

  // Regrouping leaves three rows: diner 1 at 520.00 + 100.50 = 620.50, diner 2 at -60.00 and diner
  // 3 netted to 0.
  const BankFeedCounts counts = PrepareBankFeed(db_, settings_);
  EXPECT_EQ(counts.rows, 3);
  EXPECT_EQ(counts.batches, 1);
  const BankFilesResult result = Write();
  ASSERT_TRUE(result.ok) << result.error;

  // Refunds and collections go to separate parts: 1501 carries diner 2's 60.00 refund, 1502 diner
  // 1's 620.50. Each part has a group line with the school account, the sum and the due date
  // 151012, the items (account, hellers, VS, a field beginning with the diner's bank code, ID),
  // then "3 +" and "5 +". Diner 3's zero total gets no item.
  EXPECT_EQ(Bytes("out/abo1031.kpc"), Lines({header_,
                                             "1 1501 001001 0800",
                                             "2 19-2000145399 6000 151012",
                                             "222 6000 121010102 03000558 2",
                                             "3 +",
                                             "5 +",
                                             "1 1502 002001 0800",
                                             "2 19-2000145399 62050 151012",
                                             "123456789 62050 121010101 01000558 1",
                                             "3 +",
                                             "5 +"}));
  // The bytes are also left in abo.txt in the working directory.
  EXPECT_EQ(Bytes("abo.txt"), Bytes("out/abo1031.kpc"));  // the work file stays
  // The batch sum nets both parts: 62050 - 6000 = 56050 hellers, shown as 560,50 Kč.
  EXPECT_EQ(messages_.Texts(), (std::vector<std::string>{U("Součet dávky č. 1 je 560,50 Kč")}));
  // The reference table: one row per diner, in bank-code and account order, the zero row included.
  EXPECT_EQ(Reference(), (std::vector<std::tuple<int, std::string, int, int, Money>>{
                             {1, "121010101", 1, 1, Kc(62050)},
                             {2, "121010102", 1, 2, Kc(-6000)},
                             {3, "121010103", 0, 3, Kc(0)}}));
}

// 61 rows at 30 rows a batch give batches of 30, 30 and 1, each in its own file named one day
// later than the one before: 1031, 1101, 1102.
TEST_F(BankOrdersTest, BatchesKeepTheRowLimitAndGroupsHoldAtMost25Items) {
  for (int id = 1; id <= 61; ++id) AddFeed({.id = id, .kc = Kc(10000 * id), .ucet = std::to_string(1000 + id)});
  settings_.maxRows = 30;
  // The due date also moves one day per batch: 301012, 311012, then 011112.
  settings_.dueDay = "30";  // the third batch's due day runs into November
  const BankFeedCounts counts = PrepareBankFeed(db_, settings_);
  EXPECT_EQ(counts.rows, 61);
  EXPECT_EQ(counts.batches, 3);
  ASSERT_TRUE(Write().ok);
  EXPECT_EQ(FilesIn("out"), (std::vector<std::string>{"abo1031.kpc", "abo1101.kpc", "abo1102.kpc"}));

  struct Expected {
    const char* file;
    const char* date;
    const char* due;
    int first, last;
  };
  for (const Expected& e : {Expected{"out/abo1031.kpc", "311012", "301012", 1, 30},
                            Expected{"out/abo1101.kpc", "011112", "311012", 31, 60},
                            Expected{"out/abo1102.kpc", "021112", "011112", 61, 61}}) {
    std::vector<std::string> lines = {U("UHL1") + e.date + U("Školní jídelna Praha7777777777001999"),
                                      "1 1502 002001 0800"};
    // Groups of at most 25 items: batch one splits into ids 1 to 25 and 26 to 30, so its first
    // group sums 10000 × 325 = 3 250 000 hellers.
    for (int start = e.first; start <= e.last; start += 25) {
      const int end = std::min(e.last, start + 24);
      int64_t sum = 0;
      for (int id = start; id <= end; ++id) sum += 10000 * id;
      lines.push_back("2 19-2000145399 " + std::to_string(sum) + " " + e.due);
      for (int id = start; id <= end; ++id) {
        const std::string two = (id < 10 ? "0" : "") + std::to_string(id);
        lines.push_back(std::to_string(1000 + id) + " " + std::to_string(10000 * id) + " 1210101" + two +
                        " 01000558 " + std::to_string(id));
      }
      lines.push_back("3 +");
    }
    lines.push_back("5 +");
    std::string expected;
    for (const std::string& l : lines) expected += l + "\r\n";
    EXPECT_EQ(Bytes(e.file), expected) << e.file;
  }
  EXPECT_EQ(messages_.Texts().size(), 3u);
  // Batch 1 holds ids 1 to 30, 10000 × 465 = 4 650 000 hellers; the thousands separator is the
  // byte 0xA0 between the two halves.
  EXPECT_EQ(messages_.Texts()[0], U("Součet dávky č. 1 je 46") + "\xA0" + U("500,00 Kč"));
}

// A school account at bank 2010 gets refunds in a "p" file and collections in an "i" file, without
// an account prefix in the group line.
TEST_F(BankOrdersTest, SchoolAtBank2010GetsRefundsAndCollectionsInSeparateFiles) {
  settings_.schoolAccount = "2000145399/2010";
  settings_.maxRows = 2;
  AddFeed({.id = 1, .kc = Kc(-6000), .ucet = "111", .kodBanky = "0100"});
  AddFeed({.id = 2, .kc = Kc(52000), .ucet = "222", .kodBanky = "0100"});
  AddFeed({.id = 3, .kc = Kc(30000), .ucet = "333", .kodBanky = "0100"});
  EXPECT_EQ(PrepareBankFeed(db_, settings_).batches, 2);
  ASSERT_TRUE(Write().ok);

  // With two rows a batch, batch one holds diners 1 and 2, split by sign into two files; batch two
  // holds only diner 3's collection, so there is no abo1101p.kpc.
  EXPECT_EQ(FilesIn("out"), (std::vector<std::string>{"abo1031i.kpc", "abo1031p.kpc", "abo1101i.kpc"}));
  const std::string header = U("UHL1311012Školní jídelna Praha7777777777001999");
  EXPECT_EQ(Bytes("out/abo1031p.kpc"), Lines({header, "1 1501 001001 2010", "2 2000145399 6000 151012",
                                              "111 6000 121010101 01000558 1", "3 +", "5 +"}));
  EXPECT_EQ(Bytes("out/abo1031i.kpc"), Lines({header, "1 1502 002001 2010", "2 2000145399 52000 151012",
                                              "222 52000 121010102 01000558 2", "3 +", "5 +"}));
  EXPECT_EQ(Bytes("out/abo1101i.kpc"),
            Lines({U("UHL1011112Školní jídelna Praha7777777777001999"), "1 1502 002001 2010",
                   "2 2000145399 30000 161012", "333 30000 121010103 01000558 3", "3 +", "5 +"}));
  // Each kind keeps its own work file instead of abo.txt.
  EXPECT_TRUE(fs::exists("abop.txt"));
  EXPECT_TRUE(fs::exists("aboi.txt"));
  // Batch sums are reported per file, and batch numbers count within each kind: the second
  // collection batch is number 2 though it is the third file.
  EXPECT_EQ(messages_.Texts(), (std::vector<std::string>{U("Součet dávky č. 1 je -60,00 Kč"),
                                                         U("Součet dávky č. 1 je 520,00 Kč"),
                                                         U("Součet dávky č. 2 je 300,00 Kč")}));
}

// Diners 5 and 6 share account 555; the group total is 134000 hellers either way.
TEST_F(BankOrdersTest, SiblingsOnOneAccountShareOneOrderOnlyWhenSummingIsOn) {
  for (bool sum : {true, false}) {
    SCOPED_TRACE(sum ? "summing" : "each diner");
    // Folder and feed are emptied so each pass starts without the previous pass's file and rows.
    fs::remove_all("out");
    ASSERT_TRUE(fs::create_directory("out"));
    EmptyFeed(db_);
    AddFeed({.id = 5, .kc = Kc(52000), .ucet = "555", .jmeno = "Novák Adam"});
    AddFeed({.id = 6, .kc = Kc(52000), .ucet = "555", .jmeno = "Novák Bedřich"});
    AddFeed({.id = 7, .kc = Kc(30000), .ucet = "777"});
    settings_.sumAccounts = sum;
    PrepareBankFeed(db_, settings_);
    ASSERT_TRUE(Write().ok);
    // Making the file again must not change what the reference table says.
    PrepareBankFeed(db_, settings_);
    ASSERT_TRUE(Write().ok);

    const std::vector<std::string> items =
        sum ? std::vector<std::string>{"555 104000 121010105 01000558 5", "777 30000 121010107 01000558 7"}
            : std::vector<std::string>{"555 52000 121010105 01000558 5", "555 52000 121010106 01000558 6",
                                       "777 30000 121010107 01000558 7"};
    std::string expected = Lines({header_, "1 1502 002001 0800", "2 19-2000145399 134000 151012"});
    for (const std::string& item : items) expected += item + "\r\n";
    expected += "3 +\r\n5 +\r\n";
    EXPECT_EQ(Bytes("out/abo1031.kpc"), expected);
    // With summing the sibling's reference row carries diner 5's ID and VS, while OBJ3 keeps 6 and
    // KC keeps his own 520.00.
    const std::string siblingVs = sum ? "121010105" : "121010106";
    const int siblingId = sum ? 5 : 6;
    EXPECT_EQ(Reference(), (std::vector<std::tuple<int, std::string, int, int, Money>>{
                               {5, "121010105", 1, 5, Kc(52000)},
                               {siblingId, siblingVs, 1, 6, Kc(52000)},
                               {7, "121010107", 1, 7, Kc(30000)}}));
  }
}

// An empty feed still counts as one batch, but writing fails with the not-billed message before
// any file or reference table is made.
TEST_F(BankOrdersTest, AnEmptyFeedWritesNoFileAndNoReferenceTable) {
  EXPECT_EQ(PrepareBankFeed(db_, settings_).batches, 1);
  const BankFilesResult result = Write();
  EXPECT_FALSE(result.ok);
  EXPECT_EQ(result.error, MonthNotBilledMessage(10, 2012));
  EXPECT_TRUE(FilesIn("out").empty());
  EXPECT_FALSE(fs::exists("kb/KB1210.dbf"));
  EXPECT_TRUE(messages_.Texts().empty()) << "no batch sum is reported";
}

// "ZS Brno" is padded with 13 spaces to 20 characters; due day 5 gives 051012.
TEST_F(BankOrdersTest, ShortSchoolNameIsPaddedAndDueDayFollowsTheSetting) {
  settings_.schoolName = "ZS Brno";
  settings_.dueDay = "5";
  AddFeed({.id = 1, .kc = Kc(100)});
  PrepareBankFeed(db_, settings_);
  ASSERT_TRUE(Write().ok);
  EXPECT_EQ(Bytes("out/abo1031.kpc"), Lines({"UHL1311012ZS Brno             7777777777001999", "1 1502 002001 0800",
                                             "2 19-2000145399 100 051012", "123 100 121010101 01000558 1", "3 +",
                                             "5 +"}));
}

// Each case fails after feed preparation, and none may leave a kb, out or abo.txt file behind.
TEST_F(BankOrdersTest, WrongFoldersOrSettingsWriteNothing) {
  AddFeed({.id = 1, .kc = Kc(100)});
  PrepareBankFeed(db_, settings_);
  struct Case {
    const char* name;
    std::function<void()> arrange;
    const char* target;
    const char* message;  // start of the error
  };
  const Case cases[] = {
      {"no kb folder", [] { fs::remove_all("kb"); }, "out", "Ve složce programu chybí složka kb"},
      {"no target folder", [] {}, "nikde", "Složka pro soubor do banky nebyla nalezena"},
      {"bad due day", [this] { settings_.dueDay = "15."; }, "out", "Den splatnosti"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Earlier cases remove kb and spoil the due day, so both are put back before each case's own
    // change.
    fs::create_directory("kb");
    settings_.dueDay = "15";
    c.arrange();
    const BankFilesResult result = WriteBankFiles(db_, settings_, 10, 2012, FeedRun::Month, c.target, EncodeDate(2012, 10, 31));
    EXPECT_FALSE(result.ok);
    // Only the start of the error is checked: rfind at position 0 returns 0 only for a prefix
    // match.
    EXPECT_EQ(result.error.rfind(U(c.message), 0), 0u) << Cp1250ToUtf8(result.error);
    EXPECT_TRUE(FilesIn("out").empty());
    EXPECT_FALSE(fs::exists("kb/KB1210.dbf"));
    EXPECT_FALSE(fs::exists("abo.txt"));
  }
}

// A bank refuses a whole file for one field with a letter in it: the file is not made, nothing is written
// and every diner to correct is named.
TEST_F(BankOrdersTest, DataTheBankWouldRefuseStopsTheFileAndNamesTheDiners) {
  // A class whose code for the symbols has a letter, billed as usual.
  AddClass("3C", "03C", "3");
  // Diner 5's class code "03C" makes billing give him the VS "121003C04", which the check refuses.
  SetServingDays(10, 20);
  AddDiner({.id = 5, .jmeno = U("Říha Jan"), .trida = "3C", .cislo = 4, .ucet = "19-123456789", .kodBanky = "0100"});
  AddMonth({.id = 5});
  CalculationRequest request;
  request.Rezim = rzBanky;
  request.VypMesic = 10;
  request.VypRok = 2012;
  Run(request);
  // Item checks: a prefixed account passes, eleven digits or a non-digit fail, a two-digit bank
  // code fails, and a blank VS is named as an empty symbol on the same line as the account.
  AddFeed({.id = 1, .kc = Kc(100), .ucet = "19-2000145399"});           // fine, with a prefix
  AddFeed({.id = 2, .kc = Kc(100), .ucet = "12345678901"});             // eleven digits
  AddFeed({.id = 3, .kc = Kc(100), .kodBanky = "01"});
  AddFeed({.id = 4, .kc = Kc(100), .ucet = "1234567-1", .vs = " "});  // a class without its code: no symbol
  AddFeed({.id = 6, .kc = Kc(0), .ucet = "nic"});                       // no order: not checked
  PrepareBankFeed(db_, settings_);

  const BankFilesResult result = Write();
  EXPECT_FALSE(result.ok);
  const std::string error = Cp1250ToUtf8(result.error);
  EXPECT_TRUE(error.starts_with("Soubor do banky nelze vytvořit")) << error;
  for (const char* line : {"\n3C#Říha Jan: variabilní symbol \"121003C04\"\n", "\n1A#Diner 2: účet \"12345678901\"\n",
                           "\n1A#Diner 3: kód banky \"01\"\n",
                           "\n1A#Diner 4: účet \"1234567-1\", variabilní symbol \"\"\n"})
    EXPECT_NE(error.find(line), std::string::npos) << line << " in " << error;
  // Diners with valid data or a zero amount must not be named.
  EXPECT_EQ(error.find("Diner 1"), std::string::npos);
  EXPECT_EQ(error.find("Diner 6"), std::string::npos);
  EXPECT_TRUE(FilesIn("out").empty());
  EXPECT_FALSE(fs::exists("kb/KB1210.dbf"));
  EXPECT_FALSE(fs::exists("abo.txt"));
  EXPECT_TRUE(messages_.Texts().empty());
}

// Uses the fixture's settings against a generated 2008 data folder of 60 diners billed for
// October.
TEST_F(BankOrdersTest, TheSampleSchoolsBankFileIsMade) {
  const fs::path dir = MakeDataDirectory(folder_ / "sample", 2008);
  FillSampleSchool(dir, {.diners = 60});
  TDsDatabase sample;
  sample.SetDatabaseName(dir.string());
  CalculationRequest request;
  request.Rezim = rzBanky;
  request.VypMesic = 10;
  request.VypRok = 2008;
  Calculation(sample, request, {}).Run();
  ASSERT_GT(PrepareBankFeed(sample, settings_).rows, 0);
  const BankFilesResult result =
      WriteBankFiles(sample, settings_, 10, 2008, FeedRun::Month, "out", EncodeDate(2008, 10, 31));
  EXPECT_TRUE(result.ok) << Cp1250ToUtf8(result.error);
}

// The window reads the school's name, account and row limit from jidelna.ini; a limit of 1 turns
// the two feed rows into two files.
TEST_F(BankOrdersTest, WindowShowsTheCountsAndWritesTheFilesIntoTheChosenFolder) {
  {
    IniFile ini((folder_ / "jidelna.ini").string());
    ini.WriteString("TFskola", "suiEdit1_Text", "ZS Brno");
    ini.WriteString("TFskola", "suiEdit5_Text", "2000145399/0800");
    ini.WriteString("TFskola", "suiNumberEdit4_Text", "1");
    ini.UpdateFile();
  }
  AddFeed({.id = 1, .kc = Kc(100)});
  AddFeed({.id = 2, .kc = Kc(200)});
  TFbanka window(db_);
  window.Mesic = "10";
  window.Rok = "2012";
  EXPECT_EQ(window.windowTitle(), QString::fromUtf8("Soubor do banky"));
  // Runs while the window is modal: the counts are already shown, then the chosen folder is set
  // and the button clicked.
  messages_.OnModal([&](QDialog&) {
    EXPECT_EQ(window.suiEditPocetVet->text(), "2");
    EXPECT_EQ(window.suiEditPocetSouboru->text(), "2");
    window.DirectoryEdit1->setText(ToQString((folder_ / "out").string()));
    window.suiButton1->click();
  });
  EXPECT_EQ(messages_.ShowModal(window), QDialog::Accepted);
  EXPECT_EQ(FilesIn("out"), (std::vector<std::string>{"abo1031.kpc", "abo1101.kpc"}));
  EXPECT_EQ(messages_.Texts(), (std::vector<std::string>{U("Součet dávky č. 1 je 1,00 Kč"),
                                                         U("Součet dávky č. 2 je 2,00 Kč"), U("Soubor vytvořen.")}));
}

// A batch size or due day that is not a number stops the window before it touches the feed, instead of
// quietly becoming the default.
TEST_F(BankOrdersTest, SettingsThatAreNotNumbersStopTheWindow) {
  // With no jidelna.ini the limit falls back to 180 and no error is set.
  EXPECT_EQ(ReadBankFileSettings().maxRows, 180);  // no settings at all: the defaults
  EXPECT_EQ(ReadBankFileSettings().error, "");
  AddFeed({.id = 1, .kc = Kc(100)});
  // Had the window gone on to PrepareBankFeed, these two rows would be regrouped into one; a count
  // of 2 afterwards shows the feed was not touched.
  AddFeed({.id = 1, .kc = Kc(50)});  // meal kind 2: the feed is not regrouped
  const struct {
    const char* key;
    const char* value;
    const char* message;
  } cases[] = {
      {"suiNumberEdit4_Text", "sto", "Max. řádků v souboru v nastavení školy musí být celé číslo, je tam: sto"},
      {"suiNumberEdit4_Text", "", "Max. řádků v souboru v nastavení školy musí být celé číslo, je tam: "},
      {"suiNumberEdit1_Text", "15.", "Den splatnosti v nastavení školy musí být číslo od 1 do 31, je tam: 15."}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.message);
    // Each case starts from an ini holding only its one bad key.
    fs::remove("jidelna.ini");
    {
      IniFile ini((folder_ / "jidelna.ini").string());
      ini.WriteString("TFskola", c.key, c.value);
      ini.UpdateFile();
    }
    // Clears earlier cases' messages so the comparison sees only this window's.
    messages_.Clear();
    TFbanka window(db_);
    window.Mesic = "10";
    window.Rok = "2012";
    messages_.OnModal([&](QDialog&) {
      // The stopped window leaves the button off and no file count.
      EXPECT_FALSE(window.suiButton1->isEnabled());
      EXPECT_EQ(window.suiEditPocetSouboru->text(), "");
    });
    messages_.ShowModal(window);
    EXPECT_EQ(messages_.Texts(), std::vector<std::string>{U(c.message)});
    TDsDbfTable feed;
    feed.SetDatabase(&db_);
    feed.SetTableName("DISKETA.DBF");
    feed.Open();
    EXPECT_EQ(feed.RecordCount(), 2);
  }
}

TEST_F(BankOrdersTest, WindowRefusesAFeedHeldElsewhere) {
  AddFeed({.id = 1, .kc = Kc(100)});
  // Held exclusively, so the window cannot take the feed itself.
  TDsDbfTable holder;  // the billing window's dataset left open
  holder.SetDatabase(&db_);
  holder.SetTableName("DISKETA.DBF");
  holder.SetExclusive(true);
  holder.Open();
  TFbanka window(db_);
  messages_.OnModal([&](QDialog&) { EXPECT_FALSE(window.suiButton1->isEnabled()); });
  messages_.ShowModal(window);
  // Exactly one message, with the stop icon, and no reference table written.
  ASSERT_EQ(messages_.Shown().size(), 1u);
  EXPECT_EQ(messages_.Shown()[0].icon, MessageIcon::Stop);
  EXPECT_FALSE(fs::exists("kb/KB1210.dbf"));
}

TEST_F(BankOrdersTest, BillingWindowOpensTheBankFileWindowWithItsMonthAndTheMenuTheImport) {
  TForm1 form;
  // The wiring works through the global form pointer, so it must be set before WireBillingWindows.
  Form1 = &form;  // as the program entry does
  form.DsDatabase1().SetDatabaseName(dir_.string());
  WireBillingWindows(form);
  EXPECT_TRUE(form.IsWired("Uhradazbanky1"));
  ASSERT_TRUE(FollowOnWindows().banka);
  AddFeed({.id = 1, .kc = Kc(100)});
  messages_.OnModal([&](QDialog& w) {
    auto* banka = dynamic_cast<TFbanka*>(&w);
    ASSERT_NE(banka, nullptr);
    EXPECT_EQ(banka->Mesic, "10");
    EXPECT_EQ(banka->Rok, "2012");
    EXPECT_EQ(banka->suiEditPocetVet->text(), "1");
  });
  // Calls the follow-on the billing window would call after a month's run, with month and year as
  // text.
  FollowOnWindows().banka(form, "10", "2012", FeedRun::Month, RunScope{});
  EXPECT_EQ(messages_.ModalWindows(), (std::vector<std::string>{"TFbanka"}));
  // Clears the wired callbacks so they do not outlive this test's form.
  FollowOnWindows() = {};
}

}  // namespace
}  // namespace jidelna::billing_test

// The savings-bank order file: the feed regrouped per diner in class and name order, the file byte for byte,
// the refusals that write nothing, and a failed write that leaves the folder and the file number as they were.
#include <gtest/gtest.h>

#include "billing/payment_files/savings_bank.h"
#include "dbf/file_io.h"
#include "savings_bank_fixture.h"

namespace jidelna::billing_test {
namespace {

// Checks that PrepareSavingsBankFeed collapses the feed into one row per diner, dropping diners
// who net to 0. It also checks that MakeSavingsBankFile writes that feed as a fixed-width order
// file into the chosen folder, keeps the work file spori.txt and stores the file number in
// jidelna.ini. SetUp stores number 5, so a successful Make(6) leaves "6" while any refusal or
// failed write leaves "5". Refusals must write nothing, and a failed write must keep an older
// order file whole.
class SavingsBankFileTest : public SavingsBankTest {
 protected:
  void SetUp() override {
    SavingsBankTest::SetUp();
    settings_.schoolName = U("Školní jídelna Žďár nad Sázavou");
    settings_.collectionAccount = "19-2000145399";
    settings_.customerNumber = "01234";
    WriteSettings("[TFskola]\r\nsuiNumberEdit2_Text=5\r\n");
  }

  // Defaults to file number 6, the one after the stored 5, dated 31 October 2012.
  SavingsBankResult Make(int number = 6) {
    return MakeSavingsBankFile(db_, settings_, number, "out", EncodeDate(2012, 10, 31));
  }

  void AddSmallSchool() {
    // Nováková Eva (id 3, 1A) has two kinds; Adam Petr in 2B is id 2 with a collection and id 1
    // with a refund on another account; Zeman Jan nets to 0.
    AddFeed({.id = 3, .kc = Kc(40000), .jmeno = "Nováková Eva"});
    AddFeed({.id = 3, .kc = Kc(12350), .jmeno = "Nováková Eva"});  // meal kind 2: 523,50 in all
    AddFeed({.id = 2, .kc = Kc(10000), .jmeno = "Adam Petr", .trida = "2B", .ucet = "3333333333"});
    AddFeed({.id = 1, .kc = Kc(-6000), .jmeno = "Adam Petr", .trida = "2B", .ucet = "2222222222",
             .specSymb = "777"});
    AddFeed({.id = 4, .kc = Kc(6000), .jmeno = "Zeman Jan"});
    AddFeed({.id = 4, .kc = Kc(-6000), .jmeno = "Zeman Jan"});  // nets to 0: no order
  }

  // The name the order file gets with this collection account, as result.fileName also shows.
  const std::string file_ = "out/20001453.99a";
  SavingsBankSettings settings_;
};

TEST_F(SavingsBankFileTest, SmallSchoolIsWrittenByteForByte) {
  AddSmallSchool();
  // Returns the rows left: 3 of the 6 added.
  EXPECT_EQ(PrepareSavingsBankFeed(db_), 3);
  // One row per diner in order of class, name and number; the diner whose kinds net to 0 is gone.
  EXPECT_EQ(Feed(), (std::vector<std::pair<int, Money>>{{3, Kc(52350)}, {1, Kc(-6000)}, {2, Kc(10000)}}));

  const SavingsBankResult result = Make();
  ASSERT_TRUE(result.ok) << Cp1250ToUtf8(result.error);
  EXPECT_EQ(result.fileName, "20001453.99a");
  // Collections carry code 32 and the refund a positive amount with code 11. Each VK line holds
  // the row's VS, 12101010 plus the ID's last digit. KZ counts 1 refund of 6000 and 2 collections
  // of 52350 + 10000 = 62350.
  const std::vector<std::string> lines = {
      "UZ:N192000145399" "01" "06" "121031" "1210" "01234" "0001",
      "NP:Skolni jidelna Zdar nad Sazavou",
      "BZ:32" "000000000052350" "121015" "0000800" "000000" "1234567890" "0000000003" "0308",
      "TE:Jidelna",
      "VK:121010103",
      "BZ:11" "000000000006000" "121015" "0000800" "000000" "2222222222" "0000000777" "0308",
      "TE:Jidelna",
      "VK:121010101",
      "BZ:32" "000000000010000" "121015" "0000800" "000000" "3333333333" "0000000002" "0308",
      "TE:Jidelna",
      "VK:121010102",
      "KZ:" "0000001" "000000000006000" "0000002" "000000000062350",
  };
  for (const std::string& line : lines) {
    if (line.starts_with("BZ:")) {
      EXPECT_EQ(line.size(), 63u);
    } else if (line.starts_with("KZ:")) {
      EXPECT_EQ(line.size(), 47u);
    }
  }
  EXPECT_EQ(Bytes(file_), Lines(lines));
  EXPECT_EQ(Bytes("spori.txt"), Lines(lines));  // the work file stays
  // The stored number moves from 5 to 6 only because the file was made.
  EXPECT_EQ(StoredFileNumber(), "6");
  EXPECT_EQ(result.totals.collections, 2);
  EXPECT_EQ(result.totals.collected, Kc(62350));
  EXPECT_EQ(result.totals.refunds, 1);
  EXPECT_EQ(result.totals.refunded, Kc(6000));
  // The cover sheet shows the totals as text: 2 collections of 623,50 and 1 refund of 60,00,
  // ending with file number 6.
  EXPECT_EQ(CoverSheetParameters(settings_, result, 6),
            (std::vector<std::string>{settings_.schoolName, "20001453.99a", "192000145399", "2", "623,50", "1",
                                      "60,00", "6"}));
}

TEST_F(SavingsBankFileTest, FieldsKeepTheirWidths) {
  settings_.dueDay = "5";  // kept as one digit by hand: still a date
  // Kc(12345678901) fills the 15-digit amount as 000012345678901, and specific symbol 12 is padded
  // to 0000000012.
  AddFeed({.id = 7, .kc = Kc(12345678901), .specSymb = "12"});
  PrepareSavingsBankFeed(db_);
  // Number 123 appears in the header as its last two digits, 23, yet all of 123 is stored.
  const SavingsBankResult result = Make(123);
  ASSERT_TRUE(result.ok) << Cp1250ToUtf8(result.error);
  // Due day 5 gives 121005 where the first test gave 121015; with no refunds, the KZ refund count
  // and sum are all zeros.
  EXPECT_EQ(Bytes(file_), Lines({"UZ:N192000145399" "01" "23" "121031" "1210" "01234" "0001",
                                 "NP:Skolni jidelna Zdar nad Sazavou",
                                 "BZ:32" "000012345678901" "121005" "0000800" "000000" "1234567890" "0000000012" "0308",
                                 "TE:Jidelna", "VK:121010107",
                                 "KZ:" "0000000" "000000000000000" "0000001" "000012345678901"}));
  EXPECT_EQ(StoredFileNumber(), "123");
}

TEST_F(SavingsBankFileTest, RefusalsWriteNothingAndKeepTheNumber) {
  struct Case {
    const char* name;
    std::function<void()> arrange;
    const char* folder;
    const char* message;  // start of the error
  };
  const Case cases[] = {
      {"diner account of nine characters", [this] { AddFeed({.id = 9, .kc = Kc(100), .jmeno = "Říha Jan", .trida = "3C", .ucet = "123456789"}); },
       "out", "Špatný účet u 3C#Říha Jan"},
      {"diner account with a letter",
       [this] { AddFeed({.id = 9, .kc = Kc(100), .jmeno = "Říha Jan", .trida = "3C", .ucet = "12345678O9"}); }, "out",
       "Špatný účet u 3C#Říha Jan"},
      {"symbol with a letter, and an account", [this] {
         // Both faults come in one message, the symbol first, before the closing request to
         // correct them.
         AddFeed({.id = 8, .kc = Kc(100), .jmeno = "Adam Ota", .trida = "3C", .vs = "1210103C08"});
         AddFeed({.id = 9, .kc = Kc(-100), .jmeno = "Říha Jan", .trida = "3C", .ucet = "12345-7890"});
       },
       "out", "Špatný variabilní symbol u 3C#Adam Ota: 1210103C08\nŠpatný účet u 3C#Říha Jan\nOpravte"},
      {"specific symbol with letters",
       [this] { AddFeed({.id = 9, .kc = Kc(100), .jmeno = "Říha Jan", .trida = "3C", .specSymb = "AB12"}); }, "out",
       "Špatný specifický symbol u 3C#Říha Jan: AB12\nOpravte"},
      {"no such folder", [] {}, "nikde", "Složka pro soubor do spořitelny nebyla nalezena"},
      {"folder not chosen", [] {}, "", "Nebyla vybrána složka pro soubor do spořitelny."},
      {"due day not a day", [this] { settings_.dueDay = "32"; }, "out", "Den splatnosti"},
      {"account with a bank code", [this] { settings_.collectionAccount = "2000145399/0800"; }, "out",
       "Sběrný účet sporožiro"},
  };
  // Each case starts from the good settings and a feed of one valid row (id 1), then adds its own
  // fault.
  const SavingsBankSettings good = settings_;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    settings_ = good;
    // Emptied first so rows from earlier cases do not pile up.
    EmptyFeed(db_);
    AddFeed({.id = 1, .kc = Kc(100)});
    c.arrange();
    PrepareSavingsBankFeed(db_);
    const SavingsBankResult result = MakeSavingsBankFile(db_, settings_, 6, c.folder, EncodeDate(2012, 10, 31));
    EXPECT_FALSE(result.ok);
    // Compared as a prefix in CP1250, the encoding U converts the expected start into.
    EXPECT_EQ(result.error.rfind(U(c.message), 0), 0u) << Cp1250ToUtf8(result.error);
    EXPECT_TRUE(FilesIn("out").empty());
    EXPECT_FALSE(fs::exists("spori.txt"));
    EXPECT_EQ(StoredFileNumber(), "5");
  }
}

TEST_F(SavingsBankFileTest, FailedWriteLeavesTheOldFileWholeAndTheNumberUnchanged) {
  AddSmallSchool();
  PrepareSavingsBankFeed(db_);
  // An older order file of the same name, which a failed work-file write or copy must leave as it
  // was.
  std::ofstream(file_, std::ios::binary) << "old file\r\n";
  struct Case {
    const char* name;
    int failWrite;  // 1 the work file, 2 its copy into the folder, 3 the settings
    bool made;
  };
  for (const Case& c : {Case{"work file", 1, false}, Case{"copy", 2, false}, Case{"settings", 3, true}}) {
    SCOPED_TRACE(c.name);
    // A new failing file system per case, in force only for this iteration.
    FailingFileSystem failing(PosixFileSystem());
    ScopedFileSystem scoped(failing);
    failing.FailWrite(c.failWrite);
    const SavingsBankResult result = Make();
    EXPECT_EQ(result.ok, c.made) << Cp1250ToUtf8(result.error);
    // When only the settings write fails, the file is made, result.ok is true and settingsError
    // holds the problem; otherwise settingsError is empty.
    EXPECT_EQ(result.settingsError.empty(), !c.made);
    if (!c.made) {
      EXPECT_EQ(Bytes(file_), "old file\r\n");
    }
    EXPECT_EQ(FilesIn("out"), std::vector<std::string>{"20001453.99a"});  // no temporary file left
    // In all three cases the stored number stays 5, even when the file itself was made.
    EXPECT_EQ(StoredFileNumber(), "5");
  }
  // With the real file system back, the next make overwrites the file and stores 6.
  ASSERT_TRUE(Make().ok);
  EXPECT_TRUE(Bytes(file_).starts_with("UZ:N1920001453990106"));
  EXPECT_EQ(StoredFileNumber(), "6");
}

}  // namespace
}  // namespace jidelna::billing_test

// The postal-payment import: payments matched by variable symbol through the slip reference tables and
// recorded on the meal-kind-1 month rows (never over a payment recorded before), statuses of the unmatched
// ones, malformed files refused whole, the processed file moved to pslo, and the window around it.
#include <QListWidget>
#include <QPushButton>

#include "app/settings/ini_file.h"
#include "app/settings/settings.h"
#include "billing/imports/postal_payments.h"
#include "billing/payment_files/postal_slips.h"
#include "billing/imports/tfslozen.h"
#include "billing/payments/payments.h"
#include "tests/billing/billing_window_fixture.h"
#include "payment_import_fixture.h"

namespace jidelna::billing_test {
namespace {

// Expected texts are written here in UTF-8, but the import's messages and the table fields hold
// CP1250, so every literal compared with them goes through this conversion first.
std::string U(const char* utf8) { return Utf8ToCp1250(utf8); }

// A slip of a reference table.
struct SlipSpec {
  // The diner whose meal-kind-1 month row a payment of this slip is recorded on; slip 7 of the
  // first test has no month row and gets "nenasel mesic".
  int id = 0;
  std::string vs;
  // The amount the slip asks for. The protocol shows it as CASTKA, while KC holds what was paid:
  // 520 asked and 500 paid gives CASTKA 520 and KC 500.
  Money kc;
  // MakeSlips derives ROK from this month with YearOfMonth(mesic, 2012); for 10 the protocol then
  // shows ROK "2012".
  int mesic = 10;
  // UTF-8. When left empty, MakeSlips writes "Diner <id>" instead.
  std::string jmeno;
};

// A payment record "2"; positions as the post office writes them.
struct PaymentSpec {
  std::string vs;  // the 10 characters of the field, as they stand
  // Text as it stands, so malformed amounts such as "52O.00" or "" can be written; PaymentLine
  // right-aligns it in its 11 characters.
  std::string amount = "520.00";
  // Placed left-aligned in the ten characters that follow the sequence; "6.11.2012" is accepted as
  // well.
  std::string date = "05.11.2012";
  std::string payer = "NOVAK ADAM";
  std::string street = "DLOUHA 5";
  std::string specific = "0000000000";
};

// Builds the 127-character record by filling blanks at 1-based positions. The last field, the
// street at 93 with width 35, ends exactly at 127, so no line grows past that length.
std::string PaymentLine(const PaymentSpec& p) {
  std::string line(127, ' ');
  // Pads the value with blanks up to `width` (in front when `right`, behind otherwise), cuts
  // anything longer and writes it at `from`; for example "520.00" into 23..33 becomes five blanks
  // followed by "520.00".
  auto put = [&line](size_t from, size_t width, std::string value, bool right) {
    if (value.size() < width) value.insert(right ? 0 : value.size(), width - value.size(), ' ');
    line.replace(from - 1, width, value.substr(0, width));
  };
  // Only records starting with '2' are payments; the header "1..." and trailer "9..." of the first
  // test get no status.
  line[0] = '2';
  put(2, 6, "000001", false);  // 2-7 sequence
  put(8, 10, p.date, false);
  put(18, 5, "00000", false);
  put(23, 11, p.amount, true);
  put(34, 4, "0001", false);
  // Left-aligned and not trimmed here, so a symbol such as " 121010106" keeps its leading blank in
  // the file and the import has to cope with it.
  put(38, 10, p.vs, false);
  put(48, 10, p.specific, false);
  put(58, 35, p.payer, false);
  put(93, 35, p.street, false);
  return line;
}

class PostalPaymentsTest : public PaymentImportTest<BillingWindowTest> {
 protected:
  void SetUp() override {
    BillingWindowTest::SetUp();
    // Created relative to the working directory, where the tests later look for "pslo/…" and
    // "slozenky/…" by relative path.
    for (const char* f : {"slo", "pslo", "slozenky"}) fs::create_directory(f);
    // slo_ is the database of the slip reference tables that MakeSlips creates.
    slo_.SetDatabaseName((folder_ / "slo").string());
  }
  void TearDown() override {
    slo_.Close();
    BillingWindowTest::TearDown();
  }

  // Creates the reference table `name` in slo_ with one slip per spec, all in class "1A".
  // SLO1210.dbf is the name PrepareSlips writes for month 10 of 2012 (see the deposit test).
  void MakeSlips(const std::string& name, const std::vector<SlipSpec>& rows) {
    TDsDbfTable t;
    t.SetDatabase(&slo_);
    t.SetTableName(name);
    // Reference tables share the column layout of the protocol table (CanteenTable::Disketa).
    t.FieldDefs() = TableDefinition(CanteenTable::Disketa);
    t.CreateTable();
    t.Open();
    for (const SlipSpec& r : rows) {
      t.Append();
      t.FieldByName("ID").SetAsInteger(r.id);
      t.FieldByName("VS").SetAsString(r.vs);
      t.FieldByName("KC").SetAsMoney(r.kc);
      t.FieldByName("MESIC").SetAsInteger(r.mesic);
      t.FieldByName("ROK").SetAsString(std::to_string(YearOfMonth(r.mesic, 2012)));
      t.FieldByName("JMENO").SetAsString(r.jmeno.empty() ? "Diner " + std::to_string(r.id) : U(r.jmeno.c_str()));
      t.FieldByName("TRIDA").SetAsString("1A");
      t.Post();
    }
  }

  // Imports a file chosen in slozenky, for the school year 2012/2013.
  PostalImport Import(const char* name) { return ImportPostalFile(db_, folder_ / "slozenky" / name, 2012, 2013); }

  TDsDatabase slo_;
};

TEST_F(PostalPaymentsTest, MatchedPaymentsAreRecordedAndEveryPaymentGetsItsStatus) {
  // Diners 1 to 6 each get a month-10 row; only diner 2 has 300 recorded on it before the import.
  for (int id = 1; id <= 6; ++id) AddMonth({.id = id, .uhrazeno = id == 2 ? Kc(30000) : Kc(0)});
  // A meal-kind-2 row for diner 2 as well, so recording has to pick the kind-1 row that Paid
  // reads.
  AddMonth({.id = 2, .kind = 2, .uhrazeno = Kc(0)});
  // Diners 4 and 5 share one symbol (300 + 220 = 520); diner 7 has a slip but no month row.
  MakeSlips("SLO1210.dbf", {{.id = 1, .vs = "121010101", .kc = Kc(52000), .jmeno = "Novák Adam"},
                            {.id = 2, .vs = "121010102", .kc = Kc(52000)},
                            {.id = 3, .vs = "121010103", .kc = Kc(52000), .jmeno = "Dvořák Karel"},
                            {.id = 4, .vs = "121010104", .kc = Kc(30000)},
                            {.id = 5, .vs = "121010104", .kc = Kc(22000)},
                            {.id = 6, .vs = "121010106", .kc = Kc(10000)},
                            {.id = 7, .vs = "121010107", .kc = Kc(10000)}});
  WriteLines(folder_ / "slozenky" / "sl1105.txt",
            {"1HLAVICKA 05.11.2012",
             PaymentLine({.vs = "121010101", .specific = "12"}),
             PaymentLine({.vs = "121010102"}),                     // 300 recorded before: kept
             PaymentLine({.vs = "121010103", .amount = "500.00"}),  // 20 short
             PaymentLine({.vs = "121010104"}),                     // two slips of one symbol
             PaymentLine({.vs = " 121010106", .amount = "100"}),   // blanks around the symbol
             PaymentLine({.vs = "121010107", .amount = "100.00"}), // no month row
             PaymentLine({.vs = "121010199", .amount = "100.00"}),
             PaymentLine({.vs = "121010198", .amount = "0.00"}),
             PaymentLine({.vs = "120910101"}),                     // another school year
             PaymentLine({.vs = "121110101"}),                     // a month without slips
             "9KONEC"});

  const PostalImport result = Import("sl1105.txt");
  ASSERT_TRUE(result.ok) << Cp1250ToUtf8(result.error);
  EXPECT_EQ(result.moveError, "");
  // One status per payment record, in file order. The last two symbols differ from the rest in
  // their third and fourth digits and get "neni soubor SLO", since only SLO1210.dbf exists.
  EXPECT_EQ(Statuses(), (std::vector<std::string>{"ok", " uhr. 300", "rozdil Kc v souctu", "zapsano ale nesouhlasi",
                                                  "ok", "nenasel mesic", "rozdil Kc v souctu", "nenasel VS",
                                                  "neni soubor SLO", "neni soubor SLO"}));
  EXPECT_EQ(Paid(1), std::make_pair(Kc(52000), std::string("05.11.2012")));
  EXPECT_EQ(Paid(2), std::make_pair(Kc(30000), std::string("")));  // neither replaced nor 820
  EXPECT_EQ(Paid(3), std::make_pair(Kc(0), std::string("")));
  EXPECT_EQ(Paid(4), std::make_pair(Kc(52000), std::string("05.11.2012")));  // the first slip's diner
  // The second slip of the shared symbol gets nothing; all 520 went to diner 4.
  EXPECT_EQ(Paid(5), std::make_pair(Kc(0), std::string("")));
  // "100" without decimals counts as 100 Kč, and the symbol's leading blank is dropped
  // (rows[4].VS).
  EXPECT_EQ(Paid(6), std::make_pair(Kc(10000), std::string("05.11.2012")));

  // Protocol rows come in the same order as the statuses.
  const std::vector<FeedRecord> rows = ReadFeed();
  EXPECT_EQ(rows[0].S("JMENO"), U("Novák Adam"));  // the diner's name replaces the payer's
  EXPECT_EQ(rows[0].I("ID"), 1);
  EXPECT_EQ(rows[0].S("TRIDA"), "1A");
  EXPECT_EQ(rows[0].I("MESIC"), 10);
  EXPECT_EQ(rows[0].S("ROK"), "2012");
  EXPECT_EQ(rows[0].M("KC"), Kc(52000));
  EXPECT_EQ(rows[0].M("CASTKA"), Kc(52000));
  EXPECT_EQ(rows[0].M("UHRAZENO"), Kc(52000));
  EXPECT_EQ(rows[0].S("VS"), "121010101");
  // The specific symbol field "12" plus eight blanks comes out trimmed.
  EXPECT_EQ(rows[0].S("SPEC_SYMB"), "12");
  EXPECT_EQ(rows[0].S("ULICE"), "DLOUHA 5");
  EXPECT_EQ(rows[0].S("DAT_UHRADY"), "05.11.2012");
  // A difference names the payer and shows the slip's month and year; nothing matched, nothing of a diner.
  EXPECT_EQ(rows[2].S("JMENO"), "NOVAK ADAM");
  EXPECT_EQ(rows[2].I("MESIC"), 10);
  EXPECT_EQ(rows[2].S("ROK"), "2012");
  EXPECT_TRUE(rows[2].Blank("ID"));
  EXPECT_EQ(rows[2].M("KC"), Kc(50000));
  // For the shared symbol, CASTKA is the first slip's 300, although 520 was paid.
  EXPECT_EQ(rows[3].M("CASTKA"), Kc(30000));
  EXPECT_EQ(rows[4].S("VS"), "121010106");
  // A payment whose symbol matched no slip gets no month.
  EXPECT_TRUE(rows[6].Blank("MESIC"));

  // Moved: in pslo, no longer in the chosen folder.
  EXPECT_TRUE(fs::exists("pslo/sl1105.txt"));
  EXPECT_FALSE(fs::exists("slozenky/sl1105.txt"));

  // The same payments a second time: what is recorded is shown and nothing is written.
  WriteLines(folder_ / "slozenky" / "sl1106.txt",
            {PaymentLine({.vs = "121010101", .date = "06.11.2012"}), PaymentLine({.vs = "121010102", .date = "6.11.2012"})});
  // A second import replaces the protocol: Statuses then shows only this file's two rows.
  ASSERT_TRUE(Import("sl1106.txt").ok);
  // Diner 1's recorded date is shown without leading zeros; diner 2's earlier 300 is still
  // reported, not overwritten.
  EXPECT_EQ(Statuses(), (std::vector<std::string>{"jiz UHRAZENO 5.11.2012", " uhr. 300"}));
  EXPECT_EQ(Paid(1), std::make_pair(Kc(52000), std::string("05.11.2012")));
}

// The office corrects an imported payment by hand; the same payments coming again keep the correction.
TEST_F(PostalPaymentsTest, APaymentCorrectedByHandStaysWhenTheFileComesAgain) {
  for (int id = 1; id <= 2; ++id) AddMonth({.id = id});
  MakeSlips("SLO1210.dbf", {{.id = 1, .vs = "121010101", .kc = Kc(90600)},
                            {.id = 2, .vs = "121010102", .kc = Kc(52000)}});
  // The same lines are written into both files, so the second import meets payments that are
  // already recorded.
  const std::vector<std::string> file = {PaymentLine({.vs = "121010101", .amount = "906.00"}),
                                         PaymentLine({.vs = "121010102"})};
  WriteLines(folder_ / "slozenky" / "p1.txt", file);
  ASSERT_TRUE(Import("p1.txt").ok);
  EXPECT_EQ(Statuses(), (std::vector<std::string>{"ok", "ok"}));
  {
    TDsDbfTable jidlo;
    jidlo.SetDatabase(&db_);
    jidlo.SetTableName(TableFileName(CanteenTable::Jidlo));
    // Overwrites the imported 906 by hand with 900, dated 7.11.2012, on diner 1's month-10 row.
    ASSERT_TRUE(RecordPayment(jidlo, 1, 10, Kc(90000), EncodeDate(2012, 11, 7)));
  }

  WriteLines(folder_ / "slozenky" / "p2.txt", file);
  ASSERT_TRUE(Import("p2.txt").ok);
  // A recorded amount that differs from the slip shows as its date in dd.mm.yy plus " uhr." and
  // whole crowns ("07.11.12 uhr. 900"); an equal one shows as "jiz UHRAZENO" with its date.
  EXPECT_EQ(Statuses(), (std::vector<std::string>{"07.11.12 uhr. 900", "jiz UHRAZENO 5.11.2012"}));
  EXPECT_EQ(Paid(1), std::make_pair(Kc(90000), std::string("07.11.2012")));
  EXPECT_EQ(Paid(2), std::make_pair(Kc(52000), std::string("05.11.2012")));
}

// A postal import killed at any moment and then run again reports and records what one uninterrupted run
// does; a write that fails takes back the rest.
TEST_F(PostalPaymentsTest, AnImportKilledOrFailingAtAnyMomentRecordsAllOrNothing) {
  // Diner 3 already has 300 recorded, so their payment must leave it as " uhr. 300".
  for (int id = 1; id <= 3; ++id) AddMonth({.id = id, .uhrazeno = id == 3 ? Kc(30000) : Kc(0)});
  MakeSlips("SLO1210.dbf", {{.id = 1, .vs = "121010101", .kc = Kc(52000)},
                            {.id = 2, .vs = "121010102", .kc = Kc(52000)},
                            {.id = 3, .vs = "121010103", .kc = Kc(52000)}});
  // The fourth line repeats diner 1's symbol, so a payment recorded earlier in the same file has
  // to be seen as already paid.
  WriteLines(folder_ / "slozenky" / "p.txt", {PaymentLine({.vs = "121010101"}), PaymentLine({.vs = "121010102"}),
                                             PaymentLine({.vs = "121010103"}), PaymentLine({.vs = "121010101"})});
  ExpectImportsToRecordAllOrNothing([&] { Import("p.txt"); }, folder_ / "slozenky" / "p.txt",
                                    folder_ / "pslo" / "p.txt", {1, 2, 3});
  // The fixture's last run is the one in which no write failed any more, so the feed it leaves
  // holds the protocol of a whole run.
  EXPECT_EQ(Statuses(), (std::vector<std::string>{"ok", "ok", " uhr. 300", "jiz UHRAZENO 5.11.2012"}));
}

// Two postal imports of one file on one data folder: the second never takes the running one's journal for an
// interrupted import, and every payment is recorded once.
TEST_F(PostalPaymentsTest, OneImportRunsAtATimeAndEveryPaymentIsRecordedOnce) {
  AddMonth({.id = 1});
  AddMonth({.id = 2});
  // Diner 2's slip is 300 and the payment is 300, so both payments are "ok" and both diners must
  // show exactly one amount.
  MakeSlips("SLO1210.dbf", {{.id = 1, .vs = "121010101", .kc = Kc(52000)},
                            {.id = 2, .vs = "121010102", .kc = Kc(30000)}});
  WriteLines(folder_ / "slozenky" / "p.txt",
             {PaymentLine({.vs = "121010101"}), PaymentLine({.vs = "121010102", .amount = "300.00"})});
  ExpectOneImportAtATime([&] { return Import("p.txt").ok; }, folder_ / "slozenky" / "p.txt",
                         folder_ / "pslo" / "p.txt", {{1, Kc(52000)}, {2, Kc(30000)}});
}

TEST_F(PostalPaymentsTest, AMalformedFileIsRefusedWholeAndNothingIsWritten) {
  AddMonth({.id = 1});
  MakeSlips("SLO1210.dbf", {{.id = 1, .vs = "121010101", .kc = Kc(52000)}});
  // The good line comes first in every case, so Paid(1) staying 0 shows that a bad second line
  // refuses the first one too.
  const std::string good = PaymentLine({.vs = "121010101"});
  struct Case {
    const char* name;
    std::string bad;
    const char* message;
  };
  const Case cases[] = {
      {"a day that does not exist", PaymentLine({.vs = "121010101", .date = "31.02.2012"}), "datum"},
      {"a date in another form", PaymentLine({.vs = "121010101", .date = "2012-11-05"}), "datum"},
      {"no date", PaymentLine({.vs = "121010101", .date = ""}), "datum"},
      {"amount with a letter", PaymentLine({.vs = "121010101", .amount = "52O.00"}), "částka"},
      {"no amount", PaymentLine({.vs = "121010101", .amount = ""}), "částka"},
      {"amount beyond the fields", PaymentLine({.vs = "121010101", .amount = "10000000000"}), "částka"},
      {"cut short after the date", good.substr(0, 20), "částka"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    {
      // What the last report left in the feed stays.
      TDsDbfTable t;
      Open(t, CanteenTable::Disketa);
      // A marker row put into the protocol before each case, so an unchanged row count shows that
      // the refused import left the previous protocol alone.
      t.AppendRecord({Variant(int64_t{42})});
    }
    const size_t feedRows = ReadFeed().size();
    WriteLines(folder_ / "slozenky" / "zly.txt", {good, c.bad});
    const PostalImport result = Import("zly.txt");
    EXPECT_FALSE(result.ok);
    // rfind at position 0 checks that the message starts with the line number and the reason.
    EXPECT_EQ(result.error.rfind(U("Řádek 2 souboru složenek není platná úhrada: "), 0), 0u)
        << Cp1250ToUtf8(result.error);
    EXPECT_NE(result.error.find(U(c.message)), std::string::npos) << Cp1250ToUtf8(result.error);
    EXPECT_EQ(Paid(1).first, Kc(0));
    EXPECT_EQ(ReadFeed().size(), feedRows);
    EXPECT_TRUE(fs::exists("slozenky/zly.txt"));
    EXPECT_FALSE(fs::exists("pslo/zly.txt"));
  }
}

// A file without a single payment is no payment file: refused, the protocol kept and the file left where
// it is.
TEST_F(PostalPaymentsTest, AFileWithoutPaymentsIsRefusedAndLeftInPlace) {
  AddMonth({.id = 1});
  MakeSlips("SLO1210.dbf", {{.id = 1, .vs = "121010101", .kc = Kc(52000)}});
  std::string utf16 = "\xFF\xFE";
  // UTF-16LE with a byte-order mark: each byte of a valid payment line followed by a zero byte, so
  // no record starts with '2' as read byte by byte.
  for (char c : PaymentLine({.vs = "121010101"}) + "\r\n") utf16 += std::string{c, '\0'};
  const struct {
    const char* name;
    std::string bytes;
  } cases[] = {{"empty", ""}, {"UTF-16", utf16}, {"another text", "1HLAVICKA 05.11.2012\r\n9KONEC\r\n"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    {
      TDsDbfTable t;
      Open(t, CanteenTable::Disketa);
      t.AppendRecord({Variant(int64_t{42})});
    }
    const size_t feedRows = ReadFeed().size();
    std::ofstream(folder_ / "slozenky" / "cizi.txt", std::ios::binary) << c.bytes;
    const PostalImport result = Import("cizi.txt");
    EXPECT_FALSE(result.ok);
    // The message names the chosen file.
    EXPECT_EQ(result.error.rfind(U("Soubor cizi.txt neobsahuje žádnou úhradu"), 0), 0u) << Cp1250ToUtf8(result.error);
    EXPECT_EQ(ReadFeed().size(), feedRows);
    EXPECT_EQ(Paid(1).first, Kc(0));
    EXPECT_TRUE(fs::exists("slozenky/cizi.txt"));
    EXPECT_FALSE(fs::exists("pslo/cizi.txt"));
  }
}

// Slips of a deposit run keep their own reference table: the month's payments still match the month's
// slips, a deposit symbol is known as its diner's deposit, and the same file again records nothing.
TEST_F(PostalPaymentsTest, MonthAndDepositSlipsAreBothMatchedAfterwards) {
  SetServingDays(10, 20);
  AddDiner({.id = 1, .jmeno = U("Novák Adam"), .ucet = "*", .jrZaloha = Kc(100000), .jrzMesic = 6});
  AddMonth({.id = 1});
  // Month and deposit calculations each followed by PrepareSlips, which leaves SLO1210.dbf and
  // SLOJ1210.dbf.
  for (FeedRun run : {FeedRun::Month, FeedRun::Deposit}) {
    CalculationRequest request;
    request.Rezim = rzSlozenky;
    request.VypMesic = 10;
    request.VypRok = 2012;
    request.SJrz = run == FeedRun::Deposit ? 1 : 0;
    Run(request);
    ASSERT_TRUE(PrepareSlips(db_, 10, 2012, run).ok);
  }
  ASSERT_TRUE(fs::exists("slo/SLO1210.dbf"));
  ASSERT_TRUE(fs::exists("slo/SLOJ1210.dbf"));

  const std::vector<std::string> file = {PaymentLine({.vs = "121010101", .amount = "500.00"}),
                                         PaymentLine({.vs = "9121010101", .amount = "1000.00"})};
  WriteLines(folder_ / "slozenky" / "p1.txt", file);
  ASSERT_TRUE(Import("p1.txt").ok);
  EXPECT_EQ(Statuses(), (std::vector<std::string>{"ok", "zaloha JRZ zaplacena"}));
  EXPECT_EQ(Paid(1), std::make_pair(Kc(50000), std::string("05.11.2012")));
  const std::vector<FeedRecord> rows = ReadFeed();
  EXPECT_EQ(rows[1].I("ID"), 1);
  EXPECT_EQ(rows[1].S("JMENO"), U("Novák Adam"));
  // For a deposit, CASTKA is the diner's deposit of 1000 (jrZaloha), whatever was paid.
  EXPECT_EQ(rows[1].M("CASTKA"), Kc(100000));

  WriteLines(folder_ / "slozenky" / "p2.txt", file);
  ASSERT_TRUE(Import("p2.txt").ok);
  EXPECT_EQ(Statuses(), (std::vector<std::string>{"jiz UHRAZENO 5.11.2012", "zaloha JRZ zaplacena"}));
  // The month row keeps 500, and the deposit again reports "zaloha JRZ zaplacena".
  EXPECT_EQ(Paid(1), std::make_pair(Kc(50000), std::string("05.11.2012")));
}

TEST_F(PostalPaymentsTest, MissingFoldersOrHeldTablesWriteNothingAndAFileInPsloStaysThere) {
  AddMonth({.id = 1});
  MakeSlips("SLO1210.dbf", {{.id = 1, .vs = "121010101", .kc = Kc(52000)}});
  WriteLines(folder_ / "slozenky" / "s.txt", {PaymentLine({.vs = "121010101"})});
  for (const char* missing : {"slo", "pslo"}) {
    SCOPED_TRACE(missing);
    // Renamed back before any expectation, so a failure cannot leave the folder away for the later
    // steps.
    fs::rename(missing, std::string(missing) + ".away");
    const PostalImport result = Import("s.txt");
    fs::rename(std::string(missing) + ".away", missing);
    EXPECT_FALSE(result.ok);
    // The message names the folder that is absent.
    EXPECT_EQ(result.error.rfind(U("Ve složce programu chybí složka ") + missing, 0), 0u) << Cp1250ToUtf8(result.error);
    EXPECT_EQ(Paid(1).first, Kc(0));
    EXPECT_TRUE(fs::exists("slozenky/s.txt"));
  }

  // The month rows held by another window: the error ends the import before anything is written.
  {
    TDsDbfTable holder;
    holder.SetDatabase(&db_);
    holder.SetTableName("JIDLO.DBF");
    // An exclusive open of the month table; the import throws instead of returning an error.
    holder.SetExclusive(true);
    holder.Open();
    EXPECT_THROW(Import("s.txt"), std::exception);
  }
  EXPECT_EQ(Paid(1).first, Kc(0));
  EXPECT_TRUE(fs::exists("slozenky/s.txt"));

  // A file chosen in pslo itself is processed and stays there.
  fs::rename("slozenky/s.txt", "pslo/s.txt");
  ASSERT_TRUE(ImportPostalFile(db_, folder_ / "pslo" / "s.txt", 2012, 2013).ok);
  EXPECT_EQ(Paid(1).first, Kc(52000));
  EXPECT_TRUE(fs::exists("pslo/s.txt"));
}

TEST_F(PostalPaymentsTest, FilesListedByTheStemFollowedByAnyExtension) {
  // An empty directory called sl_podslozka follows below: it matches "sl*" but is never listed,
  // since only files count.
  for (const char* name : {"SL1105.txt", "sl1106.TXT", "sl1107", "xsl1108.txt", "sl.a.b", "jine.dat"})
    WriteLines(folder_ / "slozenky" / name, {});
  fs::create_directory("slozenky/sl_podslozka");
  const struct {
    const char* stem;
    std::vector<std::string> names;
  } cases[] = {
      {"*", {"SL1105.txt", "jine.dat", "sl.a.b", "sl1106.TXT", "sl1107", "xsl1108.txt"}},
      {"sl*", {"SL1105.txt", "sl.a.b", "sl1106.TXT", "sl1107"}},
      {"sl110?", {"SL1105.txt", "sl1106.TXT", "sl1107"}},
      {"sl1107", {"sl1107"}},
      {"jine", {"jine.dat"}},
      {"nic", {}},
  };
  // Matching ignores case ("sl*" finds SL1105.txt) and wants the stem at the start of the name
  // ("xsl1108.txt" is left out). Names come in byte order, so upper case sorts first.
  for (const auto& c : cases) EXPECT_EQ(PostalFiles(folder_ / "slozenky", c.stem), c.names) << c.stem;
}

TEST_F(PostalPaymentsTest, SlipsPrintedThenPaidAtThePostOffice) {
  SetServingDays(10, 20);
  AddDiner({.id = 1, .jmeno = U("Novák Adam"), .ucet = "*"});
  // Two meal kinds with different rates; the slip written by the calculation must match the 520
  // paid.
  AddMonth({.id = 1, .kind = 1, .sazba = Kc(1500)});
  AddMonth({.id = 1, .kind = 2, .sazba = Kc(1100)});
  CalculationEnvironment env;
  env.pocetJidel = 2;
  CalculationRequest request;
  request.Rezim = rzSlozenky;
  request.VypMesic = 10;
  request.VypRok = 2012;
  Run(request, env);
  ASSERT_TRUE(PrepareSlips(db_, 10, 2012, FeedRun::Month).ok);

  WriteLines(folder_ / "slozenky" / "p.txt", {PaymentLine({.vs = "121010101", .amount = "520.00"})});
  ASSERT_TRUE(Import("p.txt").ok);
  EXPECT_EQ(Statuses(), (std::vector<std::string>{"ok"}));
  EXPECT_EQ(Paid(1), std::make_pair(Kc(52000), std::string("05.11.2012")));
  // The diner's name from the diner table replaces the payer's.
  EXPECT_EQ(ReadFeed()[0].S("JMENO"), U("Novák Adam"));
}

TEST_F(PostalPaymentsTest, WindowListsByTheSchoolsStemImportsTheSelectedFileAndPreviewsTheProtocol) {
  AddMonth({.id = 1});
  MakeSlips("SLO1210.dbf", {{.id = 1, .vs = "121010101", .kc = Kc(52000)}});
  {
    IniFile ini(SettingsFilePath());
    // The stem the window lists by, "sl*", so jine.txt is never shown.
    ini.WriteString("TFskola", "suiEdit8_Text", "sl*");
    ini.UpdateFile();
  }
  TFslozen window(db_, 2012, 2013);
  EXPECT_EQ(window.windowTitle(), QString::fromUtf8("Úhrada složenky"));
  window.DirectoryEdit1->setText(ToQString((folder_ / "slozenky").string()));

  // suiButton2 lists the files, suiButton1 imports the selected one.
  window.suiButton2Click();  // nothing there yet
  EXPECT_EQ(messages_.Texts(), (std::vector<std::string>{U("Soubor úhrad složenek nebyl nalezen!")}));
  window.suiButton1Click();
  EXPECT_EQ(messages_.Texts().back(), U("Nebyl označen soubor úhrad složenek!"));

  WriteLines(folder_ / "slozenky" / "sl02.txt", {PaymentLine({.vs = "121010101"})});
  // Written after sl02.txt, yet listed first: the list is sorted by name.
  WriteLines(folder_ / "slozenky" / "sl01.txt", {PaymentLine({.vs = "121010101", .amount = "x"})});
  WriteLines(folder_ / "slozenky" / "jine.txt", {});
  messages_.Clear();
  window.suiButton2Click();
  ASSERT_EQ(window.LMDListBox1->count(), 2);
  EXPECT_EQ(window.LMDListBox1->item(0)->text(), "sl01.txt");
  EXPECT_EQ(window.LMDListBox1->item(1)->text(), "sl02.txt");

  // A malformed file: the message, nothing written, and the next file can be processed at once.
  window.LMDListBox1->setCurrentRow(0);
  window.suiButton1Click();
  // One message, with the window's caption; the button stays enabled and the file stays where it
  // is.
  ASSERT_EQ(messages_.Texts().size(), 1u);
  EXPECT_EQ(messages_.Shown()[0].caption, U("Úhrada složenky"));
  EXPECT_TRUE(window.suiButton1->isEnabled());
  EXPECT_TRUE(fs::exists("slozenky/sl01.txt"));

  messages_.Clear();
  window.LMDListBox1->setCurrentRow(1);
  // TakePreview makes the report preview record what is printed into printed_ rather than showing
  // it.
  TakePreview();
  window.suiButton1Click();
  EXPECT_TRUE(messages_.Texts().empty());
  EXPECT_EQ(messages_.ModalWindows(), (std::vector<std::string>{"TReportPreview"}));
  // The first line printed names the protocol's template.
  EXPECT_EQ(printed_.substr(0, printed_.find('\n')), "zsloz.pts");
  // The moved file drops out of the list.
  EXPECT_EQ(window.LMDListBox1->count(), 0);
  EXPECT_TRUE(window.suiButton1->isEnabled());
  EXPECT_EQ(Paid(1).first, Kc(52000));
  EXPECT_TRUE(fs::exists("pslo/sl02.txt"));

  // Under "/ES" the protocol's template opens in the editor on the way out.
  CommandLine::Set({"/ES"});
  TFslozen designer(db_, 2012, 2013);
  designer.FormShow();
  // Under "/ES" the print button's text shows the switch, and clicking it opens the report editor
  // instead of the preview.
  EXPECT_EQ(designer.suiButton3->text(), "Tisk /ES");
  messages_.Clear();
  designer.suiButton3->click();
  EXPECT_EQ(messages_.ModalWindows(), (std::vector<std::string>{"TReportEditor"}));
}

}  // namespace
}  // namespace jidelna::billing_test

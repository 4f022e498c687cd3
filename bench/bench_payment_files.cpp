// The payment files of a billed month and the imports of the payments: the bank order files, the
// savings-bank file and the postal slips, each over the feed of its billing run (made untimed), and the bank
// statement and postal payment file that pay every order of the month, imported against the reference
// tables those runs left; and a month of the office's work, all of that after billing in every variant of
// payment, in one process.
#include <filesystem>
#include <fstream>

#include "bench/run_bench.h"
#include "billing/calculation/calculation.h"
#include "billing/imports/bank_statement.h"
#include "billing/imports/postal_payments.h"
#include "billing/payment_files/bank_orders.h"
#include "billing/payment_files/postal_slips.h"
#include "billing/payment_files/savings_bank.h"
#include "dbf/dataset/dataset_dbf.h"
#include "platform/codec.h"
#include "tools/lib/sample_school.h"

namespace jidelna {
namespace {

using T = CanteenTable;
namespace fs = std::filesystem;

// October is the billed month shared by billing, the reference table names and the payment files.
constexpr int kMonth = 10;

// Each call runs a full Calculation over the school's database for October of kBenchYear with
// three meals. The mode chooses the payment variant, and sporozirOn is passed as true only for the
// savings-bank variant.
void Bill(RunContext& c, int mode, bool sporozirOn = false) {
  CalculationRequest request;
  request.Rezim = static_cast<int16_t>(mode);
  request.VypMesic = kMonth;
  request.VypRok = kBenchYear;
  CalculationEnvironment env;
  env.pocetJidel = 3;
  env.sporozirOn = sporozirOn;
  Calculation(c.school.db, request, env).Run();
}

// Each folder is removed and then made again, so every run starts from an empty folder whatever
// earlier runs left behind.
void Folders(RunContext& c, std::initializer_list<const char*> names) {
  for (const char* name : names) {
    fs::remove_all(c.school.folder / name);
    fs::create_directories(c.school.folder / name);
  }
}

BankFileSettings BankSettings() {
  BankFileSettings s;
  // The name is converted from UTF-8 to cp1250 before it goes into the settings.
  s.schoolName = Utf8ToCp1250("Školní jídelna");
  s.schoolAccount = "19-2000145399/0800";
  return s;
}

void WriteBankOrders(RunContext& c) {
  // The feed is prepared before the files are written from it, and both calls take the same
  // settings.
  PrepareBankFeed(c.school.db, BankSettings());
  const BankFilesResult result =
      WriteBankFiles(c.school.db, BankSettings(), kMonth, kBenchYear, FeedRun::Month, "out", BenchToday());
  c.Check(result.ok, "no bank files: " + result.error);
}

// The rows of a reference table (the bank's or the slips') whose amount is to be paid: symbol and amount.
std::vector<std::pair<std::string, Money>> Orders(const fs::path& folder, const std::string& table) {
  // The database points at the folder passed in, such as "kb" or "slo", and not at the school's
  // data directory, because the reference tables are written there.
  TDsDatabase db;
  db.SetDatabaseName(folder.string());
  TDsDbfTable t;
  t.SetDatabase(&db);
  t.SetTableName(table);
  t.Open();
  std::vector<std::pair<std::string, Money>> orders;
  // Only rows with an amount above zero become orders; rows with zero or negative KC are skipped.
  for (t.First(); !t.Eof(); t.Next())
    if (const Money kc = t.FieldByName("KC").AsMoney(); kc > Money())
      orders.emplace_back(t.FieldByName("VS").AsString(), kc);
  return orders;
}

std::string Padded(std::string s, size_t width, char fill, bool right = true) {
  // With right set, the fill goes in front and the value is right-aligned; otherwise it is
  // appended. Longer values are cut to their first width characters. For example, Padded("123",
  // 16, '0') gives thirteen zeros followed by "123".
  if (s.size() < width) s.insert(right ? 0 : s.size(), width - s.size(), fill);
  return s.substr(0, width);
}

// A "075" record paying the symbol's amount, positions as the banks write them.
std::string StatementLine(const std::string& vs, Money amount) {
  // The fields are laid end to end and come to 128 characters: "075", two 16-digit accounts, a
  // 13-digit number, the amount in hellers in 12 digits (12345 hellers gives "000000012345"), then
  // "2" and the 10-digit symbol, followed by fixed codes, dates and the payer's name.
  return "075" + Padded("19-2000145399", 16, '0') + Padded("123", 16, '0') + Padded("1", 13, '0') +
         Padded(std::to_string(amount.Hellers()), 12, '0') + "2" + Padded(vs, 10, '0') + "00" + "0100" + "0558" +
         std::string(10, '0') + "051108" + "NOVAK ADAM          " + "0" + "0203" + "051108";
}

// A payment record "2" paying the symbol's amount, positions as the post office writes them.
std::string PostalLine(const std::string& vs, Money amount) {
  // The record is 127 spaces to start with; put takes 1-based positions, so the address at 93 with
  // width 35 ends exactly at 127.
  std::string line(127, ' ');
  auto put = [&line](size_t from, size_t width, const std::string& value, bool right) {
    line.replace(from - 1, width, Padded(value, width, ' ', right));
  };
  line[0] = '2';
  put(2, 6, "000001", false);
  put(8, 10, "05.11.2008", false);
  put(18, 5, "00000", false);
  // The amount is written as crowns, a dot and two-digit hellers, right-aligned in 11 places:
  // 12345 hellers gives "123.45" and 64005 gives "640.05".
  put(23, 11, std::to_string(amount.Hellers() / 100) + "." + Padded(std::to_string(amount.Hellers() % 100), 2, '0'),
      true);
  put(34, 4, "0001", false);
  put(38, 10, vs, false);
  put(48, 10, "0000000000", false);
  put(58, 35, "NOVAK ADAM", false);
  put(93, 35, "DLOUHA 5", false);
  return line;
}

void WriteLines(const fs::path& file, const std::vector<std::string>& lines) {
  std::ofstream out(file, std::ios::binary);
  // The stream is opened in binary mode, so each line ends in exactly "\r\n" on every platform.
  for (const std::string& line : lines) out << line << "\r\n";
}

// Both names are computed once at start-up for October's month run; they are shared by the runs
// that write the reference tables and the imports that read them.
const std::string kBankReference = ReferenceTableName(kMonth, kBenchYear, FeedRun::Month);
const std::string kSlipReference = SlipReferenceTableName(kMonth, kBenchYear, FeedRun::Month);

SavingsBankSettings SavingsSettings() {
  SavingsBankSettings settings;
  // This is the same account as the one in BankSettings, without its bank code.
  settings.collectionAccount = "19-2000145399";
  return settings;
}

// The statement paying every order of the month's bank file, and the postal file paying every slip.
void WritePaymentFiles(RunContext& c) {
  std::vector<std::string> statement, postal;
  // The bank symbols get a leading "0" before StatementLine pads them to 10 places; the postal
  // symbols go in as they are.
  for (const auto& [vs, kc] : Orders(c.school.folder / "kb", kBankReference)) statement.push_back(StatementLine("0" + vs, kc));
  for (const auto& [vs, kc] : Orders(c.school.folder / "slo", kSlipReference)) postal.push_back(PostalLine(vs, kc));
  // The "vypisy" and "slozenky" folders must already exist, because the stream does not create
  // them; the preparation's Folders call makes them.
  WriteLines(c.school.folder / "vypisy" / "vypis.gpc", statement);
  WriteLines(c.school.folder / "slozenky" / "s.txt", postal);
}

// A month of the office's work in one process: billing in the five variants of payment, each followed by its
// payment file, then the bank's statement and the post office's file of payments imported.
void MonthOfOfficeWork(RunContext& c) {
  // Each billing variant comes directly before the step that reads its feed. The cash and invoice
  // variants at the end are billed with no file following them.
  Bill(c, rzBanky);
  WriteBankOrders(c);
  Bill(c, rzSporoziro, true);
  PrepareSavingsBankFeed(c.school.db);
  const SavingsBankResult savings = MakeSavingsBankFile(c.school.db, SavingsSettings(), 2, "out", BenchToday());
  c.Check(savings.ok, "no savings-bank file: " + savings.error);
  Bill(c, rzSlozenky);
  const SlipsResult slips = PrepareSlips(c.school.db, kMonth, kBenchYear, FeedRun::Month);
  c.Check(slips.ok, "no slips: " + slips.error);
  Bill(c, rzHotove);
  Bill(c, rzFaktury);
  // The statement and postal file read here were written during preparation from the reference
  // tables of that earlier bank and slip run.
  const StatementImport statement =
      ImportStatement(c.school.db, c.school.folder / "vypisy" / "vypis.gpc", kBenchYear, kBenchYear + 1);
  c.Check(statement.ok && !statement.transactions.empty(), "statement not imported: " + statement.error);
  const PostalImport postal =
      ImportPostalFile(c.school.db, c.school.folder / "slozenky" / "s.txt", kBenchYear, kBenchYear + 1);
  c.Check(postal.ok && !postal.payments.empty(), "postal file not imported: " + postal.error);
}

// The lambda runs during static initialisation, so all six runs are registered before main calls
// RunBenchmarks.
const bool registered = [] {
  RegisterRun({.name = "PaymentFiles/Bank",
               .reads = {T::Disketa},
               .writes = {T::Jidlo, T::Disketa},
               .outputs = [](RunContext&) {
                 // Besides the Disketa table, the run's output includes the bank reference table
                 // it leaves in "kb".
                 return std::vector<fs::path>{fs::path("data20082009") / TableFileName(T::Disketa),
                                              fs::path("kb") / kBankReference};
               },
               .prepare = [](RunContext& c) {
                 Folders(c, {"kb", "out"});
                 // Billing in the bank variant happens untimed in preparation, so the run times
                 // only the feed and the file writing.
                 Bill(c, rzBanky);
               },
               .run = WriteBankOrders});

  RegisterRun({.name = "PaymentFiles/SavingsBank",
               .reads = {T::Disketa},
               .writes = {T::Jidlo, T::Disketa, T::Zaci},
               .outputs = WholeTables({T::Disketa}),
               .prepare = [](RunContext& c) {
                 Folders(c, {"out"});
                 // Diners get the accounts before billing, which is why Zaci is listed among the
                 // tables this run writes.
                 GiveSavingsDinersTenDigitAccounts(c.school.db);
                 Bill(c, rzSporoziro, true);
               },
               .run = [](RunContext& c) {
                 PrepareSavingsBankFeed(c.school.db);
                 const SavingsBankResult result =
                     MakeSavingsBankFile(c.school.db, SavingsSettings(), 2, "out", BenchToday());
                 // Success also needs at least one collection in the totals, not just a file.
                 c.Check(result.ok && result.totals.collections > 0, "no savings-bank file: " + result.error);
               }});

  RegisterRun({.name = "PaymentFiles/PostalSlips",
               .reads = {T::Disketa},
               .writes = {T::Jidlo, T::Disketa},
               .outputs = [](RunContext&) {
                 return std::vector<fs::path>{fs::path("data20082009") / TableFileName(T::Disketa),
                                              fs::path("slo") / kSlipReference};
               },
               .prepare = [](RunContext& c) {
                 Folders(c, {"slo"});
                 Bill(c, rzSlozenky);
               },
               .run = [](RunContext& c) {
                 const SlipsResult result = PrepareSlips(c.school.db, kMonth, kBenchYear, FeedRun::Month);
                 c.Check(result.ok && result.slips > 0, "no slips: " + result.error);
               }});

  RegisterRun({.name = "Imports/BankStatement",
               .reads = {T::Jidlo},
               .writes = {T::Jidlo, T::Disketa},
               .otherReads = [](RunContext&) { return std::vector<fs::path>{fs::path("kb") / kBankReference}; },
               .outputs = WholeTables({T::Disketa}),
               .prepare = [](RunContext& c) {
                 // Preparation bills the month, writes the bank orders and builds a statement that
                 // pays each of them, so the run times only the import.
                 Folders(c, {"kb", "out", "gpc", "vypisy"});
                 Bill(c, rzBanky);
                 WriteBankOrders(c);
                 std::vector<std::string> lines;
                 for (const auto& [vs, kc] : Orders(c.school.folder / "kb", kBankReference))
                   lines.push_back(StatementLine("0" + vs, kc));
                 WriteLines(c.school.folder / "vypisy" / "vypis.gpc", lines);
               },
               .run = [](RunContext& c) {
                 const StatementImport result =
                     ImportStatement(c.school.db, c.school.folder / "vypisy" / "vypis.gpc", kBenchYear, kBenchYear + 1);
                 c.Check(result.ok && !result.transactions.empty(), "statement not imported: " + result.error);
               }});

  RegisterRun({.name = "Imports/PostalPayments",
               .reads = {T::Jidlo},
               .writes = {T::Jidlo, T::Disketa},
               .otherReads = [](RunContext&) { return std::vector<fs::path>{fs::path("slo") / kSlipReference}; },
               .outputs = WholeTables({T::Disketa}),
               .prepare = [](RunContext& c) {
                 // The slip reference table is made untimed, and the postal file is built from it
                 // so that it pays every slip.
                 Folders(c, {"slo", "pslo", "slozenky"});
                 Bill(c, rzSlozenky);
                 PrepareSlips(c.school.db, kMonth, kBenchYear, FeedRun::Month);
                 std::vector<std::string> lines;
                 for (const auto& [vs, kc] : Orders(c.school.folder / "slo", kSlipReference))
                   lines.push_back(PostalLine(vs, kc));
                 WriteLines(c.school.folder / "slozenky" / "s.txt", lines);
               },
               .run = [](RunContext& c) {
                 const PostalImport result =
                     ImportPostalFile(c.school.db, c.school.folder / "slozenky" / "s.txt", kBenchYear, kBenchYear + 1);
                 c.Check(result.ok && !result.payments.empty(), "postal file not imported: " + result.error);
               }});

  // The payment files to import are the bank's and the post office's: made beforehand from the month's
  // reference tables, which the run then makes again alike.
  RegisterRun({.name = "MonthOfOfficeWork",
               .reads = {T::Jidlo, T::Zaci, T::Ceny, T::Dni},
               .writes = {T::Jidlo, T::Disketa, T::Zaci},
               .prepare = [](RunContext& c) {
                 Folders(c, {"kb", "out", "slo", "pslo", "gpc", "vypisy", "slozenky"});
                 GiveSavingsDinersTenDigitAccounts(c.school.db);
                 Bill(c, rzBanky);
                 WriteBankOrders(c);
                 Bill(c, rzSlozenky);
                 PrepareSlips(c.school.db, kMonth, kBenchYear, FeedRun::Month);
                 // WritePaymentFiles reads the "kb" and "slo" reference tables, so it must follow
                 // WriteBankOrders and PrepareSlips.
                 WritePaymentFiles(c);
               },
               .run = MonthOfOfficeWork});
  return true;
}();

}  // namespace
}  // namespace jidelna

// Parsing the arguments and running the registered runs is left to RunBenchmarks.
int main(int argc, char** argv) { return jidelna::RunBenchmarks(argc, argv); }

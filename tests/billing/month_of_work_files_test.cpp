// The files of an installation and of a month of the office's work hold the diners' data and the passwords:
// none of them may be open to other accounts of the computer, whatever the office's umask lets through.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <vector>

#include "app/maintenance/backup.h"
#include "app/terminal/terminal_exchange.h"
#include "billing/calculation/calculation.h"
#include "billing/imports/bank_statement.h"
#include "billing/payment_files/bank_orders.h"
#include "dbf/dataset/database.h"
#include "dbf/dataset/dataset_dbf.h"
#include "platform/clock.h"
#include "platform/codec.h"
#include "platform/pause.h"
#include "platform/progress.h"
#include "platform/qt/scripted_messages.h"
#include "platform/text_files.h"
#include "tests/billing/imports/payment_import_fixture.h"
#include "tools/lib/installation.h"
#include "tools/lib/sample_school.h"

namespace jidelna::billing_test {
namespace {

// The terminal program's part, played on the pauses of the exchange: it takes each request, keeps the
// records it is sent and answers a read with them.
struct TerminalStandIn {
  fs::path dir;
  std::vector<std::string> records;

  void operator()(int) {
    const fs::path request = dir / "Request.cfg";
    const std::optional<std::vector<std::string>> lines = LoadTextLines(request);
    if (!lines) return;
    fs::remove(request);
    std::vector<std::string> output;
    for (const std::string& line : *lines) {
      if (line.rfind("Q", 0) == 0) records.push_back(line);
      if (line == "Y") output = records;
    }
    if (!output.empty()) WriteTextLines(dir / "Output.txt", output);
    WriteTextLines(dir / "tavmos.sta", {std::to_string(lines->size()) + "," + std::to_string(output.size()) + ",OK"});
  }
};

class MonthOfWorkFilesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The common office umask, which leaves the group and other accounts reading what is created openly.
    previousUmask_ = ::umask(022);
    previous_ = fs::current_path();
    folder_ = fs::temp_directory_path() / ("jidelna-month-" + std::to_string(::getpid()));
    fs::remove_all(folder_);
    SampleSchoolOptions options;
    options.diners = 40;
    MakeSampleInstallation(folder_, options);
    fs::current_path(folder_);
  }
  void TearDown() override {
    fs::current_path(previous_);
    fs::remove_all(folder_);
    ::umask(previousUmask_);
  }

  fs::path folder_, previous_;
  mode_t previousUmask_ = 0;
  ScriptedMessages messages_;
};

TEST_F(MonthOfWorkFilesTest, NoFileIsOpenToOtherAccounts) {
  TDsDatabase year;
  year.SetDatabaseName("data20082009");

  // Billing of October and its bank file.
  CalculationRequest request;
  request.Rezim = rzBanky;
  request.VypMesic = 10;
  request.VypRok = 2008;
  Calculation(year, request, ReadCalculationEnvironment(1, true, false)).Run();
  const BankFileSettings bank = ReadBankFileSettings();
  PrepareBankFeed(year, bank);
  fs::create_directory("banka");
  const BankFilesResult orders = WriteBankFiles(year, bank, 10, 2008, FeedRun::Month, "banka", EncodeDate(2008, 10, 31));
  ASSERT_TRUE(orders.ok) << Cp1250ToUtf8(orders.error);

  // The bank's statement paying the first order of the file.
  std::string vs;
  int64_t hellers = 0;
  {
    TDsDatabase kb;
    kb.SetDatabaseName("kb");
    TDsDbfTable reference;
    reference.SetDatabase(&kb);
    reference.SetTableName("KB0810.dbf");
    reference.Open();
    for (reference.First(); !reference.Eof() && hellers <= 0; reference.Next()) {
      vs = reference.FieldByName("VS").AsString();
      hellers = reference.FieldByName("KC").AsMoney().Hellers();
    }
  }
  ASSERT_GT(hellers, 0);
  fs::create_directory("vypisy");
  ASSERT_TRUE(WriteTextLines("vypisy/vypis.gpc", {"0740000019200014539900000000000000000000000000000000000000000000",
                                                 Line075({.vs10 = "0" + vs, .hellers = hellers})}));
  const StatementImport statement = ImportStatement(year, "vypisy/vypis.gpc", 2008, 2009);
  ASSERT_TRUE(statement.ok) << Cp1250ToUtf8(statement.error);

  // A full send to the terminals and the receive of their orders, in the year they work in.
  {
    FixedClock clock(EncodeDateTime(2014, 1, 15, 8, 0, 0));
    RecordedPauses pauses;
    TerminalStandIn terminal{folder_ / kSampleTerminalFolder, {}};
    pauses.OnPause([&terminal](int ms) { terminal(ms); });
    TDsDatabase terminalYear;
    terminalYear.SetDatabaseName("data20132014");
    RecordedProgress progress;
    TerminalExchange exchange(terminalYear, std::string(kSampleTerminalFolder) + "\\", 2013, progress);
    ASSERT_TRUE(exchange.Odeslani());
    ASSERT_TRUE(exchange.Prijem(TerminalExchange::kFullReceive));
  }

  fs::create_directory("zaloha");
  const BackupResult backup = ZalohujData("zaloha", "data20082009\\", EncodeDate(2008, 10, 31));
  ASSERT_TRUE(backup.ok) << Cp1250ToUtf8(backup.error);

  int files = 0;
  for (const fs::directory_entry& entry : fs::recursive_directory_iterator(folder_)) {
    if (!entry.is_regular_file()) continue;
    ++files;
    const fs::perms perms = entry.status().permissions();
    EXPECT_EQ(perms & fs::perms::others_all, fs::perms::none)
        << entry.path() << " is 0" << std::oct << static_cast<unsigned>(perms);
  }
  EXPECT_GT(files, 50);  // tables, templates, reference tables, bank files, logs, marker, copies, archive
}

}  // namespace
}  // namespace jidelna::billing_test

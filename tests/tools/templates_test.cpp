// The report templates of the installation over the sample school, printed to PDF through print_report's
// library as the program prints them: every one shows its title and Czech captions, never a raw field name,
// and stays on its page; the totals of the billing runs, portion counts, VAT report and non-payers equal the
// sums of the feed; the postal slips carry the amount in figures and words and the symbol at their places.
// The school's settings hold long values (a 98-character official name, a 50-character street, the longest
// town name) and some diners fill their name, street and town to the stored 30 characters: every word of
// them prints whole, and every page of a list carries the date and its page number. The totals of a
// 10,000-diner school year (the largest sums put into the feed's first row) print whole, never as "#".
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "app/orders/permanent_cancellations.h"
#include "app/settings/ini_file.h"
#include "app/settings/tables.h"
#include "billing/calculation/amount_words.h"
#include "billing/calculation/calculation.h"
#include "billing/calculation/feed_row.h"
#include "billing/imports/bank_statement.h"
#include "billing/imports/postal_payments.h"
#include "billing/payment_files/bank_orders.h"
#include "billing/payment_files/postal_slips.h"
#include "dbf/dataset/database.h"
#include "dbf/dataset/dataset_dbf.h"
#include "platform/clock.h"
#include "platform/codec.h"
#include "platform/progress.h"
#include "platform/qt/scripted_messages.h"
#include "platform/report/report.h"
#include "platform/report/report_layout.h"
#include "platform/report/report_template.h"
#include "platform/sql_memtable.h"
#include "tools/lib/installation.h"
#include "tools/lib/print_report.h"
#include "tools/lib/sample_school.h"

namespace jidelna {
namespace {

namespace fs = std::filesystem;

std::string U(const char* utf8) { return Utf8ToCp1250(utf8); }

std::string Run(const std::string& command) {
  std::string out;
  if (FILE* pipe = ::popen(command.c_str(), "r")) {
    char buffer[4096];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, n);
    ::pclose(pipe);
  }
  return out;
}

std::string PdfText(const fs::path& pdf) { return Run("pdftotext -layout '" + pdf.string() + "' - 2>/dev/null"); }

// The words of the PDF that pdftotext finds outside their page (or an empty list).
std::vector<std::string> WordsOutsideThePage(const fs::path& pdf, int& words) {
  const std::string html = Run("pdftotext -bbox '" + pdf.string() + "' - 2>/dev/null");
  static const std::regex page(R"re(<page width="([0-9.]+)" height="([0-9.]+)">)re");
  static const std::regex word(
      R"re(<word xMin="(-?[0-9.]+)" yMin="(-?[0-9.]+)" xMax="(-?[0-9.]+)" yMax="(-?[0-9.]+)">([^<]*)</word>)re");
  std::vector<std::string> outside;
  double width = 0, height = 0;
  words = 0;
  std::istringstream in(html);
  std::string line;
  while (std::getline(in, line)) {
    std::smatch m;
    if (std::regex_search(line, m, page)) {
      width = std::stod(m[1]);
      height = std::stod(m[2]);
    } else if (std::regex_search(line, m, word)) {
      ++words;
      if (std::stod(m[1]) < 0 || std::stod(m[2]) < 0 || std::stod(m[3]) > width + 0.5 || std::stod(m[4]) > height + 0.5)
        outside.push_back(m[5]);
    }
  }
  return outside;
}

bool HasWord(const std::string& text, const std::string& word) {
  for (size_t at = text.find(word); at != std::string::npos; at = text.find(word, at + 1)) {
    auto edge = [&](size_t i) { return i >= text.size() || !(std::isalnum(static_cast<unsigned char>(text[i])) || text[i] == '_'); };
    if ((at == 0 || edge(at - 1)) && edge(at + word.size())) return true;
  }
  return false;
}

// A text with its no-break spaces as the plain blanks pdftotext gives for them.
std::string Spaced(std::string text) {
  for (size_t at = text.find("\u00A0"); at != std::string::npos; at = text.find("\u00A0", at)) text.replace(at, 2, " ");
  return text;
}

// The last line of the text that starts with "Celkem" (the grand total), split at blanks.
std::vector<std::string> TotalLine(const std::string& text) {
  std::vector<std::string> tokens;
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream words(line);
    std::string first;
    if (!(words >> first) || first != "Celkem") continue;
    tokens.clear();
    for (std::string w; words >> w;) tokens.push_back(w);
  }
  return tokens;
}

// The longest values of the school's settings the prints are made for, and diners' fields at their width.
const char* const kSchoolName = "Základní škola a mateřská škola Tomáše Garrigue Masaryka Valašské Meziříčí, příspěvková organizace";
const char* const kSchoolStreet = "Náměstí Svatopluka Čecha a Kapitána Jaroše 1000/7a";
const char* const kSchoolTown = "Brandýs nad Labem-Stará Boleslav";
const char* const kSchoolAccount = "123456-1234567890/0800";
const char* const kBankName = "Česká spořitelna, a.s., pobočka Valašské Meziříčí";
const char* const kDinerName = "Vondráčková-Procházková Renata";
const char* const kDinerStreet = "Nábřeží Kapitána Jaroše 1000/7";
const char* const kDinerTown = "Kamenice nad Lipou-Vodná Lhota";

// The words of a text, split at blanks.
std::vector<std::string> Words(const std::string& text) {
  std::vector<std::string> words;
  std::istringstream in(text);
  for (std::string w; in >> w;) words.push_back(w);
  return words;
}

// The largest totals of a school of 10,000 diners: in a year below a thousand million crowns, in a month
// below a hundred million, ten million portions; the days cancelled on one weekday of a month, at most five
// a diner and meal kind: 250,000.
const Money kLargestYearAmount = Money::Parse("999999999.99");
const Money kLargestMonthAmount = Money::Parse("99999999.99");
const int64_t kLargestCount = 9999999;
const int64_t kLargestWeekdayCount = 250000;
// What one record's price field (CENA1..CENA7, N 8.2) holds.
const Money kPriceFieldMost = Money::Parse("99999.99");

// The grand-total line after "Celkem", its words one blank apart and a blank at either end.
std::string TotalLineText(const std::string& text) {
  std::string line = " ";
  for (const std::string& word : TotalLine(Spaced(text))) line += word + " ";
  return line;
}

// Changes the working directory to the installation folder for a while, as the program runs there.
class InFolder {
 public:
  explicit InFolder(const fs::path& folder) : previous_(fs::current_path()) { fs::current_path(folder); }
  ~InFolder() { fs::current_path(previous_); }

 private:
  fs::path previous_;
};

// Writes `value` into `line` at 1-based column `from`, `width` characters wide.
void PutAt(std::string& line, size_t from, size_t width, const std::string& value, bool right = false) {
  if (line.size() < from - 1 + width) line.resize(from - 1 + width, ' ');
  std::string field = value.substr(0, width);
  field = right ? std::string(width - field.size(), ' ') + field : field + std::string(width - field.size(), ' ');
  line.replace(from - 1, width, field);
}

class TemplatesTest : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    folder_ = fs::temp_directory_path() / ("jidelna-templates-" + std::to_string(::getpid()));
    fs::remove_all(folder_);
    MakeInstallation(folder_);
    SampleSchoolOptions options;
    options.diners = 200;
    options.mealKinds = 2;
    WriteSampleSettings(folder_, options);
    {
      IniFile ini((folder_ / "jidelna.ini").string());
      const std::pair<const char*, const char*> school[] = {
          {"suiEdit1_Text", kSchoolName}, {"suiEdit2_Text", kSchoolStreet},   {"suiEdit3_Text", "250 01"},
          {"suiEdit4_Text", kSchoolTown}, {"suiEdit5_Text", kSchoolAccount}, {"suiEdit6_Text", kBankName}};
      for (const auto& [key, value] : school) ini.WriteString("TFskola", key, U(value));
      ini.UpdateFile();
    }
    FillSampleSchool(folder_ / "data20082009", options);
    // Every seventh diner, the card's diner among them, fills name, street and town to their width.
    TDsDatabase db;
    db.SetDatabaseName((folder_ / "data20082009").string());
    TDsDbfTable zaci;
    zaci.SetDatabase(&db);
    zaci.SetTableName(TableFileName(CanteenTable::Zaci));
    zaci.Open();
    for (zaci.First(); !zaci.Eof(); zaci.Next()) {
      if (zaci.FieldByName("ID").AsInteger() % 7 != 5) continue;
      zaci.Edit();
      zaci.FieldByName("JMENO").SetAsString(U(kDinerName));
      zaci.FieldByName("ULICE").SetAsString(U(kDinerStreet));
      zaci.FieldByName("MESTO").SetAsString(U(kDinerTown));
      if (zaci.FieldByName("ID").AsInteger() == 12) {  // pays from a savings-bank account
        zaci.FieldByName("UCET").SetAsString("1715110411");
        zaci.FieldByName("KOD_BANKY").SetAsString("0800");
      }
      zaci.Post();
    }
    zaci.Close();
  }
  static void TearDownTestSuite() { fs::remove_all(folder_); }

  void SetUp() override { database_.SetDatabaseName((folder_ / "data20082009").string()); }

  static fs::path Pdf(const std::string& templateName) {
    return folder_ / fs::path(templateName).replace_extension(".pdf");
  }

  PrintReportResult Print(PrintReportOptions options) {
    options.folder = folder_;
    options.pdf = Pdf(options.templateName);
    return PrintReport(options);
  }

  void Calculate(int mode, int month) {
    InFolder in(folder_);
    CalculationRequest request;
    request.Rezim = static_cast<int16_t>(mode);
    request.VypMesic = static_cast<int16_t>(month);
    request.VypRok = static_cast<int16_t>(YearOfMonth(month, 2008));
    Calculation run(database_, request, ReadCalculationEnvironment(2, true, false));
    run.Run();
  }

  void Configure(TDsDbfTable& t, CanteenTable table) {
    t.SetDatabase(&database_);
    t.SetTableName(TableFileName(table));
  }

  // The sums of the feed's fields as the report's summed columns write them: amounts with a decimal comma
  // (and thousands separators in the amount format), counts whole.
  std::map<std::string, std::string> FeedSums(const std::vector<std::string>& fields, const ReportTemplate& report) {
    TDsDbfTable feed;
    Configure(feed, CanteenTable::Disketa);
    feed.Open();
    std::map<std::string, Money> sums;
    for (feed.First(); !feed.Eof(); feed.Next())
      for (const std::string& f : fields)
        if (!feed.FieldByName(f).IsNull()) sums[f] += feed.FieldByName(f).AsMoney();
    feed.Close();
    std::map<std::string, std::string> texts;
    for (const std::string& f : fields) texts[f] = TotalText(sums[f], SummedFormat(report, f));
    return texts;
  }

  static ReportFormat SummedFormat(const ReportTemplate& report, const std::string& field) {
    for (const ReportColumn& c : report.columns)
      if (c.sum && c.field == field) return c.format;
    ADD_FAILURE() << field << " is not summed";
    return ReportFormat::Money;
  }

  // A total as the PDF's text shows it.
  static std::string TotalText(Money sum, ReportFormat format) {
    if (format == ReportFormat::Integer) return std::to_string(sum.Crowns());
    return Cp1250ToUtf8(sum.ToString(',', format == ReportFormat::Amount ? '\xA0' : '\0'));
  }

  // Puts the largest totals of a 10,000-diner school (of its year or of a month) into the feed: the records
  // from the first on take what the total lacks, each as much as its field holds (all of it but in the
  // price fields). Returns the totals as the PDF shows them, by field.
  std::map<std::string, std::string> LargestTotals(const ReportTemplate& report, bool year) {
    TDsDbfTable feed;
    Configure(feed, CanteenTable::Disketa);
    feed.Open();
    std::map<std::string, ReportFormat> formats;
    std::map<std::string, Money> lacking;
    for (const ReportColumn& c : report.columns) {
      if (!c.sum) continue;
      const bool price = c.field.rfind("CENA", 0) == 0;
      formats[c.field] = c.format;
      lacking[c.field] = c.format != ReportFormat::Integer ? (year ? kLargestYearAmount : kLargestMonthAmount)
                                                           : Money::FromCrowns(price ? kLargestWeekdayCount : kLargestCount);
    }
    for (feed.First(); !feed.Eof(); feed.Next())
      for (auto& [field, rest] : lacking)
        if (!feed.FieldByName(field).IsNull()) rest -= feed.FieldByName(field).AsMoney();
    for (feed.First(); !feed.Eof(); feed.Next()) {
      feed.Edit();
      for (auto& [field, rest] : lacking) {
        TField& f = feed.FieldByName(field);
        const Money now = f.IsNull() ? Money() : f.AsMoney();
        Money most = field.rfind("CENA", 0) == 0 ? kPriceFieldMost - now : rest;
        if (formats[field] == ReportFormat::Integer) most = Money::FromCrowns(most.Crowns());
        const Money add = std::min(rest, most);
        f.SetAsMoney(now + add);
        rest -= add;
      }
      feed.Post();
    }
    std::map<std::string, std::string> texts;
    for (const auto& [field, format] : formats) {
      Money total;
      for (feed.First(); !feed.Eof(); feed.Next())
        if (!feed.FieldByName(field).IsNull()) total += feed.FieldByName(field).AsMoney();
      texts[field] = TotalText(total, format);
    }
    feed.Close();
    return texts;
  }

  // Every word of the value is in the text whole: none is cut at a column's or a room's edge.
  static void ExpectWhole(const std::string& text, const char* value) {
    for (const std::string& word : Words(value)) EXPECT_TRUE(HasWord(text, word)) << word << " of " << value;
  }

 public:
  // ZMENY.DBF rows of diner 5, for the history print.
  void ChangeLog() {
    TDsDbfTable zmeny;
    Configure(zmeny, CanteenTable::Zmeny);
    zmeny.Open();
    const char* const rows[][4] = {{"1", "1", "0", "x"}, {"1", "0", "2", "i"}, {"2", "1", "0", "t"}};
    for (int i = 0; i < 3; ++i) {
      zmeny.Append();
      zmeny.FieldByName("ID").SetAsInteger(5);
      zmeny.FieldByName("DATUM").SetAsDateTime(EncodeDate(2008, 10, 6 + i));
      zmeny.FieldByName("JIDLO").SetAsString(rows[i][0]);
      zmeny.FieldByName("OBJ_P").SetAsString(rows[i][1]);
      zmeny.FieldByName("OBJ_N").SetAsString(rows[i][2]);
      zmeny.FieldByName("DATCAS").SetAsString("0" + std::to_string(3 + i) + ".10.2008 07:1" + std::to_string(i));
      zmeny.FieldByName("ODKUD").SetAsString(rows[i][3]);
      zmeny.Post();
    }
    zmeny.Close();
  }

  // The permanent cancellations of November written, which leaves their report rows in the feed.
  void PermanentCancellations() {
    InFolder in(folder_);
    TDsDbfTable neprit, jidlo, svatky, zaci, disketa;
    Configure(neprit, CanteenTable::Neprit);
    Configure(jidlo, CanteenTable::Jidlo);
    Configure(svatky, CanteenTable::Svatky);
    Configure(zaci, CanteenTable::Zaci);
    Configure(disketa, CanteenTable::Disketa);
    for (TDsDbfTable* t : {&neprit, &jidlo, &svatky, &disketa}) t->SetExclusive(true);
    SqlMemTable scratch;
    SqlMemQuery query(scratch);
    const PermanentResult result = ApplyPermanentCancellations({neprit, jidlo, svatky, zaci, disketa}, 11, 2008,
                                                               scratch, query, NoProgress());
    ASSERT_GT(result.reportRows, 0);
  }

  // A postal payment file for the first three slips of October (the second paid short), imported.
  void PostalPayments() {
    Calculate(rzSlozenky, 10);
    InFolder in(folder_);
    ASSERT_TRUE(PrepareSlips(database_, 10, 2008, FeedRun::Month).ok);
    TDsDbfTable feed;
    Configure(feed, CanteenTable::Disketa);
    feed.Open();
    std::ofstream file(folder_ / "slozenky.txt", std::ios::binary);
    file << "1 hlavicka\r\n";
    for (int i = 0; i < 3 && !feed.Eof(); ++i, feed.Next()) {
      Money amount = feed.FieldByName("KC").AsMoney();
      if (i == 1) amount -= Money::FromCrowns(20);
      std::string line = "2";
      PutAt(line, 8, 10, "16.10.2008");
      PutAt(line, 23, 11, amount.ToString('.'), true);
      PutAt(line, 38, 10, feed.FieldByName("VS").AsString());
      PutAt(line, 58, 35, feed.FieldByName("JMENO").AsString());
      PutAt(line, 93, 35, feed.FieldByName("ULICE").AsString());
      file << line << "\r\n";
    }
    feed.Close();
    file.close();
    const PostalImport import = ImportPostalFile(database_, folder_ / "slozenky.txt", 2008, 2009);
    ASSERT_TRUE(import.ok) << Cp1250ToUtf8(import.error);
  }

  // The bank file of October made, and a statement paying the first three orders (one of them short).
  void BankStatement() {
    Calculate(rzBanky, 10);
    InFolder in(folder_);
    const BankFileSettings settings = ReadBankFileSettings();
    PrepareBankFeed(database_, settings);
    fs::create_directories(folder_ / "banka");
    ASSERT_TRUE(WriteBankFiles(database_, settings, 10, 2008, FeedRun::Month, (folder_ / "banka").string(), EncodeDate(2008, 10, 2)).ok);
    TDsDbfTable feed;
    Configure(feed, CanteenTable::Disketa);
    feed.Open();
    std::ofstream file(folder_ / "vypis.gpc", std::ios::binary);
    file << "0740000001234567890SKOLA\r\n";
    for (int i = 0; i < 3 && !feed.Eof(); ++i, feed.Next()) {
      int64_t hellers = feed.FieldByName("KC").AsMoney().Hellers() - (i == 2 ? 1000 : 0);
      std::string line = "075";
      PutAt(line, 20, 16, feed.FieldByName("UCET").AsString());
      std::string amount = std::to_string(hellers);
      PutAt(line, 49, 12, std::string(12 - amount.size(), '0') + amount);
      PutAt(line, 61, 1, "2");
      PutAt(line, 62, 10, "0" + feed.FieldByName("VS").AsString());
      PutAt(line, 74, 4, feed.FieldByName("KOD_BANKY").AsString());
      PutAt(line, 78, 4, "0558");
      PutAt(line, 82, 10, "0000000000");
      PutAt(line, 123, 6, "171008");
      file << line << "\r\n";
    }
    feed.Close();
    file.close();
    const StatementImport import = ImportStatement(database_, folder_ / "vypis.gpc", 2008, 2009);
    ASSERT_TRUE(import.ok) << Cp1250ToUtf8(import.error);
  }

 protected:
  static fs::path folder_;
  ScriptedMessages messages_;
  TDsDatabase database_;
};

fs::path TemplatesTest::folder_;

struct TemplateCase {
  const char* name;
  std::function<void(PrintReportOptions&)> options;
  std::vector<std::string> totals;  // fields whose sums the grand total shows
  std::function<void(TemplatesTest*)> prepare = nullptr;
  std::vector<std::string> shows = {};  // texts the print holds (UTF-8)
};

PrintReportOptions* Mode(PrintReportOptions& o, int mode, int month = 10) {
  o.mode = mode;
  o.month = month;
  return &o;
}

const std::vector<std::string> kBillTotals = {"ODHLASEK", "POCET", "KCPOCET", "PZAL", "JR_ZALOHA", "KC"};
const std::vector<std::string> kSumTotals = {"CELKEM", "KCCELKEM", "ODHLASEK", "KCODHLASEK", "POCET", "KCPOCET", "KC"};
const std::vector<std::string> kCountTotals = {"CELKEM", "ODHLASEK", "POCET", "OBJ1", "OBJ2", "OBJ3",
                                               "VYD1",   "VYD2",     "VYD3",  "KCPOCET"};
const std::vector<std::string> kVatTotals = {"DNI0", "DNI9", "DNI19", "ZAKL0", "ZAKL9", "DAN9", "ZAKL19", "DAN19", "KCPOCET"};

std::vector<TemplateCase> Cases() {
  std::vector<TemplateCase> cases;
  auto sum = [](const char* name, int divide, std::vector<std::string> totals) {
    return TemplateCase{name, [divide](PrintReportOptions& o) { Mode(o, rzSumarne)->divide = divide; }, totals};
  };
  std::vector<std::string> withDeposits = kSumTotals;
  withDeposits.push_back("PZAL");
  cases.push_back(sum("vysumskup.pts", 0, kSumTotals));
  cases.push_back(sum("vysumsk2.pts", 0, withDeposits));
  cases.push_back(sum("vysumtypp.pts", 1, kSumTotals));
  cases.push_back(sum("vysumty2.pts", 1, withDeposits));
  const struct { const char* stem; int mode; int sort; } bills[] = {
      {"vysporotr", rzSporoziro, 0}, {"vysporoucet", rzSporoziro, 1}, {"vyslozenky", rzSlozenky, 0},
      {"vyhotove", rzHotove, 0},     {"vybankytr", rzBanky, 0},       {"vybankyuc", rzBanky, 1},
      {"vyfaktura", rzFaktury, 0}};
  static std::vector<std::string> names;  // the strings the cases point to
  names.clear();
  for (const auto& b : bills)
    for (const char* suffix : {"", "2"}) names.push_back(std::string(b.stem) + suffix + ".pts");
  size_t n = 0;
  for (const auto& b : bills)
    for (int totals = 0; totals < 2; ++totals) {
      const int mode = b.mode, sort = b.sort;
      cases.push_back({names[n++].c_str(), [mode, sort](PrintReportOptions& o) { Mode(o, mode)->sort = sort; }, kBillTotals});
    }
  cases.push_back({"dph1.pts", [](auto& o) { Mode(o, rzDph)->classes = "6A"; }, kVatTotals});
  cases.push_back({"dph2.pts", [](auto& o) { Mode(o, rzDph); }, kVatTotals});
  cases.push_back({"ostace1.pts", [](auto& o) { Mode(o, rzOstatniCeny)->classes = "1A,2A"; }, {}});
  cases.push_back({"ostace2.pts", [](auto& o) { Mode(o, rzOstatniCeny); }, {}});
  const char* const portions[] = {"pocp1.pts", "pocp1t.pts", "pocp2.pts", "pocp3.pts", "pocp4.pts"};
  for (int g = 0; g < 5; ++g)
    cases.push_back({portions[g],
                     [g](PrintReportOptions& o) {
                       o.mode = rzPorceSkupiny + g;
                       o.from = EncodeDate(2008, 10, 6);
                       o.to = EncodeDate(2008, 10, 10);
                     },
                     kCountTotals});
  cases.push_back({"vypnepla.pts", [](auto& o) { Mode(o, rzNeplatici, 12); }, {"CASTKA", "UHRAZENO"}});
  cases.push_back({"sez1.pts", [](auto& o) { Mode(o, rzSeznamTridy)->classes = "1A"; }, {}});
  cases.push_back({"sez2.pts", [](auto& o) { Mode(o, rzSeznamZaku); }, {}});
  cases.push_back({"sez3.pts", [](auto& o) { Mode(o, rzSeznamZaku); }, {}});
  cases.push_back({"sez4.pts", [](auto& o) { Mode(o, rzSeznamZaku); }, {}});
  cases.push_back({"trvaleos.pts", [](auto& o) { o.feed = "permanent-list"; }, {}});
  cases.push_back({"prehled.pts", [](auto& o) { Mode(o, rzPrehledTridy)->classes = "1A"; }, {}});
  // the payment type by its name, the account of a bank payer as account/bank code, none for cash
  cases.push_back({"kartaz.pts", [](auto& o) { o.mode = rzKarta, o.dinerId = 5; }, {}, nullptr, {"typ platby hotově"}});
  cases.push_back({"kartaz.pts", [](auto& o) { o.mode = rzKarta, o.dinerId = 12; }, {}, nullptr,
                   {"typ platby sporožiro", "Účet 1715110411/0800"}});
  cases.push_back({"kartazh.pts",
                   [](auto& o) {
                     o.table = "ZMENY.DBF", o.filter = "id=5";
                     o.parameters = {U("Veselá Jana"), "1A"};
                   },
                   {}, [](TemplatesTest* t) { t->ChangeLog(); }});
  for (const char* slip : {"tisl.pts", "tisl2.pts", "tisl3.pts"})
    cases.push_back({slip, [](auto& o) { Mode(o, rzSlozenky)->feed = "slips"; }, {}});
  cases.push_back({"pruvo.pts", [](auto& o) { Mode(o, rzSporoziro)->feed = "savings-bank"; }, {}});
  cases.push_back({"trvaleo.pts", [](auto& o) { o.parameters = {"11", "2008"}; }, {},
                   [](TemplatesTest* t) { t->PermanentCancellations(); }});
  cases.push_back({"zbanky.pts", [](auto& o) { o.parameters = {"3"}; }, {},
                   [](TemplatesTest* t) { t->BankStatement(); }, {"17.10.2008", "Počet plateb: 3."}});
  cases.push_back({"zsloz.pts", [](auto&) {}, {}, [](TemplatesTest* t) { t->PostalPayments(); }});
  return cases;
}

TEST_F(TemplatesTest, EveryTemplatePrintsItsTitleCzechCaptionsAndTotalsWithinItsPage) {
  std::vector<std::string> raw;  // field names that must never show as captions
  for (int f = 0; f < kFeedFieldCount; ++f) raw.push_back(FeedFieldName(static_cast<Feed>(f)));
  for (const char* name : {"NEPRIT1", "NEPRIT7", "OBJ_P", "OBJ_N", "DATCAS", "ODKUD"}) raw.push_back(name);
  std::erase_if(raw, [](const std::string& name) { return name == "VS" || name == "DPH"; });  // Czech words too

  std::set<std::string> covered;
  for (const TemplateCase& c : Cases()) {
    SCOPED_TRACE(c.name);
    covered.insert(c.name);
    if (c.prepare) c.prepare(this);
    if (HasFatalFailure()) return;
    PrintReportOptions options;
    options.templateName = c.name;
    c.options(options);
    const PrintReportResult result = Print(options);
    ASSERT_TRUE(result.ok) << (result.errors.empty() ? "" : result.errors.front());
    EXPECT_TRUE(result.warnings.empty()) << result.warnings.front();  // nothing cut, no calculation warning
    const std::string text = PdfText(Pdf(c.name));

    const TemplateParseResult parsed = ParseReportTemplate(InstallationTemplateText(c.name), c.name);
    ASSERT_TRUE(parsed.report);
    const ReportTemplate& report = *parsed.report;
    EXPECT_NE(text.find(Cp1250ToUtf8(report.title)), std::string::npos) << "title " << Cp1250ToUtf8(report.title);
    // The school from the settings, and its address and account where the template prints them, whole.
    ExpectWhole(text, kSchoolName);
    const std::string source = Cp1250ToUtf8(InstallationTemplateText(c.name));
    if (source.find("{#SCHOOLADDRESS}") != std::string::npos) ExpectWhole(text, kSchoolStreet);
    if (source.find("{#SCHOOLTOWN}") != std::string::npos) ExpectWhole(text, kSchoolTown);
    if (source.find("{#SCHOOLACCOUNT}") != std::string::npos) ExpectWhole(text, kSchoolAccount);
    // A diner's name, street and town at their stored width print whole wherever they print.
    for (const char* value : {kDinerName, kDinerStreet, kDinerTown})
      if (HasWord(text, Words(value).front())) ExpectWhole(text, value);
    if (!report.form) {  // every page: the date it was printed and which page of how many
      std::vector<std::string> pages;
      std::istringstream in(text);
      for (std::string page; std::getline(in, page, '\f');) pages.push_back(page);
      ASSERT_GE(pages.size(), static_cast<size_t>(result.pages));
      for (int p = 1; p <= result.pages; ++p) {
        EXPECT_NE(pages[p - 1].find("Vytištěno " + FormatDate(Today())), std::string::npos) << "page " << p;
        EXPECT_NE(pages[p - 1].find("strana " + std::to_string(p) + " z " + std::to_string(result.pages)),
                  std::string::npos) << "page " << p;
      }
    }
    EXPECT_EQ(text.find('#'), std::string::npos);  // no number too wide for its column
    for (const std::string& shown : c.shows) EXPECT_NE(text.find(shown), std::string::npos) << shown;
    for (const ReportColumn& column : report.columns) {
      std::string caption = Cp1250ToUtf8(column.caption);
      int line = 0;
      if (std::sscanf(caption.c_str(), "{#P%d}", &line) == 1) {  // the parameter line the program passes
        ASSERT_LE(static_cast<size_t>(line), result.parameters.size());
        caption = Cp1250ToUtf8(result.parameters[static_cast<size_t>(line) - 1]);
      }
      ExpectWhole(text, caption.c_str());  // a caption of several words may stand on two lines
      EXPECT_NE(caption, column.field);
    }
    for (const std::string& name : raw) EXPECT_FALSE(HasWord(text, name)) << "raw field name " << name;
    int words = 0;
    EXPECT_EQ(WordsOutsideThePage(Pdf(c.name), words), std::vector<std::string>{});
    EXPECT_GT(words, 20);

    if (!c.totals.empty()) {
      const std::string total = TotalLineText(text);
      for (const auto& [field, sum] : FeedSums(c.totals, report))
        EXPECT_NE(total.find(" " + Spaced(sum) + " "), std::string::npos)
            << field << " sums to " << sum << " in the feed, the total line holds: " << total;
    }

    // The same print over the totals of a 10,000-diner school year: every total whole in its column.
    if (!report.total || !options.table.empty()) continue;
    std::map<std::string, std::string> largest;
    {
      InFolder in(folder_);
      const std::string name = c.name;  // the lists that may cover the whole year
      largest = LargestTotals(report, name.rfind("vypnepla", 0) == 0 || name.rfind("pocp", 0) == 0);
    }
    PrintReportOptions again;
    again.templateName = c.name;
    again.parameters = result.parameters;
    const PrintReportResult big = Print(again);
    ASSERT_TRUE(big.ok) << (big.errors.empty() ? "" : big.errors.front());
    EXPECT_TRUE(big.warnings.empty()) << big.warnings.front();
    const std::string bigText = PdfText(Pdf(c.name));
    EXPECT_EQ(bigText.find('#'), std::string::npos) << bigText;
    const std::string total = TotalLineText(bigText);
    for (const auto& [field, sum] : largest)
      EXPECT_NE(total.find(" " + Spaced(sum) + " "), std::string::npos)
          << field << " totals " << sum << ", the total line holds: " << total;
    EXPECT_EQ(WordsOutsideThePage(Pdf(c.name), words), std::vector<std::string>{});
  }
  std::vector<std::string> installed = InstallationTemplateNames();
  EXPECT_EQ(std::vector<std::string>(covered.begin(), covered.end()), installed);
  EXPECT_EQ(installed.size(), 43u);
}

// The slip forms laid out over the slips of a month: every diner's slip holds the amount in figures and in
// words and the variable symbol where the form puts them, in the area of its own, so many areas a page.
TEST_F(TemplatesTest, SlipsCarryTheAmountInFiguresAndWordsAndTheSymbolAtTheFormsPlaces) {
  const struct { const char* name; size_t perPage; } slips[] = {{"tisl.pts", 3}, {"tisl2.pts", 3}, {"tisl3.pts", 2}};
  for (const auto& slip : slips) {
    SCOPED_TRACE(slip.name);
    PrintReportOptions options;
    options.templateName = slip.name;
    Mode(options, rzSlozenky)->feed = "slips";
    ASSERT_TRUE(Print(options).ok);

    InFolder in(folder_);
    TDsDbfTable feed;
    Configure(feed, CanteenTable::Disketa);
    feed.Open();
    struct Row { std::string kc, slovy, vs; };
    std::vector<Row> rows;
    for (feed.First(); !feed.Eof(); feed.Next()) {
      const Money kc = feed.FieldByName("KC").AsMoney();
      rows.push_back({kc.ToString(','), feed.FieldByName("SLOVY").AsString(), feed.FieldByName("VS").AsString()});
      EXPECT_EQ(rows.back().slovy, CastkaSlovy(kc).substr(0, 40));
    }
    ASSERT_GT(rows.size(), 10u);
    TSestava report;
    report.SetTemplateName(slip.name);
    report.SetDataSet(&feed);
    ReportDocument document;
    ASSERT_TRUE(report.Prepare(document));
    feed.Close();
    EXPECT_FALSE(document.cut);
    ASSERT_EQ(document.pages.size(), (rows.size() + slip.perPage - 1) / slip.perPage);

    const TemplateParseResult parsed = ParseReportTemplate(InstallationTemplateText(slip.name), slip.name);
    const ReportForm& form = *parsed.report->form;
    // Where the form puts the slip's amount, words and symbol (the right-hand part, not the payer's stub).
    auto place = [&](const std::string& what) {
      for (const ReportFormText& t : form.texts)
        if (t.x > 60 && (t.field == what || t.text == "{" + what + "}")) return t;
      ADD_FAILURE() << what;
      return ReportFormText{};
    };
    const ReportFormText amount = place("KC"), words = place("SLOVY"), symbol = place("VS");
    for (size_t r = 0; r < rows.size(); ++r) {
      SCOPED_TRACE(r);
      const ReportPage& page = document.pages[r / slip.perPage];
      const double left = form.offsetX, top = form.offsetY + static_cast<double>(r % slip.perPage) * form.height;
      auto at = [&](const ReportFormText& t, const std::string& text) {
        for (const ReportItem& item : page.items)
          if (item.kind == ReportItem::Text && item.text == text && std::abs(item.y - (top + t.y)) < 0.01 &&
              item.x >= left + t.x - 0.01 && item.x <= left + t.x + (t.width > 0 ? t.width : form.width - t.x))
            return true;
        return false;
      };
      EXPECT_TRUE(at(amount, rows[r].kc)) << rows[r].kc;
      EXPECT_TRUE(at(words, rows[r].slovy)) << Cp1250ToUtf8(rows[r].slovy);
      EXPECT_TRUE(at(symbol, rows[r].vs)) << rows[r].vs;
    }
  }
}

}  // namespace
}  // namespace jidelna

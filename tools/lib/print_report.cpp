/*
 * Prints one report template to a PDF without the program's window. ParsePrintReportArguments
 * fills PrintReportOptions from command-line arguments and rejects invalid combinations.
 * PrintReport then makes the installation folder the working directory and installs a message
 * service that collects messages. It reads the settings to find the current school year's data
 * directory, optionally runs the calculation for a mode and prepares a payment feed, and binds the
 * report to a DBF table or to the permanent-list query. It then prepares the pages and writes the
 * PDF. Guard objects restore the working directory and message service on every exit, and both
 * exceptions and stop-icon messages end up in result.errors, making ok false.
 */
#include "tools/lib/print_report.h"

#include <algorithm>
#include <exception>
#include <stdexcept>

#include "app/main_window/startup.h"
#include "app/orders/class_cancellations.h"
#include "app/settings/settings.h"
#include "app/settings/tables.h"
#include "billing/calculation/calculation.h"
#include "billing/calculation/feed_per_diner.h"
#include "billing/payment_files/postal_slips.h"
#include "billing/payment_files/savings_bank.h"
#include "billing/reports/billing_window.h"
#include "billing/reports/class_lists.h"
#include "billing/reports/report_windows.h"
#include "dbf/dataset/database.h"
#include "dbf/dataset/dataset_dbf.h"
#include "dbf/dataset/fields.h"
#include "dbf/paths.h"
#include "platform/clock.h"
#include "platform/codec.h"
#include "platform/messages.h"
#include "platform/report/report.h"
#include "platform/sql_memtable.h"

namespace jidelna {

namespace fs = std::filesystem;

namespace {

// Every message of the run is kept: errors (stop icon) fail the print, the rest are warnings.
class CollectingMessages : public MessageService {
 public:
  // Returns 1 for every message, so code that asks a question continues with that answer without a
  // user. Text arrives in cp1250 and is stored in UTF-8.
  int Show(const Message& message) override {
    (message.icon == MessageIcon::Stop ? errors : warnings).push_back(Cp1250ToUtf8(message.text));
    return 1;
  }
  // No dialog is shown; the caller always gets 0.
  int ShowModal(QDialog&) override { return 0; }

  std::vector<std::string> errors;
  std::vector<std::string> warnings;
};

// The working directory is the program's folder while the report is made, as in the program.
class InFolder {
 public:
  // fs::current_path throws if the folder cannot be entered; in PrintReport this happens inside
  // the try, so it becomes an error.
  explicit InFolder(const fs::path& folder) : previous_(fs::current_path()) { fs::current_path(folder); }
  ~InFolder() {
    std::error_code ignored;
    // Uses the error_code overload so the destructor never throws.
    fs::current_path(previous_, ignored);
  }

 private:
  fs::path previous_;
};

class MessagesInstalled {
 public:
  // SetMessageService returns the service it replaces, which the destructor puts back.
  explicit MessagesInstalled(MessageService* service) : previous_(SetMessageService(service)) {}
  ~MessagesInstalled() { SetMessageService(previous_); }

 private:
  MessageService* previous_;
};

// The parameter lines the program's print window passes in this mode.
std::vector<std::string> ProgramParameters(const PrintReportOptions& o, int month, int year, const IniFile& ini) {
  // Precondition: o.mode has a value; PrintReport calls this only in that case.
  const int mode = *o.mode;
  if (mode == rzOstatniCeny) return OtherPricesParameters(ini);
  if (mode == rzNeplatici || mode == rzNeplaticiMesic)
    return {NonPayersParameter(std::to_string(month), std::to_string(year))};
  if (mode == rzPrehledTridy) return {OverviewDayString(month, year)};
  if (mode >= rzPorceSkupiny && mode <= rzPorceSkupinyDen && o.from && o.to)
    return {FormatDate(*o.from), FormatDate(*o.to)};
  // The billing modes get these parameters only when no feed is requested.
  if (mode >= rzSporoziro && mode <= rzFaktury && o.feed.empty())
    return BillingParameters(mode, o.deposit ? FeedRun::Deposit : FeedRun::Month);
  return {};
}

bool ParseInt(const std::string& text, int& out) {
  int64_t value = 0;
  // Parses to 64 bits and then range-checks, so "3000000000" is rejected rather than wrapped.
  if (!TryStrToInt(text, value) || value < INT32_MIN || value > INT32_MAX) return false;
  out = static_cast<int>(value);
  return true;
}

}  // namespace

bool ParsePrintReportArguments(const std::vector<std::string>& arguments, PrintReportOptions& o,
                               std::string& problem) {
  problem.clear();
  for (size_t i = 0; i < arguments.size(); ++i) {
    const std::string& a = arguments[i];
    // Any argument not starting with "--" is the folder, and only one is allowed.
    if (a.rfind("--", 0) != 0) {
      // The comma expression stores the message and returns false.
      if (!o.folder.empty()) return problem = "nadbytečný argument " + a, false;
      o.folder = a;
      continue;
    }
    // Consumes the next argument by advancing i, so the loop does not see it again as an option.
    auto value = [&](std::string& out) {
      if (i + 1 >= arguments.size()) return problem = "za " + a + " chybí hodnota", false;
      out = arguments[++i];
      return true;
    };
    auto number = [&](int& out) {
      std::string text;
      if (!value(text)) return false;
      if (!ParseInt(text, out)) return problem = a + " chce číslo, je tam " + text, false;
      return true;
    };
    auto date = [&](std::optional<TDateTime>& out) {
      std::string text;
      TDateTime d;
      if (!value(text)) return false;
      if (!TryParseDate(text, d)) return problem = a + " chce datum d.m.rrrr, je tam " + text, false;
      out = d;
      return true;
    };
    std::string text;
    int n = 0;
    bool ok = true;
    if (a == "--template") ok = value(o.templateName);
    else if (a == "--pdf") ok = value(text), o.pdf = text;
    else if (a == "--mode") ok = number(n), o.mode = n;
    else if (a == "--month") ok = number(o.month);
    else if (a == "--year") ok = number(o.year);
    else if (a == "--class") ok = value(o.classes);
    else if (a == "--id") ok = number(o.dinerId);
    else if (a == "--types") ok = value(o.paymentTypes);
    else if (a == "--divide") ok = number(o.divide);
    else if (a == "--sort") ok = number(o.sort);
    else if (a == "--deposit") o.deposit = true;
    else if (a == "--from") ok = date(o.from);
    else if (a == "--to") ok = date(o.to);
    else if (a == "--table") ok = value(o.table);
    else if (a == "--feed") ok = value(o.feed);
    else if (a == "--filter") ok = value(o.filter);
    else if (a == "--one") o.currentRecordOnly = true;
    else if (a == "--param") ok = value(text), o.parameters.push_back(Utf8ToCp1250(text));
    else return problem = "neznámý přepínač " + a, false;
    // Stops at the first bad option; problem has already been set.
    if (!ok) return false;
  }
  if (o.folder.empty()) return problem = "chybí složka instalace", false;
  if (o.templateName.empty()) return problem = "chybí --template", false;
  if (o.pdf.empty()) return problem = "chybí --pdf", false;
  // A month of 0 means none was given; PrintReport then uses today's month.
  if (o.month != 0 && (o.month < 1 || o.month > 12)) return problem = "měsíc je číslo od 1 do 12", false;
  if (o.mode && !o.table.empty()) return problem = "--table platí jen bez --mode", false;
  if (!o.feed.empty() && o.feed != "slips" && o.feed != "savings-bank" && o.feed != "permanent-list")
    return problem = "--feed je slips, savings-bank nebo permanent-list, je tam " + o.feed, false;
  if (!o.feed.empty() && !o.table.empty()) return problem = "--feed a --table nejdou spolu", false;
  // The group-portion modes need a date range, which ProgramParameters and the calculation use.
  if (o.mode && *o.mode >= rzPorceSkupiny && *o.mode <= rzPorceSkupinyDen && (!o.from || !o.to))
    return problem = "režim " + std::to_string(*o.mode) + " chce --from a --to", false;
  return true;
}

PrintReportResult PrintReport(const PrintReportOptions& o) {
  PrintReportResult result;
  std::error_code ec;
  // Resolved before InFolder changes the working directory, so relative folder and PDF paths are
  // taken from the caller's directory.
  const fs::path folder = fs::absolute(o.folder, ec);
  if (ec || !fs::is_directory(folder)) {
    result.errors.push_back("Složka " + o.folder.string() + " neexistuje.");
    return result;
  }
  const fs::path pdf = fs::absolute(o.pdf, ec);
  CollectingMessages messages;
  MessagesInstalled installed(&messages);
  try {
    InFolder inFolder(folder);
    TSestava report;
    report.SetTemplateName(o.templateName);
    // Checked after entering the folder, so the template is looked up relative to the
    // installation.
    if (!fs::exists(report.TemplatePath())) {
      result.errors.push_back("Šablona " + o.templateName + " ve složce " + folder.string() + " není.");
      return result;
    }
    const IniFile ini = OpenSettings();
    // Clamping keeps an out-of-range index in the settings from naming a year outside the known
    // range. Index 0 gives kFirstSchoolYear.
    const int yearIndex = std::clamp(settings::SchoolYearIndex(ini), 0, kLastYearIndex);
    const int firstYear = kFirstSchoolYear + yearIndex;
    std::string dataName = DataDirectoryName(firstYear);
    dataName.pop_back();  // the trailing "\"
    const fs::path data = LocalPath(dataName);
    if (!fs::is_directory(data)) {
      result.errors.push_back("Datový adresář " + data.string() + " školního roku neexistuje.");
      // This return and the one above happen before the report value source is set, so nothing is
      // left to reset.
      return result;
    }
    TDsDatabase database;
    database.SetDatabaseName(data.string());
    // The source reopens the settings each time it is called.
    SetReportValueSource([] { return settings::ReportValues(OpenSettings()); });

    std::vector<std::string> parameters = o.parameters;
    int month = o.month ? o.month : DecodeDate(CurrentClock().Today()).month;
    // The month and the school year's first year decide the calendar year through YearOfMonth.
    int year = o.year ? o.year : YearOfMonth(month, firstYear);
    if (o.mode) {
      CalculationRequest request;
      // Card mode without --month prints for August of the second calendar year; this also
      // replaces a --year value.
      if (*o.mode == rzKarta && !o.month) month = 8, year = firstYear + 1;  // as the card print asks
      request.FiltrTridy = o.classes;
      request.FiltrTypPlatby = o.paymentTypes;
      request.FiltrId = o.dinerId;
      request.VypMesic = static_cast<int16_t>(month);
      request.VypRok = static_cast<int16_t>(year);
      request.Rezim = static_cast<int16_t>(*o.mode);
      request.Rozdelit = static_cast<int16_t>(o.divide);
      request.Setridit = static_cast<int16_t>(o.sort);
      request.SJrz = o.deposit ? 1 : 0;
      if (o.from) request.DatumOd = *o.from;
      if (o.to) request.DatumDo = *o.to;
      // Keeps the meal count in the range 1..kMaxMealKinds whatever the settings hold.
      const int mealKinds = std::clamp(settings::MealCount(ini), 1, kMaxMealKinds);
      Calculation run(database, request, ReadCalculationEnvironment(mealKinds, !settings::SavingsBankAccount(ini).empty(),
                                                                settings::WeekendMeals(ini)));
      // The calculation runs before any table is opened for the report.
      run.Run();
      // Explicit --param lines take precedence; the program's own parameters are used only when
      // none were given.
      if (o.parameters.empty()) parameters = ProgramParameters(o, month, year, ini);
    }
    if (o.feed == "slips") {
      const SlipsResult slips = PrepareSlips(database, month, year, o.deposit ? FeedRun::Deposit : FeedRun::Month);
      // The failure text becomes an exception, reported by the catch below.
      if (!slips.ok) throw std::runtime_error(slips.error);
    } else if (o.feed == "savings-bank") {
      PrepareSavingsBankFeed(database);
      const SavingsBankSettings bank = ReadSavingsBankSettings();
      // A last file number that cannot be parsed falls back to 1.
      const int fileNumber = ParseFileNumber(bank.lastFileNumber).value_or(1);
      const SavingsBankLines lines = BuildSavingsBankLines(ReadFeedRows(database), bank, fileNumber, Today());
      if (!lines.ok) throw std::runtime_error(lines.error);
      // Only filled to build the cover-sheet parameters; this function writes no feed file.
      SavingsBankResult made;
      made.fileName = SavingsBankFileName(CollectionAccount(bank.collectionAccount));
      made.totals = lines.totals;
      if (o.parameters.empty()) parameters = CoverSheetParameters(bank, made, fileNumber);
    }
    for (const std::string& line : parameters) report.AddParameter(line);
    result.parameters = parameters;

    TDsDbfTable table, diners, neprit;
    SqlMemTable pomZ("pomZ");
    SqlMemTable pomN(pomZ, "pomN");
    // pomN and query are built on pomZ, so pomZ is declared first and destroyed last.
    SqlMemQuery query(pomZ);
    if (o.feed == "permanent-list") {
      for (auto [t, file] : {std::pair{&diners, CanteenTable::Zaci}, std::pair{&neprit, CanteenTable::Neprit}}) {
        t->SetDatabase(&database);
        t->SetTableName(TableFileName(file));
        t->SetReadOnly(true);
        t->Open();
      }
      BuildPermanentList(diners, neprit, pomZ, pomN, query);
      report.SetQuery(&query);
    } else {
      table.SetName("Dbf1");
      table.SetDatabase(&database);
      // Without --table the report reads DISKETA.DBF; a --table name is used as given.
      table.SetTableName(o.table.empty() ? TableFileName(CanteenTable::Disketa) : o.table);
      table.SetReadOnly(true);
      if (!o.filter.empty()) {
        table.SetFilter(o.filter);
        table.SetFiltered(true);
      }
      try {
        table.Open();
      } catch (const std::exception& e) {
        // Composed in cp1250 like the other exception texts, which the catch converts to UTF-8.
        throw std::runtime_error(Utf8ToCp1250("Tabulku ") + table.TableName() + Utf8ToCp1250(" nelze otevřít: ") + e.what());
      }
      report.SetDataSet(&table);
    }
    report.TiskJedenZaznam = o.currentRecordOnly;
    ReportDocument document;
    // When Prepare fails, ok stays false and pages stays 0; the reason arrives through the
    // collected messages.
    if (report.Prepare(document)) {
      result.pages = static_cast<int>(document.pages.size());
      if (document.cut) result.warnings.push_back(Cp1250ToUtf8(ReportCutNote()));
      result.ok = report.WritePdf(pdf);
    }
  } catch (const std::exception& e) {
    result.errors.push_back(Cp1250ToUtf8(e.what()));
    result.ok = false;
  }
  // Placed after the try, so both normal completion and exceptions clear the source.
  SetReportValueSource(nullptr);
  result.errors.insert(result.errors.end(), messages.errors.begin(), messages.errors.end());
  // Collected warnings go before the cut note, while collected errors follow any exception text.
  result.warnings.insert(result.warnings.begin(), messages.warnings.begin(), messages.warnings.end());
  // Any collected error fails the run, even when the PDF was written.
  if (!result.errors.empty()) result.ok = false;
  return result;
}

}  // namespace jidelna

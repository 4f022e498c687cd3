#pragma once
// Renders a report template to PDF over an installation folder the way the program prints it, without a
// window: for the author of a template, and for tests.
//
//   print_report FOLDER --template NAME.pts [--mode N --month M [--year Y] [--class C]] [--param TEXT]...
//                --pdf OUT.pdf
//
// With a mode, the calculation of that mode runs first over the data directory of the folder's school year
// (jidelna.ini), as the print window would start it, and when no --param is given the report gets the
// parameter lines that the program's window passes for that mode. Without a mode the report prints the
// DISKETA.DBF that is there (or --table). Needs a QGuiApplication.
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "dbf/datetime.h"

namespace jidelna {

struct PrintReportOptions {
  std::filesystem::path folder;  // the installation folder (the program's folder)
  std::string templateName;      // "vyhotove.pts"
  std::filesystem::path pdf;

  std::optional<int> mode;  // Rezim of the calculation
  int month = 0;            // 1..12; 0: the current month
  int year = 0;             // 0: the year of the month in the school year
  std::string classes;      // FiltrTridy: "", "1A" or "1A,2B"
  int dinerId = 0;          // FiltrId (mode 401: the diner whose card is printed)
  std::string paymentTypes = "S*HBF";  // FiltrTypPlatby of modes 200 and 201
  int divide = 0;           // Rozdelit
  int sort = 0;             // Setridit
  bool deposit = false;     // SJrz
  std::optional<TDateTime> from, to;  // modes 301..305

  // What the print window does to the feed before it prints: "slips" regroups it to one slip per diner
  // (the slip window, after mode 2), "savings-bank" to one row per diner with the cover sheet's parameter
  // lines (the savings-bank window, after mode 1); "permanent-list" prints the list of permanent
  // cancellations (its query) instead of the feed.
  std::string feed;
  std::string table;        // without a mode: this table of the data directory instead of DISKETA.DBF
  std::string filter;       // a filter on it (the filter language)
  bool currentRecordOnly = false;
  std::vector<std::string> parameters;  // cp1250; with a mode and none given, the program's own
};

struct PrintReportResult {
  bool ok = false;
  std::vector<std::string> errors;    // UTF-8
  std::vector<std::string> warnings;  // UTF-8: the calculation's warnings, text cut at the page's edge
  int pages = 0;
  std::vector<std::string> parameters;  // cp1250: the parameter lines the report got
};

PrintReportResult PrintReport(const PrintReportOptions& options);

// Reads the command line (arguments after the program's name); false with a UTF-8 message on a bad one.
bool ParsePrintReportArguments(const std::vector<std::string>& arguments, PrintReportOptions& options,
                               std::string& problem);

}  // namespace jidelna

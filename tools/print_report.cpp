// Renders a report template to PDF over an installation folder as the program prints it, without a window.
//   print_report FOLDER --template NAME.pts [--mode N --month M [--year Y] [--class C]] [--param TEXT]...
//                --pdf OUT.pdf
// The options are described by running it without arguments (tools/lib/print_report.h tells the rest).
#include <QGuiApplication>
#include <cstdlib>
#include <iostream>
#include <string>
#include <vector>

#include "tools/lib/print_report.h"

namespace {

const char* const kUsage =
    "usage: print_report FOLDER --template NAME.pts --pdf OUT.pdf [options]\n"
    "  --mode N               run the calculation of mode N first (else DISKETA.DBF is printed as it is)\n"
    "  --month M --year Y     the month of the calculation (default: this month, its year in the school year)\n"
    "  --class C              one class or several joined by commas\n"
    "  --id N                 one diner (mode 401: the diner whose card is printed)\n"
    "  --from D.M.YYYY --to D.M.YYYY   the days of modes 301 to 305\n"
    "  --types S*HBF          payment types of modes 200 and 201\n"
    "  --divide N --sort N    the division (Rozdelit) and the order (Setridit) of the request\n"
    "  --deposit              the one-off deposit run\n"
    "  --param TEXT           a parameter line (repeatable); with --mode and none given, those the program passes\n"
    "  --feed slips|savings-bank|permanent-list   what the print window does first: regroup the feed to\n"
    "                         slips (after mode 2) or per diner with the cover sheet's lines (after mode 1),\n"
    "                         or print the list of permanent cancellations instead of the feed\n"
    "  --table NAME.DBF [--filter EXPR]   without --mode: print that table of the data directory\n"
    "  --one                  print the first record only\n";

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::cerr << kUsage;
    return 2;
  }
  // Headless: the PDF is painted without a display.
  if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  QGuiApplication app(argc, argv);
  std::vector<std::string> arguments(argv + 1, argv + argc);
  jidelna::PrintReportOptions options;
  std::string problem;
  if (!jidelna::ParsePrintReportArguments(arguments, options, problem)) {
    std::cerr << "print_report: " << problem << "\n" << kUsage;
    return 2;
  }
  const jidelna::PrintReportResult result = jidelna::PrintReport(options);
  for (const std::string& warning : result.warnings) std::cerr << "print_report: " << warning << '\n';
  for (const std::string& error : result.errors) std::cerr << "print_report: " << error << '\n';
  if (!result.ok) {
    if (result.errors.empty()) std::cerr << "print_report: the report was not written\n";
    return 1;
  }
  std::cout << options.pdf.string() << ": " << result.pages << (result.pages == 1 ? " page\n" : " pages\n");
  return 0;
}

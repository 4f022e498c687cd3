#pragma once
// The one layout of a report: a template over the data becomes pages of fixed-pitch lines, which the preview,
// the PDF writer and the plain-text output all show the same way.
#include <string>
#include <vector>

#include "platform/report/report_data.h"
#include "platform/report/report_template.h"

namespace jidelna {

struct ReportLine {
  std::string text;  // cp1250, at most the document's width, no trailing blanks
  bool bold = false;
};

struct ReportPage {
  std::vector<ReportLine> lines;
};

struct ReportDocument {
  std::string title;
  ReportPageSetup setup;
  int width = 0;   // characters per line
  int height = 0;  // lines per page
  std::vector<ReportPage> pages;
};

// Page geometry in points (1/72 inch) of an A4 sheet; the painter uses the same figures.
struct ReportMetrics {
  double pageWidth = 0, pageHeight = 0;  // the sheet in its orientation
  double left = 0, top = 0;              // where the first line starts
  double charWidth = 0, lineHeight = 0;
  int width = 0, height = 0;             // characters per line, lines per page (at least 1 each)
};
ReportMetrics MeasureReport(const ReportPageSetup& setup);

// Lays the template out over the data. A field the data lacks gives `error` (Czech, cp1250, naming the
// template) and no pages. An empty source still gives one page with the bands.
ReportDocument LayOutReport(const ReportTemplate& report, const ReportData& data,
                            const std::vector<std::string>& parameters, const std::string& templateName,
                            std::string& error);

// The template printed where none exists: the template's name, the parameter lines and a plain table of
// every field, each column as wide as its widest value (up to 40 characters); landscape when it needs it.
ReportTemplate PlainTableTemplate(const ReportData& data, const std::string& templateName);

// The pages as text: lines joined by "\n", each page after the first starting with a form feed line "\f".
std::string ReportText(const ReportDocument& document);

}  // namespace jidelna

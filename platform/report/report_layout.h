#pragma once
// The one layout of a report: a template over the data becomes pages of fixed-pitch lines (or, for a form,
// of texts and rules at positions), which the preview, the PDF writer and the plain-text output all show
// the same way.
#include <map>
#include <string>
#include <vector>

#include "platform/report/report_data.h"
#include "platform/report/report_template.h"

namespace jidelna {

struct ReportLine {
  std::string text;  // cp1250, at most the document's width, no trailing blanks
  bool bold = false;
};

// A text or a rule of a form, in millimetres from the top left of the page's printable area.
struct ReportItem {
  enum Kind { Text, Box };
  Kind kind = Text;
  double x = 0, y = 0;            // a text: the top left of its line
  double width = 0, height = 0;   // a box; 0 in one of them: a line
  std::string text;               // cp1250
  int size = 10;                  // points
  bool bold = false;
  bool dashed = false;
};

struct ReportPage {
  std::vector<ReportLine> lines;
  std::vector<ReportItem> items;  // a form's
};

struct ReportDocument {
  std::string title;
  ReportPageSetup setup;
  int width = 0;   // characters per line
  int height = 0;  // lines per page
  std::vector<ReportPage> pages;
  bool cut = false;  // some text did not fit its page or its room and was cut there
};

// Page geometry in points (1/72 inch) of an A4 sheet; the painter uses the same figures.
struct ReportMetrics {
  double pageWidth = 0, pageHeight = 0;  // the sheet in its orientation
  double left = 0, top = 0;              // where the first line starts
  double charWidth = 0, lineHeight = 0;
  int width = 0, height = 0;             // characters per line, lines per page (at least 1 each)
};
ReportMetrics MeasureReport(const ReportPageSetup& setup);

// The advance of one character of the report's fixed-pitch font, in millimetres, at `points`.
double ReportCharWidthMm(double points);

// The program's own values by name ({#SCHOOL}, ...), as ReportValueNames lists them.
using ReportValues = std::map<std::string, std::string>;

// Lays the template out over the data. A field the data lack, or a form that does not fit its page, gives
// `error` (Czech, cp1250, naming the template) and no pages. An empty source still gives one page with the
// bands, except for a form that is not once=yes: it gives no page.
ReportDocument LayOutReport(const ReportTemplate& report, const ReportData& data,
                            const std::vector<std::string>& parameters, const std::string& templateName,
                            std::string& error, const ReportValues& values = {});

// The template that shows the data as they are: the template's name, the parameter lines and a plain
// table of the fields, each column as wide as its widest value (up to 40 characters) under the field's
// name. It fits the page: it turns to landscape and a smaller font, and when the columns still do not fit
// on one line, a record takes several lines. With BlankColumns::Drop, the fields blank in every record are
// left out (when there is any record) and named in `leftOut`.
enum class BlankColumns { Keep, Drop };
ReportTemplate PlainTableTemplate(const ReportData& data, const std::string& templateName,
                                  BlankColumns blank = BlankColumns::Keep, std::vector<std::string>* leftOut = nullptr);

// What a print says when `cut` is set (Czech, cp1250).
std::string ReportCutNote();

// The pages as text: lines joined by "\n", each page after the first starting with a form feed line "\f".
// A form's texts come one to a line, top to bottom and left to right.
std::string ReportText(const ReportDocument& document);

}  // namespace jidelna

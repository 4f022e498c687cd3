#pragma once
// Report templates: the "<name>.pts" files in the program's folder that say how a report prints.
//
// The format is plain cp1250 text, one entry per line (CR LF or LF), edited by hand:
//
//   ; a comment (also "#"); blank lines are ignored
//   [report]                      must come first (a file that does not open with a section is taken for
//                                 another program's template and ignored)
//   title=Seznam tříd             the report's title, {#TITLE} in the texts
//   orientation=portrait          or landscape (A4)
//   margins=15,15,15,15           left, top, right, bottom in millimetres
//   fontsize=9                    points, 6 to 16; the whole report uses one fixed-pitch font
//   details=yes                   no: only group lines and sums, no row per record
//
//   [title]                       printed once, at the top of the first page
//   line=Měsíc: {#P1}/{#P2}       one printed line per "line=" entry; a title line with fields, every one
//                                 of them empty, is left out (the account line of a diner who pays cash)
//   [pageheader]                  printed at the top of every page, before the column captions
//   line=Strana {#PAGE} z {#PAGES}
//   [summary]                     printed once, after the last record
//   total=Celkem                  caption of the grand-total row (sums of the columns with sum=yes)
//   line=...
//
//   [column]                      one section per column, left to right; columns are one blank apart
//   field=KC                      a field of the data source
//   caption=Částka                heading of the column (default: the field name); may hold {#P1} and the
//                                 other marks of the page header
//   width=12                      in characters; longer text wraps at its blanks onto further lines of the
//                                 record, a number too wide shows "#"
//   format=money                  text | integer | money (two decimals, decimal comma) | amount (money with
//                                 a no-break blank between thousands: 12 217 499,70) | date (dd.mm.yyyy; a
//                                 text of six digits DDMMYY, as bank statements give dates, reads as 20YY)
//   sum=yes                       integer and money columns: summed in group footers and the total
//   rule=yes                      an empty ruled column (a line to sign on in every row); it needs no field
//   newline=yes                   the column starts a further line of the record: a record too wide for one
//                                 line prints on several, and so do the captions and the sum rows
//
//   [group]                       one section per group level, outermost first
//   field=TRIDA                   a new group starts where this field's text changes
//   header=Třída {TRIDA}          line above the group's records (empty: none)
//   footer=Celkem za třídu        caption of the group's sum row (empty: no row)
//   newpage=yes                   each group after the first starts a new page
//
//   [values]                      names printed in place of a field's stored values, in columns and texts
//   field=TYPPLATBY
//   S=sporožiro                   the stored value, "=", the name; other values print as they are
//
// The value of an entry is taken as written after "=" (only a trailing CR or blanks are dropped), so lines
// keep their indentation. Keys and section names ignore case. In texts, {FIELD} is the field's value (in the
// title and page header: the first record; in a group line: the group's record; in the summary: the last
// record), {#P1}, {#P2}, ... the parameter lines the program passes, {#PAGE} and {#PAGES} the page numbers,
// {#DATE} today's date, {#TITLE} the title and "{{" a brace. A line holding {#PARAMS} is printed once for
// each parameter line, with {#PARAMS} replaced by it (none when there are no parameter lines).
// {#COUNT} is the number of records: of the group in a group's header and footer, of the report elsewhere.
// {#RIGHT} puts the rest of the line at the right edge of the table (of the page when there are no
// columns, or when the table is too narrow for it): "{#SCHOOL}{#RIGHT}Strana {#PAGE}"; when the line is too
// long for that, the text before {#RIGHT} wraps onto further lines. The program's own values: {#SCHOOL} the school's name,
// {#SCHOOLADDRESS} its street, {#SCHOOLTOWN} its postcode and town, {#SCHOOLACCOUNT} its bank account
// (empty where the program has none set).
// Every page shows the page header, then (on the first page) the title, then the column captions over a rule.
// A sum row's caption stands at its left, on a line of its own when it reaches the first summed column.
// A caption longer than its column, or with several words that would run into the caption beside it,
// wraps at its blanks onto further caption lines. A line of a band wider than the page wraps at its blanks;
// only a table wider than the page is cut at its edge (the laid-out document says so).
//
// A form (postal slips, cover sheets) places texts at fixed positions instead of a table; it has no
// [column], [group], [title], [pageheader] or [summary]:
//
//   [form]                        the page is cut into areas; each record fills one area
//   size=210,99                   width and height of an area in millimetres
//   across=1                      areas side by side
//   down=3                        areas one under the other: across × down areas per page, row by row
//   offset=0,0                    shift of every area to the right and down in millimetres (a printer's
//                                 feed, or a pre-printed form); the areas start at the page's margins
//   once=yes                      one area only, for the report as a whole (its texts see the first record)
//
//   [text]                        a text in every area
//   at=12,20.5                    its top left corner: millimetres from the area's top left
//   text=VS {VS}                  placeholders as in the lines above ({#RIGHT} excepted)
//   field=KC                      or the value of a field ...
//   format=money                  ... in one of the column formats
//   width=40                      millimetres: the room of the text (default: to the area's right edge)
//   height=8                      millimetres: the room's height (default: one line); a text too long for
//                                 its room wraps at its blanks onto the lines the room holds, in a smaller
//                                 size (down to 6 points) where it needs to
//   align=right                   left | right | center within that room
//   size=10                       points, 6 to 24
//   bold=yes
//
//   [box]                         a ruled rectangle in every area; a height or width of 0 gives a line
//   at=5,5
//   size=200,89                   width and height in millimetres
//   dashed=yes                    a dashed rule (where the sheet is cut)
//
// Millimetres may have a decimal point (12.5). Every area must fit on the page; a text that does not fit
// its room even at 6 points is cut there (the laid-out document says so). A form over no records prints
// nothing (the print says so) unless it is once=yes.
#include <optional>
#include <string>
#include <vector>

namespace jidelna {

enum class ReportOrientation { Portrait, Landscape };
enum class ReportFormat { Text, Integer, Money, Amount, Date };

struct ReportPageSetup {
  ReportOrientation orientation = ReportOrientation::Portrait;
  int marginLeft = 15, marginTop = 15, marginRight = 15, marginBottom = 15;  // millimetres
  int fontSize = 9;                                                          // points
};

struct ReportColumn {
  std::string field;
  std::string caption;
  int width = 10;
  ReportFormat format = ReportFormat::Text;
  bool sum = false;
  bool rule = false;     // an empty ruled column, no field
  bool newLine = false;  // starts a further line of the record
};

struct ReportGroup {
  std::string field;
  std::string header;
  std::string footer;
  bool newPage = false;
};

enum class ReportAlign { Left, Right, Center };

// A text of a form's area; positions and sizes in millimetres from the area's top left.
struct ReportFormText {
  double x = 0, y = 0;
  std::string text;    // with placeholders; or empty when `field` is set
  std::string field;
  ReportFormat format = ReportFormat::Text;
  double width = 0;    // 0: to the area's right edge
  double height = 0;   // 0: one line
  ReportAlign align = ReportAlign::Left;
  int size = 10;       // points
  bool bold = false;
};

struct ReportFormBox {
  double x = 0, y = 0, width = 0, height = 0;
  bool dashed = false;
};

struct ReportForm {
  double width = 0, height = 0;  // one area
  int across = 1, down = 1;
  double offsetX = 0, offsetY = 0;
  bool once = false;
  std::vector<ReportFormText> texts;
  std::vector<ReportFormBox> boxes;
};

// The names a field's stored values print as.
struct ReportValueMap {
  std::string field;
  std::vector<std::pair<std::string, std::string>> names;  // stored value, name
};

struct ReportTemplate {
  std::string title;
  ReportPageSetup page;
  bool details = true;
  std::vector<std::string> titleLines;
  std::vector<std::string> pageHeaderLines;
  std::vector<ReportColumn> columns;
  std::vector<ReportGroup> groups;
  std::vector<std::string> summaryLines;
  std::optional<std::string> total;  // caption of the grand-total row
  std::vector<ReportValueMap> valueMaps;
  std::optional<ReportForm> form;    // set: the report is a form, without columns, groups and bands
};

// A text of a band or group split at its placeholders.
struct TextPiece {
  enum Kind { Literal, Field, Parameter, Params, Page, Pages, Date, Title, Count, Right, Value };
  Kind kind = Literal;
  std::string text;  // the literal text, the field name, or the name of the program's value
  int number = 0;    // the parameter line, from 1
};
// The program's own values a template may show ({#SCHOOL}, ...), as the format above lists them.
const std::vector<std::string>& ReportValueNames();

// False with a Czech `problem` (cp1250) for an unclosed brace or an unknown {#...} mark.
bool SplitTemplateText(const std::string& text, std::vector<TextPiece>& pieces, std::string& problem);

struct TemplateParseResult {
  std::optional<ReportTemplate> report;  // set when the text is a well-formed template
  bool foreign = false;                  // the text is not in this format at all (does not open with a section)
  std::string error;                     // Czech, cp1250: what is wrong and on which line
};

// Reads a template's text. `name` only goes into the error message.
TemplateParseResult ParseReportTemplate(const std::string& text, const std::string& name);

// The template as text in the format above, CR LF line ends; parsing it gives the same template.
std::string FormatReportTemplate(const ReportTemplate& report);

}  // namespace jidelna

/*
 * Reads and writes the text form of report templates: [section] headers followed by key=value
 * entries. ParseReportTemplate first sets aside text that holds a NUL byte or does not open with a
 * section. It then passes each line to a Parser. The Parser tracks the current section and appends
 * a column, group, value map, form, text or box when its section opens. It checks each section
 * when the next one opens or the text ends. The first failure stops parsing and becomes a cp1250
 * message naming the template and a line. Every entry's value must split cleanly with
 * SplitTemplateText. FormatReportTemplate writes a template back in the same syntax, with CRLF
 * line ends.
 */
#include "platform/report/report_template.h"

#include <algorithm>
#include <charconv>
#include <sstream>

#include "dbf/paths.h"
#include "dbf/text.h"
#include "platform/codec.h"

namespace jidelna {
namespace {

// Only the first non-blank character matters: a line whose trimmed text starts with ';' or '#' is
// a comment.
bool IsCommentOrBlank(const std::string& trimmed) {
  return trimmed.empty() || trimmed[0] == ';' || trimmed[0] == '#';
}

// The whole trimmed text must be the number: "12x" fails, and so does a value out of int's range.
// from_chars accepts a leading '-' but not a '+', and the callers check the ranges.
bool ParseInt(const std::string& text, int& out) {
  std::string t = Trim(text, " \t\r");
  if (t.empty()) return false;
  auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), out);
  return ec == std::errc() && end == t.data() + t.size();
}

// A text entry that holds placeholders must hold good ones.
bool CheckText(const std::string& text, std::string& problem) {
  // The pieces are thrown away; only whether the text splits, and the problem if it does not, are
  // used.
  std::vector<TextPiece> pieces;
  return SplitTemplateText(text, pieces, problem);
}

// Millimetres: digits with an optional decimal point.
bool ParseMm(const std::string& text, double& out) {
  std::string t = Trim(text, " \t\r");
  // Only digits and at most one dot pass, up to 12 characters. "12.5" passes, while "-1", "1e3",
  // "1.2.3" and a lone "." fail.
  if (t.empty() || t.size() > 12 || t == "." || std::count(t.begin(), t.end(), '.') > 1) return false;
  for (char c : t)
    if (c != '.' && (c < '0' || c > '9')) return false;
  // from_chars, unlike stod, does not follow the locale's decimal separator
  auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), out);
  // Values above 1000 mm are rejected.
  return ec == std::errc() && end == t.data() + t.size() && out <= 1000;
}

// Two millimetre values "x,y".
bool ParseMmPair(const std::string& text, double& a, double& b) {
  // There must be exactly one comma, and each half is trimmed by ParseMm. "12,20.5" gives 12 and
  // 20.5, while "1,2,3" fails.
  size_t comma = text.find(',');
  if (comma == std::string::npos || text.find(',', comma + 1) != std::string::npos) return false;
  return ParseMm(text.substr(0, comma), a) && ParseMm(text.substr(comma + 1), b);
}

std::string MmText(double mm) {
  char buffer[32];
  auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, mm);
  return ec == std::errc() ? std::string(buffer, end) : std::string("0");
}

// None is the state before the first header. Each other value names the section whose entries are
// being read.
enum class Section { None, Report, Title, PageHeader, Summary, Column, Group, Values, Form, Text, Box };

// `name` refers to the caller's string, which must outlive the parse.
struct Parser {
  const std::string& name;
  ReportTemplate report;
  Section section = Section::None;
  int lineNo = 0;
  int sectionLine = 0;  // where the current [column] or [group] began
  // Holds the first failure only; later calls to Fail leave it as it is.
  std::string error;

  // The result is always false, so a check can end with `return Fail(...)`. The template name is
  // already cp1250, and only the UTF-8 description is converted.
  bool Fail(const std::string& whatUtf8) {
    if (error.empty())
      error = Utf8ToCp1250("Chyba v šabloně sestavy ") + name + Utf8ToCp1250(", řádek ") +
              std::to_string(lineNo) + ":\n" + Utf8ToCp1250(whatUtf8);
    return false;
  }
  // The cp1250 detail is turned into UTF-8 so the whole message can be joined and then converted
  // back once by Fail.
  bool FailWith(const std::string& whatUtf8, const std::string& cp1250Detail) {
    return Fail(whatUtf8 + Cp1250ToUtf8(cp1250Detail));
  }

  // Accepts yes/ano and no/ne in any ASCII case. Anything else fails and quotes the value.
  bool Yes(const std::string& value, bool& out) {
    std::string v = Trim(value, " \t\r");
    if (SameTextAscii(v, "yes") || SameTextAscii(v, "ano")) {
      out = true;
      return true;
    }
    if (SameTextAscii(v, "no") || SameTextAscii(v, "ne")) {
      out = false;
      return true;
    }
    return FailWith("hodnota má být yes nebo no, je tam ", v);
  }

  // Checks the column or group that ends here.
  bool CloseSection() {
    // Failures here are reported at the line of the section's header, not the current line, and
    // the current line is restored afterwards.
    int at = lineNo;
    lineNo = sectionLine;
    bool ok = true;
    if (section == Section::Column) {
      ReportColumn& c = report.columns.back();
      // A column needs exactly one of two things: a field, or rule=yes.
      if (c.field.empty() && !c.rule) ok = Fail("sloupec nemá pole (field=).");
      else if (c.rule && !c.field.empty()) ok = Fail("linkovaný sloupec (rule=yes) nemá pole.");
      else if (c.sum && c.format != ReportFormat::Integer && c.format != ReportFormat::Money &&
               c.format != ReportFormat::Amount)
        ok = Fail("sečíst (sum=yes) lze jen sloupec s formátem integer, money nebo amount.");
      else if (c.sum && c.rule) ok = Fail("linkovaný sloupec (rule=yes) nelze sečíst.");
      // The caption falls back to the field's name. A rule column has no field, so its caption
      // stays empty unless one was given.
      if (ok && c.caption.empty()) c.caption = c.field;
    } else if (section == Section::Group && report.groups.back().field.empty()) {
      ok = Fail("skupina nemá pole (field=).");
    } else if (section == Section::Values && report.valueMaps.back().field.empty()) {
      ok = Fail("oddíl [values] nemá pole (field=).");
    } else if (section == Section::Form && (report.form->width <= 0 || report.form->height <= 0)) {
      ok = Fail("formulář nemá rozměr oblasti (size=šířka,výška).");
    } else if (section == Section::Text) {
      const ReportFormText& t = report.form->texts.back();
      // The equality holds both when neither text= nor field= was given and when both were.
      if (t.text.empty() == t.field.empty()) ok = Fail("text formuláře má mít buď text=, nebo field=.");
      else if (t.format != ReportFormat::Text && t.field.empty()) ok = Fail("formát (format=) platí jen pro field=.");
      else if (t.height > 0 && t.height > report.form->height) ok = Fail("výška textu (height=) je větší než oblast formuláře.");
    }
    lineNo = at;
    return ok;
  }

  bool OpenSection(const std::string& sectionName) {
    // The section that ends is checked before the new header is looked at, so its fault is
    // reported first.
    if (!CloseSection()) return false;
    struct Named { const char* name; Section section; };
    static const Named kSections[] = {{"report", Section::Report},         {"title", Section::Title},
                                      {"pageheader", Section::PageHeader}, {"summary", Section::Summary},
                                      {"column", Section::Column},         {"group", Section::Group},
                                      {"values", Section::Values},
                                      {"form", Section::Form},             {"text", Section::Text},
                                      {"box", Section::Box}};
    for (const Named& s : kSections) {
      if (!SameTextAscii(sectionName, s.name)) continue;
      // The first header must be [report], and a second [report] is rejected later on.
      if (section == Section::None && s.section != Section::Report)
        return Fail("šablona musí začínat oddílem [report].");
      if (section != Section::None && s.section == Section::Report) return Fail("oddíl [report] je tu podruhé.");
      if (s.section == Section::Form && report.form) return Fail("oddíl [form] je tu podruhé.");
      const bool tableSection = s.section == Section::Column || s.section == Section::Group ||
                                s.section == Section::Title || s.section == Section::PageHeader ||
                                s.section == Section::Summary;
      // A summary total counts as table content even without any summary lines.
      const bool tableSoFar = !report.columns.empty() || !report.groups.empty() || !report.titleLines.empty() ||
                              !report.pageHeaderLines.empty() || !report.summaryLines.empty() || report.total;
      // A form and table content exclude each other in either order: a table section after [form]
      // fails, and so does [form] after table content.
      if ((tableSection && report.form) || (s.section == Section::Form && tableSoFar))
        return Fail("formulář ([form]) nemá sloupce, skupiny ani oddíly [title], [pageheader] a [summary].");
      if ((s.section == Section::Text || s.section == Section::Box) && !report.form)
        return FailWith("oddíl ", "[" + sectionName + Utf8ToCp1250("] patří do formuláře: před ním má být [form]."));
      // Header names are matched in any ASCII case, so "[Column]" opens a column.
      section = s.section;
      sectionLine = lineNo;
      // The new element is appended now so that Entry can fill it through back().
      if (section == Section::Column) report.columns.emplace_back();
      if (section == Section::Group) report.groups.emplace_back();
      if (section == Section::Values) report.valueMaps.emplace_back();
      if (section == Section::Form) report.form.emplace();
      if (section == Section::Text) report.form->texts.emplace_back();
      if (section == Section::Box) report.form->boxes.emplace_back();
      return true;
    }
    return FailWith("neznámý oddíl ", "[" + sectionName + "]");
  }

  bool Entry(const std::string& key, const std::string& rawValue) {
    // Only trailing blanks are cut, so leading blanks of a line= or caption= stay as written.
    // Fields and keywords are trimmed on both sides where they are read.
    std::string value = TrimRight(rawValue, " \t\r");
    std::string problem;
    // Every value is checked as template text, even a number: margins= holding a lone '{' fails
    // with the placeholder message.
    if (!CheckText(value, problem)) return Fail(Cp1250ToUtf8(problem));
    switch (section) {
      case Section::None:  // the text starts with a section, checked before
      case Section::Report:
        // The comma expression stores the value and then returns true.
        if (SameTextAscii(key, "title")) return report.title = value, true;
        if (SameTextAscii(key, "orientation")) {
          std::string v = Trim(value, " \t\r");
          if (SameTextAscii(v, "portrait")) return report.page.orientation = ReportOrientation::Portrait, true;
          if (SameTextAscii(v, "landscape")) return report.page.orientation = ReportOrientation::Landscape, true;
          return FailWith("orientace je portrait nebo landscape, je tam ", v);
        }
        if (SameTextAscii(key, "margins")) return Margins(value);
        if (SameTextAscii(key, "fontsize")) {
          int size = 0;
          // The report font size is limited to 6 to 16 points.
          if (!ParseInt(value, size) || size < 6 || size > 16)
            return FailWith("velikost písma je číslo od 6 do 16, je tam ", Trim(value, " \t\r"));
          report.page.fontSize = size;
          return true;
        }
        if (SameTextAscii(key, "details")) return Yes(value, report.details);
        // A key that matches nothing in its section falls through to the unknown-item failure
        // below.
        break;
      case Section::Title:
      case Section::PageHeader:
      case Section::Summary:
        if (SameTextAscii(key, "line")) {
          auto& lines = section == Section::Title        ? report.titleLines
                        : section == Section::PageHeader ? report.pageHeaderLines
                                                         : report.summaryLines;
          lines.push_back(value);
          return true;
        }
        // total= is read only in [summary], and a second total= replaces the first.
        if (section == Section::Summary && SameTextAscii(key, "total")) return report.total = value, true;
        break;
      case Section::Column: {
        ReportColumn& c = report.columns.back();
        if (SameTextAscii(key, "field")) return c.field = Trim(value, " \t\r"), true;
        if (SameTextAscii(key, "caption")) return c.caption = value, true;
        if (SameTextAscii(key, "width")) {
          if (!ParseInt(value, c.width) || c.width < 1 || c.width > 250)
            return FailWith("šířka sloupce je číslo od 1 do 250, je tam ", Trim(value, " \t\r"));
          return true;
        }
        if (SameTextAscii(key, "format")) return Format(value, c.format);
        if (SameTextAscii(key, "sum")) return Yes(value, c.sum);
        if (SameTextAscii(key, "rule")) return Yes(value, c.rule);
        if (SameTextAscii(key, "newline")) return Yes(value, c.newLine);
        break;
      }
      case Section::Group: {
        ReportGroup& g = report.groups.back();
        if (SameTextAscii(key, "field")) return g.field = Trim(value, " \t\r"), true;
        if (SameTextAscii(key, "header")) return g.header = value, true;
        if (SameTextAscii(key, "footer")) return g.footer = value, true;
        if (SameTextAscii(key, "newpage")) return Yes(value, g.newPage);
        break;
      }
      case Section::Values: {
        ReportValueMap& m = report.valueMaps.back();
        if (SameTextAscii(key, "field")) return m.field = Trim(value, " \t\r"), true;
        // Any other key in [values] is a stored value, paired with the shown name and kept in
        // order; duplicates are kept too. "1=zaplaceno" adds ("1", "zaplaceno"). A stored value
        // spelled "field" cannot be mapped, because that key is taken first.
        m.names.emplace_back(key, value);
        return true;
      }
      case Section::Form: {
        ReportForm& f = *report.form;
        if (SameTextAscii(key, "size")) return MmPair(value, f.width, f.height);
        if (SameTextAscii(key, "offset")) return MmPair(value, f.offsetX, f.offsetY);
        // across and down are counts from 1 to 20.
        if (SameTextAscii(key, "across")) return Count(value, f.across);
        if (SameTextAscii(key, "down")) return Count(value, f.down);
        if (SameTextAscii(key, "once")) return Yes(value, f.once);
        break;
      }
      case Section::Text: {
        ReportFormText& t = report.form->texts.back();
        if (SameTextAscii(key, "at")) return MmPair(value, t.x, t.y);
        if (SameTextAscii(key, "text")) return t.text = value, true;
        if (SameTextAscii(key, "field")) return t.field = Trim(value, " \t\r"), true;
        if (SameTextAscii(key, "format")) return Format(value, t.format);
        if (SameTextAscii(key, "width")) return Mm(value, t.width);
        if (SameTextAscii(key, "height")) return Mm(value, t.height);
        if (SameTextAscii(key, "align")) {
          std::string v = Trim(value, " \t\r");
          if (SameTextAscii(v, "left")) return t.align = ReportAlign::Left, true;
          if (SameTextAscii(v, "right")) return t.align = ReportAlign::Right, true;
          if (SameTextAscii(v, "center")) return t.align = ReportAlign::Center, true;
          return FailWith("zarovnání je left, right nebo center, je tam ", v);
        }
        if (SameTextAscii(key, "size")) {
          if (!ParseInt(value, t.size) || t.size < 6 || t.size > 24)
            return FailWith("velikost písma textu je číslo od 6 do 24, je tam ", Trim(value, " \t\r"));
          return true;
        }
        if (SameTextAscii(key, "bold")) return Yes(value, t.bold);
        break;
      }
      case Section::Box: {
        ReportFormBox& b = report.form->boxes.back();
        if (SameTextAscii(key, "at")) return MmPair(value, b.x, b.y);
        if (SameTextAscii(key, "size")) return MmPair(value, b.width, b.height);
        if (SameTextAscii(key, "dashed")) return Yes(value, b.dashed);
        break;
      }
    }
    // The key is quoted as written, which is already trimmed.
    return FailWith("neznámá položka ", key);
  }

  bool Format(const std::string& value, ReportFormat& format) {
    std::string v = Trim(value, " \t\r");
    if (SameTextAscii(v, "text")) return format = ReportFormat::Text, true;
    if (SameTextAscii(v, "integer")) return format = ReportFormat::Integer, true;
    if (SameTextAscii(v, "money")) return format = ReportFormat::Money, true;
    if (SameTextAscii(v, "amount")) return format = ReportFormat::Amount, true;
    if (SameTextAscii(v, "date")) return format = ReportFormat::Date, true;
    return FailWith("formát je text, integer, money, amount nebo date, je tam ", v);
  }

  bool Mm(const std::string& value, double& out) {
    if (ParseMm(value, out)) return true;
    return FailWith("rozměr je počet milimetrů (např. 12 nebo 12.5, s desetinnou tečkou), je tam ", Trim(value, " \t\r"));
  }

  bool MmPair(const std::string& value, double& a, double& b) {
    if (ParseMmPair(value, a, b)) return true;
    return FailWith("mají tu být dva rozměry v milimetrech oddělené čárkou (např. 12,20.5), je tam ",
                    Trim(value, " \t\r"));
  }

  bool Count(const std::string& value, int& out) {
    if (ParseInt(value, out) && out >= 1 && out <= 20) return true;
    return FailWith("počet oblastí je číslo od 1 do 20, je tam ", Trim(value, " \t\r"));
  }

  bool Margins(const std::string& value) {
    std::vector<int> numbers;
    // Each comma-separated part is trimmed by ParseInt and must lie between 0 and 100. Exactly
    // four parts are needed, as in "10,15,10,15".
    std::stringstream in(value);
    std::string part;
    bool ok = true;
    while (ok && std::getline(in, part, ',')) {
      int n = 0;
      ok = ParseInt(part, n) && n >= 0 && n <= 100;
      numbers.push_back(n);
    }
    if (!ok || numbers.size() != 4)
      return FailWith("okraje jsou čtyři čísla od 0 do 100 oddělená čárkou (vlevo, nahoře, vpravo, dole), je tam ",
                      Trim(value, " \t\r"));
    // The four numbers are stored in the order left, top, right, bottom.
    report.page.marginLeft = numbers[0];
    report.page.marginTop = numbers[1];
    report.page.marginRight = numbers[2];
    report.page.marginBottom = numbers[3];
    return true;
  }

  bool Line(const std::string& line) {
    std::string trimmed = Trim(line, " \t\r");
    if (IsCommentOrBlank(trimmed)) return true;
    // A header is the brackets around a name, and blanks inside them are ignored: "[ group ]"
    // opens a group.
    if (trimmed.front() == '[') {
      if (trimmed.back() != ']') return FailWith("oddíl nemá uzavírací závorku: ", trimmed);
      return OpenSection(Trim(trimmed.substr(1, trimmed.size() - 2), " \t\r"));
    }
    // The key ends at the first '=', so a value may itself hold '=' characters.
    size_t eq = line.find('=');
    if (eq == std::string::npos) return FailWith("řádek má mít tvar položka=hodnota, je tam ", trimmed);
    std::string key = Trim(line.substr(0, eq), " \t\r");
    if (key.empty()) return FailWith("chybí název položky před =: ", trimmed);
    // The value goes on untrimmed; Entry cuts its trailing blanks.
    return Entry(key, line.substr(eq + 1));
  }
};

// The first line that is neither blank nor a comment.
std::string FirstMeaningfulLine(const std::string& text) {
  // An empty or all-comment text gives "", which ParseReportTemplate treats as foreign.
  std::stringstream in(text);
  std::string line;
  while (std::getline(in, line)) {
    std::string trimmed = Trim(line, " \t\r");
    if (!IsCommentOrBlank(trimmed)) return trimmed;
  }
  return "";
}

// Writes the same names that Format reads, so a written format parses back to the same value.
const char* FormatName(ReportFormat format) {
  switch (format) {
    case ReportFormat::Integer: return "integer";
    case ReportFormat::Money: return "money";
    case ReportFormat::Amount: return "amount";
    case ReportFormat::Date: return "date";
    case ReportFormat::Text: break;
  }
  return "text";
}

}  // namespace

// The names carry no '#'. SplitTemplateText matches {#name} against them in any ASCII case.
const std::vector<std::string>& ReportValueNames() {
  static const std::vector<std::string> names = {"SCHOOL", "SCHOOLADDRESS", "SCHOOLTOWN", "SCHOOLACCOUNT"};
  return names;
}

// Splits a text into literals, fields and {#...} marks, in order. "Strana {#PAGE} z {#PAGES}"
// gives the literal "Strana ", Page, the literal " z " and Pages. On failure `problem` gets a
// cp1250 message, and `pieces` may hold what was split so far.
bool SplitTemplateText(const std::string& text, std::vector<TextPiece>& pieces, std::string& problem) {
  pieces.clear();
  std::string literal;
  auto flush = [&] {
    if (!literal.empty()) pieces.push_back({TextPiece::Literal, literal, 0});
    literal.clear();
  };
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '{') {
      literal += text[i];
      continue;
    }
    // Only "{{" is an escape, giving a single '{'. A lone '}' outside a placeholder stays literal.
    if (i + 1 < text.size() && text[i + 1] == '{') {
      literal += '{';
      ++i;
      continue;
    }
    size_t close = text.find('}', i);
    if (close == std::string::npos) {
      problem = Utf8ToCp1250("chybí zavírací závorka } za ") + text.substr(i);
      return false;
    }
    // An opening brace before the closing one fails too: "{a{b}" reports "{a".
    if (size_t inner = text.find('{', i + 1); inner < close) {
      problem = Utf8ToCp1250("chybí zavírací závorka } za ") + text.substr(i, inner - i);
      return false;
    }
    // Blanks around the name are ignored, so "{ NAME }" is the field NAME.
    std::string name = Trim(text.substr(i + 1, close - i - 1), " \t\r");
    i = close;
    if (name.empty()) {
      problem = Utf8ToCp1250("prázdné {} v textu ") + text;
      return false;
    }
    // Pending literal text is stored first so the pieces keep their order in the text.
    flush();
    // Any name without '#' is a field name, kept as written after trimming.
    if (name[0] != '#') {
      pieces.push_back({TextPiece::Field, name, 0});
      continue;
    }
    std::string mark = name.substr(1);
    int number = 0;
    // Marks match in any ASCII case. A program value stores its name as the list spells it, so
    // "{#school}" stores "SCHOOL". A parameter is P or p followed by a number from 1 up: "{#P2}"
    // is the second, while "{#P0}" and "{#P}" are unknown.
    if (SameTextAscii(mark, "PARAMS")) pieces.push_back({TextPiece::Params, "", 0});
    else if (SameTextAscii(mark, "PAGE")) pieces.push_back({TextPiece::Page, "", 0});
    else if (SameTextAscii(mark, "PAGES")) pieces.push_back({TextPiece::Pages, "", 0});
    else if (SameTextAscii(mark, "DATE")) pieces.push_back({TextPiece::Date, "", 0});
    else if (SameTextAscii(mark, "TITLE")) pieces.push_back({TextPiece::Title, "", 0});
    else if (SameTextAscii(mark, "COUNT")) pieces.push_back({TextPiece::Count, "", 0});
    else if (SameTextAscii(mark, "RIGHT")) pieces.push_back({TextPiece::Right, "", 0});
    else if (auto value = std::find_if(ReportValueNames().begin(), ReportValueNames().end(),
                                       [&](const std::string& n) { return SameTextAscii(mark, n); });
             value != ReportValueNames().end())
      pieces.push_back({TextPiece::Value, *value, 0});
    else if (mark.size() > 1 && (mark[0] == 'P' || mark[0] == 'p') && ParseInt(mark.substr(1), number) && number > 0)
      pieces.push_back({TextPiece::Parameter, "", number});
    else {
      // The message quotes the whole name, including '#'.
      problem = Utf8ToCp1250("neznámá značka {") + name + "}";
      return false;
    }
  }
  // Text after the last placeholder becomes the final literal.
  flush();
  return true;
}

TemplateParseResult ParseReportTemplate(const std::string& text, const std::string& name) {
  TemplateParseResult result;
  // Another report program's templates may lie in the folder: binary, or text that opens with no section.
  if (text.find('\0') != std::string::npos || FirstMeaningfulLine(text).rfind('[', 0) != 0) {
    result.foreign = true;
    return result;
  }
  Parser parser{name, {}, Section::None, 0, 0, {}};
  std::stringstream in(text);
  std::string line;
  bool ok = true;
  while (ok && std::getline(in, line)) {
    // Line numbers in messages count from 1, blank and comment lines included.
    ++parser.lineNo;
    ok = parser.Line(line);
  }
  if (ok) {
    // The last section gets the same check as one followed by another header. CloseSection reports
    // it at its header line.
    ++parser.lineNo;
    ok = parser.CloseSection();
  }
  // Either the report or the error is set, never both.
  if (ok) result.report = std::move(parser.report);
  else result.error = parser.error;
  return result;
}

std::string FormatReportTemplate(const ReportTemplate& report) {
  std::string out;
  // Values are written as they were stored, escapes and leading blanks included, so an accepted
  // entry reads back the same way.
  auto put = [&out](const std::string& key, const std::string& value) { out += key + "=" + value + "\r\n"; };
  auto yesNo = [](bool b) { return std::string(b ? "yes" : "no"); };
  const ReportPageSetup& p = report.page;
  // Sections are written in a fixed order: report, title, page header, groups, value maps,
  // columns, form with its texts and boxes, then summary. The parser accepts that order.
  out += "[report]\r\n";
  put("title", report.title);
  put("orientation", p.orientation == ReportOrientation::Landscape ? "landscape" : "portrait");
  put("margins", std::to_string(p.marginLeft) + "," + std::to_string(p.marginTop) + "," +
                     std::to_string(p.marginRight) + "," + std::to_string(p.marginBottom));
  put("fontsize", std::to_string(p.fontSize));
  put("details", yesNo(report.details));
  auto band = [&](const char* section, const std::vector<std::string>& lines) {
    // An empty band gets no section at all.
    if (lines.empty()) return;
    out += std::string("\r\n[") + section + "]\r\n";
    for (const std::string& line : lines) put("line", line);
  };
  band("title", report.titleLines);
  band("pageheader", report.pageHeaderLines);
  for (const ReportGroup& g : report.groups) {
    out += "\r\n[group]\r\n";
    put("field", g.field);
    put("header", g.header);
    put("footer", g.footer);
    put("newpage", yesNo(g.newPage));
  }
  for (const ReportValueMap& m : report.valueMaps) {
    out += "\r\n[values]\r\n";
    put("field", m.field);
    // Each pair is written back as stored=shown, the form [values] reads.
    for (const auto& [stored, name] : m.names) put(stored, name);
  }
  for (const ReportColumn& c : report.columns) {
    out += "\r\n[column]\r\n";
    // A rule column has no field, and its field= line is left out.
    if (!c.field.empty()) put("field", c.field);
    put("caption", c.caption);
    put("width", std::to_string(c.width));
    put("format", FormatName(c.format));
    put("sum", yesNo(c.sum));
    // rule= and newline= are written only when set.
    if (c.rule) put("rule", "yes");
    if (c.newLine) put("newline", "yes");
  }
  if (report.form) {
    const ReportForm& f = *report.form;
    out += "\r\n[form]\r\n";
    put("size", MmText(f.width) + "," + MmText(f.height));
    put("across", std::to_string(f.across));
    put("down", std::to_string(f.down));
    put("offset", MmText(f.offsetX) + "," + MmText(f.offsetY));
    put("once", yesNo(f.once));
    for (const ReportFormText& t : f.texts) {
      out += "\r\n[text]\r\n";
      put("at", MmText(t.x) + "," + MmText(t.y));
      // A form text gets either text= or field= with its format. That matches the rule that it
      // holds exactly one of the two.
      if (t.field.empty()) {
        put("text", t.text);
      } else {
        put("field", t.field);
        put("format", FormatName(t.format));
      }
      // A width or height of 0 is left out, as it means none was given.
      if (t.width > 0) put("width", MmText(t.width));
      if (t.height > 0) put("height", MmText(t.height));
      put("align", t.align == ReportAlign::Right ? "right" : t.align == ReportAlign::Center ? "center" : "left");
      put("size", std::to_string(t.size));
      put("bold", yesNo(t.bold));
    }
    for (const ReportFormBox& b : f.boxes) {
      out += "\r\n[box]\r\n";
      put("at", MmText(b.x) + "," + MmText(b.y));
      put("size", MmText(b.width) + "," + MmText(b.height));
      put("dashed", yesNo(b.dashed));
    }
  }
  // The summary is written when it has lines or a total, with total= first.
  if (!report.summaryLines.empty() || report.total) {
    out += "\r\n[summary]\r\n";
    if (report.total) put("total", *report.total);
    for (const std::string& line : report.summaryLines) put("line", line);
  }
  return out;
}

}  // namespace jidelna

/*
 * Turns a template name, parameter lines and a data source into a laid-out report. ReadTemplate
 * sorts the template file into ours, missing, foreign or unreadable. Prepare then reads the data
 * and either parses our template or builds a plain table headed by a note saying why. It lays the
 * result out with the values of the shared value source. Every failure is shown inside Prepare,
 * which returns false, so callers only test the result; TemplateText reuses the same reading for
 * the editor.
 */
#include "platform/report/report.h"

#include "dbf/file_io.h"
#include "dbf/paths.h"
#include "platform/codec.h"
#include "platform/messages.h"
#include "platform/sql_memtable.h"

namespace jidelna {

namespace {

// A function-local static, so the one source exists at first use; SetReportValueSource replaces
// it, and Prepare calls it anew at each print.
ReportValueSource& ValueSource() {
  static ReportValueSource source;
  return source;
}

// Doubles each '{' ('a{b' gives 'a{{b') and leaves '}' alone, because the note joins the
// template's own title lines rather than being printed as data.
std::string EscapeBraces(const std::string& text) {
  std::string out;
  for (char c : text) {
    out += c;
    if (c == '{') out += '{';
  }
  return out;
}

// Lines of at most `width` characters, broken after ", ".
std::vector<std::string> WrapList(const std::string& head, const std::vector<std::string>& items, size_t width) {
  // A line holding only the two-space indent (size 2) takes the next item whatever its length,
  // with no space before it, so no line stays empty. E.g. head "Blank:", items A and BB, width 10:
  // "Blank: A," (9) fits, "BB." would make 13, so "  BB." follows.
  std::vector<std::string> lines{head};
  for (size_t i = 0; i < items.size(); ++i) {
    std::string item = items[i] + (i + 1 < items.size() ? "," : ".");
    if (lines.back().size() + 1 + item.size() > width && lines.back().size() > 2) lines.push_back("  ");
    if (lines.back().size() > 2) lines.back() += ' ';
    lines.back() += item;
  }
  return lines;
}

// What the plain table says above its rows: that the template is missing and which columns were blank.
std::vector<std::string> PlainTableNote(const ReportTemplate& report, const std::string& templateName, bool foreign,
                                        const std::vector<std::string>& leftOut) {
  const size_t width = static_cast<size_t>(MeasureReport(report.page).width);
  std::vector<std::string> lines;
  lines.push_back(foreign ? Utf8ToCp1250("Soubor ") + templateName +
                                Utf8ToCp1250(" není šablona tohoto programu: data jsou vytištěna bez úprav.")
                          : Utf8ToCp1250("Šablona sestavy ") + templateName +
                                Utf8ToCp1250(" chybí: data jsou vytištěna bez úprav."));
  if (!leftOut.empty())
    for (const std::string& line : WrapList(Utf8ToCp1250("Vynechány prázdné sloupce:"), leftOut, width))
      lines.push_back(line);
  for (std::string& line : lines) line = EscapeBraces(line);
  return lines;
}

}  // namespace

void SetReportValueSource(ReportValueSource source) { ValueSource() = std::move(source); }

std::filesystem::path TSestava::TemplatePath() const { return LocalPath(templateName_); }

TSestava::TemplateState TSestava::ReadTemplate(std::string& text) const {
  text.clear();
  const std::string path = TemplatePath().string();
  FileSystem& fs = CurrentFileSystem();
  if (!fs.Exists(path)) return TemplateState::Missing;
  FileOpenStatus status;
  std::unique_ptr<File> file = fs.Open(path, FileAccess::Read, FileLock::None, status);
  if (!file) return TemplateState::Unreadable;
  char buffer[8192];
  for (;;) {
    int64_t n = file->Read(buffer, sizeof buffer);
    if (n < 0) return TemplateState::Unreadable;
    if (n == 0) break;
    text.append(buffer, static_cast<size_t>(n));
  }
  // Only the parse's foreign flag is used here; Prepare parses an Ours text again to get the
  // report or its error.
  return ParseReportTemplate(text, templateName_).foreign ? TemplateState::Foreign : TemplateState::Ours;
}

ReportData TSestava::ReadData() const {
  if (dataSet_) return ReadReportData(*dataSet_, TiskJedenZaznam);
  if (query_) return ReadReportData(*query_, TiskJedenZaznam);
  return {};
}

bool TSestava::Prepare(ReportDocument& document) {
  std::string text;
  TemplateState state = ReadTemplate(text);
  // An unreadable template stops before any data is read; missing and foreign ones go on to the
  // plain table.
  if (state == TemplateState::Unreadable) {
    ShowError(Utf8ToCp1250("Šablonu sestavy ") + templateName_ + Utf8ToCp1250(" nelze přečíst."));
    return false;
  }
  ReportData data;
  try {
    data = ReadData();
  } catch (const std::exception& e) {
    ShowError(Utf8ToCp1250("Data sestavy ") + templateName_ + Utf8ToCp1250(" nelze přečíst:\n") + e.what());
    return false;
  }
  ReportTemplate report;
  if (state == TemplateState::Ours) {
    TemplateParseResult parsed = ParseReportTemplate(text, templateName_);
    if (!parsed.report) {
      ShowError(parsed.error);
      return false;
    }
    report = std::move(*parsed.report);
  } else {
    std::vector<std::string> leftOut;
    report = PlainTableTemplate(data, templateName_, BlankColumns::Drop, &leftOut);
    // said first, under the title, so that no one reads a page of rows before learning why they look so
    std::vector<std::string> note = PlainTableNote(report, templateName_, state == TemplateState::Foreign, leftOut);
    // end() - 1 puts the note before the last title line, so the plain table must give at least
    // one title line.
    report.titleLines.insert(report.titleLines.end() - 1, note.begin(), note.end());
  }
  ReportValues values;
  if (ValueSource()) values = ValueSource()();
  std::string error;
  document = LayOutReport(report, data, parameters_, templateName_, error, values);
  if (!error.empty()) {
    ShowError(error);
    return false;
  }
  if (document.title.empty()) document.title = templateName_;  // the preview's caption and the PDF's title
  if (document.pages.empty()) {  // a form over no records: no blank sheet
    ShowInfo(Utf8ToCp1250("Není co tisknout: sestava „") + document.title + Utf8ToCp1250("“ nemá žádný záznam."));
    return false;
  }
  return true;
}

std::string TSestava::RenderText() {
  ReportDocument document;
  return Prepare(document) ? ReportText(document) : std::string();
}

std::string TSestava::TemplateText(bool& foreign) {
  std::string text;
  TemplateState state = ReadTemplate(text);
  // Unreadable counts as foreign: the file exists, and a save from the editor would replace it.
  foreign = state == TemplateState::Foreign || state == TemplateState::Unreadable;
  if (state == TemplateState::Ours) return text;
  ReportData data;
  try {
    data = ReadData();
  } catch (const std::exception&) {
    // the skeleton then lists no columns; the person editing adds them
  }
  // Unlike Prepare, no BlankColumns choice is passed and no note is added; a failed data read
  // gives a skeleton without fields.
  return FormatReportTemplate(PlainTableTemplate(data, templateName_));
}

}  // namespace jidelna

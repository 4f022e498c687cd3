#include "platform/report/report.h"

#include "dbf/file_io.h"
#include "dbf/paths.h"
#include "platform/codec.h"
#include "platform/messages.h"
#include "platform/sql_memtable.h"

namespace jidelna {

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
    report = PlainTableTemplate(data, templateName_);
  }
  std::string error;
  document = LayOutReport(report, data, parameters_, templateName_, error);
  if (!error.empty()) {
    ShowError(error);
    return false;
  }
  if (document.title.empty()) document.title = templateName_;  // the preview's caption and the PDF's title
  return true;
}

std::string TSestava::RenderText() {
  ReportDocument document;
  return Prepare(document) ? ReportText(document) : std::string();
}

std::string TSestava::TemplateText(bool& foreign) {
  std::string text;
  TemplateState state = ReadTemplate(text);
  foreign = state == TemplateState::Foreign || state == TemplateState::Unreadable;
  if (state == TemplateState::Ours) return text;
  ReportData data;
  try {
    data = ReadData();
  } catch (const std::exception&) {
    // the skeleton then lists no columns; the person editing adds them
  }
  return FormatReportTemplate(PlainTableTemplate(data, templateName_));
}

}  // namespace jidelna

#pragma once
// The report component of the print windows: a template name, parameter lines, a data source and the
// choice to print only the current record.
//
//   Sestava1.SetDataSet(&Dbf1);
//   Sestava1.SetTemplateName("ostace1.pts");
//   Sestava1.ClearParameters();
//   Sestava1.AddParameter(caption);
//   Sestava1.Print();  // the preview, or under "/ES" the template in the editor
//
// The template "<name>.pts" lies in the program's folder (report_template.h gives its format); where none
// exists, or the file is another program's template, a plain table of the source's fields is printed under
// the template's name and the parameter lines, fitted to the page, with a note above the rows that the
// template is missing and which columns were blank. A malformed template is shown as a Czech error message and nothing is
// printed. The window side (Print, ShowPreview, WritePdf, EditTemplate) is in
// platform/report/report_window.cpp.
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "dbf/dataset/dataset.h"
#include "platform/report/report_layout.h"

namespace jidelna {

class SqlMemQuery;

// Where the program's own values that templates show ({#SCHOOL}, ...) come from; asked at every print, so a
// changed setting shows at once. Without a source they print empty.
using ReportValueSource = std::function<ReportValues()>;
void SetReportValueSource(ReportValueSource source);

class TSestava : public TComponent {
 public:
  const std::string& TemplateName() const { return templateName_; }
  void SetTemplateName(const std::string& name) { templateName_ = name; }
  // The template's file in the program's folder, its name found regardless of case.
  std::filesystem::path TemplatePath() const;

  const std::vector<std::string>& Parameters() const { return parameters_; }
  void ClearParameters() { parameters_.clear(); }
  void AddParameter(const std::string& line) { parameters_.push_back(line); }

  // The data source: a dataset or an in-memory query; setting one forgets the other.
  void SetDataSet(TDataSet* dataSet) { dataSet_ = dataSet, query_ = nullptr; }
  void SetQuery(const SqlMemQuery* query) { query_ = query, dataSet_ = nullptr; }
  TDataSet* DataSet() const { return dataSet_; }

  // Only the source's current record is printed.
  bool TiskJedenZaznam = false;

  // Lays the report out; false after the error was shown (stop icon): a malformed template, a field the
  // source lacks, a template that cannot be read; or after a note (information icon) that a form has no
  // record to print.
  bool Prepare(ReportDocument& document);
  // The pages as plain text; "" after an error was shown.
  std::string RenderText();

  // What the editor starts with: the template file's text, or the plain table written as a template when
  // there is no template of ours. `foreign` tells that an existing file of another kind would be replaced.
  std::string TemplateText(bool& foreign);

  // The print buttons: under "/ES" EditTemplate, otherwise ShowPreview.
  void Print();
  // The print preview shown modally (print, and export to PDF); nothing after an error.
  void ShowPreview();
  // Writes the report as a PDF file; false after an error was shown.
  bool WritePdf(const std::filesystem::path& path);
  // The template in the editor window, shown modally.
  void EditTemplate();

 private:
  enum class TemplateState { Ours, Missing, Foreign, Unreadable };
  TemplateState ReadTemplate(std::string& text) const;
  ReportData ReadData() const;

  std::string templateName_;
  std::vector<std::string> parameters_;
  TDataSet* dataSet_ = nullptr;
  const SqlMemQuery* query_ = nullptr;
};

}  // namespace jidelna

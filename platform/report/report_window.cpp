// The window side of the report component (platform/report/report.h): preview, PDF and the template editor.
#include "platform/codec.h"
#include "platform/command_line.h"
#include "platform/messages.h"
#include "platform/report/report_editor.h"
#include "platform/report/report_preview.h"
#include "platform/report/report.h"

namespace jidelna {

void TSestava::Print() {
  // In designer mode the same Print call opens the template editor instead of a preview.
  if (CommandLine::DesignerMode()) EditTemplate();
  else ShowPreview();
}

void TSestava::ShowPreview() {
  ReportDocument document;
  // When Prepare fails, nothing is shown and this method reports nothing further.
  if (!Prepare(document)) return;
  TReportPreview preview(std::move(document), templateName_);
  Messages().ShowModal(preview);
}

bool TSestava::WritePdf(const std::filesystem::path& path) {
  ReportDocument document;
  if (!Prepare(document)) return false;
  if (WriteReportPdf(document, path)) return true;
  // The whole message, path included, goes through Utf8ToCp1250 before reaching ShowError.
  ShowError(Utf8ToCp1250("Soubor " + path.string() + " nelze zapsat."));
  return false;
}

void TSestava::EditTemplate() {
  bool foreign = false;
  // TemplateText sets foreign for a file not in the template format; the editor then warns that
  // saving overwrites it.
  std::string text = TemplateText(foreign);
  std::string note;
  if (foreign)
    note = Utf8ToCp1250("Soubor ") + TemplatePath().filename().string() +
           Utf8ToCp1250(" není šablona tohoto programu; uložením jej nahradíte touto šablonou.");
  TReportEditor editor(TemplatePath(), templateName_, text, note);
  Messages().ShowModal(editor);
}

}  // namespace jidelna

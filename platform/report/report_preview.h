#pragma once
// The pages of a report on paper, on screen and in PDF: one painter for all three, the print preview with
// its PDF export, and the PDF writer.
#include <QPageLayout>
#include <QPrintPreviewDialog>
#include <filesystem>
#include <string>

#include "platform/report/report_layout.h"

class QAction;
class QLabel;
class QPagedPaintDevice;
class QPainter;

namespace jidelna {

// The sheet of the report: A4 in the report's orientation and margins.
QPageLayout ReportPageLayout(const ReportPageSetup& setup);

// Paints every page on a device whose painter is active (new pages through the device).
void PaintReport(QPainter& painter, QPagedPaintDevice& device, const ReportDocument& document);

// Writes the document as a PDF file, whole or not at all (a temporary file renamed over `path`).
bool WriteReportPdf(const ReportDocument& document, const std::filesystem::path& path);

// Qt's print preview of a laid-out report, with an action that exports it as PDF.
class TReportPreview : public QPrintPreviewDialog {
  Q_OBJECT
 public:
  // `fileName` names the offered PDF file ("platby.pts" offers "platby.pdf").
  TReportPreview(ReportDocument document, const std::string& fileName, QWidget* parent = nullptr);

  const ReportDocument& Document() const { return document_; }

  // "Export do PDF": asks for the file name in a file dialog (shown through the message service) and
  // writes the PDF there; a failure is shown as an error.
  void ExportPdfClick();

  QAction* exportPdf;
  // Shown above the pages when some text of the document did not fit and was cut; null otherwise.
  QLabel* cutNote = nullptr;

 private:
  ReportDocument document_;
  std::string fileName_;
};

}  // namespace jidelna

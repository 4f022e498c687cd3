/*
 * Turns a laid-out report into painted pages. PaintReport draws each page's fixed-pitch lines,
 * then a form's texts and rules, through one QPainter. The PDF writer and the print preview both
 * call it, so paper, screen and file show the same pages. WriteReportPdf paints into a memory
 * buffer and passes the bytes to RewriteFile only after the painter has ended without failure.
 * TReportPreview keeps its own copy of the document, repaints it whenever Qt's preview asks, adds
 * the PDF export action and shows the cut note above the pages when the layout cut some text.
 */
#include "platform/report/report_preview.h"

#include <QAction>
#include <QBuffer>
#include <QFileDialog>
#include <QFontMetricsF>
#include <QLabel>
#include <QLayout>
#include <QPainter>
#include <QPen>
#include <QPdfWriter>
#include <QPrinter>
#include <QToolBar>

#include "dbf/file_io.h"
#include "platform/codec.h"
#include "platform/codec_qt.h"
#include "platform/messages.h"

namespace jidelna {

// The margins go to Qt as millimetres in the order left, top, right, bottom, the order the
// template's margins= entry stores them.
QPageLayout ReportPageLayout(const ReportPageSetup& setup) {
  return QPageLayout(QPageSize(QPageSize::A4),
                     setup.orientation == ReportOrientation::Landscape ? QPageLayout::Landscape
                                                                       : QPageLayout::Portrait,
                     QMarginsF(setup.marginLeft, setup.marginTop, setup.marginRight, setup.marginBottom),
                     QPageLayout::Millimeter);
}

namespace {

// The layout places characters at a fixed pitch. A screen rounds the font to whole pixels, which can make
// each character wider than that pitch, so that a full line would run past the printable area; the
// characters are then drawn closer together. On paper the font is narrower than the pitch and left as is.
void KeepPitch(QFont& font, QPaintDevice& device, double pitch) {
  // The advance is measured on the device itself, because it depends on that device's resolution.
  const double advance = QFontMetricsF(font, &device).horizontalAdvance(QLatin1Char('0'));
  // A negative absolute spacing takes the excess off every character. With an advance of 9.4
  // pixels and a pitch of 9, each character moves 0.4 pixel closer.
  if (advance > pitch) font.setLetterSpacing(QFont::AbsoluteSpacing, pitch - advance);
}

}  // namespace

void PaintReport(QPainter& painter, QPagedPaintDevice& device, const ReportDocument& document) {
  const ReportMetrics metrics = MeasureReport(document.setup);
  // Line positions scale with the vertical resolution. The character pitch below uses the
  // horizontal one, since a device may have different figures for the two.
  const double pixelsPerPoint = device.logicalDpiY() / 72.0;
  // The layout counts characters of one fixed pitch; DejaVu Sans Mono is installed with the program.
  QFont regular(QStringLiteral("DejaVu Sans Mono"));
  regular.setStyleHint(QFont::Monospace);
  regular.setPointSizeF(document.setup.fontSize);
  QFont plain = regular;
  // The layout's pitch in points becomes device pixels, so KeepPitch can compare it with the
  // measured advance.
  KeepPitch(plain, device, metrics.charWidth * device.logicalDpiX() / 72.0);
  QFont bold = plain;
  bold.setBold(true);
  // The ascent comes from the unspaced font; letter spacing does not change it. drawText places
  // text by its baseline, so adding the ascent puts the top of line i at i times the line height.
  const double ascent = QFontMetricsF(regular, &device).ascent();
  const double lineHeight = metrics.lineHeight * pixelsPerPoint;
  const double pixelsPerMm = device.logicalDpiY() / 25.4;
  for (size_t p = 0; p < document.pages.size(); ++p) {
    // The first page is already open when the painter begins, so newPage comes only between pages
    // and no blank page follows the last.
    if (p > 0) device.newPage();
    const auto& lines = document.pages[p].lines;
    for (size_t i = 0; i < lines.size(); ++i) {
      painter.setFont(lines[i].bold ? bold : plain);
      // x 0 is the left edge of the printable area, because the margins belong to the device's
      // page layout.
      painter.drawText(QPointF(0, static_cast<double>(i) * lineHeight + ascent), ToQString(lines[i].text));
    }
    for (const ReportItem& item : document.pages[p].items) {
      if (item.kind == ReportItem::Box) {
        // Rules are 0.25 mm wide at any resolution.
        QPen pen(Qt::black, 0.25 * pixelsPerMm, item.dashed ? Qt::DashLine : Qt::SolidLine);
        painter.setPen(pen);
        painter.setBrush(Qt::NoBrush);
        const QRectF box(item.x * pixelsPerMm, item.y * pixelsPerMm, item.width * pixelsPerMm,
                         item.height * pixelsPerMm);
        if (item.width == 0 || item.height == 0) painter.drawLine(box.topLeft(), box.bottomRight());
        else painter.drawRect(box);
        continue;
      }
      QFont font = regular;
      font.setPointSizeF(item.size);
      font.setBold(item.bold);
      // Each form text has its own size, so its pitch is worked out from that size and converted
      // from millimetres with the horizontal resolution.
      KeepPitch(font, device, ReportCharWidthMm(item.size) * device.logicalDpiX() / 25.4);
      painter.setFont(font);
      painter.setPen(Qt::black);
      // The baseline is placed from this item's own font, so text at every size has its top at
      // item.y.
      const double itemAscent = QFontMetricsF(font, &device).ascent();
      painter.drawText(QPointF(item.x * pixelsPerMm, item.y * pixelsPerMm + itemAscent), ToQString(item.text));
    }
  }
}

bool WriteReportPdf(const ReportDocument& document, const std::filesystem::path& path) {
  QBuffer buffer;
  buffer.open(QIODevice::WriteOnly);
  {
    // The writer lives only in this scope, so it is gone before the buffer's bytes are read.
    QPdfWriter writer(&buffer);
    writer.setPageLayout(ReportPageLayout(document.setup));
    writer.setTitle(ToQString(document.title));
    writer.setCreator(QStringLiteral("Jidelna"));
    QPainter painter;
    // On a failure here nothing has been written yet, so the file at `path` is left as it was.
    if (!painter.begin(&writer)) return false;
    PaintReport(painter, writer, document);
    if (!painter.end()) return false;
  }
  const QByteArray& bytes = buffer.data();
  // The callback reports success only when every byte was written.
  return RewriteFile(path.string(), [&bytes](File& out) {
    return out.Write(bytes.constData(), bytes.size()) == bytes.size();
  });
}

TReportPreview::TReportPreview(ReportDocument document, const std::string& fileName, QWidget* parent)
    : QPrintPreviewDialog(parent), document_(std::move(document)), fileName_(fileName) {
  setObjectName(QStringLiteral("TReportPreview"));
  setWindowTitle(ToQString(document_.title));
  // The preview and the printer start on the report's own sheet, orientation and margins.
  printer()->setPageLayout(ReportPageLayout(document_.setup));
  // Qt asks for the pages again whenever the preview refreshes. The pages are painted from
  // document_, which lives as long as the dialog.
  connect(this, &QPrintPreviewDialog::paintRequested, this, [this](QPrinter* printer) {
    QPainter painter(printer);
    PaintReport(painter, *printer, document_);
  });
  exportPdf = new QAction(QStringLiteral("Export do PDF"), this);
  exportPdf->setObjectName(QStringLiteral("exportPdf"));
  // When the dialog has no toolbar, the action is still added to the dialog.
  if (auto* toolBar = findChild<QToolBar*>()) toolBar->addAction(exportPdf);
  else addAction(exportPdf);
  connect(exportPdf, &QAction::triggered, this, &TReportPreview::ExportPdfClick);
  if (document_.cut) {  // said above the pages, before anyone prints them
    cutNote = new QLabel(ToQString(ReportCutNote()), this);
    cutNote->setObjectName(QStringLiteral("cutNote"));
    cutNote->setStyleSheet(QStringLiteral("QLabel { color: #a00000; font-weight: bold; padding: 4px; }"));
    // Index 1 places the note right after the first item of the dialog's box layout. Any other
    // layout gets the note at its end.
    if (auto* box = qobject_cast<QBoxLayout*>(layout())) box->insertWidget(1, cutNote);
    else if (layout()) layout()->addWidget(cutNote);
  }
}

void TReportPreview::ExportPdfClick() {
  QFileDialog dialog(this, QStringLiteral("Export do PDF"), QString(), QStringLiteral("PDF (*.pdf)"));
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  dialog.setDefaultSuffix(QStringLiteral("pdf"));
  dialog.setOption(QFileDialog::DontUseNativeDialog);
  // Only the file name is offered, not the folder: "platby.pts" becomes "platby.pdf".
  dialog.selectFile(ToQString(std::filesystem::path(fileName_).replace_extension(".pdf").filename().string()));
  // A cancelled dialog, or one with no file chosen, writes nothing.
  if (Messages().ShowModal(dialog) != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return;
  // toStdString gives the chosen path in UTF-8.
  const std::string file = dialog.selectedFiles().front().toStdString();
  if (!WriteReportPdf(document_, file))
    ShowError(Utf8ToCp1250("Soubor ") + FromQString(dialog.selectedFiles().front()) +
              Utf8ToCp1250(" nelze zapsat."));
}

}  // namespace jidelna

// The report component's windows on Qt's offscreen platform: the preview and its PDF export, the PDF file
// (read back with pdftotext, so a PDF without text cannot pass), and the template editor under "/ES".
#include <QFileDialog>
#include <QGraphicsItem>
#include <QGraphicsScene>
#include <QGraphicsView>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QPushButton>
#include <gtest/gtest.h>

#include <cstdio>

#include "platform/command_line.h"
#include "platform/report/report_editor.h"
#include "platform/report/report_preview.h"
#include "tests/platform/report/report_fixture.h"

namespace jidelna {
namespace {

// The template every test starts from: rows grouped by TRIDA with a header and footer per group, a
// money column KC that is summed per group and in the summary, and a title line that joins the
// title with the first parameter. With the parameter SetUp adds, the title renders as "Platby
// třídy za září".
const char* const kClassTemplate = R"([report]
title=Platby třídy
[title]
line={#TITLE} za {#P1}
[group]
field=TRIDA
header=Třída {TRIDA}
footer=Celkem {TRIDA}
[column]
field=JMENO
caption=Jméno
width=15
[column]
field=KC
caption=Kč
width=10
format=money
sum=yes
[summary]
total=Celkem
)";

// The text pdftotext finds in a PDF file, in UTF-8.
std::string PdfText(const std::filesystem::path& pdf) {
  // -layout keeps each printed line's words on one output line, so whole phrases such as the title
  // can be searched for. "-" sends the text to the pipe, and pdftotext's errors are dropped.
  std::string command = "pdftotext -layout '" + pdf.string() + "' - 2>/dev/null";
  std::string text;
  // If the command yields nothing, whether pdftotext is missing or the PDF has no text, the result
  // is empty and every ExpectReportIn check fails.
  if (FILE* pipe = ::popen(command.c_str(), "r")) {
    char buffer[4096];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) text.append(buffer, n);
    ::pclose(pipe);
  }
  return text;
}

class ReportWindowTest : public ReportTest {
 protected:
  // The template is written before it is selected. The parameter is passed in CP1250, the encoding
  // the report takes its texts in.
  void SetUp() override {
    ReportTest::SetUp();
    WriteTemplate("platby.pts", kClassTemplate);
    report.SetTemplateName("platby.pts");
    report.AddParameter(Utf8ToCp1250("září"));
  }
  // Clears any "/es" a test set, so designer mode cannot reach the next test.
  void TearDown() override {
    CommandLine::Set(std::vector<std::string>{});
    ReportTest::TearDown();
  }
  // Checks the title with its parameter, the group header and footer, names with Czech letters and
  // the sums. The grand total is the two group sums added: 1197,74 + 1000000,19 = 1001197,93.
  // Money has a decimal comma and no thousands separator.
  static void ExpectReportIn(const std::string& pdfText) {
    for (const char* expected : {"Platby třídy za září", "Třída 1A", "Čížek Jan", "Šťastná Eva", "Celkem 1A",
                                 "1197,74", "Žák Ondřej", "1000000,19", "1001197,93"})
      EXPECT_NE(pdfText.find(expected), std::string::npos) << expected << " missing in:\n" << pdfText;
  }
};

TEST_F(ReportWindowTest, APdfFileHoldsTheTextsWithCzechLetters) {
  const auto pdf = Folder() / "platby.pdf";
  ASSERT_TRUE(report.WritePdf(pdf));
  ExpectReportIn(PdfText(pdf));
  // No platby.pdf.tmp may be left beside the finished file.
  EXPECT_FALSE(std::filesystem::exists(Folder() / "platby.pdf.tmp"));
}

TEST_F(ReportWindowTest, PrintShowsThePreviewWhichExportsAPdf) {
  const auto pdf = Folder() / "export.pdf";
  // Handlers are used in the order the modal windows open: first the preview, then the file dialog
  // it opens.
  messages.OnModal([&](QDialog& window) {
    auto* preview = dynamic_cast<TReportPreview*>(&window);
    ASSERT_NE(preview, nullptr);
    EXPECT_EQ(preview->windowTitle(), QString("Platby třídy"));
    ASSERT_EQ(preview->Document().pages.size(), 1u);
    EXPECT_EQ(preview->cutNote, nullptr);  // everything fits: no note
    // Export opens the QFileDialog modally while this handler is still running, so the second
    // handler runs before the preview is accepted.
    preview->exportPdf->trigger();
    window.accept();
  });
  messages.OnModal([&](QDialog& window) {
    auto* dialog = dynamic_cast<QFileDialog*>(&window);
    ASSERT_NE(dialog, nullptr);
    dialog->selectFile(QString::fromStdString(pdf.string()));
    window.accept();  // QFileDialog::accept takes the selected file
  });
  report.Print();
  // ModalWindows records the class name of each modal window in the order they opened.
  EXPECT_EQ(messages.ModalWindows(), (std::vector<std::string>{"TReportPreview", "QFileDialog"}));
  ExpectReportIn(PdfText(pdf));
  EXPECT_TRUE(messages.Shown().empty());
}

// A table wider than its page is cut at the edge: the preview says so above the pages, in Czech.
TEST_F(ReportWindowTest, ThePreviewOfACutDocumentSaysSo) {
  // A 120-wide column does not fit the page, so the document is marked cut.
  WriteTemplate("platby.pts", "[report]\n[column]\nfield=JMENO\nwidth=120\n[column]\nfield=KC\nformat=money\n");
  bool shown = false;
  messages.OnModal([&](QDialog& window) {
    auto& preview = dynamic_cast<TReportPreview&>(window);
    EXPECT_TRUE(preview.Document().cut);
    ASSERT_NE(preview.cutNote, nullptr);
    EXPECT_TRUE(preview.cutNote->isVisibleTo(&preview));
    EXPECT_EQ(preview.cutNote->text(), QString("Část textu se nevešla na stránku nebo do svého místa a je uříznutá."));
    shown = true;
  });
  report.Print();
  EXPECT_TRUE(shown);
}

// The preview lays the text out again for the screen, where a character may be wider than on paper; a line
// as long as the page allows still ends inside the printable area (the preview greys what lies outside).
TEST_F(ReportWindowTest, ThePreviewKeepsFullLinesInsideThePrintableArea) {
  // The check is repeated at several font sizes because the screen and paper widths of a character
  // differ by size.
  for (int fontSize : {8, 10, 11}) {
    ReportDocument document;
    document.setup.orientation = ReportOrientation::Landscape;
    document.setup.fontSize = fontSize;
    document.setup.marginLeft = document.setup.marginRight = 10;
    document.setup.marginTop = document.setup.marginBottom = 15;
    const ReportMetrics metrics = MeasureReport(document.setup);
    document.width = metrics.width;
    document.height = metrics.height;
    ReportPage page;
    // Four lines of W, each exactly as many characters as the page's width allows.
    for (int i = 0; i < 4; ++i) page.lines.push_back({std::string(static_cast<size_t>(metrics.width), 'W')});
    document.pages.push_back(page);
    TReportPreview preview(document, "platby.pts");
    auto* widget = preview.findChild<QPrintPreviewWidget*>();
    ASSERT_NE(widget, nullptr);
    // Lays the pages into the graphics scene now, so the scene can be inspected.
    widget->updatePreview();
    auto* view = widget->findChild<QGraphicsView*>();
    ASSERT_NE(view, nullptr);
    const QPrinter& printer = *preview.printer();
    const QRect paper = printer.pageLayout().fullRectPixels(printer.resolution());
    const QRect text = printer.pageLayout().paintRectPixels(printer.resolution());
    const QGraphicsItem* sheet = nullptr;
    // The page item is found by size: its bounding rectangle is at least as wide as the paper. If
    // several qualify, the last one listed wins.
    for (const QGraphicsItem* item : view->scene()->items())
      if (item->boundingRect().width() >= paper.width()) sheet = item;
    ASSERT_NE(sheet, nullptr);
    QImage image(paper.size(), QImage::Format_RGB32);
    image.fill(Qt::white);
    {
      QPainter painter(&image);
      // Renders the sheet's paper rectangle into an image of paper size, one pixel per printer
      // pixel, so the printable rectangle can be used directly as image coordinates.
      view->scene()->render(&painter, QRectF(image.rect()), sheet->mapRectToScene(QRectF(paper)));
    }
    int inked = 0, outside = 0;
    // Only rows of the printable area are scanned. A pixel darker than grey 250 is ink, and ink
    // right of the text's right edge counts as outside.
    for (int y = text.top(); y <= text.bottom(); ++y)
      for (int x = 0; x < image.width(); ++x)
        if (qGray(image.pixel(x, y)) < 250) (x > text.right() ? outside : inked)++;
    EXPECT_GT(inked, 0) << fontSize << " pt";
    EXPECT_EQ(outside, 0) << fontSize << " pt";
  }
}

// A form over no records (a slip run without slips) prints no blank sheet: it says so and shows nothing.
TEST_F(ReportWindowTest, AFormWithoutRecordsSaysSoInsteadOfABlankPage) {
  // A form with a text field for each record. With no records it has nothing to place.
  WriteTemplate("platby.pts", "[report]\ntitle=Složenky\n[form]\nsize=100,50\n[text]\nat=1,1\ntext={JMENO}\n");
  feed.EmptyTable();
  report.Print();
  EXPECT_TRUE(messages.ModalWindows().empty());
  EXPECT_EQ(messages.Texts(), std::vector<std::string>{Utf8ToCp1250("Není co tisknout: sestava „Složenky“ nemá žádný záznam.")});
  EXPECT_EQ(messages.Shown()[0].icon, MessageIcon::Information);
  // The PDF export also refuses and creates no file.
  EXPECT_FALSE(report.WritePdf(Folder() / "nic.pdf"));
  EXPECT_FALSE(std::filesystem::exists(Folder() / "nic.pdf"));
}

TEST_F(ReportWindowTest, AMalformedTemplateShowsNoPreview) {
  // "penize" is not a known format, so loading the template fails with a Stop message.
  WriteTemplate("platby.pts", "[report]\n[column]\nfield=KC\nformat=penize\n");
  report.Print();
  EXPECT_TRUE(messages.ModalWindows().empty());
  ASSERT_EQ(messages.Shown().size(), 1u);
  EXPECT_EQ(messages.Shown()[0].icon, MessageIcon::Stop);
  EXPECT_FALSE(report.WritePdf(Folder() / "nic.pdf"));
  EXPECT_FALSE(std::filesystem::exists(Folder() / "nic.pdf"));
}

TEST_F(ReportWindowTest, UnderEsPrintOpensTheEditorWhichSavesTheTemplate) {
  // Lower case also switches designer mode on.
  CommandLine::Set(std::vector<std::string>{"/es"});
  messages.OnModal([&](QDialog& window) {
    auto* editor = dynamic_cast<TReportEditor*>(&window);
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->windowTitle(), QString("Šablona sestavy platby.pts"));
    EXPECT_FALSE(editor->noteLabel->isVisibleTo(editor));
    // The editor shows the file's text unchanged, decoded from CP1250.
    EXPECT_EQ(editor->textEdit->toPlainText(), QString::fromUtf8(kClassTemplate));
    editor->textEdit->setPlainText(editor->textEdit->toPlainText().replace("za {#P1}", "– {#P1}"));
    editor->saveButton->click();
    editor->closeButton->click();
  });
  report.Print();
  EXPECT_EQ(messages.ModalWindows(), std::vector<std::string>{"TReportEditor"});
  EXPECT_TRUE(messages.Shown().empty());  // saved, so closing asked nothing

  const std::string saved = ReadFile("platby.pts");
  // The file is saved in CP1250 with CRLF line ends. The literal is split after \xED because a
  // following "d" would otherwise extend the hex escape.
  EXPECT_EQ(saved.rfind("[report]\r\ntitle=Platby t\xF8\xED" "dy\r\n[title]\r\nline={#TITLE} \x96 {#P1}\r\n", 0), 0u);
  // Without "/es", Rendered prints rather than opening the editor.
  CommandLine::Set(std::vector<std::string>{});
  EXPECT_EQ(Rendered().substr(0, Rendered().find('\n')), "Platby třídy – září");
}

TEST_F(ReportWindowTest, ClosingTheEditorAsksAboutUnsavedChanges) {
  struct Case { int answer; bool saved; };
  // Answer 2 closes without saving, answer 1 saves.
  for (Case c : {Case{2, false}, Case{1, true}}) {
    SCOPED_TRACE(c.answer);
    // Rewritten on each round because the previous round may have saved the changed text.
    WriteTemplate("platby.pts", kClassTemplate);
    messages.Clear();
    messages.Answer(c.answer);
    messages.OnModal([](QDialog& window) {
      auto& editor = dynamic_cast<TReportEditor&>(window);
      editor.textEdit->appendPlainText("; poznámka");
      editor.closeButton->click();
      // The editor closes whatever the answer.
      EXPECT_FALSE(editor.isVisible());
    });
    report.EditTemplate();
    EXPECT_EQ(messages.Texts(),
              std::vector<std::string>{Utf8ToCp1250("Šablona sestavy platby.pts byla změněna. Uložit změny?")});
    // The appended line is saved in CP1250 with a CRLF ending.
    EXPECT_EQ(ReadFile("platby.pts").find("; pozn\xE1mka\r\n") != std::string::npos, c.saved);
  }
}

TEST_F(ReportWindowTest, TheEditorStartsAMissingTemplateFromThePlainTable) {
  report.SetTemplateName("novy.pts");
  // Without the template, the plain table is printed with a note that the template is missing.
  const std::string plain = report.RenderText();
  messages.OnModal([](QDialog& window) {
    auto& editor = dynamic_cast<TReportEditor&>(window);
    EXPECT_FALSE(editor.noteLabel->isVisibleTo(&editor));
    editor.saveButton->click();
    window.accept();
  });
  report.EditTemplate();
  ASSERT_TRUE(std::filesystem::exists("novy.pts"));
  // the saved skeleton prints what the missing template printed, without the note that it was missing
  std::string withNote = report.RenderText();
  // Inserts the missing-template note after the first blank line. The result must then equal the
  // earlier output, proving the saved skeleton prints the same table.
  withNote.insert(withNote.find("\n\n") + 1, Utf8ToCp1250("Šablona sestavy novy.pts chybí: data jsou vytištěna bez úprav.\n"));
  EXPECT_EQ(withNote, plain);
  EXPECT_TRUE(messages.Shown().empty());
}

TEST_F(ReportWindowTest, TheEditorWarnsBeforeReplacingAnotherProgramsTemplate) {
  // Twelve bytes with a NUL inside, so the length is passed explicitly. The file is not a template
  // in this program's format.
  std::ofstream("platby.pts", std::ios::binary) << std::string("TPF0\0Sestava", 12);
  messages.OnModal([](QDialog& window) {
    auto& editor = dynamic_cast<TReportEditor&>(window);
    EXPECT_TRUE(editor.noteLabel->isVisibleTo(&editor));
    EXPECT_NE(editor.noteLabel->text().indexOf("platby.pts není šablona tohoto programu"), -1);
    // The editor offers a new skeleton in place of the foreign content.
    EXPECT_TRUE(editor.textEdit->toPlainText().startsWith("[report]"));
  });
  report.EditTemplate();
  // The file is compared byte for byte, NUL included.
  EXPECT_EQ(ReadFile("platby.pts"), std::string("TPF0\0Sestava", 12));  // closed unchanged, nothing written
}

}  // namespace
}  // namespace jidelna

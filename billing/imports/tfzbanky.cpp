/*
 * Binds the shared import window to the bank-statement import: the texts name "zbanky.pts", Files
 * delegates to StatementFiles and Import to ImportStatement. Unlike the postal window, its buttons
 * keep Qt's auto-default setting.
 */
#include "billing/imports/tfzbanky.h"

#include "app/main_window/tform1.h"
#include "billing/imports/bank_statement.h"

namespace jidelna {

namespace {

const PaymentImportTexts kTexts = {
    .objectName = "Fzbanky",
    .title = "Úhrada z banky",
    .caption = "Úhrady z banky",
    .folderLabel = "Soubory z banky",
    .templateName = "zbanky.pts",
    .noFileFound = "Soubor úhrad z banky nebyl nalezen!",
    .noFileMarked = "Nebyl označen soubor úhrad z banky!",
};

}  // namespace

// Takes the connection and the school year from the main window Form1, which must already exist.
TFzbanky::TFzbanky(QWidget* owner) : TFzbanky(Form1->DsDatabase1(), Form1->skolniRokOd, Form1->skolniRokDo, owner) {}

TFzbanky::TFzbanky(TDsDatabase& database, int skolniRokOd, int skolniRokDo, QWidget* owner)
    : PaymentImportWindow(database, skolniRokOd, skolniRokDo, kTexts, owner) {}

TFzbanky::~TFzbanky() = default;

std::vector<std::string> TFzbanky::Files(const std::filesystem::path& folder) { return StatementFiles(folder); }

PaymentImportWindow::Outcome TFzbanky::Import(const std::filesystem::path& file) {
  const StatementImport result = ImportStatement(database_, file, skolniRokOd_, skolniRokDo_);
  // The statement result already carries its payment count, which is passed on as the protocol
  // parameter.
  return {result.ok, result.error, result.moveError, result.payments};
}

}  // namespace jidelna

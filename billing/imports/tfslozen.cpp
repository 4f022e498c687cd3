/*
 * Binds the shared import window to the postal-payment import. kTexts supplies its Czech texts and
 * the "zsloz.pts" template. Files lists the folder's files that match the postal file stem from
 * the settings, and Import runs ImportPostalFile and maps its result into the window's Outcome.
 */
#include "billing/imports/tfslozen.h"

#include <QPushButton>

#include "app/settings/settings.h"
#include "app/main_window/tform1.h"
#include "billing/imports/postal_payments.h"

namespace jidelna {

namespace {

const PaymentImportTexts kTexts = {
    .objectName = "Fslozen",
    .title = "Úhrada složenky",
    .caption = "Úhrada složenky",
    .folderLabel = "Soubory složenek",
    .templateName = "zsloz.pts",
    .noFileFound = "Soubor úhrad složenek nebyl nalezen!",
    .noFileMarked = "Nebyl označen soubor úhrad složenek!",
};

}  // namespace

// Takes the connection and the school year from the main window Form1, which must already exist.
TFslozen::TFslozen(QWidget* owner) : TFslozen(Form1->DsDatabase1(), Form1->skolniRokOd, Form1->skolniRokDo, owner) {}

TFslozen::TFslozen(TDsDatabase& database, int skolniRokOd, int skolniRokDo, QWidget* owner)
    : PaymentImportWindow(database, skolniRokOd, skolniRokDo, kTexts, owner) {
  // With auto-default off, Enter in the folder box does not press one of these buttons.
  for (QPushButton* button : {suiButton2, suiButton1, suiButton3}) button->setAutoDefault(false);
}

TFslozen::~TFslozen() = default;

std::vector<std::string> TFslozen::Files(const std::filesystem::path& folder) {
  const std::string stem = settings::PostalFileStem(OpenSettings());  // read afresh: the school may change it
  return PostalFiles(folder, stem);
}

PaymentImportWindow::Outcome TFslozen::Import(const std::filesystem::path& file) {
  const PostalImport result = ImportPostalFile(database_, file, skolniRokOd_, skolniRokDo_);
  // The count passed on is the number of protocol rows, which is one per payment record of the
  // file.
  return {result.ok, result.error, result.moveError, static_cast<int>(result.payments.size())};
}

}  // namespace jidelna

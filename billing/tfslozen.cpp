/*
 * Imports postal payment files into the canteen database. "Načíst" lists the payment files of the
 * chosen folder whose names match the stem from the settings. "Zpracování souboru" imports the
 * selected file; a refusal is reported and leaves the window ready for another try, while a
 * success shows the protocol preview over DISKETA.DBF and clears the list. The folder text is kept
 * between uses, and in designer mode "Zpět" opens the protocol template editor before closing.
 */
#include "billing/tfslozen.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

#include "app/form_storage.h"
#include "app/settings.h"
#include "app/tables.h"
#include "app/tform1.h"
#include "billing/postal_payments.h"
#include "dbf/database.h"
#include "dbf/dataset_dbf.h"
#include "dbf/paths.h"
#include "platform/codec.h"
#include "platform/codec_qt.h"
#include "platform/command_line.h"
#include "platform/messages.h"

namespace jidelna {

namespace {

QString U(const char* utf8) { return QString::fromUtf8(utf8); }

// The caption of the window's message boxes ("dotaz").
std::string Dotaz() { return Utf8ToCp1250("Úhrada složenky"); }

// The chosen folder as a local path.
std::filesystem::path FolderOf(const DirectoryEdit& edit) {
  // An empty edit gives the working directory "."; otherwise the cp1250 text is converted to UTF-8
  // before it becomes a path.
  return LocalPath(FromQString(edit.text()).empty() ? "." : Cp1250ToUtf8(FromQString(edit.text())));
}

}  // namespace

TFslozen::TFslozen(QWidget* owner) : TFslozen(Form1->DsDatabase1(), Form1->skolniRokOd, Form1->skolniRokDo, owner) {}

TFslozen::TFslozen(TDsDatabase& database, int skolniRokOd, int skolniRokDo, QWidget* owner)
    : QDialog(owner), database_(database), skolniRokOd_(skolniRokOd), skolniRokDo_(skolniRokDo) {
  Build();
}

TFslozen::~TFslozen() = default;

void TFslozen::Build() {
  setObjectName("Fslozen");
  setWindowTitle(U("Úhrada složenky"));

  Label1 = new QLabel(U("Soubory složenek"), this);
  Label1->setObjectName("Label1");
  DirectoryEdit1 = new DirectoryEdit(this);
  DirectoryEdit1->setObjectName("DirectoryEdit1");
  DirectoryEdit1->setText(U("Vyberte cíl"));
  LMDListBox1Header = new QLabel(U("    Soubory "), this);
  LMDListBox1 = new QListWidget(this);
  LMDListBox1->setObjectName("LMDListBox1");
  // Names are listed in sorted order whatever order the folder listing returns.
  LMDListBox1->setSortingEnabled(true);
  suiButton2 = new QPushButton(U("Načíst"), this);
  suiButton2->setObjectName("suiButton2");
  suiButton1 = new QPushButton(U("Zpracování souboru"), this);
  suiButton1->setObjectName("suiButton1");
  suiButton3 = new QPushButton(U("Zpět"), this);
  suiButton3->setObjectName("suiButton3");
  // With autoDefault off, pressing Enter in the folder edit does not trigger one of the buttons.
  for (QPushButton* button : {suiButton2, suiButton1, suiButton3}) button->setAutoDefault(false);
  connect(suiButton2, &QPushButton::clicked, this, [this] { suiButton2Click(); });
  connect(suiButton1, &QPushButton::clicked, this, [this] { suiButton1Click(); });
  connect(suiButton3, &QPushButton::clicked, this, [this] { suiButton3Click(); });

  auto* buttons = new QHBoxLayout;
  buttons->addWidget(suiButton2);
  buttons->addWidget(suiButton1);
  buttons->addStretch();
  buttons->addWidget(suiButton3);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(Label1);
  layout->addWidget(DirectoryEdit1);
  layout->addWidget(LMDListBox1Header);
  layout->addWidget(LMDListBox1);
  layout->addLayout(buttons);

  FormStorage1 = new TFormStorage(this);
  FormStorage1->SetOptions(0);
  // Only the chosen folder is stored between uses.
  FormStorage1->SetStoredProps({"DirectoryEdit1.Text"});

  Sestava1.SetName("Sestava1");
  Sestava1.SetTemplateName("zsloz.pts");
}

void TFslozen::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  if (!event->spontaneous()) FormShow();
}

void TFslozen::FormShow() {
  // Each show starts with an empty list, so names from an earlier visit cannot be processed.
  LMDListBox1->clear();
  // In designer mode the label matches what the button then does: it opens the template editor
  // before closing.
  if (CommandLine::DesignerMode()) suiButton3->setText(U("Tisk /ES"));
}

void TFslozen::suiButton2Click() {
  LMDListBox1->clear();
  const std::string stem = settings::PostalFileStem(OpenSettings());  // read afresh: the school may change it
  for (const std::string& name : PostalFiles(FolderOf(*DirectoryEdit1), stem))
    LMDListBox1->addItem(QString::fromStdString(name));  // names on disk are UTF-8
  // An empty result is reported at once, so the user does not go on to "Zpracování" with nothing
  // to select.
  if (LMDListBox1->count() == 0) ShowError(Utf8ToCp1250("Soubor úhrad složenek nebyl nalezen!"), Dotaz());
}

void TFslozen::suiButton1Click() {
  QListWidgetItem* selected = LMDListBox1->currentItem();
  // The list can have a current item that is no longer selected; only a selected item counts as
  // chosen.
  if (!selected || !selected->isSelected()) {
    ShowError(Utf8ToCp1250("Nebyl označen soubor úhrad složenek!"), Dotaz());
    return;
  }
  // The button stays disabled during the import, so the same file cannot be started twice.
  suiButton1->setEnabled(false);
  PostalImport result;
  try {
    result = ImportPostalFile(database_, FolderOf(*DirectoryEdit1) / selected->text().toStdString(), skolniRokOd_,
                              skolniRokDo_);
  } catch (const std::exception& error) {
    // Any exception becomes a refusal carrying its message and takes the same path as an error the
    // import reports itself.
    result.error = error.what();
  }
  // Nothing was written after a refusal: a corrected file can be processed without reopening the window.
  if (!result.ok) {
    ShowError(result.error, Dotaz());
    suiButton1->setEnabled(true);
    return;
  }
  // An error after a successful import is shown, but the import still counts and the protocol
  // follows.
  if (!result.moveError.empty()) ShowError(result.moveError, Dotaz());
  ShowProtocol(false);
  LMDListBox1->clear();
  suiButton1->setEnabled(true);
}

void TFslozen::suiButton3Click() {
  if (CommandLine::DesignerMode()) ShowProtocol(true);
  reject();
}

void TFslozen::ShowProtocol(bool edit) {
  // The table exists only for this preview: it is opened exclusively and closed before the method
  // returns.
  TDsDbfTable Dbf1;
  Dbf1.SetName("Dbf1");
  Dbf1.SetDatabase(&database_);
  Dbf1.SetTableName(TableFileName(CanteenTable::Disketa));
  Dbf1.SetExclusive(true);
  try {
    Dbf1.Open();
    Sestava1.SetDataSet(&Dbf1);
    if (edit) Sestava1.EditTemplate();
    else Sestava1.ShowPreview();
  } catch (const std::exception& error) {
    ShowError(error.what(), Dotaz());
  }
  // Detached before the local table is destroyed, so Sestava1 keeps no pointer to it.
  Sestava1.SetDataSet(nullptr);
  Dbf1.Close();
}

}  // namespace jidelna

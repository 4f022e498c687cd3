/*
 * Implements the dialog that the payment-import windows share. Build lays out a folder box, a
 * sorted file list and three buttons, and wires each button to its handler. "Načíst" first takes
 * back what an interrupted import left, then fills the list from the subclass's Files. "Zpracování
 * souboru" passes the selected file to the subclass's Import and, on success, shows the protocol
 * report over DISKETA with the payment count as its parameter. FormShow empties the list on each
 * non-spontaneous show, so a reopened window needs "Načíst" again.
 */
#include "billing/imports/payment_import_window.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

#include "app/settings/form_storage.h"
#include "app/settings/tables.h"
#include "billing/imports/payment_import.h"
#include "dbf/dataset/database.h"
#include "dbf/dataset/dataset_dbf.h"
#include "dbf/paths.h"
#include "platform/codec.h"
#include "platform/codec_qt.h"
#include "platform/command_line.h"
#include "platform/messages.h"

namespace jidelna {

namespace {

// Converts UTF-8 literals into widget texts; the texts given to ShowError are converted to cp1250
// instead.
QString U(const char* utf8) { return QString::fromUtf8(utf8); }

// The chosen folder as a local path.
std::filesystem::path FolderOf(const DirectoryEdit& edit) {
  // An empty folder box stands for the current folder "."; otherwise the box text is taken as
  // cp1250 and converted to UTF-8 before it becomes a local path.
  return LocalPath(FromQString(edit.text()).empty() ? "." : Cp1250ToUtf8(FromQString(edit.text())));
}

}  // namespace

PaymentImportWindow::PaymentImportWindow(TDsDatabase& database, int skolniRokOd, int skolniRokDo,
                                         const PaymentImportTexts& texts, QWidget* owner)
    : QDialog(owner), database_(database), skolniRokOd_(skolniRokOd), skolniRokDo_(skolniRokDo), texts_(texts) {
  Build();
}

PaymentImportWindow::~PaymentImportWindow() = default;

// texts_ holds UTF-8, while the captions passed to ShowError here are cp1250.
std::string PaymentImportWindow::Caption() const { return Utf8ToCp1250(texts_.caption); }

void PaymentImportWindow::Build() {
  setObjectName(texts_.objectName);
  setWindowTitle(U(texts_.title));

  Label1 = new QLabel(U(texts_.folderLabel), this);
  Label1->setObjectName("Label1");
  DirectoryEdit1 = NewFolderBox(this);
  LMDListBox1Header = new QLabel(U("    Soubory "), this);
  LMDListBox1 = new QListWidget(this);
  LMDListBox1->setObjectName("LMDListBox1");
  // Sorting keeps the list in name order whatever order Files yields.
  LMDListBox1->setSortingEnabled(true);
  suiButton2 = new QPushButton(U("Načíst"), this);
  suiButton2->setObjectName("suiButton2");
  suiButton1 = new QPushButton(U("Zpracování souboru"), this);
  suiButton1->setObjectName("suiButton1");
  suiButton3 = new QPushButton(U("Zpět"), this);
  suiButton3->setObjectName("suiButton3");
  // With `this` as the context object, these connections are dropped when the dialog is destroyed.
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
  // Only the folder box's text is stored, so the chosen folder comes back the next time the window
  // opens.
  FormStorage1->SetStoredProps({"DirectoryEdit1.Text"});

  Sestava1.SetName("Sestava1");
  // The report's data set is attached only while ShowProtocol runs.
  Sestava1.SetTemplateName(texts_.templateName);
}

void PaymentImportWindow::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // Spontaneous show events come from the window system, for example a restore from minimized;
  // only an explicit show clears the list.
  if (!event->spontaneous()) FormShow();
}

void PaymentImportWindow::FormShow() {
  LMDListBox1->clear();
  // In designer mode the back button also opens the protocol's template editor, so it is
  // relabelled.
  if (CommandLine::DesignerMode()) suiButton3->setText(U("Tisk /ES"));
}

void PaymentImportWindow::suiButton2Click() {
  LMDListBox1->clear();
  // An import cut short while moving its file has recorded everything: the file leaves the list.
  try {
    // If recovery throws, the folder is not read and the list stays empty.
    RecoverInterruptedImport(database_);
  } catch (const std::exception& error) {
    ShowError(error, Caption());
    return;
  }
  for (const std::string& name : Files(FolderOf(*DirectoryEdit1)))
    LMDListBox1->addItem(QString::fromStdString(name));  // names on disk are UTF-8
  // Any empty result from Files is reported as "no file found", whatever its cause.
  if (LMDListBox1->count() == 0) ShowError(Utf8ToCp1250(texts_.noFileFound), Caption());
}

void PaymentImportWindow::suiButton1Click() {
  QListWidgetItem* selected = LMDListBox1->currentItem();
  // A current item can remain after its selection is cleared, so the item must also be selected.
  if (!selected || !selected->isSelected()) {
    ShowError(Utf8ToCp1250(texts_.noFileMarked), Caption());
    return;
  }
  // Disabled during the import so that a second click cannot start it again; it is re-enabled on
  // both outcomes below.
  suiButton1->setEnabled(false);
  Outcome result;
  try {
    // The item text is the UTF-8 name on disk, appended to the folder. Any exception the import
    // throws becomes a refusal with ok still false.
    result = Import(FolderOf(*DirectoryEdit1) / selected->text().toStdString());
  } catch (const std::exception& error) {
    result.error = ErrorText(error);
  }
  // Nothing was written after a refusal: a corrected file can be processed without reopening the window.
  if (!result.ok) {
    ShowError(result.error, Caption());
    suiButton1->setEnabled(true);
    return;
  }
  // A move error is shown, but the payments are written, so the protocol still follows.
  if (!result.moveError.empty()) ShowError(result.moveError, Caption());
  // The protocol may hold more rows than the file held payments: one line may pay for several diners.
  Sestava1.ClearParameters();
  Sestava1.AddParameter(std::to_string(result.payments));
  ShowProtocol(false);
  // Cleared because the processed file may have left the folder; "Načíst" lists the folder again.
  LMDListBox1->clear();
  suiButton1->setEnabled(true);
}

void PaymentImportWindow::suiButton3Click() {
  if (CommandLine::DesignerMode()) ShowProtocol(true);
  reject();
}

void PaymentImportWindow::ShowProtocol(bool edit) {
  TDsDbfTable Dbf1;
  Dbf1.SetName("Dbf1");
  Dbf1.SetDatabase(&database_);
  Dbf1.SetTableName(TableFileName(CanteenTable::Disketa));
  // An exclusive open fails while the table is held elsewhere; the error is shown and no report
  // appears.
  Dbf1.SetExclusive(true);
  try {
    Dbf1.Open();
    Sestava1.SetDataSet(&Dbf1);
    if (edit) Sestava1.EditTemplate();
    else Sestava1.ShowPreview();
  } catch (const std::exception& error) {
    ShowError(error, Caption());
  }
  // Detached and closed on every path, so the report never keeps a pointer to this local table.
  Sestava1.SetDataSet(nullptr);
  Dbf1.Close();
}

}  // namespace jidelna

/*
 * Builds and drives the savings-bank file dialog. The constructor lays out the widgets and binds
 * the cover-sheet report to the exclusive DISKETA table. Each show the program requests reads the
 * savings-bank settings, shows the last file number and regroups the feed for the expected run.
 * This file's number starts equal to the stored one, and "zvýšit" sets it to the stored number
 * plus one. "Vytvoř soubor" hands that number, the folder, today's date and the billed month to
 * MakeSavingsBankFile, then prints the cover sheet and accepts. Both action buttons stay disabled
 * until a show has prepared everything.
 */
#include "billing/payment_files/tfsporo.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

#include "app/settings/form_storage.h"
#include "app/settings/tables.h"
#include "app/main_window/tform1.h"
#include "billing/calculation/calculation.h"
#include "dbf/dataset/database.h"
#include "platform/qt/fit.h"
#include "platform/clock.h"
#include "platform/codec.h"
#include "platform/codec_qt.h"
#include "platform/messages.h"
#include "platform/pause.h"
#include "platform/data_controls/db_action.h"

namespace jidelna {

namespace {

QString U(const char* utf8) { return QString::fromUtf8(utf8); }

const char* const kCaption = "Soubor do spořitelny";
const char* const kDoneCaption = "Sporožiro";

}  // namespace

// Delegates to the other constructor with the main window's connection.
TFsporo::TFsporo(QWidget* owner) : TFsporo(Form1->DsDatabase1(), owner) {}

TFsporo::TFsporo(TDsDatabase& database, QWidget* owner) : QDialog(owner), database_(database) { Build(); }

void TFsporo::Build() {
  setObjectName("Fsporo");
  setWindowTitle(U(kCaption));

  Label1 = new QLabel(U("Číslo posledního souboru:"), this);
  Label1->setObjectName("Label1");
  LabelCisloS = new QLabel(this);
  LabelCisloS->setObjectName("LabelCisloS");
  Label2 = new QLabel(U("Číslo tohoto souboru:"), this);
  Label2->setObjectName("Label2");
  LabelNcisloS = new QLabel(this);
  LabelNcisloS->setObjectName("LabelNcisloS");
  suiButton3 = new QPushButton(U("zvýšit"), this);
  suiButton3->setObjectName("suiButton3");
  Label3 = new QLabel(U("Soubor pro spořitelnu nahrát"), this);
  Label3->setObjectName("Label3");
  DirectoryEdit1 = NewFolderBox(this);
  suiButton1 = new QPushButton(U("Vytvoř soubor"), this);
  suiButton1->setObjectName("suiButton1");
  suiButton2 = new QPushButton(U("Zpět"), this);
  suiButton2->setObjectName("suiButton2");
  connect(suiButton3, &QPushButton::clicked, this, [this] { suiButton3Click(); });
  connect(suiButton1, &QPushButton::clicked, this, [this] { suiButton1Click(); });
  connect(suiButton2, &QPushButton::clicked, this, [this] { suiButton2Click(); });

  auto* numbers = new QGridLayout;
  numbers->addWidget(Label1, 0, 0);
  numbers->addWidget(LabelCisloS, 0, 1);
  numbers->addWidget(Label2, 1, 0);
  numbers->addWidget(LabelNcisloS, 1, 1);
  numbers->addWidget(suiButton3, 1, 2);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(suiButton1);
  buttons->addWidget(suiButton2);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(numbers);
  layout->addWidget(Label3);
  layout->addWidget(DirectoryEdit1);
  layout->addLayout(buttons);
  FitWindow(*this);

  FormStorage1 = new TFormStorage(this);
  // Only the folder text is stored between sessions.
  FormStorage1->SetStoredProps({"DirectoryEdit1.Text"});

  Dbf1.SetName("Dbf1");
  Dbf1.SetDatabase(&database_);
  Dbf1.SetTableName(TableFileName(CanteenTable::Disketa));
  // The report reads this table, so it is configured here and opened only while the cover sheet
  // prints.
  Dbf1.SetExclusive(true);
  Sestava1.SetName("Sestava1");
  Sestava1.SetTemplateName(kCoverSheetTemplate);
  Sestava1.SetDataSet(&Dbf1);
}

void TFsporo::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // Spontaneous show events come from the window system, for example when a minimized window is
  // restored. Only a show the program asks for runs FormShow, so restoring the window does not
  // prepare the feed a second time.
  if (!event->spontaneous()) FormShow();
}

void TFsporo::FormShow() {
  // Disabled first, so every early return below leaves nothing to click after a failed
  // preparation.
  suiButton1->setEnabled(false);
  suiButton3->setEnabled(false);
  const std::string caption = Utf8ToCp1250(kCaption);
  try {
    settings_ = ReadSavingsBankSettings();
    // Both labels get the raw setting text first, so the user still sees what is stored if it does
    // not parse as a number below.
    LabelCisloS->setText(ToQString(settings_.lastFileNumber));
    LabelNcisloS->setText(ToQString(settings_.lastFileNumber));
    ResponsiveProgress pending;
    PrepareSavingsBankFeed(database_, pending, ExpectedRun());
  } catch (const std::exception& error) {
    ShowError(error, caption);
    return;
  }
  // The number is parsed after the try block. A non-numeric setting is reported with its text, and
  // the buttons stay disabled.
  const std::optional<int> stored = ParseFileNumber(settings_.lastFileNumber);
  if (!stored) {
    ShowError(Utf8ToCp1250("Číslo posledního souboru v nastavení školy není číslo: ") + settings_.lastFileNumber,
              caption);
    return;
  }
  // Both numbers start equal, so a file made without pressing "zvýšit" carries the last stored
  // number.
  storedNumber_ = thisNumber_ = *stored;
  LabelCisloS->setText(QString::number(storedNumber_));
  LabelNcisloS->setText(QString::number(thisNumber_));
  suiButton1->setEnabled(true);
  suiButton3->setEnabled(true);
}

void TFsporo::suiButton3Click() {
  // This is computed from storedNumber_ and not from thisNumber_, so repeated clicks all give the
  // stored number plus one.
  thisNumber_ = storedNumber_ + 1;
  LabelNcisloS->setText(QString::number(thisNumber_));
}

void TFsporo::suiButton1Click() {
  const std::string caption = Utf8ToCp1250(kCaption);
  SavingsBankResult result;
  try {
    // An exception is turned into result.error, so every failure goes through the one refusal path
    // below.
    result = MakeSavingsBankFile(database_, settings_, thisNumber_, FromQString(DirectoryEdit1->folder()), Today(),
                                 ParseBillingMonth(Mesic, Rok), ExpectedRun());
  } catch (const std::exception& error) {
    result.error = ErrorText(error);
  }
  if (!result.ok) {
    ShowError(result.error, caption);
    return;
  }
  // A settings error is shown but does not stop the confirmation and the cover sheet, since the
  // file was already made.
  if (!result.settingsError.empty()) ShowError(result.settingsError, caption);
  ShowInfo(Utf8ToCp1250("Soubor vytvořen."), Utf8ToCp1250(kDoneCaption));
  PrintCoverSheet(result);
  accept();
}

void TFsporo::PrintCoverSheet(const SavingsBankResult& result) {
  Sestava1.ClearParameters();
  for (const std::string& line : CoverSheetParameters(settings_, result, thisNumber_)) Sestava1.AddParameter(line);
  // Open and Print run inside the data action. Close follows it, so the exclusive table is
  // released once the print step returns.
  RunDataAction([this] {
    Dbf1.Open();
    Sestava1.Print();
  });
  Dbf1.Close();
}

void TFsporo::suiButton2Click() { reject(); }

std::optional<FeedIdentity> TFsporo::ExpectedRun() const {
  const std::optional<BillingMonth> when = ParseBillingMonth(Mesic, Rok);
  // Without a month and year that parse there is no identity, and nullopt is what the feed calls
  // receive.
  if (!when) return std::nullopt;
  return ExpectedFeed(rzSporoziro, when->month, when->year, Run, Scope);
}

void ShowSavingsBankFileWindow(QWidget* owner, const std::string& mesic, const std::string& rok, FeedRun run,
                               const RunScope& scope) {
  // Lives on the stack and is freed when the modal show returns. The fields are set before showing
  // because FormShow reads them.
  TFsporo window(owner);
  window.Mesic = mesic;
  window.Rok = rok;
  window.Run = run;
  window.Scope = scope;
  Messages().ShowModal(window);
}

}  // namespace jidelna

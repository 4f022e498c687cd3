/*
 * Dialog for making bank payment files. When the program shows it, it reads the bank settings,
 * regroups the feed through PrepareBankFeed and displays the record and file counts. The create
 * button stays disabled until that succeeds. ShowBankFileWindow sets Mesic, Rok, Run and Scope
 * before showing; both the preparation and WriteBankFiles depend on them. The folder box text is
 * registered with the form storage.
 */
#include "billing/payment_files/tfbanka.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

#include "app/settings/form_storage.h"
#include "app/main_window/tform1.h"
#include "billing/calculation/calculation.h"
#include "billing/payment_files/billing_month.h"
#include "dbf/dataset/database.h"
#include "platform/qt/fit.h"
#include "platform/clock.h"
#include "platform/codec.h"
#include "platform/codec_qt.h"
#include "platform/messages.h"
#include "platform/pause.h"

namespace jidelna {

namespace {

QString U(const char* utf8) { return QString::fromUtf8(utf8); }

const char* const kCaption = "Soubor do banky";

}  // namespace

// Uses the main window's database.
TFbanka::TFbanka(QWidget* owner) : TFbanka(Form1->DsDatabase1(), owner) {}

TFbanka::TFbanka(TDsDatabase& database, QWidget* owner) : QDialog(owner), database_(database) { Build(); }

void TFbanka::Build() {
  setObjectName("Fbanka");
  setWindowTitle(U(kCaption));

  Label1 = new QLabel(U("Soubor pro banku nahrát"), this);
  Label1->setObjectName("Label1");
  DirectoryEdit1 = NewFolderBox(this);
  Label2 = new QLabel(U("Počet vět"), this);
  Label2->setObjectName("Label2");
  suiEditPocetVet = new QLabel(this);
  suiEditPocetVet->setObjectName("suiEditPocetVet");
  Label3 = new QLabel(U("Počet souborů"), this);
  Label3->setObjectName("Label3");
  suiEditPocetSouboru = new QLabel(this);
  suiEditPocetSouboru->setObjectName("suiEditPocetSouboru");
  suiButton1 = new QPushButton(U("Vytvoř soubor"), this);
  suiButton1->setObjectName("suiButton1");
  suiButton2 = new QPushButton(U("Zpět"), this);
  suiButton2->setObjectName("suiButton2");
  connect(suiButton1, &QPushButton::clicked, this, [this] { suiButton1Click(); });
  connect(suiButton2, &QPushButton::clicked, this, [this] { suiButton2Click(); });

  auto* counts = new QGridLayout;
  counts->addWidget(Label2, 0, 0);
  counts->addWidget(suiEditPocetVet, 0, 1);
  counts->addWidget(Label3, 1, 0);
  counts->addWidget(suiEditPocetSouboru, 1, 1);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(suiButton1);
  buttons->addWidget(suiButton2);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(Label1);
  layout->addWidget(DirectoryEdit1);
  layout->addLayout(counts);
  layout->addLayout(buttons);
  FitWindow(*this);

  FormStorage1 = new TFormStorage(this);
  FormStorage1->SetStoredProps({"DirectoryEdit1.Text"});
}

void TFbanka::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // Spontaneous show events, such as a restore by the window system, do not regroup the feed
  // again.
  if (!event->spontaneous()) FormShow();
}

void TFbanka::FormShow() {
  // Disabled first, so any early return or exception leaves the window unable to write.
  suiButton1->setEnabled(false);
  try {
    settings_ = ReadBankFileSettings();
    // The window stays without counts and cannot make a file until the school's settings are corrected.
    if (!settings_.error.empty()) {
      ShowError(settings_.error, Utf8ToCp1250(kCaption));
      return;
    }
    ResponsiveProgress pending;
    // When Mesic and Rok do not parse, the feed is prepared without an expected run, so it is not
    // checked against one.
    const std::optional<BillingMonth> when = ParseBillingMonth(Mesic, Rok);
    const BankFeedCounts counts =
        PrepareBankFeed(database_, settings_, pending,
                        when ? ExpectedFeed(rzBanky, when->month, when->year, Run, Scope) : std::nullopt);
    suiEditPocetVet->setText(QString::number(counts.rows));
    suiEditPocetSouboru->setText(QString::number(counts.batches));
    suiButton1->setEnabled(true);
  } catch (const std::exception& error) {
    ShowError(error, Utf8ToCp1250(kCaption));
  }
}

void TFbanka::suiButton1Click() {
  const std::string caption = Utf8ToCp1250(kCaption);
  // The month is parsed again here: a window opened without a valid month shows the counts but
  // writes nothing.
  const std::optional<BillingMonth> when = ParseBillingMonth(Mesic, Rok);
  if (!when) {
    ShowError(InvalidBillingMonthMessage(Mesic, Rok), caption);
    return;
  }
  BankFilesResult result;
  try {
    // Uses the settings_ read in FormShow, which was the step that enabled the button.
    result = WriteBankFiles(database_, settings_, when->month, when->year, Run, FromQString(DirectoryEdit1->folder()),
                            Today(), Scope);
  } catch (const std::exception& error) {
    // Exceptions are turned into the result's error, so one path reports every failure.
    result.error = ErrorText(error);
  }
  if (!result.ok) {
    ShowError(result.error, caption);
    return;
  }
  ShowInfo(Utf8ToCp1250("Soubor vytvořen."), caption);
  // The dialog closes with accept only after the files were written.
  accept();
}

void TFbanka::suiButton2Click() { reject(); }

void ShowBankFileWindow(QWidget* owner, const std::string& mesic, const std::string& rok, FeedRun run,
                        const RunScope& scope) {
  // The fields are set before ShowModal because FormShow reads them when the window is shown.
  TFbanka window(owner);
  window.Mesic = mesic;
  window.Rok = rok;
  window.Run = run;
  window.Scope = scope;
  Messages().ShowModal(window);
}

}  // namespace jidelna

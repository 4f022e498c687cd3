/*
 * Builds and drives the postal-slip print dialog over the exclusive DISKETA table, which a grid
 * shows and a report prints. Each show the program requests first checks the month and year. It
 * then closes the table, regroups the feed with PrepareSlips and reopens the table, filtered to
 * rows with kc>0 when the box is ticked. "Tisk jedné" prints the current record and "Tisk všech"
 * prints all visible records, through the template chosen by the printer combo's index. Every way
 * of closing goes through done(), which closes the table again.
 */
#include "billing/payment_files/tftisksl.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

#include "app/settings/form_storage.h"
#include "app/settings/tables.h"
#include "app/main_window/tform1.h"
#include "billing/payment_files/billing_month.h"
#include "billing/payment_files/postal_slips.h"
#include "dbf/dataset/database.h"
#include "dbf/dataset/fields.h"
#include "platform/codec.h"
#include "platform/codec_qt.h"
#include "platform/messages.h"
#include "platform/pause.h"
#include "platform/data_controls/db_action.h"
#include "platform/data_controls/db_grid.h"
#include "platform/qt/fit.h"

namespace jidelna {

namespace {

QString U(const char* utf8) { return QString::fromUtf8(utf8); }

const char* const kCaption = "Tisk složenek";

}  // namespace

TFtisksl::TFtisksl(QWidget* owner) : TFtisksl(Form1->DsDatabase1(), owner) {}

TFtisksl::TFtisksl(TDsDatabase& database, QWidget* owner) : QDialog(owner), database_(database) {
  // The table is configured before Build, because the grid and the report are bound to it there.
  // The filter text only takes effect while filtering is switched on.
  Dbf1.SetName("Dbf1");
  Dbf1.SetDatabase(&database_);
  Dbf1.SetTableName(TableFileName(CanteenTable::Disketa));
  Dbf1.SetExclusive(true);
  Dbf1.SetFilter("kc>0");
  Build();
}

// Also closed on destruction, so a window destroyed without done() does not keep the exclusive
// table open.
TFtisksl::~TFtisksl() { Dbf1.Close(); }

void TFtisksl::Build() {
  setObjectName("Ftisksl");
  setWindowTitle(U(kCaption));

  DBGrid1 = new DbGrid(this);
  DBGrid1->setObjectName("DBGrid1");
  DBGrid1->SetDataSet(&Dbf1);
  DBGrid1->SetColumns({{"CISLO_ZAKA", "", 40},
                       {"JMENO", "", 160},
                       {"ULICE", "", 140},
                       {"MESTO", "", 110},
                       {"PSC", "", 50},
                       {"VS", "", 80},
                       {"TRIDA", "", 45},
                       {"MESIC", "", 45},
                       {"KC", "", 70}});
  suiCheckBox1 = new QCheckBox(U("bez nulových řádek"), this);
  suiCheckBox1->setObjectName("suiCheckBox1");
  suiComboBox1 = new QComboBox(this);
  suiComboBox1->setObjectName("suiComboBox1");
  suiComboBox1->addItems({U("Ostatní "), U("Canon LBP 3000"), U("Brother DCP 7010")});
  suiComboBox1->setCurrentIndex(0);
  suiButton2 = new QPushButton(U("Tisk jedné"), this);
  suiButton2->setObjectName("suiButton2");
  suiButton3 = new QPushButton(U("Tisk všech"), this);
  suiButton3->setObjectName("suiButton3");
  suiButton4 = new QPushButton(U("Konec"), this);
  suiButton4->setObjectName("suiButton4");
  // With auto-default off, pressing Enter in the grid does not trigger a print or close the
  // window.
  for (QPushButton* button : {suiButton2, suiButton3, suiButton4}) button->setAutoDefault(false);
  connect(suiCheckBox1, &QCheckBox::clicked, this, [this] { suiCheckBox1Click(); });
  connect(suiButton2, &QPushButton::clicked, this, [this] { suiButton2Click(); });
  connect(suiButton3, &QPushButton::clicked, this, [this] { suiButton3Click(); });
  connect(suiButton4, &QPushButton::clicked, this, [this] { suiButton4Click(); });

  auto* options = new QHBoxLayout;
  options->addWidget(suiCheckBox1);
  options->addStretch();
  options->addWidget(suiComboBox1);
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(suiButton2);
  buttons->addWidget(suiButton3);
  buttons->addStretch();
  buttons->addWidget(suiButton4);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(DBGrid1);
  layout->addLayout(options);
  layout->addLayout(buttons);
  FitWindow(*this, QSize(800, 450));

  FormStorage1 = new TFormStorage(this);
  FormStorage1->SetOptions(0);
  // Only the printer choice is stored between sessions.
  FormStorage1->SetStoredProps({"suiComboBox1.ItemIndex"});

  Sestava1.SetName("Sestava1");
  Sestava1.SetDataSet(&Dbf1);
}

void TFtisksl::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // Spontaneous show events, such as restoring from minimized, do not rerun the feed preparation.
  if (!event->spontaneous()) FormShow();
}

void TFtisksl::FormShow() {
  // Disabled first, so every early return leaves no print action available.
  suiButton2->setEnabled(false);
  suiButton3->setEnabled(false);
  const std::string caption = Utf8ToCp1250(kCaption);
  const std::optional<BillingMonth> when = ParseBillingMonth(Mesic, Rok);
  // The month is checked before the table is touched, so a bad month and year leave the table as
  // it was.
  if (!when) {
    ShowError(InvalidBillingMonthMessage(Mesic, Rok), caption);
    return;
  }
  // The exclusive table is closed before PrepareSlips runs, so a repeated show does not hold it
  // open during preparation.
  Dbf1.Close();
  SlipsResult result;
  try {
    ResponsiveProgress pending;
    result = PrepareSlips(database_, when->month, when->year, Run, Scope, pending);
  } catch (const std::exception& error) {
    // The exception is turned into result.error, so both failure kinds are reported by the same
    // check below.
    result.error = ErrorText(error);
  }
  if (!result.ok) {
    ShowError(result.error, caption);
    return;
  }
  if (!RunDataAction([this] {
        // The filter state is set from the box before opening, so the reopened rows match what the
        // box shows.
        Dbf1.SetFiltered(suiCheckBox1->isChecked());
        Dbf1.Open();
      }))
    return;
  // The grid model is resynced after the reopen so that it shows the new rows.
  DBGrid1->Model().Sync();
  // The rows widen the columns to their texts: the window grows to show them whole.
  GrowWindow(*this);
  suiButton2->setEnabled(true);
  suiButton3->setEnabled(true);
}

void TFtisksl::suiCheckBox1Click() {
  // Toggles the kc>0 filter on the open table to match the box.
  RunDataAction([this] { Dbf1.SetFiltered(suiCheckBox1->isChecked()); });
}

void TFtisksl::PrintSlips(bool currentOnly) {
  // Without an open table, because preparation or opening failed, nothing is printed.
  if (!Dbf1.Active()) return;
  // The combo index selects the template: 0 "Ostatní", 1 and 2 the named printers.
  Sestava1.SetTemplateName(SlipTemplate(suiComboBox1->currentIndex()));
  // True limits the print to the grid's current record. False prints every record the filter lets
  // through.
  Sestava1.TiskJedenZaznam = currentOnly;
  RunDataAction([this] { Sestava1.Print(); });
}

void TFtisksl::suiButton2Click() { PrintSlips(true); }

void TFtisksl::suiButton3Click() { PrintSlips(false); }

// 0 is QDialog::Rejected.
void TFtisksl::suiButton4Click() { done(0); }

// Overridden because Esc, the title-bar close and "Konec" all end here, so the table is closed on
// every route.
void TFtisksl::done(int result) {
  QDialog::done(result);
  // The billing window opens the feed again for its own prints.
  Dbf1.Close();
}

void ShowSlipsWindow(QWidget* owner, const std::string& mesic, const std::string& rok, FeedRun run,
                     const RunScope& scope) {
  // Uses the main window's connection.
  ShowSlipsWindow(Form1->DsDatabase1(), owner, mesic, rok, run, scope);
}

void ShowSlipsWindow(TDsDatabase& database, QWidget* owner, const std::string& mesic, const std::string& rok,
                     FeedRun run, const RunScope& scope) {
  TFtisksl window(database, owner);
  window.Mesic = mesic;
  window.Rok = rok;
  window.Run = run;
  window.Scope = scope;
  Messages().ShowModal(window);
}

}  // namespace jidelna

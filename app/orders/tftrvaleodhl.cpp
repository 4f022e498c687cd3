/*
 * Writes the diners' permanent weekday cancellations into one chosen month and prints what was
 * set. A click on "Zapsat" asks for confirmation, then checks the terminal marker for that month.
 * It then runs the work over NEPRIT, JIDLO, SVATKY, the main window's diner table and DISKETA
 * while a progress bar shows. It prints the report from DISKETA.DBF and closes the dialog as
 * accepted. The four own tables are only configured at construction; the diner table and the
 * in-memory table and query are borrowed from the main window.
 */
#include "app/orders/tftrvaleodhl.h"

#include <tuple>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/terminal/terminal_marker.h"
#include "app/orders/permanent_cancellations.h"
#include "app/controls/month_field.h"
#include "app/settings/table_setup.h"
#include "app/settings/tables.h"
#include "app/main_window/tform1.h"
#include "dbf/paths.h"
#include "platform/clock.h"
#include "platform/codec.h"
#include "platform/codec_qt.h"
#include "platform/messages.h"
#include "platform/qt/bar_progress.h"
#include "platform/data_controls/db_action.h"
#include "platform/qt/month_spinner.h"
#include "platform/qt/number_edit.h"
#include "platform/qt/push_button.h"

namespace jidelna {

namespace {

// Converts a UTF-8 literal into a QString for captions.
QString U(const char* utf8) { return QString::fromUtf8(utf8); }

}  // namespace

// Takes every table and the school year from the main window and delegates.
TFtrvaleodhl::TFtrvaleodhl(QWidget* owner)
    : TFtrvaleodhl(Form1->DsDatabase1(), Form1->DbfZa(), Form1->SQLMemTable1(), Form1->SQLMemQuery1(),
                   Form1->skolniRokOd, Form1->skolniRokDo, owner) {}

TFtrvaleodhl::TFtrvaleodhl(TDsDatabase& database, TDsDbfTable& dbfZa, SqlMemTable& pom, SqlMemQuery& query,
                           int16_t skolniRokOd, int16_t skolniRokDo, QWidget* owner)
    : QDialog(owner),
      dbfZa_(dbfZa),
      pom_(pom),
      query_(query),
      skolniRokOd_(skolniRokOd),
      skolniRokDo_(skolniRokDo) {
  ConfigureExclusive(DbfNep, "DbfNep", database, CanteenTable::Neprit);
  ConfigureExclusive(DbfJ, "DbfJ", database, CanteenTable::Jidlo);
  ConfigureExclusive(DbfSv, "DbfSv", database, CanteenTable::Svatky);
  ConfigureExclusive(Dbf1, "Dbf1", database, CanteenTable::Disketa);
  Sestava1.SetName("Sestava1");
  Build();
  FormCreate();
}

TFtrvaleodhl::~TFtrvaleodhl() = default;

void TFtrvaleodhl::Build() {
  setObjectName("Ftrvaleodhl");
  setWindowTitle(U("Trvalé odhlášky"));

  std::tie(suiSpinEdit1, suiNumberEdit2) = CreateMonthField(this, skolniRokOd_);

  suiButton1 = CreateButton(this, "suiButton1", U("Zapsat"));
  connect(suiButton1, &QPushButton::clicked, this, &TFtrvaleodhl::suiButton1Click);
  suiButton2 = CreateButton(this, "suiButton2", U("Zpět"));
  connect(suiButton2, &QPushButton::clicked, this, &TFtrvaleodhl::suiButton2Click);
  // The bar stays hidden except while BarProgress drives it in suiButton1Click.
  suiProgressBar1 = CreateHiddenProgressBar(this, "suiProgressBar1");

  auto* period = new QHBoxLayout;
  AddMonthField(period, this, "Nastavit trvalé odhlášky na období", suiSpinEdit1, suiNumberEdit2);
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(suiButton1);
  buttons->addWidget(suiButton2);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(period);
  layout->addWidget(suiProgressBar1);
  layout->addLayout(buttons);
}

void TFtrvaleodhl::FormCreate() { resize(360, 140); }

void TFtrvaleodhl::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // Runs on every show event, spontaneous ones included, so the month returns to today's each
  // time.
  FormShow();
}

void TFtrvaleodhl::FormShow() { suiSpinEdit1->setValue(DecodeDate(Today()).month); }

void TFtrvaleodhl::suiButton2Click() { done(0); }

void TFtrvaleodhl::suiButton1Click() {
  const int month = suiSpinEdit1->Month();
  // The spinner's and year's texts are kept as shown, for the confirmation and the report header.
  const std::string monthText = FromQString(suiSpinEdit1->text());
  const std::string yearText = FromQString(suiNumberEdit2->text());
  const int answer = Messages().Show(kPermanentCaption, PermanentQuestion(month, yearText), MessageIcon::Warning,
                                     {Utf8ToCp1250("Odhlásit"), "Ne"});
  // Any answer other than 1 leaves without writing anything.
  if (answer != 1) return;
  // A non-empty text is the reason the marker file forbids this month; it is shown and nothing is
  // written.
  const std::string refusal = TerminalRefusal(ReadTerminalMarker(LocalPath(kTerminalMarkerFile)), month);
  if (!refusal.empty()) {
    ShowError(refusal, kPermanentCaption);
    return;
  }

  // Messages are processed at each row: nothing may start a second run meanwhile.
  setEnabled(false);
  bool written = false;
  {
    // The inner braces end the progress display before the dialog is enabled again.
    BarProgress progress(*suiProgressBar1);
    written = RunDataAction([&] {
      ApplyPermanentCancellations({DbfNep, DbfJ, DbfSv, dbfZa_, Dbf1}, month, suiSpinEdit1->Year(), pom_, query_,
                                  progress);
    });
  }
  setEnabled(true);
  // A failed run keeps the dialog open with the error already reported, and prints nothing.
  if (!written) return;

  RunDataAction([&] {
    Dbf1.Open();
    SetUpPermanentReport(Sestava1, Dbf1, monthText, yearText);
    Sestava1.Print();
  });
  // Closed whether or not printing succeeded, so the exclusive table is free for others.
  Dbf1.Close();
  done(QDialog::Accepted);
}

}  // namespace jidelna

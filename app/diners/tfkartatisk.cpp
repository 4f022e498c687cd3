/*
 * Builds the window that prints one diner's card and the change-log window it opens. TFkartaTisk
 * fills its name and class labels for the diner Tag from the diner table when the program shows
 * it. Its "Tisk" button lets PrepareCardPrint fill the exclusive table Dbf1, prints Sestava1 and
 * closes the table again. "Historie odhlášek" hands the diner and the labels' texts to a
 * TFhistorie that lives only for that call. TFhistorie opens the history when shown, lists it
 * read-only in a grid, prints it on a double-click and closes it in done, so the history table is
 * open only while its window is.
 */
#include "app/diners/tfkartatisk.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

#include "app/settings/table_setup.h"
#include "app/settings/tables.h"
#include "app/main_window/tform1.h"
#include "platform/codec.h"
#include "platform/codec_qt.h"
#include "platform/messages.h"
#include "platform/data_controls/db_action.h"
#include "platform/data_controls/db_grid.h"

namespace jidelna {

namespace {

// Captions are written in UTF-8, but ToQString takes the program's cp1250 text, so each caption is
// converted to cp1250 first.
QString U(const char* utf8) { return ToQString(Utf8ToCp1250(utf8)); }

}  // namespace

// Forwards to the full constructor with the main window's database, diner table and end year.
// Form1 must already be set, as the program entry does before any menu item can run.
TFkartaTisk::TFkartaTisk(QWidget* owner)
    : TFkartaTisk(Form1->DsDatabase1(), Form1->DbfZa(), Form1->skolniRokDo, owner) {}

TFkartaTisk::TFkartaTisk(TDsDatabase& database, TDataSet& dbfZa, int skolniRokDo, QWidget* owner)
    : QDialog(owner), database_(database), dbfZa_(dbfZa), skolniRokDo_(skolniRokDo) {
  // Dbf1 is only configured here. The print opens it and closes it after each try.
  ConfigureExclusive(Dbf1, "Dbf1", database, CanteenTable::Disketa);
  Sestava1.SetName("Sestava1");
  Build();
}

TFkartaTisk::~TFkartaTisk() = default;

void TFkartaTisk::Build() {
  setObjectName("FkartaTisk");
  setWindowTitle(U("Strávník"));
  Label1 = new QLabel(this);
  Label1->setObjectName("Label1");
  Label2 = new QLabel(this);
  Label2->setObjectName("Label2");
  suiButton1 = new QPushButton("Tisk", this);
  suiButton2 = new QPushButton(U("Zpět"), this);
  suiButton3 = new QPushButton(U("Historie odhlášek"), this);
  // With autoDefault off, Enter does not press whichever of these buttons has focus.
  for (auto [button, name] : {std::pair{suiButton1, "suiButton1"}, {suiButton2, "suiButton2"},
                              {suiButton3, "suiButton3"}}) {
    button->setObjectName(name);
    button->setAutoDefault(false);
  }
  connect(suiButton1, &QPushButton::clicked, this, &TFkartaTisk::suiButton1Click);
  connect(suiButton2, &QPushButton::clicked, this, &TFkartaTisk::suiButton2Click);
  connect(suiButton3, &QPushButton::clicked, this, &TFkartaTisk::suiButton3Click);

  auto* fields = new QGridLayout;
  fields->addWidget(new QLabel(U("Jméno"), this), 0, 0);
  fields->addWidget(Label1, 0, 1);
  fields->addWidget(new QLabel(U("Třída"), this), 1, 0);
  fields->addWidget(Label2, 1, 1);
  fields->setColumnStretch(1, 1);
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(suiButton1);
  buttons->addWidget(suiButton3);
  buttons->addStretch();
  buttons->addWidget(suiButton2);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(fields);
  layout->addStretch();
  layout->addLayout(buttons);
}

void TFkartaTisk::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // Spontaneous show events come from the window system, for example restoring a minimized window.
  // The labels are filled only when the program itself shows the dialog.
  if (!event->spontaneous()) FormShow();
}

void TFkartaTisk::FormShow() {
  resize(390, 160);
  DinerCaption caption;
  // If the lookup throws, RunDataAction handles it and caption keeps its default values for the
  // labels below.
  RunDataAction([&] { caption = DinerCaptionOf(dbfZa_, Tag); });
  Label1->setText(ToQString(caption.jmeno));
  Label2->setText(ToQString(caption.trida));
}

void TFkartaTisk::suiButton1Click() {
  bool ready = false;
  // There are three outcomes. If the preparation throws, the table is closed and nothing is
  // printed. If it returns false, only the not-available note is shown. Otherwise the report
  // prints and Dbf1 is closed.
  if (!RunDataAction([&] { ready = PrepareCardPrint(Dbf1, Sestava1, CardPrintRequestFor(Tag, skolniRokDo_)); })) {
    Dbf1.Close();
    return;
  }
  if (!ready) {
    ShowInfo(NotAvailableText(), "Jidelna");
    return;
  }
  RunDataAction([&] { Sestava1.Print(); });
  Dbf1.Close();
}

void TFkartaTisk::suiButton2Click() { done(QDialog::Rejected); }

void TFkartaTisk::suiButton3Click() {
  // The history window uses this dialog's database and exists only until ShowModal returns. Name
  // and class are taken from the labels, so the report prints what this window shows.
  TFhistorie history(database_, this);
  history.History().SetDiner(Tag);
  history.jmeno = FromQString(Label1->text());
  history.trida = FromQString(Label2->text());
  Messages().ShowModal(history);
}

TFhistorie::TFhistorie(TDsDatabase& database, QWidget* owner) : QDialog(owner), history_(database) {
  setObjectName("Fhistorie");
  setWindowTitle(U("Historie"));
  resize(520, 360);
  Sestava1.SetName("Sestava1");
  suiDBGrid1 = new DbGrid(this);
  suiDBGrid1->setObjectName("suiDBGrid1");
  // The grid is read-only and bound to the history's DbfH, which FormShow opens and done closes.
  suiDBGrid1->SetEditing(false);
  suiDBGrid1->SetDataSet(&history_.DbfH);
  suiDBGrid1->SetColumns({{"DATUM", Utf8ToCp1250("Datum"), 80},
                          {"JIDLO", Utf8ToCp1250("Jídlo"), 45},
                          {"OBJ_P", Utf8ToCp1250("Původní"), 60},
                          {"OBJ_N", Utf8ToCp1250("Změna"), 60},
                          {"DATCAS", Utf8ToCp1250("   Provedeno"), 140},
                          {"ODKUD", Utf8ToCp1250("Kde"), 40}});
  // A double-click anywhere in the grid prints the whole log, whichever row was clicked.
  connect(suiDBGrid1, &QAbstractItemView::doubleClicked, this, [this] { suiDBGrid1DblClick(); });
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(suiDBGrid1);
}

TFhistorie::~TFhistorie() = default;

void TFhistorie::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  if (!event->spontaneous()) FormShow();
}

void TFhistorie::FormShow() {
  RunDataAction([&] { history_.Open(); });
}

// The base done runs first and the history is closed after it, so the table is released however
// the window ends.
void TFhistorie::done(int result) {
  QDialog::done(result);
  history_.Close();
}

void TFhistorie::suiDBGrid1DblClick() {
  // If the history never opened, for example because FormShow's open failed, a double-click does
  // nothing.
  if (!history_.DbfH.Active()) return;
  RunDataAction([&] {
    history_.SetUpReport(Sestava1, jmeno, trida);
    Sestava1.Print();
  });
}

}  // namespace jidelna

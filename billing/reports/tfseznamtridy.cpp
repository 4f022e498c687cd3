/*
 * Window that prints class lists for a month, with a month field, a class box with single and
 * multiple pickers, and a five-item layout group. The permanent-cancellation item builds its rows
 * in memory tables from the diner table and NEPRIT.DBF, then prints SQLMemQuery1. Every other item
 * sets the request of the calculation window, runs it modally and prints the exclusive DISKETA.DBF
 * table with that layout's template. The diner table, calculation window and class list are held
 * by reference, not owned, so they must outlive the window.
 */
#include "billing/reports/tfseznamtridy.h"

#include <tuple>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>
#include <optional>

#include "app/controls/class_field.h"
#include "app/masterdata/tftridy.h"
#include "app/controls/month_field.h"
#include "app/settings/table_setup.h"
#include "app/settings/tables.h"
#include "app/main_window/tform1.h"
#include "billing/reports/class_lists.h"
#include "billing/calculation/tfdisketa.h"
#include "platform/clock.h"
#include "platform/codec_qt.h"
#include "platform/command_line.h"
#include "platform/messages.h"
#include "platform/data_controls/db_action.h"
#include "platform/qt/month_spinner.h"
#include "platform/qt/number_edit.h"
#include "platform/qt/push_button.h"
#include "platform/qt/radio_group.h"

namespace jidelna {

namespace {

QString U(const char* utf8) { return QString::fromUtf8(utf8); }

}  // namespace

// Takes the connection, diner table and school year from the main window, and uses the global
// calculation window Fdisketa.
TFseznamTridy::TFseznamTridy(QWidget* owner)
    : TFseznamTridy(Form1->DsDatabase1(), Form1->DbfZa(), *Fdisketa, ClassList(), Form1->skolniRokOd,
                    Form1->skolniRokDo, owner) {}

TFseznamTridy::TFseznamTridy(TDsDatabase& database, TDsDbfTable& dbfZa, TFdisketa& calculation,
                             TFtridy& classList, int16_t skolniRokOd, int16_t skolniRokDo, QWidget* owner)
    : QDialog(owner),
      dbfZa_(dbfZa),
      calculation_(calculation),
      classList_(classList),
      skolniRokOd_(skolniRokOd),
      skolniRokDo_(skolniRokDo) {
  ConfigureExclusive(Dbf2, "Dbf2", database, CanteenTable::Disketa);
  // Both tables are opened only while a list is built or printed, and are closed otherwise.
  ConfigureExclusive(DbfNep, "DbfNep", database, CanteenTable::Neprit);
  Sestava1.SetName("Sestava1");
  Build();
}

TFseznamTridy::~TFseznamTridy() = default;

void TFseznamTridy::Build() {
  setObjectName("FseznamTridy");
  setWindowTitle(U("Seznam třídy"));

  // std::tie unpacks the returned pair into the month spinner and its year field.
  std::tie(suiSpinEdit1, suiNumberEdit2) = CreateMonthField(this, skolniRokOd_);
  const ClassField classField = CreateClassField(this, "suiButton3", "suiButton4");
  suiEdit1 = classField.box;
  suiButton3 = classField.pickOne;
  suiButton4 = classField.pickSeveral;
  suiButton3->setToolTip(U("Výběr jedné třídy"));
  suiButton4->setToolTip(U("Vícenásobný výběr"));
  QStringList layouts;
  for (const char* item : {"Adresa, účet, VS, sazba", "Jméno,karta,podpis", "Jméno, JRZ, Pr.platba", "Třída, JRZ",
                           "Trvalé odhlášky"})
    layouts << U(item);
  suiRadioGroup1 = new RadioGroup(QString(), layouts, this);
  suiRadioGroup1->setObjectName("suiRadioGroup1");
  // The first layout is chosen by default.
  suiRadioGroup1->SetItemIndex(0);
  suiButton1 = CreateButton(this, "suiButton1", U("Tisk"));
  suiButton2 = CreateButton(this, "suiButton2", U("Zpět"));
  connect(suiButton3, &QPushButton::clicked, this, &TFseznamTridy::suiButton3Click);
  connect(suiButton4, &QPushButton::clicked, this, &TFseznamTridy::suiButton4Click);
  connect(suiButton1, &QPushButton::clicked, this, &TFseznamTridy::suiButton1Click);
  connect(suiButton2, &QPushButton::clicked, this, &TFseznamTridy::suiButton2Click);

  auto* period = new QHBoxLayout;
  AddMonthField(period, this, "Období", suiSpinEdit1, suiNumberEdit2);
  period->addStretch();
  auto* classes = new QHBoxLayout;
  AddClassField(classes, this, classField);
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(suiButton1);
  buttons->addWidget(suiButton2);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(period);
  layout->addLayout(classes);
  layout->addWidget(suiRadioGroup1);
  layout->addLayout(buttons);
}

void TFseznamTridy::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  if (!event->spontaneous()) FormShow();
}

void TFseznamTridy::FormShow() {
  // The period starts on the current month.
  suiSpinEdit1->setValue(DecodeDate(Today()).month);
  if (CommandLine::DesignerMode()) suiButton1->setText("Tisk /ES");
}

void TFseznamTridy::suiButton3Click() { PickOneClassInto(suiEdit1, classList_); }

void TFseznamTridy::suiButton4Click() { PickClassesInto(suiEdit1, classList_); }

void TFseznamTridy::suiButton1Click() {
  const int item = suiRadioGroup1->ItemIndex();
  // A negative index, meaning nothing is chosen, prints nothing.
  if (item == kPermanentListItem) PrintPermanentList();
  else if (item >= 0) PrintClassList(item);
}

void TFseznamTridy::PrintClassList(int item) {
  // Closed so that the calculation can open DISKETA.DBF exclusively.
  Dbf2.Close();
  SetClassListRequest(calculation_, item, FromQString(suiEdit1->text()), suiSpinEdit1->Month(),
                      suiNumberEdit2->Value());
  // The calculation writes DISKETA.DBF before the table is opened for the report.
  Messages().ShowModal(calculation_);
  RunDataAction([&] {
    Sestava1.SetDataSet(&Dbf2);
    Sestava1.SetTemplateName(ClassListLayoutOf(item).templateName);
    // Opened only after the data set and template are set, and only inside the action.
    Dbf2.Open();
    Sestava1.Print();
  });
  // Closed again after the action returns, so the next calculation finds the file free.
  Dbf2.Close();
}

void TFseznamTridy::TrvaleOdhl() {
  // The main window may already have the diner table open. Its state is recorded so that the table
  // is opened here only if it was closed, and is left as it was found.
  const bool dinersWereOpen = dbfZa_.Active();
  try {
    if (!dinersWereOpen) dbfZa_.Open();
    DbfNep.Open();
    BuildPermanentList(dbfZa_, DbfNep, pomZ, pomN, SQLMemQuery1);
  } catch (...) {
    DbfNep.Close();
    if (!dinersWereOpen) dbfZa_.Close();
    throw;
  }
  DbfNep.Close();
  if (!dinersWereOpen) dbfZa_.Close();
}

void TFseznamTridy::PrintPermanentList() {
  RunDataAction([&] {
    TrvaleOdhl();
    // The report prints from SQLMemQuery1, which TrvaleOdhl has just filled.
    Sestava1.SetQuery(&SQLMemQuery1);
    Sestava1.SetTemplateName(kPermanentListTemplate);
    Sestava1.Print();
  });
  // The query and pomN, both built on pomZ, are closed before pomZ.
  SQLMemQuery1.Close();
  pomN.Close();
  pomZ.Close();
}

void TFseznamTridy::suiButton2Click() { done(0); }

}  // namespace jidelna

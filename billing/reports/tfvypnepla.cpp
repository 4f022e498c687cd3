/*
 * Window that lists non-payers for a month. Besides the month and class choice, it shows five
 * payment-type boxes and the "datum úhrady" box. Printing turns the ticks into filter letters,
 * sets the request on Fdisketa, runs that window modally, and prints DISKETA.DBF with the template
 * fixed in the constructor and one "month / year" line. The feed is then closed. Only the five
 * type boxes are listed as stored properties of FormStorage1; "datum úhrady" is not.
 */
#include "billing/reports/tfvypnepla.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

#include "app/settings/form_storage.h"
#include "app/masterdata/tftridy.h"
#include "app/settings/table_setup.h"
#include "app/main_window/tform1.h"
#include "billing/reports/report_windows.h"
#include "billing/calculation/tfdisketa.h"
#include "platform/messages.h"
#include "platform/data_controls/db_action.h"

namespace jidelna {

namespace {

// The object name lets FormStorage1 find each box by the names listed in its stored properties.
QCheckBox* Box(const char* name, const char* caption, QWidget* parent) {
  auto* box = new QCheckBox(QString::fromUtf8(caption), parent);
  box->setObjectName(name);
  return box;
}

}  // namespace

TFvypnepla::TFvypnepla(QWidget* owner)
    : TFvypnepla(Form1->DsDatabase1(), ClassList(), Form1->skolniRokOd, Form1->skolniRokDo, Form1->sporozirOn,
                 owner) {}

TFvypnepla::TFvypnepla(TDsDatabase& database, TFtridy& classList, int16_t skolniRokOd, int16_t skolniRokDo,
                       bool sporozirOn, QWidget* owner)
    : MonthReportWindow(classList, skolniRokOd, skolniRokDo, owner), sporozirOn_(sporozirOn) {
  ConfigureExclusive(Dbf1, "Dbf1", database, CanteenTable::Disketa);
  Sestava1.SetDataSet(&Dbf1);
  // Set once here; each print passes the same name back in through ReportChoice.
  Sestava1.SetTemplateName(kNonPayersTemplate);
  setObjectName("Fvypnepla");
  setWindowTitle(QString::fromUtf8("Výpis neplatičů"));

  auto* types = new QGroupBox(QString::fromUtf8(" Typ platby "), this);
  suiCheckBox1 = Box("suiCheckBox1", "Sporožiro", types);
  suiCheckBox2 = Box("suiCheckBox2", "Složenky", types);
  suiCheckBox3 = Box("suiCheckBox3", "Hotově", types);
  suiCheckBox4 = Box("suiCheckBox4", "Banky", types);
  suiCheckBox5 = Box("suiCheckBox5", "Faktury", types);
  auto* typesLayout = new QVBoxLayout(types);
  for (QCheckBox* box : {suiCheckBox1, suiCheckBox2, suiCheckBox3, suiCheckBox4, suiCheckBox5})
    typesLayout->addWidget(box);
  suiCheckBoxDU = Box("suiCheckBoxDU", "datum úhrady", this);
  Extras()->addWidget(types);
  Extras()->addWidget(suiCheckBoxDU);
  connect(suiButton1, &QPushButton::clicked, this, &TFvypnepla::suiButton1Click);

  FormStorage1 = new TFormStorage(this);
  FormStorage1->setObjectName("FormStorage1");
  FormStorage1->SetOptions(0);
  // Only the Checked state of the five type boxes is listed, under the names given to them above.
  FormStorage1->SetStoredProps({"suiCheckBox1.Checked", "suiCheckBox2.Checked", "suiCheckBox3.Checked",
                                "suiCheckBox4.Checked", "suiCheckBox5.Checked"});
}

void TFvypnepla::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // Spontaneous show events from the window system do not run FormShow again.
  if (!event->spontaneous()) FormShow();
}

void TFvypnepla::FormShow() {
  // A tick stored while savings-bank payments were on still counts.
  if (!sporozirOn_) suiCheckBox1->setEnabled(false);
  ShowPrintAndMonth();
}

void TFvypnepla::suiButton1Click() {
  // Read in box order, which matches the field order of PaymentTypeTicks: S, *, H, B, F.
  const PaymentTypeTicks ticks{suiCheckBox1->isChecked(), suiCheckBox2->isChecked(), suiCheckBox3->isChecked(),
                               suiCheckBox4->isChecked(), suiCheckBox5->isChecked()};
  RunDataAction([&] {
    // Ticking "datum úhrady" selects rzNeplaticiMesic instead of rzNeplatici.
    NonPayersRequest(*Fdisketa, ClassBox(), Month(), Year(), suiCheckBoxDU->isChecked(), ticks);
    ReportChoice choice{Sestava1.TemplateName(), {NonPayersParameter(MonthText(), YearText())}};
    CalculateAndPrint(Dbf1, Sestava1, [] { Messages().ShowModal(*Fdisketa); }, choice, FeedAfterPrint::Close);
  });
  // Closes the feed once more after the action, matching the Close that CalculateAndPrint was
  // given.
  Dbf1.Close();
}

}  // namespace jidelna

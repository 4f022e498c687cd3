/*
 * Window for the month VAT report. The constructor makes Dbf2 an exclusive view of DISKETA.DBF and
 * binds Sestava1 to it. The print button fills the shared request on Fdisketa, runs that window
 * modally and prints Dbf2, which stays open until the next print closes it.
 */
#include "billing/reports/tfdph.h"

#include <QPushButton>
#include <QShowEvent>

#include "app/masterdata/tftridy.h"
#include "app/settings/table_setup.h"
#include "app/main_window/tform1.h"
#include "billing/reports/report_windows.h"
#include "billing/calculation/tfdisketa.h"
#include "platform/messages.h"
#include "platform/data_controls/db_action.h"

namespace jidelna {

TFdph::TFdph(QWidget* owner)
    : TFdph(Form1->DsDatabase1(), ClassList(), Form1->skolniRokOd, Form1->skolniRokDo, owner) {}

TFdph::TFdph(TDsDatabase& database, TFtridy& classList, int16_t skolniRokOd, int16_t skolniRokDo, QWidget* owner)
    : MonthReportWindow(classList, skolniRokOd, skolniRokDo, owner) {
  ConfigureExclusive(Dbf2, "Dbf2", database, CanteenTable::Disketa);
  Sestava1.SetDataSet(&Dbf2);
  setObjectName("Fdph");
  setWindowTitle(QString::fromUtf8("Výkaz DPH"));
  connect(suiButton1, &QPushButton::clicked, this, &TFdph::suiButton1Click);
}

void TFdph::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // Only shows the program asks for run FormShow; spontaneous ones, sent by the window system, do
  // not run it again.
  if (!event->spontaneous()) FormShow();
}

void TFdph::FormShow() { ShowPrintAndMonth(); }

void TFdph::suiButton1Click() {
  // Read once so that the request and the template choice use the same text.
  const std::string classBox = ClassBox();
  RunDataAction([&] {
    VatReportRequest(*Fdisketa, classBox, Month(), Year());
    CalculateAndPrint(Dbf2, Sestava1, [] { Messages().ShowModal(*Fdisketa); }, {VatReportTemplate(classBox), {}},
                      FeedAfterPrint::KeepOpen);
  });
}

}  // namespace jidelna

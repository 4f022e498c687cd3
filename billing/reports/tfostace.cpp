/*
 * Window for the month report of other prices. Like the VAT window, it binds Sestava1 to an
 * exclusive DISKETA.DBF table, and it adds an "S" button beside the class box for choosing several
 * classes. Printing sets the request on Fdisketa, runs that window modally and prints with one
 * parameter line per price-component caption from the settings. The feed stays open afterwards
 * until the next print.
 */
#include "billing/reports/tfostace.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>

#include "app/masterdata/tftridy.h"
#include "app/settings/settings.h"
#include "app/settings/table_setup.h"
#include "app/main_window/tform1.h"
#include "billing/reports/report_windows.h"
#include "billing/calculation/tfdisketa.h"
#include "platform/codec_qt.h"
#include "platform/messages.h"
#include "platform/data_controls/db_action.h"
#include "platform/qt/push_button.h"

namespace jidelna {

TFostace::TFostace(QWidget* owner)
    : TFostace(Form1->DsDatabase1(), ClassList(), Form1->skolniRokOd, Form1->skolniRokDo, owner) {}

TFostace::TFostace(TDsDatabase& database, TFtridy& classList, int16_t skolniRokOd, int16_t skolniRokDo,
                   QWidget* owner)
    : MonthReportWindow(classList, skolniRokOd, skolniRokDo, owner) {
  ConfigureExclusive(Dbf2, "Dbf2", database, CanteenTable::Disketa);
  Sestava1.SetDataSet(&Dbf2);
  setObjectName("Fostace");
  setWindowTitle(QString::fromUtf8("Ostatní ceny"));
  suiButton4 = CreateButton(this, "suiButton4", "S");
  suiButton4->setToolTip(QString::fromUtf8("Více tříd"));
  // The button joins the class row that MonthReportWindow supplies, after its existing widgets.
  ClassRow()->addWidget(suiButton4);
  connect(suiButton1, &QPushButton::clicked, this, &TFostace::suiButton1Click);
  connect(suiButton4, &QPushButton::clicked, this, &TFostace::suiButton4Click);
}

void TFostace::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // Spontaneous show events from the window system do not run FormShow again.
  if (!event->spontaneous()) FormShow();
}

void TFostace::FormShow() { ShowPrintAndMonth(); }

void TFostace::suiButton4Click() {
  std::string picked;
  // The picked list replaces the box text only when RunDataAction returns true; otherwise the box
  // keeps its current text.
  if (RunDataAction([&] { picked = PickClasses(classList_); })) suiEdit1->setText(ToQString(picked));
}

void TFostace::suiButton1Click() {
  const std::string classBox = ClassBox();
  RunDataAction([&] {
    OtherPricesRequest(*Fdisketa, classBox, Month(), Year());
    // The captions are read at each print through OpenSettings, inside the same action as the
    // calculation.
    ReportChoice choice{OtherPricesTemplate(classBox), OtherPricesParameters(OpenSettings())};
    CalculateAndPrint(Dbf2, Sestava1, [] { Messages().ShowModal(*Fdisketa); }, choice, FeedAfterPrint::KeepOpen);
  });
}

}  // namespace jidelna

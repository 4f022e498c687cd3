/*
 * Builds the dialog shared by the month reports: a month spinner with its read-only year, a class
 * box with a picker for one class, and "Tisk" and "Zpět". The rows are stacked vertically, with an
 * empty Extras layout between the class row and the buttons for derived windows to fill. The
 * accessors return the current values as std::string or int. Derived windows call
 * ShowPrintAndMonth to set the caption and the starting month.
 */
#include "billing/reports/month_report_window.h"

#include <tuple>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/controls/class_field.h"
#include "app/masterdata/tftridy.h"
#include "app/controls/month_field.h"
#include "app/settings/table_setup.h"
#include "app/settings/tables.h"
#include "platform/clock.h"
#include "platform/codec_qt.h"
#include "platform/command_line.h"
#include "platform/data_controls/db_action.h"
#include "platform/qt/month_spinner.h"
#include "platform/qt/number_edit.h"
#include "platform/qt/push_button.h"

namespace jidelna {

MonthReportWindow::MonthReportWindow(TFtridy& classList, int16_t skolniRokOd, int16_t skolniRokDo, QWidget* owner)
    : QDialog(owner), classList_(classList), skolniRokOd_(skolniRokOd), skolniRokDo_(skolniRokDo) {
  Sestava1.SetName("Sestava1");

  // The month field comes back as a spinner and its year edit, seeded with the school year's first
  // year.
  std::tie(suiSpinEdit1, suiNumberEdit2) = CreateMonthField(this, skolniRokOd_);

  const ClassField classField = CreateClassField(this, "suiButton3");
  suiEdit1 = classField.box;
  suiButton3 = classField.pickOne;
  connect(suiButton3, &QPushButton::clicked, this, &MonthReportWindow::suiButton3Click);

  // "Tisk" is not connected here; a derived window connects it to its own report.
  suiButton1 = CreateButton(this, "suiButton1", "Tisk");
  suiButton2 = CreateButton(this, "suiButton2", QString::fromUtf8("Zpět"));
  connect(suiButton2, &QPushButton::clicked, this, &MonthReportWindow::suiButton2Click);

  auto* period = new QHBoxLayout;
  AddMonthField(period, this, "Období", suiSpinEdit1, suiNumberEdit2);
  period->addStretch();
  classRow_ = new QHBoxLayout;
  AddClassField(classRow_, this, classField);
  extras_ = new QVBoxLayout;
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(suiButton1);
  buttons->addWidget(suiButton2);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(period);
  layout->addLayout(classRow_);
  layout->addLayout(extras_);
  layout->addLayout(buttons);
}

void MonthReportWindow::ShowPrintAndMonth() {
  if (CommandLine::DesignerMode()) suiButton1->setText("Tisk /ES");
  // Sets today's month; the year is then taken from the spinner itself.
  suiSpinEdit1->setValue(DecodeDate(Today()).month);
  // Also when the spinner already showed that month and so did not announce a change.
  suiNumberEdit2->SetValue(suiSpinEdit1->Year());
}

void MonthReportWindow::suiButton3Click() { PickOneClassInto(suiEdit1, classList_); }

// Closes the dialog with result 0.
void MonthReportWindow::suiButton2Click() { done(0); }

// A box holding only blanks yields an empty string.
std::string MonthReportWindow::ClassBox() const { return FromQString(suiEdit1->text().trimmed()); }
int MonthReportWindow::Month() const { return suiSpinEdit1->Month(); }
int MonthReportWindow::Year() const { return suiNumberEdit2->Value(); }
// The spinner's displayed text, not its month number.
std::string MonthReportWindow::MonthText() const { return FromQString(suiSpinEdit1->text()); }
std::string MonthReportWindow::YearText() const { return FromQString(suiNumberEdit2->text()); }

}  // namespace jidelna

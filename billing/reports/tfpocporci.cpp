/*
 * Window that counts portions over a range of days, with two date fields, a five-item radio group
 * for the summing, and OK and Zpět buttons. Each date is checked against the school year when its
 * field is left, and again on OK after the range itself has been checked. OK then writes the range
 * and grouping into the shared request on Fdisketa, runs that window modally and prints the
 * exclusive DISKETA.DBF feed with the two date texts as parameters. The feed is closed afterwards.
 * Besides the two year bounds, the warning_ flag is the only state kept between calls.
 */
#include "billing/reports/tfpocporci.h"

#include <QButtonGroup>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QShowEvent>
#include <QVBoxLayout>

#include "app/controls/date_field.h"
#include "app/settings/table_setup.h"
#include "app/main_window/tform1.h"
#include "billing/reports/month_report_window.h"
#include "billing/reports/report_windows.h"
#include "billing/calculation/tfdisketa.h"
#include "platform/clock.h"
#include "platform/codec_qt.h"
#include "platform/command_line.h"
#include "platform/messages.h"
#include "platform/data_controls/db_action.h"
#include "platform/qt/push_button.h"

namespace jidelna {

namespace {

// The window's own message box: caption "Pozor", stop icon, "OK".
void Warn(const std::string& text) { ShowError(text, kDefaultCaption); }

}  // namespace

TFpocporci::TFpocporci(QWidget* owner)
    : TFpocporci(Form1->DsDatabase1(), Form1->skolniRokOd, Form1->skolniRokDo, owner) {}

TFpocporci::TFpocporci(TDsDatabase& database, int16_t skolniRokOd, int16_t skolniRokDo, QWidget* owner)
    : QDialog(owner), skolniRokOd_(skolniRokOd), skolniRokDo_(skolniRokDo) {
  ConfigureExclusive(Dbf2, "Dbf2", database, CanteenTable::Disketa);
  Sestava1.SetName("Sestava1");
  Sestava1.SetDataSet(&Dbf2);
  setObjectName("Fpocporci");
  setWindowTitle(QString::fromUtf8("   Počet porcí"));

  DateEdit1 = CreateDateField("DateEdit1", this);
  DateEdit2 = CreateDateField("DateEdit2", this);
  // The year is checked on leaving a field with a date; a text that is none has been refused by the field.
  connect(DateEdit1, &DateEdit::left, this, &TFpocporci::DateEdit1Exit);
  connect(DateEdit2, &DateEdit::left, this, &TFpocporci::DateEdit2Exit);

  suiRadioGroup1 = new QGroupBox(QString::fromUtf8(" Součtovat dle "), this);
  suiRadioGroup1->setObjectName("suiRadioGroup1");
  suiRadioGroup1Items = new QButtonGroup(this);
  auto* items = new QVBoxLayout(suiRadioGroup1);
  int index = 0;
  for (const char* caption : {"Skupin", "Třídy", "Sazby", "Typ platby", "Skupin (za den)"}) {
    auto* item = new QRadioButton(QString::fromUtf8(caption), suiRadioGroup1);
    item->setObjectName(QString("suiRadioGroup1Item%1").arg(index));
    // Each button's id is its position, 0 to 4, which ItemIndex returns and which is used directly
    // as the grouping.
    suiRadioGroup1Items->addButton(item, index++);
    items->addWidget(item);
  }
  // The window starts on "Skupin", so a grouping is set before any click.
  SetItemIndex(0);

  suiButton1 = CreateButton(this, "suiButton1", "OK");
  connect(suiButton1, &QPushButton::clicked, this, &TFpocporci::suiButton1Click);
  suiButton2 = CreateButton(this, "suiButton2", QString::fromUtf8("Zpět"));
  connect(suiButton2, &QPushButton::clicked, this, &TFpocporci::suiButton2Click);

  auto* dates = new QHBoxLayout;
  auto* from = new QLabel("Od data", this);
  from->setBuddy(DateEdit1);
  auto* to = new QLabel("Do data", this);
  to->setBuddy(DateEdit2);
  dates->addWidget(from);
  dates->addWidget(DateEdit1);
  dates->addWidget(to);
  dates->addWidget(DateEdit2);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(suiButton1);
  buttons->addWidget(suiButton2);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(dates);
  layout->addWidget(suiRadioGroup1);
  layout->addLayout(buttons);
}

// checkedId gives -1 when no item is checked; suiButton1Click treats that as 0.
int TFpocporci::ItemIndex() const { return suiRadioGroup1Items->checkedId(); }

void TFpocporci::SetItemIndex(int index) {
  // An index with no button is ignored, and the current choice is left as it was.
  if (QAbstractButton* item = suiRadioGroup1Items->button(index)) item->setChecked(true);
}

void TFpocporci::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  if (!event->spontaneous()) FormShow();
}

void TFpocporci::FormShow() {
  if (CommandLine::DesignerMode()) suiButton1->setText("Tisk /ES");
  // Both fields start on tomorrow, giving a one-day range.
  const TDateTime tomorrow = IncDay(Today(), 1);
  SetFieldDate(DateEdit1, tomorrow);
  SetFieldDate(DateEdit2, tomorrow);
}

void TFpocporci::DateEdit1Exit() { CheckDate(DateEdit1); }
void TFpocporci::DateEdit2Exit() { CheckDate(DateEdit2); }

void TFpocporci::CheckDate(DateEdit* edit) {
  // The box takes the focus from the date edit; its focus-out must not warn a second time.
  if (warning_) return;
  const std::optional<std::string> text = PortionDateWarning(DateOfField(edit), skolniRokOd_, skolniRokDo_);
  if (!text) return;
  warning_ = true;
  Warn(*text);
  warning_ = false;
  // Focus goes back to the field holding the wrong date so that it can be corrected.
  edit->setFocus();
}

void TFpocporci::suiButton1Click() {
  // If either field does not commit, the click does nothing more.
  if (!DateEdit1->Commit() || !DateEdit2->Commit()) return;
  // Closed before the checks, so the feed is closed whichever way the click ends.
  Dbf2.Close();
  const TDateTime from = DateOfField(DateEdit1);
  const TDateTime to = DateOfField(DateEdit2);
  // The range is checked before the years: a reversed range is refused even when both years fit.
  if (!PortionRangeValid(from, to)) {
    Warn(PortionRangeRefusal());
    DateEdit2->setFocus();
    return;
  }
  // The month-order table holds one school year and is read by month alone: a day of another year would
  // be counted from this year's records of the same month.
  for (DateEdit* edit : {DateEdit1, DateEdit2}) {
    if (const std::optional<std::string> text = PortionDateWarning(DateOfField(edit), skolniRokOd_, skolniRokDo_)) {
      Warn(*text);
      edit->setFocus();
      return;
    }
  }
  // -1, meaning nothing is checked, becomes the first grouping.
  const int grouping = ItemIndex() < 0 ? 0 : ItemIndex();
  RunDataAction([&] {
    PortionCountRequest(*Fdisketa, from, to, grouping);
    ReportChoice choice{PortionCountTemplate(grouping),
                        {FromQString(DateEdit1->text()), FromQString(DateEdit2->text())}};
    CalculateAndPrint(Dbf2, Sestava1, [] { Messages().ShowModal(*Fdisketa); }, choice, FeedAfterPrint::Close);
  });
  // Keeps the feed closed after the action returns, as the header's "open only while printing"
  // requires.
  Dbf2.Close();
}

// done(0) ends the dialog with result 0, the value of QDialog::Rejected.
void TFpocporci::suiButton2Click() { done(0); }

}  // namespace jidelna

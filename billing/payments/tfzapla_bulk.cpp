/*
 * The shared part of the windows that record many diners' payments at once. A subclass passes its
 * own rows to Build and says which diners are meant through Selection. "Načíst" runs LoadPayers
 * and keeps the count and total due in loaded_. "Zapsat" accepts only a typed total equal to that
 * sum, then runs RecordPayers with loaded_ and reports each mismatch against what the write pass
 * found. Both passes disable the window while the progress bar runs. Closing a window that was
 * shown closes DbfJ and the shared diner table.
 */
#include "billing/payments/tfzapla_bulk.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include "billing/payments/tfzapla_controls.h"
#include "platform/clock.h"
#include "platform/messages.h"
#include "platform/qt/bar_progress.h"
#include "platform/data_controls/db_action.h"
#include "platform/qt/month_spinner.h"
#include "platform/qt/number_edit.h"

namespace jidelna {

namespace {
QString U(const char* utf8) { return QString::fromUtf8(utf8); }
}  // namespace

// Build is not called here. The subclass's constructor calls it once its own rows exist.
TFzaplaBulk::TFzaplaBulk(TDsDatabase& database, TDsDbfTable& dbfZa, int16_t pocetJidel, int16_t skolniRokOd,
                         int16_t skolniRokDo, QWidget* owner)
    : QDialog(owner),
      dbfZa_(dbfZa),
      pocetJidel_(pocetJidel),
      skolniRokOd_(skolniRokOd),
      skolniRokDo_(skolniRokDo) {
  DbfJ.SetName("DbfJ");
  DbfJ.SetDatabase(&database);
  DbfJ.SetTableName("JIDLO.DBF");
  DbfJ.SetCodePage(ascii_ANSI);
}

TFzaplaBulk::~TFzaplaBulk() = default;

void TFzaplaBulk::Build(const QString& caption, const char* objectName, QGridLayout* ownRows) {
  setObjectName(objectName);
  setWindowTitle(caption);
  auto* grid = new QGridLayout;
  int row = 0;
  MonthControls month = AddMonthRow(this, *grid, row++, skolniRokOd_, skolniRokDo_);
  suiSpinEdit1 = month.month;
  suiNumberEdit2 = month.year;

  suiNumberEditPocet = ReadOnlyField(this, "suiNumberEditPocet");
  suiNumberEditPocet->setAlignment(Qt::AlignRight);
  suiNumberEditPocet->setText("0");
  suiNumberEditCastka = AmountField(this, "suiNumberEditCastka", true);
  suiNumberEditUhrazeno = AmountField(this, "suiNumberEditUhrazeno", false);
  DateEdit1 = DateField(this, "DateEdit1");
  grid->addWidget(new QLabel(U("Počet "), this), row, 0);
  grid->addWidget(suiNumberEditPocet, row++, 1);
  grid->addWidget(new QLabel(U("Dlužná částka"), this), row, 0);
  grid->addWidget(suiNumberEditCastka, row++, 1);
  grid->addWidget(new QLabel(U("Zaplaceno"), this), row, 0);
  grid->addWidget(suiNumberEditUhrazeno, row++, 1);
  grid->addWidget(new QLabel(U("Dne"), this), row, 0);
  grid->addWidget(DateEdit1, row++, 1);

  suiProgressBar1 = new QProgressBar(this);
  suiProgressBar1->setObjectName("suiProgressBar1");
  suiProgressBar1->hide();
  // Makes the three buttons alike: auto-default is off, so Enter presses none of them.
  auto button = [this](const char* text, const char* name, void (TFzaplaBulk::*click)()) {
    auto* b = new QPushButton(U(text), this);
    b->setObjectName(name);
    b->setAutoDefault(false);
    connect(b, &QPushButton::clicked, this, click);
    return b;
  };
  suiButton3 = button("Načíst", "suiButton3", &TFzaplaBulk::suiButton3Click);
  suiButton1 = button("Zapsat", "suiButton1", &TFzaplaBulk::suiButton1Click);
  suiButton2 = button("Zpět", "suiButton2", &TFzaplaBulk::suiButton2Click);
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(suiButton3);
  buttons->addStretch();
  buttons->addWidget(suiButton1);
  buttons->addWidget(suiButton2);

  auto* layout = new QVBoxLayout(this);
  // The subclass's rows, when there are any, come above the common ones.
  if (ownRows) layout->addLayout(ownRows);
  layout->addLayout(grid);
  layout->addStretch();
  layout->addWidget(suiProgressBar1);
  layout->addLayout(buttons);
  resize(330, 260);
}

void TFzaplaBulk::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  FormShow();
}

void TFzaplaBulk::FormShow() { suiSpinEdit1->setValue(DecodeDate(Today()).month); }

void TFzaplaBulk::done(int result) {
  // Read before the base call hides the window. The tables are closed only for a window that was
  // actually shown, so calling done on a hidden dialog leaves the caller's diner table open.
  const bool wasShown = isVisible();
  QDialog::done(result);
  if (wasShown) FormClose();
}

void TFzaplaBulk::FormClose() {
  DbfJ.Close();
  // dbfZa_ is the caller's table and is closed here as well.
  dbfZa_.Close();
}

void TFzaplaBulk::ShowLoaded(const PayersTotal& total) {
  loaded_ = total;
  suiNumberEditPocet->setText(QString::number(total.count));
  ShowAmount(*suiNumberEditCastka, total.due);
}

// Unlike "Načíst", which puts today's date in "Dne", this leaves the date empty. Subclasses extend
// Clear with their own fields.
void TFzaplaBulk::Clear() {
  ShowLoaded({});
  ShowAmount(*suiNumberEditUhrazeno, Money());
  DateEdit1->clear();
}

void TFzaplaBulk::suiButton3Click() {
  // Nothing stays loaded first, so a pass that fails leaves count 0 and due 0, not the previous
  // month's sum for "Zapsat" to match.
  ShowLoaded({});
  const PayerSelection selection = Selection();
  const int month = suiSpinEdit1->Month();
  PayersTotal total;
  // The whole window is blocked during the pass and enabled again once RunDataAction returns,
  // whether or not the pass ran through.
  setEnabled(false);
  BarProgress progress(*suiProgressBar1);
  const bool loaded =
      RunDataAction([&] { total = LoadPayers(dbfZa_, DbfJ, selection, month, pocetJidel_, progress); });
  suiProgressBar1->hide();
  setEnabled(true);
  if (!loaded) return;
  ShowLoaded(total);
  ShowDate(*DateEdit1, Today());
}

void TFzaplaBulk::suiButton1Click() {
  const std::optional<Money> typed = TypedAmount(*suiNumberEditUhrazeno);
  if (!typed) return;
  // The total must match to the haller. For example, with 1 234,50 loaded, typing 1 234,00 is
  // refused and nothing is written.
  if (*typed != loaded_.due) {
    ShowError(TotalMismatchText());
    return;
  }
  std::optional<TDateTime> paidOn;
  if (!TypedDate(*DateEdit1, paidOn)) return;
  const PayerSelection selection = Selection();
  const int month = suiSpinEdit1->Month();
  PayersWrite result;
  setEnabled(false);
  BarProgress progress(*suiProgressBar1);
  const bool ran = RunDataAction(
      [&] { result = RecordPayers(dbfZa_, DbfJ, selection, month, pocetJidel_, paidOn, loaded_, progress); });
  suiProgressBar1->hide();
  setEnabled(true);
  if (!ran) return;
  // Each difference between what was loaded and what the write pass found gets its own message.
  // After that the window is cleared even when there were differences.
  for (const std::string& text : MismatchTexts(loaded_, result.found)) ShowError(text);
  Clear();
}

void TFzaplaBulk::suiButton2Click() { done(0); }

}  // namespace jidelna

/*
 * Records one diner's payment for one month. A diner is loaded in one of two ways: leaving the
 * variable-symbol box decodes the symbol, sets the month and looks the diner up through CENY.DBF
 * and the diner table, or the "?" picker returns an ID. Both ways end in nacti, which fills the
 * diner's fields from the diner table and the month's amounts from JIDLO.DBF. Tag carries the
 * loaded diner's ID from these steps to "Zapsat", with 0 meaning none, and each refusal resets it
 * together with the screen. "Zapsat" writes the typed amount and date, then returns to no diner.
 */
#include "billing/payments/tfzapla.h"

#include <QEvent>
#include <QFocusEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/diners/diner_card.h"
#include "app/main_window/tform1.h"
#include "billing/payments/payments.h"
#include "billing/payments/tfzapla_controls.h"
#include "platform/clock.h"
#include "platform/codec_qt.h"
#include "platform/messages.h"
#include "platform/data_controls/db_action.h"
#include "platform/qt/fit.h"
#include "platform/qt/month_spinner.h"
#include "platform/qt/number_edit.h"

namespace jidelna {

namespace {
// The captions are UTF-8 literals, and QString::fromUtf8 decodes them as UTF-8 whatever the
// compiler's execution character set is.
QString U(const char* utf8) { return QString::fromUtf8(utf8); }
}  // namespace

// Takes everything from the main window Form1. The picker lambda calls Form1->najdi() each time
// "?" is clicked, not once here.
TFzapla::TFzapla(QWidget* owner)
    : TFzapla(Form1->DsDatabase1(), Form1->DbfZa(), [] { return Form1->najdi(); }, Form1->pocetJidel,
              Form1->skolniRokOd, Form1->skolniRokDo, owner) {}

// The two tables are only configured here, and nothing in this constructor opens them. Build must
// come last, because AddMonthRow reads skolniRokOd_ and skolniRokDo_, which the initializer list
// has just set.
TFzapla::TFzapla(TDsDatabase& database, TDsDbfTable& dbfZa, DinerPicker picker, int16_t pocetJidel,
                 int16_t skolniRokOd, int16_t skolniRokDo, QWidget* owner)
    : QDialog(owner),
      dbfZa_(dbfZa),
      picker_(std::move(picker)),
      pocetJidel_(pocetJidel),
      skolniRokOd_(skolniRokOd),
      skolniRokDo_(skolniRokDo) {
  DbfJ.SetName("DbfJ");
  DbfJ.SetDatabase(&database);
  DbfJ.SetTableName("JIDLO.DBF");
  DbfJ.SetCodePage(ascii_ANSI);
  DbfCeny.SetName("DbfCeny");
  DbfCeny.SetDatabase(&database);
  DbfCeny.SetTableName("CENY.DBF");
  DbfCeny.SetCodePage(ascii_ANSI);
  Build();
}

TFzapla::~TFzapla() = default;

void TFzapla::Build() {
  setObjectName("Fzapla");
  setWindowTitle(U("Zápis zaplacení"));
  auto* grid = new QGridLayout;
  int row = 0;
  MonthControls month = AddMonthRow(this, *grid, row++, skolniRokOd_, skolniRokDo_);
  suiSpinEdit1 = month.month;
  suiNumberEdit2 = month.year;

  suiEditVS = new QLineEdit(this);
  suiEditVS->setObjectName("suiEditVS");
  suiEditVS->setMaxLength(10);
  // Routes the box's focus-out events to eventFilter, which loads the diner from the symbol.
  suiEditVS->installEventFilter(this);
  // Enter goes on to the next box, which leaves the symbol box.
  connect(suiEditVS, &QLineEdit::returnPressed, this, [this] { focusNextChild(); });
  suiButton4 = new QPushButton("?", this);
  suiButton4->setObjectName("suiButton4");
  // Auto-default is off on every button, so pressing Enter in a box of this dialog presses no
  // button. In the symbol box, Enter only moves the focus on.
  suiButton4->setAutoDefault(false);
  suiButton4->setFixedWidth(24);
  connect(suiButton4, &QPushButton::clicked, this, &TFzapla::suiButton4Click);
  grid->addWidget(new QLabel(U("Var. symbol"), this), row, 0);
  grid->addWidget(suiEditVS, row, 1, 1, 2);
  grid->addWidget(suiButton4, row, 3);
  ++row;

  EditTRIDA = ReadOnlyField(this, "EditTRIDA");
  EditCISLO_ZAKA = ReadOnlyField(this, "EditCISLO_ZAKA");
  EditJMENO = ReadOnlyField(this, "EditJMENO");
  EditULICE = ReadOnlyField(this, "EditULICE");
  EditPSC = ReadOnlyField(this, "EditPSC");
  EditMESTO = ReadOnlyField(this, "EditMESTO");
  EditID = ReadOnlyField(this, "EditID");
  EditUCET = ReadOnlyField(this, "EditUCET");
  EditKOD_BANKY = ReadOnlyField(this, "EditKOD_BANKY");
  EditSS = ReadOnlyField(this, "EditSS");
  grid->addWidget(new QLabel(U("Třída"), this), row, 0);
  grid->addWidget(EditTRIDA, row, 1);
  grid->addWidget(new QLabel(U("Č.žáka"), this), row, 2);
  grid->addWidget(EditCISLO_ZAKA, row, 3);
  ++row;
  grid->addWidget(new QLabel(U("Jméno"), this), row, 0);
  grid->addWidget(EditJMENO, row, 1, 1, 3);
  ++row;
  grid->addWidget(new QLabel(U("Ulice"), this), row, 0);
  grid->addWidget(EditULICE, row, 1, 1, 3);
  ++row;
  grid->addWidget(new QLabel(U("PSČ, Pošta"), this), row, 0);
  grid->addWidget(EditPSC, row, 1);
  grid->addWidget(EditMESTO, row, 2, 1, 2);
  ++row;
  grid->addWidget(new QLabel(U("Účet"), this), row, 0);
  grid->addWidget(EditUCET, row, 1);
  grid->addWidget(new QLabel("/", this), row, 2, Qt::AlignRight);
  grid->addWidget(EditKOD_BANKY, row, 3);
  ++row;
  grid->addWidget(new QLabel(U("(*,H,F)"), this), row, 1);
  ++row;
  grid->addWidget(new QLabel(U("ID"), this), row, 0);
  grid->addWidget(EditID, row, 1);
  grid->addWidget(new QLabel(U("SS"), this), row, 2, Qt::AlignRight);
  grid->addWidget(EditSS, row, 3);
  ++row;

  // The due amount is shown read-only (true); only "Zaplaceno" can be typed into.
  suiNumberEditCastka = AmountField(this, "suiNumberEditCastka", true);
  suiNumberEditUhrazeno = AmountField(this, "suiNumberEditUhrazeno", false);
  DateEdit1 = DateField(this, "DateEdit1");
  grid->addWidget(new QLabel(U("Dlužná částka"), this), row, 0);
  grid->addWidget(suiNumberEditCastka, row, 1);
  ++row;
  grid->addWidget(new QLabel(U("Zaplaceno"), this), row, 0);
  grid->addWidget(suiNumberEditUhrazeno, row, 1);
  grid->addWidget(new QLabel(U("Dne"), this), row, 2, Qt::AlignRight);
  grid->addWidget(DateEdit1, row, 3);

  suiButton1 = new QPushButton(U("Zapsat"), this);
  suiButton1->setObjectName("suiButton1");
  suiButton1->setAutoDefault(false);
  connect(suiButton1, &QPushButton::clicked, this, &TFzapla::suiButton1Click);
  suiButton2 = new QPushButton(U("Zpět"), this);
  suiButton2->setObjectName("suiButton2");
  suiButton2->setAutoDefault(false);
  connect(suiButton2, &QPushButton::clicked, this, &TFzapla::suiButton2Click);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(suiButton1);
  buttons->addWidget(suiButton2);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(grid);
  layout->addStretch();
  layout->addLayout(buttons);
  FitWindow(*this, QSize(420, 360));
}

// The base handler runs first. FormShow then resets the month to the current one on every show,
// not only the first.
void TFzapla::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  FormShow();
}

bool TFzapla::eventFilter(QObject* watched, QEvent* event) {
  // Only a move to another control of this window leaves the box: a message box or another program
  // taking the focus does not (the box's own refusal would otherwise come again).
  if (watched == suiEditVS && event->type() == QEvent::FocusOut) {
    // FocusOut events arrive as QFocusEvent, so the cast holds. Tab or a mouse click gives Tab or
    // Mouse reasons and loads the diner; switching to another program gives
    // ActiveWindowFocusReason and does not.
    const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
    if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason) suiEditVSExit();
  }
  // The event goes on unfiltered, so the box still handles its own focus-out.
  return QDialog::eventFilter(watched, event);
}

void TFzapla::FormShow() { suiSpinEdit1->setValue(DecodeDate(Today()).month); }

// Both "Zpět" and Esc or the close button (through reject) end here, so DbfJ is closed on every
// way out. DbfCeny is not closed here.
void TFzapla::done(int result) {
  DbfJ.Close();
  QDialog::done(result);
}

// Only the diner and payment fields are reset. The symbol box and the month keep what they show.
void TFzapla::ClearDiner() {
  for (QLineEdit* field : {EditTRIDA, EditCISLO_ZAKA, EditJMENO, EditULICE, EditPSC, EditMESTO, EditID, EditUCET,
                           EditKOD_BANKY, EditSS})
    field->clear();
  ShowAmount(*suiNumberEditCastka, Money());
  ShowAmount(*suiNumberEditUhrazeno, Money());
  ShowDate(*DateEdit1, Today());
}

void TFzapla::suiEditVSExit() {
  // The box also loses the focus when the window closes; a closed window loads nothing.
  if (!isVisible()) return;
  // Tag is cleared before any check, so every exit below, the empty box included, leaves no diner
  // for "Zapsat".
  Tag = 0;
  const std::string symbol = FromQString(suiEditVS->text());
  if (symbol.empty()) return;
  // Clearing comes before decoding, so a refused symbol leaves an empty screen rather than the
  // previous diner.
  ClearDiner();
  const std::optional<SymbolParts> parts = DecodeSymbol(symbol);
  if (!parts) {
    ShowError(BadSymbolText(symbol));
    return;
  }
  // The month taken from the symbol is set before the lookup, because nacti reads the month row of
  // whatever month the spinner shows.
  suiSpinEdit1->setValue(parts->month);
  RunDataAction([&] {
    const SymbolMatch match = FindBySymbol(DbfCeny, dbfZa_, *parts);
    EditTRIDA->setText(ToQString(match.trida));
    // The class and pupil number appear even when no diner matches: one comes from the match, the
    // other from the decoded symbol itself.
    EditCISLO_ZAKA->setText(ToQString(parts->cisloZaka));
    // An ID of 0 means no diner was found, so Tag stays 0 and nothing more is loaded.
    if (match.id == 0) return;
    Tag = match.id;
    nacti();
  });
}

void TFzapla::suiButton4Click() {
  int id = 0;
  // If the picker's action does not complete, or nothing is picked (0), Tag and the screen keep
  // the diner shown before.
  if (!RunDataAction([&] { id = picker_(); })) return;
  if (id == 0) return;
  Tag = id;
  RunDataAction([&] { nacti(); });
}

// Expects Tag to hold a diner's ID. Every way it gives up sets Tag back to 0, so "Zapsat" can
// never act on a diner who is not fully on the screen.
void TFzapla::nacti() {
  // A diner whose deletion or first save is still to be finished is not offered for a payment.
  if (const std::string refusal = PendingDinerRefusal(*DbfJ.Database(), Tag); !refusal.empty()) {
    Tag = 0;
    ClearDiner();
    ShowError(refusal);
    return;
  }
  const std::optional<PayerDetails> payer = ReadPayer(dbfZa_, Tag);
  if (!payer) {
    // Gone since it was picked: nothing is shown that could be paid for.
    Tag = 0;
    ClearDiner();
    return;
  }
  EditJMENO->setText(ToQString(payer->jmeno));
  EditULICE->setText(ToQString(payer->ulice));
  EditPSC->setText(ToQString(payer->psc));
  EditMESTO->setText(ToQString(payer->mesto));
  EditID->setText(QString::number(payer->id));
  EditTRIDA->setText(ToQString(payer->trida));
  EditCISLO_ZAKA->setText(ToQString(payer->cisloZaka));
  EditUCET->setText(ToQString(payer->ucet));
  EditKOD_BANKY->setText(ToQString(payer->kodBanky));
  EditSS->setText(ToQString(payer->specSymb));
  // Reads the month shown in the spinner, so the month from a decoded symbol applies here too.
  const MonthPayment payment = ReadMonthPayment(DbfJ, Tag, suiSpinEdit1->Month(), pocetJidel_);
  ShowAmount(*suiNumberEditCastka, payment.due);
  if (payment.hasPaymentRow) {
    ShowAmount(*suiNumberEditUhrazeno, payment.paid);
    ShowDate(*DateEdit1, payment.paidOn);
  } else {
    // Nothing of a diner shown before may stay on the screen.
    ShowAmount(*suiNumberEditUhrazeno, Money());
    ShowDate(*DateEdit1, Today());
  }
}

void TFzapla::suiButton1Click() {
  // With no diner loaded, the refusal also wipes any class and pupil number left by a symbol that
  // matched no one.
  if (Tag == 0) {
    ShowError(NoPayerText());
    ClearDiner();
    return;
  }
  // A typing error keeps the diner on the screen to be corrected.
  const std::optional<Money> amount = TypedAmount(*suiNumberEditUhrazeno);
  // TypedAmount has already shown its refusal and focused the field. The diner stays loaded.
  if (!amount) return;
  std::optional<TDateTime> paidOn;
  if (!TypedDate(*DateEdit1, paidOn)) return;
  const int month = suiSpinEdit1->Month();
  bool recorded = false;
  // If the write does not run through, the function returns with the diner still loaded. A false
  // result means there was no month row to write to.
  if (!RunDataAction([&] { recorded = RecordPayment(DbfJ, Tag, month, *amount, paidOn); })) return;
  if (!recorded) ShowError(NoPaymentRowText(month));
  // After a write, or after a missing month row has been reported, the window goes back to no
  // diner, ready for the next payment.
  Tag = 0;
  ClearDiner();
}

// Goes through done, which also closes DbfJ.
void TFzapla::suiButton2Click() { done(0); }

}  // namespace jidelna

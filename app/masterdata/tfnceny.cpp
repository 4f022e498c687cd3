/*
 * Changes the prices of one class, or of a whole group, from a chosen month on. A "?" button opens
 * the class list through PickTarget, which stores target_ and fills both the read-only old-price
 * edits and the editable new-price edits from the picked row. "Změnit ceny" needs a pick, parses
 * every amount in ReadChange and asks for confirmation. It then runs ChangePrices on the class
 * list, the diners table and JIDLO.DBF, with the window disabled and the progress bar running. The
 * window closes itself only after a successful run.
 */
#include "app/masterdata/tfnceny.h"

#include <tuple>
#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

#include "app/masterdata/tftridy.h"
#include "app/settings/settings.h"
#include "app/settings/table_setup.h"
#include "app/main_window/tform1.h"
#include "dbf/datetime.h"
#include "app/controls/month_field.h"
#include "platform/clock.h"
#include "platform/codec.h"
#include "platform/codec_qt.h"
#include "platform/messages.h"
#include "platform/qt/bar_progress.h"
#include "platform/data_controls/db_action.h"
#include "platform/qt/fit.h"
#include "platform/qt/month_spinner.h"
#include "platform/qt/number_edit.h"
#include "platform/qt/push_button.h"

namespace jidelna {

namespace {

QString U(const char* utf8) { return QString::fromUtf8(utf8); }

// An amount typed as "0,00" (a point is taken as well).
QLineEdit* AmountEdit(QWidget* parent, const QString& name, bool readOnly) {
  auto* edit = new QLineEdit(parent);
  edit->setObjectName(name);
  edit->setAlignment(Qt::AlignRight);
  edit->setReadOnly(readOnly);
  // The pattern allows an optional minus, up to nine digits and up to two decimals after a comma
  // or point, so "12,5" can be typed and "12,345" cannot. It also matches "" and "-", so the final
  // word belongs to Money::TryParse in ReadChange.
  edit->setValidator(new QRegularExpressionValidator(QRegularExpression("-?[0-9]{0,9}([.,][0-9]{0,2})?"), edit));
  edit->setText("0,00");
  return edit;
}

// Amounts are shown with a decimal comma, the same form AmountEdit starts with.
void ShowAmount(QLineEdit& edit, Money amount) { edit.setText(ToQString(amount.ToString(','))); }

}  // namespace

// Uses the main window's database and diners table, the shared class list window and the school
// year.
TFnceny::TFnceny(QWidget* owner)
    : TFnceny(Form1->DsDatabase1(), Form1->DbfZa(), ClassList(), Form1->skolniRokOd, Form1->skolniRokDo, owner) {}

TFnceny::TFnceny(TDsDatabase& database, TDsDbfTable& dbfZa, TFtridy& classList, int16_t skolniRokOd,
                 int16_t skolniRokDo, QWidget* owner)
    : QDialog(owner),
      dbfZa_(dbfZa),
      classList_(classList),
      skolniRokOd_(skolniRokOd),
      skolniRokDo_(skolniRokDo) {
  // JIDLO.DBF is only configured here; ChangePrices takes it configured and closed.
  ConfigureExclusive(Dbf2, "Dbf2", database, "JIDLO.DBF");
  Build();
  FormCreate();
}

TFnceny::~TFnceny() = default;

void TFnceny::Build() {
  setObjectName("Fnceny");
  setWindowTitle(U("Nové ceny jidelna"));
  auto* grid = new QGridLayout;
  int row = 0;

  auto pickRow = [&](const char* caption, QLineEdit*& edit, const char* editName, QPushButton*& button,
                     const char* buttonName) {
    edit = new QLineEdit(this);
    edit->setObjectName(editName);
    edit->setReadOnly(true);
    button = new QPushButton("?", this);
    button->setObjectName(buttonName);
    // Not auto-default, so Enter in the dialog does not open the class list.
    button->setAutoDefault(false);
    button->setFixedWidth(24);
    grid->addWidget(new QLabel(U(caption), this), row, 0);
    grid->addWidget(edit, row, 1);
    grid->addWidget(button, row, 2);
    ++row;
  };
  pickRow("Třída", suiEdit1, "suiEdit1", suiButton3, "suiButton3");
  pickRow("Skupina", suiEdit2, "suiEdit2", suiButton4, "suiButton4");
  connect(suiButton3, &QPushButton::clicked, this, &TFnceny::suiButton3Click);
  connect(suiButton4, &QPushButton::clicked, this, &TFnceny::suiButton4Click);

  grid->addWidget(new QLabel(U("Původní ceny"), this), row, 1);
  grid->addWidget(new QLabel(U("Nové ceny"), this), row, 2);
  ++row;
  for (int kind = 1; kind <= kPortionPrices; ++kind) {
    // Kind 1 has no suffix, matching the field names: EditSAZBA, then EditSAZBA2 to EditSAZBA5.
    const QString suffix = kind == 1 ? QString() : QString::number(kind);
    EditSAZBA[kind - 1] = AmountEdit(this, "EditSAZBA" + suffix, true);
    suiNumberEditS[kind - 1] = AmountEdit(this, "suiNumberEditS" + suffix, false);
    grid->addWidget(new QLabel(U("Sazba ") + QString::number(kind), this), row, 0);
    grid->addWidget(EditSAZBA[kind - 1], row, 1);
    grid->addWidget(suiNumberEditS[kind - 1], row, 2);
    ++row;
  }
  grid->addWidget(new QLabel(U("Ostatní ceny"), this), row++, 0, 1, 3);
  for (int c = 1; c <= kOtherPrices; ++c) {
    CenaCaption[c - 1] = new QLabel(this);
    EditCENA[c - 1] = AmountEdit(this, "EditCENA" + QString::number(c), true);
    suiNumberEdit[c - 1] = AmountEdit(this, "suiNumberEdit" + QString::number(c), false);
    grid->addWidget(CenaCaption[c - 1], row, 0);
    grid->addWidget(EditCENA[c - 1], row, 1);
    grid->addWidget(suiNumberEdit[c - 1], row, 2);
    ++row;
  }
  // The regular payment is read only while "přepsat" is checked; otherwise pzal stays empty and
  // the diners' payments are not overwritten.
  suiCheckBox1 = new QCheckBox(U("přepsat"), this);
  suiCheckBox1->setObjectName("suiCheckBox1");
  suiNumberEditPP = AmountEdit(this, "suiNumberEditPP", false);
  grid->addWidget(new QLabel(U("Pravidelná\nplatba"), this), row, 0);
  grid->addWidget(suiCheckBox1, row, 1);
  grid->addWidget(suiNumberEditPP, row, 2);
  ++row;

  // CreateMonthField returns the month spinner and its year edit; ReadChange takes both the month
  // and the year from the spinner.
  std::tie(suiSpinEdit1, suiNumberEdit22) = CreateMonthField(this, skolniRokOd_, "suiNumberEdit22");
  auto* period = new QHBoxLayout;
  period->addWidget(suiSpinEdit1);
  period->addWidget(new QLabel("/", this));
  period->addWidget(suiNumberEdit22);
  grid->addWidget(new QLabel(U("Platí od"), this), row, 0);
  grid->addLayout(period, row, 1, 1, 2);

  suiButton1 = CreateButton(this, "suiButton1", U("Změnit ceny"));
  connect(suiButton1, &QPushButton::clicked, this, &TFnceny::suiButton1Click);
  suiButton2 = CreateButton(this, "suiButton2", U("Zpět"));
  connect(suiButton2, &QPushButton::clicked, this, &TFnceny::suiButton2Click);
  suiProgressBar1 = CreateHiddenProgressBar(this, "suiProgressBar1");

  auto* buttons = new QHBoxLayout;
  buttons->addWidget(suiButton1);
  buttons->addWidget(suiButton2);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(grid);
  layout->addStretch();
  layout->addWidget(suiProgressBar1);
  layout->addLayout(buttons);
}

void TFnceny::FormCreate() { FitWindow(*this, QSize(275, 555)); }

void TFnceny::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  FormShow();
}

// Each show starts from today's month and re-reads the component captions, which also name the
// amounts in ReadChange's messages.
void TFnceny::FormShow() {
  IniFile settings = OpenSettings();
  for (int c = 1; c <= kOtherPrices; ++c)
    CenaCaption[c - 1]->setText(ToQString(settings::PriceComponentCaption(settings, c)));
  suiSpinEdit1->setValue(DecodeDate(Today()).month);
}

void TFnceny::done(int result) {
  const bool wasShown = isVisible();
  QDialog::done(result);
  if (wasShown) FormClose();
}

void TFnceny::FormClose() {
  // Both JIDLO.DBF and the shared diners table are closed on leaving.
  Dbf2.Close();
  dbfZa_.Close();
}

void TFnceny::suiButton2Click() { done(0); }

void TFnceny::suiButton3Click() { PickTarget(PriceTarget::Scope::Class); }

void TFnceny::suiButton4Click() { PickTarget(PriceTarget::Scope::Group); }

void TFnceny::PickTarget(PriceTarget::Scope scope) {
  // Class scope records the class and its group; group scope leaves trida empty and records only
  // the group. Picking class 1A of group X under group scope gives trida "" and skupina "X", with
  // 1A's prices shown as the starting values.
  PriceTarget target{scope, "", ""};
  Prices prices;
  bool picked = false;
  RunDataAction([&] {
    picked = PickClass(classList_, [&](TDsDbfTable& row) {
      if (scope == PriceTarget::Scope::Class) target.trida = row.FieldByName("TRIDA").AsString();
      target.skupina = row.FieldByName("SKUPINA").AsString();
      prices = ReadClassPrices(row);
    });
  });
  // An empty class list leaves the window as it was.
  if (!picked) return;
  // Only a successful pick replaces target_ and the shown prices.
  target_ = target;
  suiEdit1->setText(ToQString(target.trida));
  suiEdit2->setText(ToQString(target.skupina));
  ShowPrices(prices);
}

// The old and new columns get the same values, so the new edits start from the current prices and
// only the changed amounts need typing.
void TFnceny::ShowPrices(const Prices& prices) {
  for (int kind = 1; kind <= kPortionPrices; ++kind) {
    ShowAmount(*EditSAZBA[kind - 1], prices.sazba[kind - 1]);
    ShowAmount(*suiNumberEditS[kind - 1], prices.sazba[kind - 1]);
  }
  for (int c = 1; c <= kOtherPrices; ++c) {
    ShowAmount(*EditCENA[c - 1], prices.cena[c - 1]);
    ShowAmount(*suiNumberEdit[c - 1], prices.cena[c - 1]);
  }
}

// Precondition: target_ is set, which suiButton1Click checks. Amounts are read in screen order.
// The first one Money::TryParse rejects is reported by its caption and takes the focus, and the
// read ends with nullopt, leaving the rest unread.
std::optional<NewPrices> TFnceny::ReadChange() {
  NewPrices change;
  change.target = *target_;
  auto read = [](QLineEdit& edit, const std::string& what, Money& out) {
    const std::string text = FromQString(edit.text());
    if (std::optional<Money> amount = Money::TryParse(text)) {
      out = *amount;
      return true;
    }
    ShowError(what + ": \"" + text + Utf8ToCp1250("\" není částka."));
    edit.setFocus();
    return false;
  };
  for (int kind = 1; kind <= kPortionPrices; ++kind)
    if (!read(*suiNumberEditS[kind - 1], "Sazba " + std::to_string(kind), change.prices.sazba[kind - 1]))
      return std::nullopt;
  for (int c = 1; c <= kOtherPrices; ++c)
    if (!read(*suiNumberEdit[c - 1], FromQString(CenaCaption[c - 1]->text()), change.prices.cena[c - 1]))
      return std::nullopt;
  if (suiCheckBox1->isChecked()) {
    Money pzal;
    if (!read(*suiNumberEditPP, Utf8ToCp1250("Pravidelná platba"), pzal)) return std::nullopt;
    change.pzal = pzal;
  }
  // The change applies from this month and year on, as NewPrices::Period combines them.
  change.month = suiSpinEdit1->Month();
  change.year = suiSpinEdit1->Year();
  return change;
}

void TFnceny::suiButton1Click() {
  // Without a pick every row of an empty class or group would take the prices on the screen.
  if (!target_) {
    ShowError(Utf8ToCp1250("Nejprve vyberte třídu nebo skupinu."));
    return;
  }
  std::optional<NewPrices> change = ReadChange();
  if (!change) return;
  const int answer = Messages().Show(kDefaultCaption, NewPricesQuestion(change->target, change->month),
                                     MessageIcon::Question, {Utf8ToCp1250("Změnit"), Utf8ToCp1250("Zpět")});
  // Only "Změnit" goes on: a box closed by its frame is no consent to a change that cannot be undone.
  if (answer != 1) return;
  // Messages are processed at each row: nothing may start a second run or close the window meanwhile.
  setEnabled(false);
  BarProgress progress(*suiProgressBar1);
  // RunDataAction's result decides whether the window closes: on failure it stays open with
  // everything typed. ChangePrices' counts are not used.
  const bool written =
      RunDataAction([&] { ChangePrices(classList_.DbfTr, dbfZa_, Dbf2, *change, progress); });
  // Re-enabled before done, so a failed run leaves the window usable.
  setEnabled(true);
  if (written) done(QDialog::Accepted);
}

}  // namespace jidelna

/*
 * Shows and edits one diner's card. Personal fields are database-bound edits on card_.Dbf2. The
 * meal-kind pages hold month rates, cancel marks and standing weekday boxes in plain widgets,
 * exchanged with card_ as MealKindPages. FormShow loads the diner named by Tag and fills the
 * pages. Zapsat commits pending edits, checks class, group and specific symbol, reads the pages
 * and passes them with the web settings to SaveDinerCard. Zpět, Smazat and a successful save close
 * through done, which closes card_. Focus-out filters check the pupil number, bank code and
 * specific symbol when the user leaves them.
 */
#include "app/diners/tfkarta.h"

#include <QApplication>
#include <QCheckBox>
#include <QFocusEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QShowEvent>
#include <QTabWidget>
#include <QVBoxLayout>

#include "app/diners/diner_card_save.h"
#include "app/diners/diner_card_texts.h"
#include "app/diners/tfctecka.h"
#include "app/web/tfinternet.h"
#include "app/masterdata/tftridy.h"
#include "app/settings/settings.h"
#include "app/main_window/tform1.h"
#include "platform/codec.h"
#include "platform/codec_qt.h"
#include "platform/messages.h"
#include "platform/qt/colour_box.h"
#include "platform/data_controls/db_action.h"
#include "platform/data_controls/db_edits.h"
#include "platform/qt/fit.h"
#include "platform/qt/push_button.h"
#include "platform/qt/wait_cursor.h"

namespace jidelna {

namespace {

// Turns UTF-8 literals into QString for captions; cp1250 texts from the data go through ToQString
// instead.
QString U(const char* utf8) { return QString::fromUtf8(utf8); }

// The designed size is passed to FitWindow both at creation and after each load.
constexpr int kDesignedWidth = 745;
constexpr int kDesignedHeight = 430;

// School-year order of the month rows.
constexpr int kMonthRows[12] = {9, 10, 11, 12, 1, 2, 3, 4, 5, 6, 7, 8};
// Index d-1 captions the standing box for weekday number d on every page.
constexpr const char* kWeekdayCaptions[kWeekdayBoxes] = {"Po", "Út", "St", "Čt", "Pá", "So", "Ne", "LT", "ST"};
// The "X" and uncheck buttons of pages 1..5.
constexpr int kCheckAllButtons[kMealKindPages] = {7, 11, 14, 17, 20};

// Shows an amount with a comma as decimal separator, a form the rate validator accepts back.
void ShowAmount(QLineEdit& edit, Money amount) { edit.setText(ToQString(amount.ToString(','))); }

}  // namespace

// Takes the database, diner table, meal settings, school year, class list and web connection from
// the main window.
TFkarta::TFkarta(QWidget* owner)
    : TFkarta(Form1->DsDatabase1(), Form1->DbfZa(), Form1->pocetJidel, Form1->jidlaVikend, Form1->skolniRokOd,
              Form1->skolniRokDo, ClassList(), Form1->ZConnection1(), owner) {}

TFkarta::TFkarta(TDsDatabase& database, TDsDbfTable& dbfZa, int pocetJidel, bool jidlaVikend, int skolniRokOd,
                 int skolniRokDo, TFtridy& classList, WebConnection& connection, QWidget* owner)
    : QDialog(owner),
      card_(database, dbfZa, pocetJidel, skolniRokOd, skolniRokDo),
      jidlaVikend_(jidlaVikend),
      classList_(classList),
      connection_(connection) {
  // suiButton5Click calls this and ignores an empty result. The reader opens on the card's own
  // database, with the card as parent.
  cardReader = [this, &database] { return ReadFreeCardCode(database, this); };
  Build();
  // Fits the window before anything is loaded; FormShow fits it again once texts are in.
  FormCreate();
}

TFkarta::~TFkarta() = default;

void TFkarta::Build() {
  setObjectName("Fkarta");
  setWindowTitle(U("Karta strávníka"));
  auto* fields = new QGridLayout;
  fields->setVerticalSpacing(1);
  int row = 0;
  // Each bound edit goes into links_, so CommitEdits writes it back before any button acts. It is
  // also filtered, so its focus-out checks run.
  auto edit = [&](const char* name, const char* field) {
    auto* e = new DbEdit(this);
    e->setObjectName(name);
    e->SetDataField(&card_.Dbf2, field);
    links_.push_back(&e->Link());
    e->installEventFilter(this);
    return e;
  };
  // A caption names its field in the field's messages.
  auto label = [&](const char* caption, int r, int c, QWidget* buddy = nullptr) {
    auto* text = new QLabel(U(caption), this);
    text->setBuddy(buddy);
    fields->addWidget(text, r, c);
  };

  EditJMENO = edit("EditJMENO", "JMENO");
  EditULICE = edit("EditULICE", "ULICE");
  EditPSC = edit("EditPSC", "PSC");
  EditMESTO = edit("EditMESTO", "MESTO");
  DBDateEdit1 = new DbDateEdit(this);
  DBDateEdit1->setObjectName("DBDateEdit1");
  DBDateEdit1->SetDataField(&card_.Dbf2, "DATUMNAROZ");
  links_.push_back(&DBDateEdit1->Link());
  suiDBEdit2 = edit("suiDBEdit2", "TELEFON");
  suiDBEdit3 = edit("suiDBEdit3", "EMAIL");
  EditID = edit("EditID", "ID");
  EditID->setReadOnly(true);
  // Both the widget and its link are read-only, so the ID can be neither typed nor written back to
  // the record.
  EditID->Link().SetReadOnly(true);
  EditID->setFocusPolicy(Qt::ClickFocus);  // shown, never typed in: Tab passes it by
  EditHESLO = edit("EditHESLO", "HESLO");
  EditTRIDA = edit("EditTRIDA", "TRIDA");
  EditSKUPINA = edit("EditSKUPINA", "SKUPINA");
  EditDPH = edit("EditDPH", "DPH");
  EditDPH->setMaxLength(2);
  EditCISLO_ZAKA = edit("EditCISLO_ZAKA", "CISLO_ZAKA");
  // Two characters hold pupil numbers up to 99, the limit the ClassFull message names.
  EditCISLO_ZAKA->setMaxLength(2);
  EditKARTA = edit("EditKARTA", "KARTA");
  EditUCET = edit("EditUCET", "UCET");
  EditKOD_BANKY = edit("EditKOD_BANKY", "KOD_BANKY");
  suiDBEdit1 = edit("suiDBEdit1", "SPEC_SYMB");
  EditJR_ZALOHA = edit("EditJR_ZALOHA", "JR_ZALOHA");
  JvDBSpinEdit1 = new DbSpinEdit(this);
  JvDBSpinEdit1->setObjectName("JvDBSpinEdit1");
  // Limits the JRZ_MESIC value to 0..12.
  JvDBSpinEdit1->setRange(0, 12);
  JvDBSpinEdit1->SetDataField(&card_.Dbf2, "JRZ_MESIC");
  links_.push_back(&JvDBSpinEdit1->Link());
  EditTrPlatba = edit("EditTrPlatba", "PZAL");
  for (int c = 1; c <= 7; ++c) {
    // The first price edit keeps the plain name EditCENA; the others become EditCENA2..EditCENA7.
    // They bind to CENA1..CENA7 in the same order.
    const std::string name = c == 1 ? "EditCENA" : "EditCENA" + std::to_string(c);
    EditCENA[c - 1] = edit(name.c_str(), ("CENA" + std::to_string(c)).c_str());
    CenaCaption[c - 1] = new QLabel(this);
    CenaCaption[c - 1]->setObjectName(QString::fromStdString("CenaCaption" + std::to_string(c)));
  }
  suiDBCheckBox1 = new QCheckBox(U("Blokace"), this);
  suiDBCheckBox1->setObjectName("suiDBCheckBox1");
  // BLOKACE is a flag: any non-blank text checks the box. Checking writes "B" and unchecking
  // writes a single blank.
  blokaceLink_ = std::make_unique<DbFieldLink>(
      *suiDBCheckBox1,
      [this](const TField* field) {
        // The blocker keeps a record load from firing toggled, so showing the field never writes
        // it back.
        const QSignalBlocker quiet(suiDBCheckBox1);
        suiDBCheckBox1->setChecked(field && field->AsString().find_first_not_of(' ') != std::string::npos);
      },
      [this](TField& field) { field.SetAsString(suiDBCheckBox1->isChecked() ? "B" : " "); });
  blokaceLink_->SetDataField(&card_.Dbf2, "BLOKACE");
  connect(suiDBCheckBox1, &QCheckBox::toggled, this, [this] {
    // Only a change the user made is committed at once.
    if (blokaceLink_->UserChanged()) blokaceLink_->Commit();
  });

  suiButton3 = CreateButton(this, "suiButton3", "?");
  suiButton4 = CreateButton(this, "suiButton4", "?");
  suiButton5 = CreateButton(this, "suiButton5", U("Č"));
  suiButton9 = CreateButton(this, "suiButton9", "n");
  suiButton9->setToolTip(U("nastav na internetu základní heslo"));
  // The four helper buttons get a fixed narrow width so they sit beside their fields without
  // widening the columns.
  for (QPushButton* small : {suiButton3, suiButton4, suiButton5, suiButton9}) small->setFixedWidth(24);

  auto withButton = [&](QWidget* field, QPushButton* button) {
    auto* box = new QHBoxLayout;
    box->addWidget(field);
    box->addWidget(button);
    return box;
  };
  label("Jméno", row, 0, EditJMENO);
  fields->addWidget(EditJMENO, row, 1, 1, 3);
  fields->addWidget(EditID, row++, 4);
  label("Ulice", row, 0, EditULICE);
  fields->addWidget(EditULICE, row++, 1, 1, 3);
  label("PSČ, Pošta", row, 0, EditPSC);
  fields->addWidget(EditPSC, row, 1);
  fields->addWidget(EditMESTO, row++, 2, 1, 2);
  label("Dat. narození", row, 0, DBDateEdit1);
  fields->addWidget(DBDateEdit1, row, 1);
  label("Heslo", row, 2, EditHESLO);
  fields->addLayout(withButton(EditHESLO, suiButton9), row++, 3);
  label("Telefon", row, 0, suiDBEdit2);
  fields->addWidget(suiDBEdit2, row, 1);
  label("E-mail", row, 2, suiDBEdit3);
  fields->addWidget(suiDBEdit3, row++, 3);
  label("Třída", row, 0, EditTRIDA);
  fields->addLayout(withButton(EditTRIDA, suiButton3), row, 1);
  label("Skupina", row, 2, EditSKUPINA);
  fields->addWidget(EditSKUPINA, row++, 3);
  label("Č.žáka", row, 0, EditCISLO_ZAKA);
  fields->addLayout(withButton(EditCISLO_ZAKA, suiButton4), row, 1);
  label("DPH", row, 2, EditDPH);
  fields->addWidget(EditDPH, row++, 3);
  label("Karta", row, 0, EditKARTA);
  fields->addLayout(withButton(EditKARTA, suiButton5), row, 1);
  fields->addWidget(suiDBCheckBox1, row++, 3);
  label("Účet", row, 0, EditUCET);
  auto* account = new QHBoxLayout;
  account->addWidget(EditUCET);
  account->addWidget(new QLabel("/", this));
  account->addWidget(EditKOD_BANKY);
  fields->addLayout(account, row, 1);
  label("s.s.", row, 2, suiDBEdit1);
  fields->addWidget(suiDBEdit1, row++, 3);
  fields->addWidget(new QLabel("(*,H,F)", this), row++, 1);
  label("Jedn. záloha", row, 0, EditJR_ZALOHA);
  fields->addWidget(EditJR_ZALOHA, row, 1);
  label("Odpočet JRZ", row, 2, JvDBSpinEdit1);
  fields->addWidget(JvDBSpinEdit1, row++, 3);
  label("Pravidelná platba", row, 0, EditTrPlatba);
  fields->addWidget(EditTrPlatba, row++, 1);
  label("Ostatní ceny", row++, 0);
  for (int c = 0; c < 7; ++c) {
    CenaCaption[c]->setBuddy(EditCENA[c]);
    // Seven prices in pairs of columns: c=0 goes to row, columns 0 and 1; c=1 to row, columns 2
    // and 3; c=5 to row+2, columns 2 and 3; c=6 to row+3, columns 0 and 1.
    fields->addWidget(CenaCaption[c], row + c / 2, (c % 2) * 2);
    fields->addWidget(EditCENA[c], row + c / 2, (c % 2) * 2 + 1);
  }

  suiPageControl1 = new QTabWidget(this);
  suiPageControl1->setObjectName("suiPageControl1");
  // A tab is built for every meal kind; FormShow hides those beyond PocetJidel.
  for (int k = 1; k <= kMealKindPages; ++k)
    suiPageControl1->addTab(BuildPage(k), " " + QString::number(k) + " ");

  suiButton1 = CreateButton(this, "suiButton1", "Zapsat");
  suiButton2 = CreateButton(this, "suiButton2", U("Zpět"));
  suiButton6 = CreateButton(this, "suiButton6", "Smazat");
  connect(suiButton1, &QPushButton::clicked, this, &TFkarta::suiButton1Click);
  connect(suiButton2, &QPushButton::clicked, this, &TFkarta::suiButton2Click);
  connect(suiButton3, &QPushButton::clicked, this, &TFkarta::suiButton3Click);
  connect(suiButton4, &QPushButton::clicked, this, &TFkarta::suiButton4Click);
  connect(suiButton5, &QPushButton::clicked, this, &TFkarta::suiButton5Click);
  connect(suiButton6, &QPushButton::clicked, this, &TFkarta::suiButton6Click);
  connect(suiButton9, &QPushButton::clicked, this, &TFkarta::suiButton9Click);

  auto* top = new QHBoxLayout;
  top->addLayout(fields);
  top->addWidget(suiPageControl1);
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(suiButton1);
  buttons->addWidget(suiButton2);
  buttons->addStretch();
  buttons->addWidget(suiButton6);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(6, 4, 6, 4);
  layout->setSpacing(2);
  layout->addLayout(top);
  layout->addLayout(buttons);
}

QWidget* TFkarta::BuildPage(int kind) {
  auto* page = new QWidget(this);
  page->setObjectName(QString("suiTabSheet%1").arg(kind));
  // Without an auto-filled background, the page colour FormShow puts in the palette would not be
  // painted.
  page->setAutoFillBackground(true);
  suiTabSheet[kind - 1] = page;
  auto* grid = new QGridLayout(page);
  grid->setContentsMargins(4, 2, 4, 2);
  grid->setVerticalSpacing(0);
  grid->addWidget(new QLabel("Sazba", page), 0, 1);
  grid->addWidget(new QLabel(U("Zrušen"), page), 0, 2);
  grid->addWidget(new QLabel(U("Trvalé "), page), 0, 3);
  // Rows run in school-year order, but each widget is stored at index month-1. So Sazba[k][0] is
  // January, although it sits in grid row 5 (r=4, m=1).
  for (int r = 0; r < 12; ++r) {
    const int m = kMonthRows[r];
    auto* rate = new QLineEdit(page);
    rate->setObjectName(QString("suiNumberEdit%1a%2").arg(m).arg(kind));
    rate->setAlignment(Qt::AlignRight);
    // Up to five whole digits and two decimals, with dot or comma. "12345,67" passes and "123456"
    // does not. An empty text also passes, and ReadPages has to judge it.
    rate->setValidator(new QRegularExpressionValidator(QRegularExpression("[0-9]{0,5}([.,][0-9]{0,2})?"), rate));
    ShowAmount(*rate, Money());
    auto* mark = new QCheckBox(page);
    mark->setObjectName(QString("suiCheckBox%1a%2").arg(m).arg(kind));
    Sazba[kind - 1][m - 1] = rate;
    Zrusen[kind - 1][m - 1] = mark;
    grid->addWidget(new QLabel(QString::number(m), page), r + 1, 0);
    grid->addWidget(rate, r + 1, 1);
    grid->addWidget(mark, r + 1, 2);
  }
  for (int d = 1; d <= kWeekdayBoxes; ++d) {
    auto* box = new QCheckBox(U(kWeekdayCaptions[d - 1]), page);
    box->setObjectName(QString("suiCheckBox%1t%2").arg(d).arg(kind));
    Trvale[kind - 1][d - 1] = box;
    grid->addWidget(box, d, 3);
  }
  // Page k's two buttons are named from kCheckAllButtons: page 2 gets suiButton11 and suiButton12.
  const int first = kCheckAllButtons[kind - 1];
  CheckAll[kind - 1] = CreateButton(page, QString("suiButton%1").arg(first).toLatin1().constData(), "X");
  CheckAll[kind - 1]->setToolTip(U("Označí všechny položky Zrušen"));
  // A dash beside "X": a button without a caption tells the user nothing.
  UncheckAll[kind - 1] = CreateButton(page, QString("suiButton%1").arg(first + 1).toLatin1().constData(),
                                      QString::fromUtf8("\u2013"));
  UncheckAll[kind - 1]->setToolTip(U("Odznačí všechny položky Zrušen"));
  connect(CheckAll[kind - 1], &QPushButton::clicked, this, [this, kind] { SetAllZrusen(kind, true); });
  connect(UncheckAll[kind - 1], &QPushButton::clicked, this, [this, kind] { SetAllZrusen(kind, false); });
  CheckAll[kind - 1]->setFixedWidth(24);
  UncheckAll[kind - 1]->setFixedWidth(24);
  auto* marks = new QHBoxLayout;
  marks->addWidget(CheckAll[kind - 1]);
  marks->addWidget(UncheckAll[kind - 1]);
  grid->addLayout(marks, 13, 2);
  // Pages 2..5 follow the class choice only.
  if (kind > 1) page->setEnabled(false);
  return page;
}

void TFkarta::FormCreate() { FitWindow(*this, QSize(kDesignedWidth, kDesignedHeight)); }

void TFkarta::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // Only a show the program asks for loads the card. A spontaneous one, sent by the window system,
  // would otherwise reload over the user's edits.
  if (!event->spontaneous()) FormShow();
}

void TFkarta::FormShow() {
  WaitCursor wait;
  IniFile settings = OpenSettings();
  // Price captions and page colours are re-read from the settings at every show.
  for (int c = 1; c <= 7; ++c) CenaCaption[c - 1]->setText(ToQString(settings::PriceComponentCaption(settings, c)));
  for (int k = 1; k <= kMealKindPages; ++k) {
    QPalette palette = suiTabSheet[k - 1]->palette();
    palette.setColor(QPalette::Window, ColourBox::ToQColor(settings::MealKindColour(settings, k)));
    suiTabSheet[k - 1]->setPalette(palette);
  }
  // Re-enabled at each show, since a failed load or a failed save leaves it disabled.
  suiButton1->setEnabled(true);
  MealKindPages pages{};
  // Tag names the diner card_ loads; the pages start from zero values if the load fails.
  if (!RunDataAction([&] { pages = card_.Load(Tag); })) {
    // Nothing loaded: nothing may be saved over it.
    suiButton1->setEnabled(false);
    suiButton6->setEnabled(false);
    return;
  }
  // Smazat is offered only for a nonzero Tag; Tag 0 also skips the pending check below.
  suiButton6->setVisible(Tag != 0);
  // A diner whose deletion or first save is still to be finished is shown, never saved; deleting him
  // finishes it.
  std::string pending;
  // The pending check counts only when its data action succeeds; a failed check leaves pending
  // empty and Zapsat enabled.
  if (Tag != 0 && RunDataAction([&] { pending = PendingDinerRefusal(*card_.DbfZa().Database(), Tag); }) &&
      !pending.empty())
    ShowError(pending);
  if (!pending.empty()) {
    suiButton1->setEnabled(false);
    suiButton9->setEnabled(false);
  }
  // The card is stored into the diner table: its numbers have the room they have there.
  for (DbEdit* edit : findChildren<DbEdit*>()) {
    TDsDbfTable& diners = card_.DbfZa();
    const TField* field = diners.Active() ? diners.FindField(edit->Link().FieldName()) : nullptr;
    if (field && IsNumericField(field->DataType()))
      edit->SetNumberRoom(diners.NativeLength(*field), diners.NativeDecimals(*field));
  }
  ShowPages(pages);
  for (int k = 1; k <= card_.PocetJidel(); ++k)
    for (int d : {6, 7}) Trvale[k - 1][d - 1]->setEnabled(jidlaVikend_);
  // Tabs beyond the number of meals in use stay built but hidden.
  for (int k = 1; k <= kMealKindPages; ++k) suiPageControl1->setTabVisible(k - 1, k <= card_.PocetJidel());
  // The loaded texts and the price captions may ask for more than the designed size.
  FitWindow(*this, QSize(kDesignedWidth, kDesignedHeight));
}

void TFkarta::ShowPages(const MealKindPages& pages) {
  for (int k = 1; k <= kMealKindPages; ++k) {
    for (int m = 1; m <= 12; ++m) {
      // Widgets are indexed by month number, so pages[k-1].sazba[m-1] lands on the row labelled m.
      ShowAmount(*Sazba[k - 1][m - 1], pages[k - 1].sazba[m - 1]);
      Zrusen[k - 1][m - 1]->setChecked(pages[k - 1].zrusen[m - 1]);
    }
    for (int d = 1; d <= kWeekdayBoxes; ++d) Trvale[k - 1][d - 1]->setChecked(pages[k - 1].neprit[d - 1]);
  }
}

// Reads every page back into MealKindPages. A rate that does not parse stops the read only on a
// page in use; on hidden pages it is stored as zero.
std::optional<MealKindPages> TFkarta::ReadPages() {
  MealKindPages pages{};
  for (int k = 1; k <= kMealKindPages; ++k) {
    for (int m = 1; m <= 12; ++m) {
      QLineEdit& rate = *Sazba[k - 1][m - 1];
      const std::optional<Money> amount = Money::TryParse(FromQString(rate.text()));
      if (!amount && k <= card_.PocetJidel()) {
        ShowError(Utf8ToCp1250("Sazba měsíce ") + std::to_string(m) + Utf8ToCp1250(" (jídlo ") + std::to_string(k) +
                  Utf8ToCp1250(") není částka."));
        // Raising the tab and focusing the field show the user which rate was refused.
        suiPageControl1->setCurrentIndex(k - 1);
        rate.setFocus();
        return std::nullopt;
      }
      pages[k - 1].sazba[m - 1] = amount.value_or(Money());
      pages[k - 1].zrusen[m - 1] = Zrusen[k - 1][m - 1]->isChecked();
    }
    for (int d = 1; d <= kWeekdayBoxes; ++d) pages[k - 1].neprit[d - 1] = Trvale[k - 1][d - 1]->isChecked();
  }
  return pages;
}

void TFkarta::CommitEdits() {
  // Writes back each edit still holding typed text, so the record matches the screen before
  // checks, saves or the class and number helpers.
  for (DbFieldLink* link : links_)
    if (link->Pending()) link->Commit();
}

void TFkarta::done(int result) {
  const bool wasShown = isVisible();
  QDialog::done(result);
  // FormClose runs only when the dialog was visible. Calling done on a hidden card leaves card_
  // open.
  if (wasShown) FormClose();
}

void TFkarta::FormClose() { card_.Close(); }

void TFkarta::suiButton1Click() {
  // A disabled Zapsat refuses the save even when this method is called directly.
  if (!suiButton1->isEnabled()) return;
  CommitEdits();
  // Class is checked before group, and the first missing one gets the focus.
  switch (card_.CheckRequired()) {
    case RequiredField::Trida:
      ShowError(card_text::MissingClass());
      EditTRIDA->setFocus();
      return;
    case RequiredField::Skupina:
      ShowError(card_text::MissingGroup());
      EditSKUPINA->setFocus();
      return;
    case RequiredField::None:
      break;
  }
  // A symbol with a letter would make the bank refuse the whole payment file later: it is never stored.
  if (!suiDBEdit1Exit()) return;
  // Rates are read after the record checks, so a wrong rate is reported only once class, group and
  // symbol are in order.
  std::optional<MealKindPages> pages = ReadPages();
  if (!pages) return;

  // Disabled during the save so it cannot run twice; only the cases below enable it again.
  suiButton1->setEnabled(false);
  CardExchange exchange = ReadCardExchange(OpenSettings());
  TFinternet web(this, connection_);  // never shown: it carries the script runner and its error handler
  exchange.connection = &connection_;
  exchange.runner = &web.ZSQLProcessor1;
  // WebFailed is the default, so a save that throws before returning never counts as Saved.
  CardSaved result = CardSaved::WebFailed;
  bool refused = false;
  bool ok = false;
  {
    WaitCursor wait;
    ok = RunCardAction([&] {
      try {
        result = SaveDinerCard(card_, *pages, exchange);
      } catch (const CardSaveRefused&) {
        refused = true;  // nothing was written: the user may correct and save again
        throw;
      }
    });
  }
  // A new diner's save taken back left nothing of him: saving again gives one diner.
  if (refused || (!ok && card_.TakenBack())) suiButton1->setEnabled(true);
  // After a failed web script the window stays, with "Zapsat" disabled, until "Zpět".
  if (ok && result == CardSaved::Saved) done(QDialog::Accepted);
}

// Every card action goes through RunDataAction, with card_.WhatStayed handed along as its second
// argument.
bool TFkarta::RunCardAction(const std::function<void()>& action) {
  return RunDataAction(action, [this] { return card_.WhatStayed(); });
}

void TFkarta::suiButton2Click() { done(QDialog::Rejected); }

// Opens the class list. Only a confirmed pick calls TakeClass, which fills prices. Only rates of
// pages in use are shown; cancel marks and weekday boxes stay as they are.
void TFkarta::suiButton3Click() {
  CommitEdits();
  MealKindPages prices{};
  bool taken = false;
  RunDataAction(
      [&] { taken = PickConfirmedClass(classList_, [&](TDsDbfTable& row) { card_.TakeClass(row, prices); }); });
  if (!taken) return;
  for (int k = 1; k <= card_.PocetJidel(); ++k)
    for (int m = 1; m <= 12; ++m) ShowAmount(*Sazba[k - 1][m - 1], prices[k - 1].sazba[m - 1]);
}

void TFkarta::suiButton4Click() {
  CommitEdits();
  std::optional<int> free;
  // Asks the card for a free pupil number. When none is left, the ClassFull message is shown and
  // the field keeps its value.
  if (RunDataAction([&] { free = card_.FreePupilNumber(); })) {
    if (!free) ShowError(card_text::ClassFull());
    else RunDataAction([&] { card_.SetPupilNumber(*free); });
  }
  // The focus returns to the field in every case, so its leaving check compares whatever number it
  // now holds.
  EditCISLO_ZAKA->setFocus();
}

void TFkarta::EditCISLO_ZAKAExit(QWidget* next) {
  // Leaving for Zpět or the free-number button skips the check: Zpět discards the card, and the
  // button replaces the number.
  if (next == suiButton2 || next == suiButton4) return;
  // An empty field or text that is no number has nothing to compare; the field reports a wrong number.
  const std::optional<int> number = TypedPupilNumber(FromQString(EditCISLO_ZAKA->text()));
  if (!number) return;
  bool taken = false;
  RunDataAction([&] { taken = card_.PupilNumberTaken(*number); });
  if (!taken) return;
  ShowError(card_text::PupilNumberExists());
  EditCISLO_ZAKA->setFocus();
}

void TFkarta::EditKOD_BANKYExit() {
  // The bank code is checked on every leaving of its field. A wrong code keeps the focus there but
  // does not block Zapsat.
  if (BankCodeValid(FromQString(EditKOD_BANKY->text()))) return;
  ShowError(card_text::WrongBankCode());
  EditKOD_BANKY->setFocus();
}

// Returns whether the symbol is valid, so Zapsat can stop on it as well as the focus check.
bool TFkarta::suiDBEdit1Exit() {
  if (SpecificSymbolValid(FromQString(suiDBEdit1->text()))) return true;
  ShowError(card_text::WrongSpecificSymbol());
  suiDBEdit1->setFocus();
  return false;
}

bool TFkarta::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::FocusOut) {
    // Another window taking the focus (a message box) is no leaving of the field.
    const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
    if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason) {
      // The widget that now has the focus is passed on, so the pupil-number check can skip Zpět
      // and the free-number button.
      if (watched == EditCISLO_ZAKA) EditCISLO_ZAKAExit(QApplication::focusWidget());
      else if (watched == EditKOD_BANKY) EditKOD_BANKYExit();
      // "Zpět" leaves without writing: no check stands in its way.
      else if (watched == suiDBEdit1 && QApplication::focusWidget() != suiButton2) suiDBEdit1Exit();
    }
  }
  return QDialog::eventFilter(watched, event);
}

void TFkarta::suiButton5Click() {
  // An empty code, from a reader closed without a free card, leaves KARTA untouched.
  const std::string code = cardReader ? cardReader() : std::string();
  if (code.empty()) return;
  RunDataAction([&] {
    // A browsed record is put into edit mode first; one already being edited is written straight
    // into.
    if (card_.Dbf2.State() == dsBrowse) card_.Dbf2.Edit();
    card_.Dbf2.FieldByName("KARTA").SetAsString(code);
  });
}

void TFkarta::suiButton6Click() {
  CommitEdits();
  // The question names the diner as typed in the name field, not as stored.
  if (!Ask(card_text::DeleteQuestion(FromQString(EditJMENO->text())))) return;
  bool deleted = false;
  {
    WaitCursor wait;
    deleted = RunCardAction([&] { card_.Delete(); });
  }
  // The card closes only when the deletion went through; a failure leaves it open.
  if (deleted) done(QDialog::Accepted);
}

void TFkarta::suiButton9Click() {
  CommitEdits();
  CardExchange exchange = ReadCardExchange(OpenSettings());
  // Without a school key nothing can name the school's rows on the server, so the reset is skipped
  // without a message.
  if (!exchange.schoolKey) return;
  // The internet window again only carries the script runner and its error handler.
  TFinternet web(this, connection_);
  exchange.connection = &connection_;
  exchange.runner = &web.ZSQLProcessor1;
  RunDataAction([&] { ResetWebPassword(card_, exchange); });
}

void TFkarta::SetAllZrusen(int kind, bool checked) {
  // Touches only the cancel marks of one page; its rates and weekday boxes stay as they are.
  for (QCheckBox* box : Zrusen[kind - 1]) box->setChecked(checked);
}

}  // namespace jidelna

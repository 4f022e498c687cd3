/*
 * Edits the single DNI.DBF row and the meal and price settings in one dialog. The constructor
 * configures the table, builds the controls, registers the 29 stored properties with the form
 * storage and runs FormCreate. FormCreate opens the table, binds the month, week and date edits to
 * their fields and leaves the row in edit mode. Closing goes through done, which commits and
 * checks the typed values first. FormClose then posts the row, copies the weekend checkbox into
 * the shared flag and closes the table.
 */
#include "app/masterdata/tfdenik.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include "app/masterdata/number_ranges.h"
#include "app/settings/form_storage.h"
#include "app/settings/tables.h"
#include "app/main_window/tform1.h"
#include "platform/codec_qt.h"
#include "platform/messages.h"
#include "platform/qt/colour_box.h"
#include "platform/data_controls/db_action.h"
#include "platform/data_controls/db_edits.h"
#include "platform/qt/fit.h"
#include "platform/qt/push_button.h"

namespace jidelna {

namespace {

// U turns a UTF-8 literal into a QString. Numbered appends a number to a stem, so
// Numbered("EditM", 2) gives "EditM2".
QString U(const char* utf8) { return QString::fromUtf8(utf8); }
QString Numbered(const char* stem, int n) { return QString::fromUtf8(stem) + QString::number(n); }

// Design values of the price-component captions.
const char* const kPriceCaptions[7] = {"Platí sám", "FKSP", "Věcná r.", "Mzdová r.", "Cena oběda", "Zisk",
                                       "Potraviny"};

}  // namespace

// Uses the main window's database and school year, and binds jidlaVikend_ to the main window's own
// weekend flag, so FormClose changes that flag directly.
TFdenik::TFdenik(QWidget* owner)
    : TFdenik(Form1->DsDatabase1(), Form1->skolniRokOd, Form1->skolniRokDo, Form1->jidlaVikend, owner) {}

TFdenik::TFdenik(TDsDatabase& database, int16_t skolniRokOd, int16_t skolniRokDo, bool& jidlaVikend,
                 QWidget* owner)
    : QDialog(owner), skolniRokOd_(skolniRokOd), skolniRokDo_(skolniRokDo), jidlaVikend_(jidlaVikend) {
  DbfDni.SetName("DbfDni");
  DbfDni.SetDatabase(&database);
  DbfDni.SetTableName("DNI.DBF");
  DbfDni.SetCodePage(ascii_ANSI);
  // Build runs before FormStorage1 and FormCreate: the stored property names point at object names
  // Build assigns, and FormCreate binds the edits Build creates.
  Build();
  FormStorage1 = new TFormStorage(this);
  FormStorage1->SetStoredProps(StoredProperties());
  FormCreate();
}

TFdenik::~TFdenik() {
  // Destroyed while still open: the row is posted all the same.
  if (DbfDni.Active()) FormClose();
}

// Each entry joins an object name from Build to a property, 7 + 6 + 1 + 6 + 1 + 1 + 6 + 1 = 29 in
// all, so these names and Build's setObjectName calls have to agree.
std::vector<std::string> TFdenik::StoredProperties() {
  std::vector<std::string> props;
  for (int n = 1; n <= 7; ++n) props.push_back("suiEdit" + std::to_string(n) + ".Text");
  for (int n = 1; n <= 6; ++n) props.push_back("suiEditJ" + std::to_string(n) + ".Text");
  props.push_back("suiSpinEditPocetJidel.Value");
  for (int n = 1; n <= 6; ++n) props.push_back("suiColorBox" + std::to_string(n) + ".Selected");
  props.push_back("suiComboBoxDPH.ItemIndex");
  props.push_back("suiSpinEditCisloJidla.Value");
  for (int n = 1; n <= 6; ++n) props.push_back("suiSpinEditVybJ" + std::to_string(n) + ".Value");
  props.push_back("suiCheckBoxVikennd.Checked");
  return props;
}

void TFdenik::Build() {
  setObjectName("Fdenik");
  setWindowTitle(U("Deník"));

  // Serving days per month, September first.
  auto* days = new QGroupBox(this);
  auto* daysLayout = new QGridLayout(days);
  const std::vector<int>& months = SchoolYearMonths();
  for (int i = 0; i < 12; ++i) {
    auto* edit = new DbEdit(days);
    // Index i holds month months[i]: i = 0 is September, named "EditM"; i = 4 is January,
    // captioned "M1" but named "EditM5".
    edit->setObjectName(i == 0 ? QString("EditM") : Numbered("EditM", i + 1));
    // Two characters allow up to 99; the month's real limit is enforced only on closing, in
    // ServingDaysFit.
    edit->setMaxLength(2);
    edit->setFixedWidth(32);
    EditMonths[i] = edit;
    daysLayout->addWidget(new QLabel(Numbered("M", months[i]), days), 0, i);
    daysLayout->addWidget(edit, 1, i);
  }
  EditTYDEN = new DbEdit(days);
  EditTYDEN->setObjectName("EditTYDEN");
  DBDateEdit1 = new DbDateEdit(days);
  DBDateEdit1->setObjectName("DBDateEdit1");
  rokOD = new QLineEdit(days);
  rokOD->setObjectName("rokOD");
  // Both year boxes are read-only; FormShow fills them from the school year each time the window
  // is shown.
  rokOD->setReadOnly(true);
  rokDO = new QLineEdit(days);
  rokDO->setObjectName("rokDO");
  rokDO->setReadOnly(true);
  // Their captions name them in the messages on what was typed.
  auto* weekCaption = new QLabel(U("týden"), days);
  weekCaption->setBuddy(EditTYDEN);
  auto* dateCaption = new QLabel(U("Datum"), days);
  dateCaption->setBuddy(DBDateEdit1);
  daysLayout->addWidget(weekCaption, 2, 0, 1, 2);
  daysLayout->addWidget(EditTYDEN, 3, 0, 1, 2);
  daysLayout->addWidget(dateCaption, 2, 2, 1, 3);
  daysLayout->addWidget(DBDateEdit1, 3, 2, 1, 3);
  daysLayout->addWidget(new QLabel(U("Rok od"), days), 2, 6, 1, 2);
  daysLayout->addWidget(rokOD, 3, 6, 1, 2);
  daysLayout->addWidget(new QLabel(U("Rok do"), days), 2, 9, 1, 2);
  daysLayout->addWidget(rokDO, 3, 9, 1, 2);

  // Price captions.
  auto* prices = new QGroupBox(this);
  auto* pricesLayout = new QGridLayout(prices);
  for (int n = 1; n <= 7; ++n) {
    // Each caption edit starts with its design value; entry n - 1 of kPriceCaptions belongs to
    // Cena n.
    auto* edit = new QLineEdit(U(kPriceCaptions[n - 1]), prices);
    edit->setObjectName(Numbered("suiEdit", n));
    edit->setMaxLength(10);
    suiEdit[n - 1] = edit;
    pricesLayout->addWidget(new QLabel(Numbered("Cena ", n), prices), n - 1, 0);
    pricesLayout->addWidget(edit, n - 1, 1);
  }

  // Meal kinds: name, colour, alternatives offered.
  auto* meals = new QGroupBox(this);
  auto* mealsLayout = new QGridLayout(meals);
  mealsLayout->addWidget(new QLabel(U("Název"), meals), 0, 1);
  mealsLayout->addWidget(new QLabel(U("Barva"), meals), 0, 2);
  mealsLayout->addWidget(new QLabel(U("Výběr jídel"), meals), 0, 3);
  for (int n = 1; n <= 6; ++n) {
    auto* name = new QLineEdit(n == 1 ? U("Oběd") : QString(), meals);
    name->setObjectName(Numbered("suiEditJ", n));
    name->setMaxLength(15);
    suiEditJ[n - 1] = name;
    auto* colour = new ColourBox(meals);
    colour->setObjectName(Numbered("suiColorBox", n));
    suiColorBox[n - 1] = colour;
    auto* choice = new QSpinBox(meals);
    choice->setObjectName(Numbered("suiSpinEditVybJ", n));
    choice->setRange(0, 5);
    choice->setValue(1);
    suiSpinEditVybJ[n - 1] = choice;
    mealsLayout->addWidget(new QLabel(Numbered("Jídlo ", n), meals), n, 0);
    mealsLayout->addWidget(name, n, 1);
    mealsLayout->addWidget(colour, n, 2);
    mealsLayout->addWidget(choice, n, 3);
  }

  suiSpinEditPocetJidel = new QSpinBox(this);
  suiSpinEditPocetJidel->setObjectName("suiSpinEditPocetJidel");
  suiSpinEditPocetJidel->setRange(1, 5);
  suiSpinEditPocetJidel->setValue(1);
  suiComboBoxDPH = new QComboBox(this);
  suiComboBoxDPH->setObjectName("suiComboBoxDPH");
  suiComboBoxDPH->addItems({U("Objednáno"), U("Vydáno")});
  suiComboBoxDPH->setCurrentIndex(0);
  suiSpinEditCisloJidla = new QSpinBox(this);
  suiSpinEditCisloJidla->setObjectName("suiSpinEditCisloJidla");
  suiSpinEditCisloJidla->setRange(1, 5);
  suiSpinEditCisloJidla->setValue(1);
  suiSpinEditCisloJidla->setToolTip(U("ze kterého se počítají ostatní ceny"));
  suiCheckBoxVikennd = new QCheckBox(U("vaříme o víkendu"), this);
  suiCheckBoxVikennd->setObjectName("suiCheckBoxVikennd");
  suiButton1 = CreateButton(this, "suiButton1", U("Zapsat"));
  connect(suiButton1, &QPushButton::clicked, this, &TFdenik::suiButton1Click);

  auto* options = new QGridLayout;
  options->addWidget(new QLabel(U("Počet typů jídel"), this), 0, 0);
  options->addWidget(suiSpinEditPocetJidel, 0, 1);
  options->addWidget(new QLabel(U("DPH podle"), this), 1, 0);
  options->addWidget(suiComboBoxDPH, 1, 1);
  options->addWidget(new QLabel(U("Číslo jídla"), this), 2, 0);
  options->addWidget(suiSpinEditCisloJidla, 2, 1);
  options->addWidget(suiCheckBoxVikennd, 3, 0, 1, 2);
  options->addWidget(suiButton1, 4, 1);

  auto* lower = new QHBoxLayout;
  lower->addWidget(prices);
  lower->addWidget(meals);
  lower->addLayout(options);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(days);
  layout->addLayout(lower);
  // Tight enough for the window's 700 x 335 pixels.
  for (QLayout* l : findChildren<QLayout*>()) {
    l->setContentsMargins(4, 2, 4, 2);
    l->setSpacing(2);
  }
}

void TFdenik::FormCreate() {
  FitWindow(*this, QSize(700, 335));
  // The table opens only after the window is sized. Each edit is then bound by the field name
  // ServingDaysField gives for its month, in the same month order Build used.
  DbfDni.Open();
  const std::vector<int>& months = SchoolYearMonths();
  for (int i = 0; i < 12; ++i) EditMonths[i]->SetDataField(&DbfDni, ServingDaysField(months[i]));
  EditTYDEN->SetDataField(&DbfDni, "TYDEN");
  DBDateEdit1->SetDataField(&DbfDni, "DATUM");
  // The row stays in edit mode for the window's whole life (a table without its row gets one).
  DbfDni.Edit();
}

// FormShow runs on every show, so the year boxes follow the values passed at construction.
void TFdenik::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  FormShow();
}

void TFdenik::FormShow() {
  rokOD->setText(QString::number(skolniRokOd_));
  rokDO->setText(QString::number(skolniRokDo_));
}

// Goes through done, so the commit and the serving-days check run before the window closes.
void TFdenik::suiButton1Click() { done(Accepted); }

// Twelve month links, then the week and the date; this order decides which failing control is
// reported first.
std::vector<DbFieldLink*> TFdenik::RowLinks() const {
  std::vector<DbFieldLink*> links;
  for (DbEdit* edit : EditMonths) links.push_back(&edit->Link());
  links.push_back(&EditTYDEN->Link());
  links.push_back(&DBDateEdit1->Link());
  return links;
}

// Stops at the first link whose commit fails, leaving the later controls uncommitted.
bool TFdenik::CommitRowControls() {
  for (DbFieldLink* link : RowLinks())
    if (!link->Commit()) return false;
  return true;
}

// Reads the values already committed to the row, so it has to follow CommitRowControls. Months 9
// to 12 fall in skolniRokOd_ and months 1 to 8 in skolniRokDo_, so February's limit is what
// DaysInMonth gives for February of skolniRokDo_.
bool TFdenik::ServingDaysFit() {
  const std::vector<int>& months = SchoolYearMonths();
  for (int i = 0; i < 12; ++i) {
    const int year = months[i] >= 9 ? skolniRokOd_ : skolniRokDo_;
    const int days = DbfDni.FieldByName(ServingDaysField(months[i])).AsInteger();
    if (std::string problem = ServingDaysProblem(months[i], year, days); !problem.empty()) {
      // Only the first month out of range is reported, and its edit takes the focus so the value
      // can be corrected at once.
      ShowError(problem, FromQString(windowTitle()));
      EditMonths[i]->setFocus();
      return false;
    }
  }
  return true;
}

// The check runs only while the window is shown with an open table; a later call on a hidden
// window goes straight to QDialog::done.
void TFdenik::done(int result) {
  // A value that cannot go into the row keeps the window open, so nothing typed is lost.
  if (isVisible() && DbfDni.Active() && (!CommitRowControls() || !ServingDaysFit())) return;
  // Read before QDialog::done hides the window, so FormClose runs only when a shown window closes;
  // the destructor covers a table that is still open.
  const bool wasShown = isVisible();
  QDialog::done(result);  // the form storage writes [TFdenik] as the window hides
  if (wasShown) FormClose();
}

void TFdenik::FormClose() {
  // Posts only in edit or insert state, so a table already in browse mode is left alone; the post
  // runs through RunDataAction.
  RunDataAction([this] {
    if (DbfDni.State() == dsEdit || DbfDni.State() == dsInsert) DbfDni.Post();
  });
  // The weekend checkbox is copied into the referenced flag on every close, before the table is
  // closed.
  jidlaVikend_ = suiCheckBoxVikennd->isChecked();
  DbfDni.Close();
}

}  // namespace jidelna

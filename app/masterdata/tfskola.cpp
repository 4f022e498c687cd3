/*
 * Builds the school settings dialog. Build creates the line edits, number edits and checkbox,
 * names each widget and lays them out in one form. The constructor then gives the form storage the
 * properties that StoredProperties lists. Each show fits the window to its design size. Every
 * close goes through done. While the dialog is shown, done checks "Den zúčtování" and "Max. řádků
 * v souboru" and keeps the dialog open on the first value it refuses.
 */
#include "app/masterdata/tfskola.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>

#include "app/masterdata/number_ranges.h"
#include "app/settings/form_storage.h"
#include "platform/codec_qt.h"
#include "platform/messages.h"
#include "platform/qt/fit.h"
#include "platform/qt/number_edit.h"

namespace jidelna {

namespace {

// Turns a UTF-8 literal into a QString, so captions with Czech letters can be written directly in
// the source.
QString U(const char* utf8) { return QString::fromUtf8(utf8); }

}  // namespace

// Build runs first because the stored property names refer to widgets by the object names Build
// assigns, such as "suiEdit3.Text".
TFskola::TFskola(QWidget* owner) : QDialog(owner) {
  Build();
  FormStorage1 = new TFormStorage(this);
  FormStorage1->SetStoredProps(StoredProperties());
}

TFskola::~TFskola() = default;

// Fourteen names of the form objectName.Property: suiEdit1 to 9 and suiNumberEdit1 to 4 by Text,
// and the checkbox by Checked. A widget added to the form is kept only once it is listed here.
std::vector<std::string> TFskola::StoredProperties() {
  std::vector<std::string> props;
  for (int n = 1; n <= 9; ++n) props.push_back("suiEdit" + std::to_string(n) + ".Text");
  for (int n = 1; n <= 4; ++n) props.push_back("suiNumberEdit" + std::to_string(n) + ".Text");
  props.push_back("suiCheckBoxSumarizovatUcty.Checked");
  return props;
}

void TFskola::Build() {
  setObjectName("Fskola");
  setWindowTitle(U("Škola"));
  setWindowFlags(windowFlags() | Qt::WindowMinimizeButtonHint);

  // A maxLength of 0 keeps the line edit's own default limit.
  auto edit = [this](const char* name, int maxLength = 0) {
    auto* e = new QLineEdit(this);
    e->setObjectName(name);
    if (maxLength > 0) e->setMaxLength(maxLength);
    return e;
  };
  // digits goes to SetMinDigits, and design is the value the edit starts with.
  auto number = [this](const char* name, int digits, int design) {
    auto* e = new NumberEdit(this);
    e->setObjectName(name);
    e->SetMinDigits(digits);
    e->SetValue(design);
    return e;
  };
  suiEdit1 = edit("suiEdit1");
  suiEdit2 = edit("suiEdit2");
  suiEdit3 = edit("suiEdit3", 6);
  suiEdit4 = edit("suiEdit4");
  // No length limit on the read-only number: a longer value in the file must go back unshortened.
  suiEdit9 = edit("suiEdit9");
  suiEdit9->setReadOnly(true);
  suiEdit5 = edit("suiEdit5");
  suiEdit6 = edit("suiEdit6");
  suiNumberEdit1 = number("suiNumberEdit1", 2, 15);
  suiNumberEdit4 = number("suiNumberEdit4", 1, 180);
  suiCheckBoxSumarizovatUcty = new QCheckBox(U("Sumarizovat podle účtu"), this);
  suiCheckBoxSumarizovatUcty->setObjectName("suiCheckBoxSumarizovatUcty");
  suiEdit7 = edit("suiEdit7");
  suiEdit7->setToolTip(U("Pokud není vyplněn nepracuje se se Sporožirem"));
  suiNumberEdit3 = number("suiNumberEdit3", 5, 0);
  suiNumberEdit2 = number("suiNumberEdit2", 2, 1);
  suiEdit8 = edit("suiEdit8", 7);
  suiEdit8->setText("*");

  // Postcode and town share one row. The stretch factor of 1 gives the spare width to the town.
  auto* town = new QHBoxLayout;
  town->addWidget(suiEdit3);
  town->addWidget(suiEdit4, 1);
  auto* layout = new QFormLayout(this);
  layout->setContentsMargins(6, 6, 6, 6);
  layout->setVerticalSpacing(2);
  layout->addRow(U("Adresa"), suiEdit1);
  // Rows with an empty caption continue the address block started under "Adresa".
  layout->addRow(QString(), suiEdit2);
  layout->addRow(QString(), town);
  layout->addRow(U("IČO"), suiEdit9);
  layout->addRow(U("Účet"), suiEdit5);
  layout->addRow(U("Název banky"), suiEdit6);
  layout->addRow(U("Den zúčtování"), suiNumberEdit1);
  layout->addRow(U("Max. řádků v souboru"), suiNumberEdit4);
  layout->addRow(QString(), suiCheckBoxSumarizovatUcty);
  layout->addRow(U("Sběrný účet sporožiro"), suiEdit7);
  layout->addRow(U("Číslo organizace"), suiNumberEdit3);
  layout->addRow(U("Číslo souboru"), suiNumberEdit2);
  layout->addRow(U("Číslo souboru složenky"), suiEdit8);
}

void TFskola::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  FormShow();
}

// The design size is 390 × 365; FitWindow adjusts the window from it.
void TFskola::FormShow() { FitWindow(*this, QSize(390, 365)); }

// Both problem texts are computed before either is shown, and an empty text means the value is
// accepted. The first non-empty text, with the due day checked before the batch size, is shown
// under the window title. Its edit then gets the focus with its text selected, and returning
// without QDialog::done keeps the dialog open. A done on a hidden dialog skips the checks.
void TFskola::done(int result) {
  if (isVisible()) {
    const std::pair<NumberEdit*, std::string> checks[] = {
        {suiNumberEdit1, DueDayProblem(suiNumberEdit1->Value())},
        {suiNumberEdit4, BatchSizeProblem(suiNumberEdit4->Value())},
    };
    for (const auto& [edit, problem] : checks) {
      if (problem.empty()) continue;
      ShowError(problem, FromQString(windowTitle()));
      edit->setFocus();
      edit->selectAll();
      return;
    }
  }
  QDialog::done(result);
}

}  // namespace jidelna

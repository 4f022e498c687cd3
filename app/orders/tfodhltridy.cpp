/*
 * Dialog that cancels meals for one or more classes over a range of dates. Build creates the
 * controls. Each program-initiated show relabels the meal-kind boxes from the settings and resets
 * both dates to today. Leaving a date field checks its year against the school year, and leaving
 * the first date also copies it into the second. "Odhlásit" commits both dates and turns the
 * controls into a ClassCancellation. It checks that request against the terminal marker, then runs
 * CancelClasses with the progress bar while the dialog is disabled, and closes as accepted only
 * after a successful run.
 */
#include "app/orders/tfodhltridy.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

#include "app/controls/class_field.h"
#include "app/controls/date_field.h"
#include "app/terminal/terminal_marker.h"
#include "app/masterdata/tftridy.h"
#include "app/orders/class_cancellations.h"
#include "app/settings/settings.h"
#include "app/main_window/tform1.h"
#include "dbf/paths.h"
#include "platform/clock.h"
#include "platform/codec.h"
#include "platform/codec_qt.h"
#include "platform/messages.h"
#include "platform/qt/bar_progress.h"
#include "platform/data_controls/db_action.h"
#include "platform/qt/fit.h"
#include "platform/qt/push_button.h"

namespace jidelna {

// Delegates with the main window's database, school year and meal-kind count and the program's
// class list. Form1 must already exist.
TFodhltridy::TFodhltridy(QWidget* owner)
    : TFodhltridy(Form1->DsDatabase1(), ClassList(), Form1->skolniRokOd, Form1->pocetJidel, owner) {}

// Only references are stored, so the database and the class list must outlive the dialog.
TFodhltridy::TFodhltridy(TDsDatabase& database, TFtridy& classList, int skolniRokOd, int pocetJidel, QWidget* owner)
    : QDialog(owner), database_(database), classList_(classList), skolniRokOd_(skolniRokOd), pocetJidel_(pocetJidel) {
  Build();
}

TFodhltridy::~TFodhltridy() = default;

void TFodhltridy::Build() {
  setObjectName("Fodhltridy");
  setWindowTitle(ToQString(kClassCaption));

  auto* kinds = new QHBoxLayout;
  // All five boxes are created hidden; FormShow decides how many to show.
  for (int k = 0; k < 5; ++k) {
    suiCheckBoxes[k] = new QCheckBox(this);
    suiCheckBoxes[k]->setObjectName(QString("suiCheckBox%1").arg(k + 1));
    suiCheckBoxes[k]->hide();
    kinds->addWidget(suiCheckBoxes[k]);
  }
  kinds->addStretch();

  suiEdit1 = new QLineEdit(this);
  suiEdit1->setObjectName("suiEdit1");
  suiEdit1->setReadOnly(true);
  suiButton3 = CreateButton(this, "suiButton3", "S");
  suiButton3->setFixedWidth(30);
  // "S" fills the read-only class edit through the class picker. Typing into it is not possible.
  connect(suiButton3, &QPushButton::clicked, this, &TFodhltridy::suiButton3Click);

  DateEdit1 = CreateDateField("DateEdit1", this);
  DateEdit2 = CreateDateField("DateEdit2", this);
  // The year is checked on leaving a field with a date; a text that is none has been refused by the field.
  connect(DateEdit1, &DateEdit::left, this, &TFodhltridy::DateEdit1Exit);
  connect(DateEdit2, &DateEdit::left, this, &TFodhltridy::DateEdit2Exit);

  suiButton1 = CreateButton(this, "suiButton1", ToQString(Utf8ToCp1250("Odhlásit")));
  connect(suiButton1, &QPushButton::clicked, this, &TFodhltridy::suiButton1Click);
  suiProgressBar1 = CreateHiddenProgressBar(this, "suiProgressBar1");

  auto* form = new QGridLayout;
  form->addWidget(new QLabel(ToQString(Utf8ToCp1250("Třídy")), this), 0, 0);
  form->addWidget(suiEdit1, 0, 1);
  form->addWidget(suiButton3, 0, 2);
  auto* from = new QLabel("Datum od", this);
  from->setBuddy(DateEdit1);
  auto* to = new QLabel("Datum do", this);
  to->setBuddy(DateEdit2);
  form->addWidget(from, 1, 0);
  form->addWidget(DateEdit1, 1, 1);
  form->addWidget(to, 2, 0);
  form->addWidget(DateEdit2, 2, 1);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(suiButton1);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(kinds);
  layout->addLayout(form);
  layout->addWidget(suiProgressBar1);
  layout->addLayout(buttons);
  FitWindow(*this, QSize(380, 200));
}

void TFodhltridy::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // Spontaneous show events, such as a restore by the window system, leave the user's entries
  // alone. Only a show caused by the program resets them.
  if (!event->spontaneous()) FormShow();
}

void TFodhltridy::FormShow() {
  const IniFile settings = OpenSettings();
  for (int k = 1; k <= 5; ++k) {
    QCheckBox* box = suiCheckBoxes[k - 1];
    // The labels are reread from the settings on every show.
    box->setText(ToQString(settings::MealName(settings, k, settings::MealNameUse::OrderWindows)));
    // With pocetJidel_ = 2, boxes 1 and 2 are shown and ticked, and boxes 3 to 5 are hidden and
    // unticked.
    box->setVisible(k <= pocetJidel_);
    box->setChecked(k <= pocetJidel_);
  }
  // Both dates start at today, which makes a one-day range.
  SetFieldDate(DateEdit1, Today());
  SetFieldDate(DateEdit2, Today());
}

void TFodhltridy::CheckYear(DateEdit* edit) {
  // The box takes the focus from the date edit; its focus-out must not warn a second time.
  if (warning_ || DateInSchoolYear(DateOfField(edit), skolniRokOd_)) return;
  // The flag stays set while the message box is open, which suppresses the nested warning
  // described above.
  warning_ = true;
  ShowError(Utf8ToCp1250("Rok neodpovídá období!"), kClassCaption);
  warning_ = false;
  // Focus returns to the offending edit so the date is corrected first.
  edit->setFocus();
}

void TFodhltridy::DateEdit1Exit() {
  CheckYear(DateEdit1);
  // The end date follows the start date every time the start is left, so a later start date
  // overwrites a chosen end.
  DateEdit2->setDate(DateEdit1->date());
}

void TFodhltridy::DateEdit2Exit() { CheckYear(DateEdit2); }

void TFodhltridy::suiButton3Click() {
  PickClassesInto(suiEdit1, classList_);
  // Focus moves on to the start date after the classes are picked.
  DateEdit1->setFocus();
}

ClassCancellation TFodhltridy::Request() const {
  ClassCancellation request;
  request.od = DateOfField(DateEdit1);
  request.doDne = DateOfField(DateEdit2);
  request.classes = FromQString(suiEdit1->text());
  // The loop stops at min(pocetJidel_, 5). Hidden boxes are unticked by FormShow, so they never
  // add a kind.
  for (int k = 1; k <= pocetJidel_ && k <= 5; ++k)
    if (suiCheckBoxes[k - 1]->isChecked()) request.kinds.push_back(k);
  request.skolniRokOd = skolniRokOd_;
  return request;
}

void TFodhltridy::suiButton1Click() {
  // If either date text cannot be committed, nothing is checked or written.
  if (!DateEdit1->Commit() || !DateEdit2->Commit()) return;
  const ClassCancellation request = Request();
  if (std::optional<ClassRefusal> refusal =
          CheckClassCancellation(request, ReadTerminalMarker(LocalPath(kTerminalMarkerFile)))) {
    // The flag keeps the date edits' focus-out check from warning again while this message box
    // holds the focus.
    warning_ = true;
    ShowError(refusal->text, kClassCaption);
    warning_ = false;
    // focusDate 1 or 2 names the date to correct; any other value leaves the focus where it is.
    if (refusal->focusDate == 1) DateEdit1->setFocus();
    if (refusal->focusDate == 2) DateEdit2->setFocus();
    return;
  }
  // Messages are processed at each row: nothing may start a second run meanwhile.
  setEnabled(false);
  bool written = false;
  {
    // The progress object is scoped, so it ends before the dialog is enabled again.
    BarProgress progress(*suiProgressBar1);
    written = RunDataAction([&] { CancelClasses(database_, request, progress); });
  }
  setEnabled(true);
  // After a failed run the dialog stays open with its entries, ready for another attempt.
  if (written) done(QDialog::Accepted);
}

}  // namespace jidelna

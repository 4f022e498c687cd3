/*
 * Builds the "Vyúčtování" dialog and runs its cycle of choose, generate and output. A click on the
 * variant group applies the enabling table for that variant, and any change of month, division,
 * selection or order disables the five output buttons until the next "Generuj". "Generuj" gathers
 * the choice, hands it to the calculation window shown modally, remembers the run's kind and
 * scope, and re-enables the outputs that fit the variant and whether a feed was made. Printing
 * opens Dbf1 only for the report. The payment-file buttons call openers from a registry shared by
 * all billing windows, and "xls" runs an external program and waits for it.
 */
#include "billing/reports/tfvyucto.h"

#include <tuple>
#include <QCheckBox>
#include <QEventLoop>
#include <QFile>
#include <QHBoxLayout>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>
#include <filesystem>

#include "app/masterdata/tftridy.h"
#include "app/controls/month_field.h"
#include "app/settings/table_setup.h"
#include "app/settings/tables.h"
#include "app/main_window/tform1.h"
#include "billing/reports/billing_window.h"
#include "billing/calculation/tfdisketa.h"
#include "dbf/paths.h"
#include "platform/clock.h"
#include "platform/codec_qt.h"
#include "platform/command_line.h"
#include "platform/messages.h"
#include "platform/data_controls/db_action.h"
#include "platform/qt/fit.h"
#include "platform/qt/month_spinner.h"
#include "platform/qt/number_edit.h"
#include "platform/qt/push_button.h"
#include "platform/qt/radio_group.h"

namespace jidelna {

namespace {

QString U(const char* utf8) { return QString::fromUtf8(utf8); }

// Item indices follow the order of `items`, so index 0 is the first caption; the enabling and
// template tables rely on that order.
RadioGroup* MakeGroup(QWidget* owner, const char* name, const char* title, std::initializer_list<const char*> items) {
  QStringList captions;
  for (const char* item : items) captions << U(item);
  auto* group = new RadioGroup(U(title), captions, owner);
  group->setObjectName(name);
  return group;
}

// Sets both the chosen item and whether the group can be used, as the variant's enabling table
// gives them.
void Apply(RadioGroup& group, const GroupState& state) {
  group.SetItemIndex(state.itemIndex);
  group.setEnabled(state.enabled);
}

// Starts the program from the working directory with the arguments as they are (no shell) and processes
// window messages until it ends. A program that does not start is passed over.
void RunAndWait(const std::filesystem::path& program, const std::vector<std::string>& arguments) {
  QProcess process;
  process.setProgram(QFile::decodeName(std::filesystem::absolute(program).c_str()));
  QStringList list;
  for (const std::string& argument : arguments) list << ToQString(argument);
  process.setArguments(list);
  process.setWorkingDirectory(QFile::decodeName(std::filesystem::current_path().c_str()));
  QEventLoop loop;
  // Both the end of the process and an error quit the loop, so a program that crashes or fails
  // after starting does not leave the window waiting forever.
  QObject::connect(&process, &QProcess::finished, &loop, &QEventLoop::quit);
  QObject::connect(&process, &QProcess::errorOccurred, &loop, &QEventLoop::quit);
  process.start();
  if (!process.waitForStarted()) return;
  // The process may already be over by now, and a quit sent before exec() does not stop a later
  // exec(), so the loop runs only while the program is still running.
  if (process.state() != QProcess::NotRunning) loop.exec();
}

}  // namespace

// One registry per process, made on first use and shared by every billing window; a member left
// empty makes its button show the not-available message.
BillingFollowOns& FollowOnWindows() {
  static BillingFollowOns openers;
  return openers;
}

// Reads everything from the main window; the picker is wrapped so that `najdi()` is called when
// the user picks, not when the window is built.
TFvyucto::TFvyucto(QWidget* owner)
    : TFvyucto(Context{Form1->DsDatabase1(), *Fdisketa, ClassList(), [] { return Form1->najdi(); },
                       Form1->skolniRokOd, Form1->skolniRokDo, Form1->pocetJidel, Form1->sporozirOn},
               owner) {}

TFvyucto::TFvyucto(const Context& context, QWidget* owner)
    : QDialog(owner),
      calculation_(context.calculation),
      classList_(context.classList),
      najdi_(context.najdi),
      skolniRokOd_(context.skolniRokOd),
      skolniRokDo_(context.skolniRokDo),
      pocetJidel_(context.pocetJidel),
      sporozirOn_(context.sporozirOn) {
  // Sestava1 reads DISKETA.DBF through Dbf1, which is opened exclusively and only for printing.
  ConfigureExclusive(Dbf1, "Dbf1", context.database, CanteenTable::Disketa);
  Sestava1.SetName("Sestava1");
  Sestava1.SetDataSet(&Dbf1);
  Build();
}

TFvyucto::~TFvyucto() = default;

void TFvyucto::Build() {
  setObjectName("Fvyucto");
  setWindowTitle(U("Vyúčtování"));

  std::tie(suiSpinEdit1, suiNumberEdit2) = CreateMonthField(this, skolniRokOd_);

  suiRadioGroup1 = MakeGroup(this, "suiRadioGroup1", " Vyúčtování ",
                             {"Sumárně", "Sporožiro", "Složenky", "Hotově", "Banky", "Faktury"});
  suiRadioGroup2 = MakeGroup(this, "suiRadioGroup2", " Rozdělit podle ", {"Skupiny", "Typu platby"});
  suiRadioGroup3 = MakeGroup(this, "suiRadioGroup3", " Výběr ", {"Vše", "Třída", "Žák"});
  suiRadioGroup4 = MakeGroup(this, "suiRadioGroup4", " Setřídit podle ", {"Třída, Jméno", "Číslo účtu"});
  // "Sumárně" is preselected so the first FormShow applies that variant's enabling.
  suiRadioGroup1->SetItemIndex(rzSumarne);
  suiCheckBoxJRZ = new QCheckBox("JRZ", this);
  suiCheckBoxJRZ->setObjectName("suiCheckBoxJRZ");
  suiCheckBoxSoucty = new QCheckBox(U("součty"), this);
  suiCheckBoxSoucty->setObjectName("suiCheckBoxSoucty");

  suiButton1 = CreateButton(this, "suiButton1", U("Generuj"));
  suiButton6 = CreateButton(this, "suiButton6", U("Tisk"));
  suiButton7 = CreateButton(this, "suiButton7", U("xls"));
  suiButton2 = CreateButton(this, "suiButton2", U("Soubor do banky"));
  suiButton5 = CreateButton(this, "suiButton5", U("Soubor do spořitelny"));
  suiButton4 = CreateButton(this, "suiButton4", U("Tisk složenek"));
  suiButton3 = CreateButton(this, "suiButton3", U("Zpět"));

  // A new month invalidates the last run's outputs just as the option groups do; the variant group
  // has its own handler, which also disables them.
  connect(suiSpinEdit1, &QSpinBox::valueChanged, this, &TFvyucto::OptionClick);
  connect(suiRadioGroup1, &RadioGroup::Clicked, this, &TFvyucto::suiRadioGroup1Click);
  for (RadioGroup* group : {suiRadioGroup2, suiRadioGroup3, suiRadioGroup4})
    connect(group, &RadioGroup::Clicked, this, &TFvyucto::OptionClick);
  connect(suiButton1, &QPushButton::clicked, this, &TFvyucto::suiButton1Click);
  connect(suiButton6, &QPushButton::clicked, this, &TFvyucto::suiButton6Click);
  connect(suiButton7, &QPushButton::clicked, this, &TFvyucto::suiButton7Click);
  connect(suiButton2, &QPushButton::clicked, this, &TFvyucto::suiButton2Click);
  connect(suiButton5, &QPushButton::clicked, this, &TFvyucto::suiButton5Click);
  connect(suiButton4, &QPushButton::clicked, this, &TFvyucto::suiButton4Click);
  connect(suiButton3, &QPushButton::clicked, this, &TFvyucto::suiButton3Click);

  auto* period = new QHBoxLayout;
  AddMonthField(period, this, "Období", suiSpinEdit1, suiNumberEdit2);
  period->addStretch();
  auto* checks = new QHBoxLayout;
  checks->addWidget(suiCheckBoxJRZ);
  checks->addWidget(suiCheckBoxSoucty);
  auto* variants = new QVBoxLayout;
  variants->addWidget(suiRadioGroup1);
  variants->addLayout(checks);
  variants->addStretch();
  auto* options = new QVBoxLayout;
  options->addWidget(suiRadioGroup2);
  options->addWidget(suiRadioGroup4);
  options->addStretch();
  auto* files = new QVBoxLayout;
  files->addWidget(suiRadioGroup3);
  files->addWidget(suiButton2);
  files->addWidget(suiButton5);
  files->addWidget(suiButton4);
  files->addStretch();
  auto* groups = new QHBoxLayout;
  groups->addLayout(variants);
  groups->addLayout(options);
  groups->addLayout(files);
  auto* buttons = new QHBoxLayout;
  // Only the general actions go in the bottom row; the payment-file buttons sit under " Výběr ".
  for (QPushButton* button : {suiButton1, suiButton6, suiButton7, suiButton3}) buttons->addWidget(button);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(period);
  layout->addLayout(groups);
  layout->addLayout(buttons);
}

void TFvyucto::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // Spontaneous shows come from the window system, such as a restore after minimising; only shows
  // the program asks for reset the window through FormShow.
  if (!event->spontaneous()) FormShow();
}

void TFvyucto::FormShow() {
  FitWindow(*this, QSize(410, 385));
  // With one meal kind the sums tick is cleared and hidden, so the report template is never chosen
  // with sums.
  if (pocetJidel_ == 1) {
    suiCheckBoxSoucty->setChecked(false);
    suiCheckBoxSoucty->hide();
  }
  if (CommandLine::DesignerMode()) suiButton6->setText("Tisk /ES");
  // Clears any filter left on the table by an earlier use.
  Dbf1.SetFilter("");
  Dbf1.SetFiltered(false);
  // Starts on the current month; the variant handler then sets the groups and disables the outputs
  // whether or not the month changed.
  suiSpinEdit1->setValue(DecodeDate(Today()).month);
  suiRadioGroup1Click();
  // "xls" is shown only when the export program exists; even then it stays disabled until a run
  // enables it.
  suiButton7->setVisible(std::filesystem::exists(LocalPath(kExportProgram)));
}

void TFvyucto::DisableOutputs() {
  for (QPushButton* button : {suiButton2, suiButton4, suiButton5, suiButton6, suiButton7}) button->setEnabled(false);
}

void TFvyucto::suiRadioGroup1Click() {
  DisableOutputs();
  const BillingEnabling e = EnablingOfVariant(suiRadioGroup1->ItemIndex(), sporozirOn_);
  Apply(*suiRadioGroup2, e.division);
  Apply(*suiRadioGroup3, e.selection);
  Apply(*suiRadioGroup4, e.order);
  // A tick that the variant does not allow is cleared before the box is disabled, so it cannot
  // reach `choice.jrz` at "Generuj".
  if (e.jrzUnticked) suiCheckBoxJRZ->setChecked(false);
  suiCheckBoxJRZ->setEnabled(e.jrzEnabled);
  suiButton1->setEnabled(e.generateEnabled);
}

void TFvyucto::OptionClick() { DisableOutputs(); }

void TFvyucto::suiButton1Click() {
  // Releases the exclusive table before the calculation window works on the feed.
  Dbf1.Close();
  BillingChoice choice;
  choice.month = suiSpinEdit1->Month();
  choice.year = suiNumberEdit2->Value();
  choice.variant = suiRadioGroup1->ItemIndex();
  choice.division = suiRadioGroup2->ItemIndex();
  choice.order = suiRadioGroup4->ItemIndex();
  choice.jrz = suiCheckBoxJRZ->isChecked();
  const int selection = suiRadioGroup3->ItemIndex();
  if (selection == kSelectDiner) {
    // A failed picker action or no diner chosen (ID 0) stops here, before any request reaches the
    // calculation window.
    if (!RunDataAction([&] { choice.dinerId = najdi_(); }) || choice.dinerId == 0) return;
  } else if (selection == kSelectClasses) {
    if (!RunDataAction([&] { choice.classes = PickClasses(classList_); })) return;
  }
  SetBillingRequest(calculation_, choice);
  // Returns when the calculation window closes; LastRun is empty when no feed was made.
  Messages().ShowModal(calculation_);
  const std::optional<FeedIdentity>& made = calculation_.LastRun();
  // The payment files name their reference tables by the run that filled the feed, not by the box now, and
  // take only that run's feed.
  lastRun_ = choice.jrz ? FeedRun::Deposit : FeedRun::Month;
  // Without a feed the scope's stamp is 0.
  lastScope_ = RunScope{choice.dinerId, choice.classes, made ? made->stamp : 0};

  // The outputs depend only on the variant and on whether this run made a feed; the others stay
  // disabled.
  const BillingOutputs outputs = OutputsAfterRun(choice.variant, made.has_value());
  suiButton6->setEnabled(outputs.print);
  suiButton7->setEnabled(outputs.xls);
  suiButton2->setEnabled(outputs.bank);
  suiButton4->setEnabled(outputs.slips);
  suiButton5->setEnabled(outputs.savings);
}

void TFvyucto::suiButton6Click() {
  RunDataAction([&] {
    Dbf1.Open();
    const int variant = suiRadioGroup1->ItemIndex();
    // Only the summary variant looks for regular payments; the && skips the scan of Dbf1 for the
    // other variants.
    const bool regularPayment = variant == rzSumarne && AnyRegularPayment(Dbf1);
    Sestava1.SetTemplateName(BillingTemplate(variant, suiRadioGroup2->ItemIndex(), suiRadioGroup4->ItemIndex(),
                                             suiCheckBoxSoucty->isChecked(), regularPayment));
    Sestava1.ClearParameters();
    // The parameters follow the JRZ state at the last "Generuj" (`lastRun_`), not the box as it
    // stands now.
    for (const std::string& line : BillingParameters(variant, lastRun_)) Sestava1.AddParameter(line);
    Sestava1.Print();
  });
  // Closed outside the action, so the table is released even when printing fails.
  Dbf1.Close();
}

void TFvyucto::OpenFollowOn(const BillingFollowOn& opener) {
  if (!opener) {
    ShowInfo(NotAvailableText());
    return;
  }
  RunDataAction([&] {
    // Month and year go as the texts shown, together with the kind and scope of the last run.
    opener(*this, FromQString(suiSpinEdit1->text()), FromQString(suiNumberEdit2->text()), lastRun_, lastScope_);
  });
}

void TFvyucto::suiButton2Click() { OpenFollowOn(FollowOnWindows().banka); }

void TFvyucto::suiButton5Click() { OpenFollowOn(FollowOnWindows().sporo); }

void TFvyucto::suiButton4Click() {
  // Dbf1 is released before the slip window opens.
  Dbf1.Close();
  OpenFollowOn(FollowOnWindows().tisksl);
}

void TFvyucto::suiButton7Click() {
  const std::filesystem::path program = LocalPath(kExportProgram);
  if (!std::filesystem::exists(program)) return;
  // RunAndWait keeps handling window events, so the button is disabled while the program runs to
  // stop a second start.
  suiButton7->setEnabled(false);
  RunAndWait(program, ExportArguments(FromQString(suiNumberEdit2->text()), suiSpinEdit1->Month()));
  suiButton7->setEnabled(true);
}

// Closes the dialog with result 0, the value QDialog uses for Rejected.
void TFvyucto::suiButton3Click() { done(0); }

}  // namespace jidelna

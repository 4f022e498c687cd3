/*
 * Shows one class, or a comma list of classes, for a month as a read-only grid, and prints it.
 * "Zobrazit" reads the holidays and the class's month rows into grid_, copies it into the string
 * grid and stores its column count in Tag. "Tisk" runs the overview calculation with Dbf1 closed,
 * then opens DISKETA.DBF as the report's data and prints. Each time the program shows the dialog,
 * the month is preset to today's, and the month field derives its year from the school year's
 * start.
 */
#include "app/orders/tfprehledtr.h"

#include <QApplication>
#include <tuple>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

#include "app/controls/class_field.h"
#include "app/masterdata/tftridy.h"
#include "app/controls/month_field.h"
#include "app/orders/class_cells_view.h"
#include "app/orders/class_day_grid.h"
#include "app/orders/diner_orders.h"
#include "app/settings/table_setup.h"
#include "app/settings/tables.h"
#include "app/main_window/tform1.h"
#include "platform/clock.h"
#include "platform/codec.h"
#include "platform/codec_qt.h"
#include "platform/command_line.h"
#include "platform/messages.h"
#include "platform/data_controls/db_action.h"
#include "platform/qt/month_spinner.h"
#include "platform/qt/number_edit.h"
#include "platform/qt/push_button.h"
#include "platform/qt/wait_cursor.h"

namespace jidelna {

// Takes the connection, school year start and meal kinds from the main window, and the shared
// class list, then delegates.
TFprehledTR::TFprehledTR(QWidget* owner)
    : TFprehledTR(Form1->DsDatabase1(), ClassList(), Form1->skolniRokOd, Form1->pocetJidel,
                  owner) {}

TFprehledTR::TFprehledTR(TDsDatabase& database, TFtridy& classList, int skolniRokOd, int pocetJidel,
                         QWidget* owner)
    : QDialog(owner),
      database_(database),
      classList_(classList),
      skolniRokOd_(skolniRokOd),
      pocetJidel_(pocetJidel) {
  // Only configures the table, which stays closed until a print opens it.
  ConfigureExclusive(Dbf1, "Dbf1", database, CanteenTable::Disketa);
  Sestava1.SetName("Sestava1");
  Build();
}

TFprehledTR::~TFprehledTR() = default;

void TFprehledTR::Build() {
  setObjectName("FprehledTR");
  setWindowTitle(ToQString(Utf8ToCp1250("Přehled třídy")));

  const ClassField classField = CreateClassField(this, "suiButton3", "suiButton5");
  suiEdit1 = classField.box;
  suiButton3 = classField.pickOne;
  suiButton5 = classField.pickSeveral;
  suiButton1 = CreateButton(this, "suiButton1", "Zobrazit");
  suiButton2 = CreateButton(this, "suiButton2", "Tisk");
  suiButton4 = CreateButton(this, "suiButton4", ToQString(Utf8ToCp1250("Zpět")));
  suiButton3->setFixedWidth(30);
  suiButton5->setFixedWidth(30);
  connect(suiButton3, &QPushButton::clicked, this, &TFprehledTR::suiButton3Click);
  connect(suiButton5, &QPushButton::clicked, this, &TFprehledTR::suiButton5Click);
  connect(suiButton1, &QPushButton::clicked, this, &TFprehledTR::suiButton1Click);
  connect(suiButton2, &QPushButton::clicked, this, &TFprehledTR::suiButton2Click);
  connect(suiButton4, &QPushButton::clicked, this, &TFprehledTR::suiButton4Click);

  // Returns the month spinner and the read-only year edit, which are tied to the school year
  // starting in skolniRokOd_.
  std::tie(suiSpinEdit1, suiNumberEdit2) = CreateMonthField(this, skolniRokOd_);
  suiNumberEdit2->setFixedWidth(60);
  connect(suiSpinEdit1, &QSpinBox::valueChanged, this, &TFprehledTR::suiSpinEdit1Change);
  suiCheckBox1 = new QCheckBox(ToQString(Utf8ToCp1250("odebrané jídlo")), this);
  suiCheckBox1->setObjectName("suiCheckBox1");

  JvgStringGrid1 = new StringDayGrid(this);
  JvgStringGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);

  auto* top = new QHBoxLayout;
  AddClassField(top, this, classField);
  top->addSpacing(20);
  AddMonthField(top, this, "Měsíc", suiSpinEdit1, suiNumberEdit2);
  top->addWidget(suiCheckBox1);
  top->addStretch();
  top->addWidget(suiButton1);
  top->addWidget(suiButton2);
  top->addWidget(suiButton4);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(top);
  layout->addWidget(JvgStringGrid1, 1);
  resize(900, 500);
}

void TFprehledTR::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // Spontaneous shows, such as those the window system sends when the dialog is restored, are
  // skipped, so a month the user chose is not reset to today's.
  if (!event->spontaneous()) FormShow();
}

void TFprehledTR::resizeEvent(QResizeEvent* event) {
  QDialog::resizeEvent(event);
  FormResize();
}

void TFprehledTR::FormShow() {
  // In designer mode the print button's caption is changed.
  if (CommandLine::DesignerMode()) suiButton2->setText("Tisk /ES");
  suiSpinEdit1->setValue(DecodeDate(Today()).month);
}

// Resizes the grid's last column to the new width after every resize.
void TFprehledTR::FormResize() { ResetLastColumnWidth(*JvgStringGrid1); }

// The spinner shows the year itself; the overview has no terminal check.
void TFprehledTR::suiSpinEdit1Change() {}

void TFprehledTR::suiButton3Click() { PickOneClassInto(suiEdit1, classList_); }

void TFprehledTR::suiButton5Click() { PickClassesInto(suiEdit1, classList_); }

void TFprehledTR::suiButton1Click() {
  {
    // The braces end the wait cursor once the data is read, before the grid is filled.
    WaitCursor wait;
    // grid_ is assigned only when the whole read succeeds, because an error ends the action before
    // the assignment.
    RunDataAction([this] {
      const int month = suiSpinEdit1->Month();
      const MonthDays days = BuildMonthDays(month, suiSpinEdit1->Year(), ReadHolidayDays(database_));
      grid_ = BuildOverviewGrid(days, ReadClassMonth(database_, FromQString(suiEdit1->text()), month, pocetJidel_),
                                suiCheckBox1->isChecked());
    });
  }
  // Until one read has succeeded there is nothing to show.
  if (!grid_) return;
  ShowClassCells(*JvgStringGrid1, *grid_);
  // Tag holds the current grid's column count, for example 32 for a date column plus 31 days.
  Tag = grid_->ColumnCount();
  FormResize();
}

void TFprehledTR::suiButton2Click() {
  const ClassOverviewCalculation& calculate = ClassOverviewCalculator();
  // With no calculation available, only an info message is shown and DISKETA.DBF is not touched.
  if (!calculate) {
    ShowInfo(NotAvailableText(), "Jidelna");
    return;
  }
  // Dbf1 is opened exclusively, so it must be closed while the calculation runs.
  Dbf1.Close();
  const ClassOverviewRequest request{FromQString(suiEdit1->text()), suiSpinEdit1->Month(), suiSpinEdit1->Year(),
                                     suiCheckBox1->isChecked()};
  // A failed calculation ends the click with its message, and no report is printed.
  if (!RunDataAction([&] { calculate(request); })) return;
  RunDataAction([&] {
    Dbf1.Open();
    SetUpOverviewReport(Sestava1, Dbf1, OverviewDayString(request.month, request.year));
    Sestava1.Print();
  });
  // Closed after every print attempt, so the next print or another window can open it exclusively.
  Dbf1.Close();
}

void TFprehledTR::suiButton4Click() { done(0); }

}  // namespace jidelna

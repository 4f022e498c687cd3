/*
 * Dialog that edits one class's cancellations for one month as a grid. Every change of the month
 * spinner rereads the terminal marker, and "Načíst" and "Zapsat" stay disabled while the terminals
 * hold that month. "Načíst" builds grid_ from the holidays and the class's month rows. A
 * double-click toggles a cell in grid_ and marks the window modified. "Zapsat" first asks the
 * marker file and the web server whether writing is allowed, and only then writes grid_ into the
 * month it was loaded for. grid_ and the window-modified flag are the shared state, and done()
 * asks before any close that would drop unwritten toggles.
 */
#include "app/orders/tfodhltrsez.h"

#include <QApplication>
#include <exception>
#include <tuple>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

#include "app/controls/class_field.h"
#include "app/terminal/terminal_marker.h"
#include "app/web/web_school_key.h"
#include "app/masterdata/tftridy.h"
#include "app/controls/month_field.h"
#include "app/orders/class_cells_view.h"
#include "app/orders/class_day_grid.h"
#include "app/orders/diner_orders.h"
#include "app/settings/settings.h"
#include "app/settings/tables.h"
#include "app/main_window/tform1.h"
#include "dbf/paths.h"
#include "platform/clock.h"
#include "platform/codec.h"
#include "platform/codec_qt.h"
#include "platform/messages.h"
#include "platform/data_controls/db_action.h"
#include "platform/qt/fit.h"
#include "platform/qt/month_spinner.h"
#include "platform/qt/number_edit.h"
#include "platform/qt/push_button.h"
#include "platform/qt/wait_cursor.h"

namespace jidelna {

// Delegates with the main window's database, web connection, school year and meal-kind count.
// Form1 must already exist.
TFodhlTRsez::TFodhlTRsez(QWidget* owner)
    : TFodhlTRsez(Form1->DsDatabase1(), ClassList(), Form1->ZConnection1(), Form1->skolniRokOd,
                  Form1->pocetJidel, owner) {}

TFodhlTRsez::TFodhlTRsez(TDsDatabase& database, TFtridy& classList, WebConnection& web, int skolniRokOd,
                         int pocetJidel, QWidget* owner)
    : QDialog(owner),
      ZQuery2(web),
      database_(database),
      classList_(classList),
      skolniRokOd_(skolniRokOd),
      pocetJidel_(pocetJidel) {
  Build();
}

TFodhlTRsez::~TFodhlTRsez() = default;

void TFodhlTRsez::Build() {
  setObjectName("FodhlTRsez");
  setWindowTitle(ToQString(Utf8ToCp1250("Odhlášení žáků třídy[*]")));

  const ClassField classField = CreateClassField(this, "suiButton3");
  suiEdit1 = classField.box;
  suiButton3 = classField.pickOne;
  // The class code is limited to three characters.
  suiEdit1->setMaxLength(3);
  suiEdit1->setFixedWidth(50);
  suiButton3->setFixedWidth(30);
  connect(suiButton3, &QPushButton::clicked, this, &TFodhlTRsez::suiButton3Click);

  // Returns the month spinner and its read-only year edit, whose year follows from skolniRokOd_.
  std::tie(suiSpinEdit1, suiNumberEdit2) = CreateMonthField(this, skolniRokOd_);
  suiNumberEdit2->setFixedWidth(60);
  // Each month change reruns the terminal check and re-enables or disables the buttons.
  connect(suiSpinEdit1, &QSpinBox::valueChanged, this, &TFodhlTRsez::suiSpinEdit1Change);

  suiButton1 = CreateButton(this, "suiButton1", ToQString(Utf8ToCp1250("Načíst")));
  suiButton2 = CreateButton(this, "suiButton2", "Zapsat");
  suiButton4 = CreateButton(this, "suiButton4", ToQString(Utf8ToCp1250("Zpět")));
  connect(suiButton1, &QPushButton::clicked, this, &TFodhlTRsez::suiButton1Click);
  connect(suiButton2, &QPushButton::clicked, this, &TFodhlTRsez::suiButton2Click);
  connect(suiButton4, &QPushButton::clicked, this, &TFodhlTRsez::suiButton4Click);

  JvgStringGrid1 = new StringDayGrid(this);
  connect(JvgStringGrid1, &QTableWidget::cellDoubleClicked, this, &TFodhlTRsez::JvgStringGrid1DblClick);

  auto* top = new QHBoxLayout;
  AddClassField(top, this, classField);
  top->addSpacing(20);
  AddMonthField(top, this, "Měsíc", suiSpinEdit1, suiNumberEdit2);
  top->addStretch();
  top->addWidget(suiButton1);
  top->addWidget(suiButton2);
  top->addWidget(suiButton4);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(top);
  // Stretch factor 1 gives all extra height to the grid.
  layout->addWidget(JvgStringGrid1, 1);
  FitWindow(*this, QSize(900, 500));
}

void TFodhlTRsez::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  if (!event->spontaneous()) FormShow();
}

void TFodhlTRsez::resizeEvent(QResizeEvent* event) {
  QDialog::resizeEvent(event);
  // The last column is refitted after each resize.
  FormResize();
}

void TFodhlTRsez::FormShow() {
  const int month = DecodeDate(Today()).month;
  // setValue emits valueChanged only when the value differs. The else branch calls the check
  // directly, so it runs on every show.
  if (suiSpinEdit1->value() != month) suiSpinEdit1->setValue(month);  // runs the month check
  else suiSpinEdit1Change();
}

void TFodhlTRsez::FormResize() { ResetLastColumnWidth(*JvgStringGrid1); }

void TFodhlTRsez::suiSpinEdit1Change() {
  // Both buttons are disabled first and stay disabled when the month is refused.
  suiButton1->setEnabled(false);
  suiButton2->setEnabled(false);
  const std::string refusal = MonthTerminalRefusal(ReadTerminalMarker(LocalPath(kTerminalMarkerFile)),
                                                   suiSpinEdit1->Month(), suiSpinEdit1->Year());
  if (!refusal.empty()) {
    ShowError(refusal, kClassCaption);
    return;
  }
  suiButton1->setEnabled(true);
  suiButton2->setEnabled(true);
}

void TFodhlTRsez::suiButton3Click() { PickOneClassInto(suiEdit1, classList_); }

void TFodhlTRsez::suiButton1Click() {
  // The class, month and year are taken at the moment of the click; the load does not follow the
  // spinner afterwards.
  LoadGrid(FromQString(suiEdit1->text()), suiSpinEdit1->Month(), suiSpinEdit1->Year());
}

void TFodhlTRsez::LoadGrid(const std::string& trida, int month, int year) {
  WaitCursor wait;
  RunDataAction([&] {
    const MonthDays days = BuildMonthDays(month, year, ReadHolidayDays(database_));
    // grid_ is assigned only after BuildClassGrid returns, so a failed read leaves the previous
    // grid and its unsaved mark as they were.
    grid_ = BuildClassGrid(days, ReadClassMonth(database_, trida, month, pocetJidel_));
    SetUnsaved(false);
  });
  ShowGrid();
}

void TFodhlTRsez::ShowGrid() {
  // Before the first successful load there is nothing to show.
  if (!grid_) return;
  ShowClassCells(*JvgStringGrid1, *grid_);
  // Column 2 holds the diner number, which the grid needs but the user does not see.
  JvgStringGrid1->ConcealColumn(2);  // the diner number
  // Tag records the current grid's column count.
  Tag = grid_->ColumnCount();
  FormResize();
  GrowWindow(*this);
}

void TFodhlTRsez::JvgStringGrid1DblClick(int row, int column) {
  // A cell that ToggleClassGridCell refuses is left as it is and does not mark the window
  // modified.
  if (!grid_ || !ToggleClassGridCell(*grid_, row, column)) return;
  JvgStringGrid1->SetCellText(row, column, grid_->Cell(row, column));
  SetUnsaved(true);
}

// setWindowModified shows or hides the "*" that the title's "[*]" placeholder reserves.
void TFodhlTRsez::SetUnsaved(bool unsaved) { setWindowModified(unsaved); }

void TFodhlTRsez::suiButton2Click() {
  std::string refusal;
  try {
    // The check uses the marker file, the school key from the settings, a server query and the
    // current time, in that one call.
    refusal = ClassGridSaveRefusal(LocalPath(kTerminalMarkerFile), ReadSchoolKeyText(OpenSettings()), ZQuery2, Now());
  } catch (const EAbort&) {
    // EAbort ends the save silently, with no message.
    return;
  } catch (const std::exception& error) {
    // An unreachable server ends the save before anything is written; the grid keeps the toggles for the
    // next "Zapsat".
    ShowError(error.what() + ("\n\n" + ClassGridNotWrittenNote()), kClassCaption);
    return;
  }
  if (!refusal.empty()) {
    ShowError(refusal, kClassCaption);
    return;
  }
  // Without a loaded grid there is nothing to write.
  if (!grid_) return;
  WaitCursor wait;
  // The grid goes into the month it was loaded for, whatever the spinner shows now.
  if (RunDataAction([this] { SaveClassGrid(database_, *grid_); })) SetUnsaved(false);
}

void TFodhlTRsez::suiButton4Click() { done(0); }

void TFodhlTRsez::done(int result) {
  // Every way of closing passes through here. When the user declines, the dialog and its toggles
  // stay.
  if (isWindowModified() && !Ask(ClassGridCloseQuestion(), kClassCaption, Utf8ToCp1250("Zavřít"))) return;
  QDialog::done(result);
}

}  // namespace jidelna

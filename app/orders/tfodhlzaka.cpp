/*
 * Window for one diner's orders and cancellations, switching between a pick state with the grid
 * hidden and a writing state with the grid and the "Zapsat" panel shown. FormShow reads the
 * settings, decides on terminal mode, builds the diner pick list into Dbf1 and reads the holidays.
 * F3 / "Hledej" searches that list and fills the diner fields. F5 / "Načti" builds the day columns
 * and loads grid_ in either the terminal layout or the regular one. Double-clicks and the
 * order-code list then edit grid_, and "Zapsat" writes it with the writer matching the grid's
 * layout. Button handlers go through Run, which turns a std::exception into a message. The hot
 * keys and the enabled state of the buttons enforce the order search, load, write.
 */
#include "app/orders/tfodhlzaka.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShortcut>
#include <QShowEvent>
#include <QVBoxLayout>
#include <algorithm>
#include <exception>

#include "app/terminal/terminal_marker.h"
#include "app/orders/day_grid.h"
#include "app/orders/diner_orders.h"
#include "app/settings/settings.h"
#include "app/settings/tables.h"
#include "app/main_window/tform1.h"
#include "dbf/paths.h"
#include "platform/clock.h"
#include "platform/codec_qt.h"
#include "platform/messages.h"
#include "platform/qt/fit.h"
#include "platform/qt/month_spinner.h"
#include "platform/qt/push_button.h"

namespace jidelna {
namespace {

// The pick state is 900 by 160. The writing state is at least kMinWidth wide, and the lower panel
// has a fixed height.
constexpr int kPickHeight = 160;
constexpr int kPickWidth = 900;
constexpr int kMinWidth = 570;
constexpr int kLowerPanelHeight = 46;

// The marker file is looked up afresh on every call, never cached.
bool MarkerExists() { return TerminalMarkerExists(LocalPath(kTerminalMarkerFile)); }

}  // namespace

TFodhlzaka::TFodhlzaka(QWidget* owner)
    : TFodhlzaka(Form1->DsDatabase1(), Form1->skolniRokOd, Form1->pocetJidel, Form1->SQLMemTable1(),
                 Form1->SQLMemQuery1(), owner) {}

// scratch and query are used to build the pick list and must outlive the dialog.
TFodhlzaka::TFodhlzaka(TDsDatabase& database, int skolniRokOd, int pocetJidel, SqlMemTable& scratch,
                       SqlMemQuery& query, QWidget* owner)
    : QDialog(owner), RaDBSearch1(this), database_(database), skolniRokOd_(skolniRokOd),
      pocetJidel_(pocetJidel), scratch_(scratch), query_(query) {
  Build();
}

TFodhlzaka::~TFodhlzaka() {
  // Closes the pick list when done() never ran FormClose.
  if (Dbf1.Active()) Dbf1.Close();
}

void TFodhlzaka::Build() {
  setObjectName("Fodhlzaka");
  setWindowTitle(ToQString("Odhl\xE1\x9Aka str\xE1vn\xEDka"));

  auto makeEdit = [this](const char* name) {
    auto* edit = new QLineEdit(this);
    edit->setObjectName(name);
    edit->setReadOnly(true);
    return edit;
  };
  suiEdit1 = makeEdit("suiEdit1");
  suiEdit1->setMaximumWidth(50);
  suiEdit2 = makeEdit("suiEdit2");
  suiEdit3 = makeEdit("suiEdit3");
  suiEdit3->setMaximumWidth(90);
  suiEdit4 = makeEdit("suiEdit4");
  suiEdit4->setMaximumWidth(60);

  // A read-only line edit shows the year that the spinner's rule gives.
  suiNumberEdit2 = makeEdit("suiNumberEdit2");
  suiNumberEdit2->setMaximumWidth(50);
  suiSpinEdit1 = new MonthSpinner(this);
  suiSpinEdit1->setObjectName("suiSpinEdit1");
  suiSpinEdit1->SetYearField(suiNumberEdit2);
  // The year of the spinner's month is derived from the school year's first year.
  suiSpinEdit1->SetYearRule([od = skolniRokOd_](int month) { return YearOfMonth(month, od); });
  Label6 = new QLabel("/", this);
  Label6->setObjectName("Label6");
  LabelMesic = new QLabel(this);
  LabelMesic->setObjectName("LabelMesic");

  auto makeButton = [this](const char* name, const char* caption, void (TFodhlzaka::*handler)()) {
    auto* button = CreateButton(this, name, ToQString(caption));
    // Every button handler runs inside Run, so an exception becomes a message box and never leaves
    // the slot.
    connect(button, &QPushButton::clicked, this, [this, handler] { Run([this, handler] { (this->*handler)(); }); });
    return button;
  };
  suiButton1 = makeButton("suiButton1", "Hledej F3", &TFodhlzaka::suiButton1Click);
  Button17 = makeButton("Button17", "Na\xE8ti F5", &TFodhlzaka::suitempButton17Click);
  Button18 = makeButton("Button18", "Konec", &TFodhlzaka::suitempButton18Click);
  Button15 = makeButton("Button15", "Zapsat", &TFodhlzaka::suitempButton15Click);
  suiButton2 = makeButton("suiButton2", "Zp\xECt", &TFodhlzaka::suiButton2Click);
  // Loading waits until a diner is picked, and writing waits until a writable grid is loaded.
  Button17->setEnabled(false);
  Button15->setEnabled(false);

  suiCheckBox1 = new QCheckBox(ToQString("Sva\xE8ina"), this);
  suiCheckBox1->setObjectName("suiCheckBox1");
  // Stays hidden unless FormShow finds a terminal folder and exactly two meal kinds.
  suiCheckBox1->hide();
  connect(suiCheckBox1, &QCheckBox::clicked, this, [this] { Run([this] { suiCheckBox1Click(); }); });

  JvgStringGrid1 = new DayGrid(this);
  connect(JvgStringGrid1, &QTableWidget::cellDoubleClicked, this,
          [this](int row, int column) { JvgStringGrid1DblClick(row, column); });
  connect(JvgStringGrid1, &QTableWidget::currentCellChanged, this,
          [this](int row, int column) { JvgStringGrid1SelectCell(row, column); });
  JvgStringGrid1->hide();

  // The order-code list is placed over the code cell it serves.
  cb = new QComboBox(JvgStringGrid1->viewport());
  cb->setObjectName("cb");
  // Entry i of the list is OrderCodeChoices()[i]. cbClick maps an index back through the same
  // list, so both must keep one order.
  for (const std::string& code : OrderCodeChoices()) cb->addItem(ToQString(code));
  cb->setMaxVisibleItems(10);
  cb->hide();
  connect(cb, &QComboBox::activated, this, [this](int index) { cbClick(index); });

  suiImagePanel2 = new QFrame(this);
  suiImagePanel2->setObjectName("suiImagePanel2");
  suiImagePanel2->setFixedHeight(kLowerPanelHeight);
  auto* lower = new QHBoxLayout(suiImagePanel2);
  lower->addWidget(Button15);
  lower->addWidget(suiButton2);
  lower->addStretch();

  LMDGlobalHotKey1 = new QShortcut(QKeySequence(Qt::Key_F3), this);
  // The application-wide context lets F3 and F5 work whichever of the application's windows is
  // active.
  LMDGlobalHotKey1->setContext(Qt::ApplicationShortcut);
  connect(LMDGlobalHotKey1, &QShortcut::activated, this, [this] { suiButton1->click(); });
  LMDGlobalHotKey2 = new QShortcut(QKeySequence(Qt::Key_F5), this);
  LMDGlobalHotKey2->setContext(Qt::ApplicationShortcut);
  // F5 is enabled only after a diner has been found.
  LMDGlobalHotKey2->setEnabled(false);
  connect(LMDGlobalHotKey2, &QShortcut::activated, this, [this] { Button17->click(); });

  auto* diner = new QHBoxLayout;
  diner->addWidget(suiEdit1);
  diner->addWidget(suiEdit2, 1);
  diner->addWidget(suiEdit3);
  diner->addWidget(suiEdit4);
  diner->addWidget(suiSpinEdit1);
  diner->addWidget(Label6);
  diner->addWidget(suiNumberEdit2);
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(suiButton1);
  buttons->addWidget(Button17);
  buttons->addWidget(suiCheckBox1);
  buttons->addWidget(LabelMesic);
  buttons->addStretch();
  buttons->addWidget(Button18);
  auto* layout = new QVBoxLayout(this);
  // The layout imposes no size of its own, so the sizes FitWindow sets in each state hold.
  layout->setSizeConstraint(QLayout::SetNoConstraint);
  layout->addLayout(diner);
  layout->addLayout(buttons);
  layout->addWidget(JvgStringGrid1, 1);
  layout->addWidget(suiImagePanel2);
  layout->addStretch();
  suiImagePanel2->hide();
}

void TFodhlzaka::Run(const std::function<void()>& handler) {
  try {
    // Only std::exception is caught here; it is shown under the order grid's caption.
    handler();
  } catch (const std::exception& error) {
    ShowError(error, kOrderGridCaption);
  }
}

bool TFodhlzaka::HotKeyF3Active() const { return LMDGlobalHotKey1->isEnabled(); }
bool TFodhlzaka::HotKeyF5Active() const { return LMDGlobalHotKey2->isEnabled(); }

void TFodhlzaka::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  if (!event->spontaneous()) Run([this] { FormShow(); });
}

void TFodhlzaka::done(int result) {
  // FormClose runs before the dialog closes, and an error it raises is only shown, so closing goes
  // on.
  Run([this] { FormClose(); });
  QDialog::done(result);
}

void TFodhlzaka::FormShow() {
  // The spinner shows the year of its month in the school year itself.
  suiSpinEdit1->setValue(DecodeDate(Today()).month);
  const IniFile ini = OpenSettings();
  cestaTerminalu = settings::TerminalFolder(ini);
  mealNames_.clear();
  // mealNames_[kind - 1] holds the name of kind 1..pocetJidel_.
  for (int kind = 1; kind <= pocetJidel_; ++kind)
    mealNames_.push_back(settings::MealName(ini, kind, settings::MealNameUse::OrderWindows));
  // The box carries the name of kind 2, the only other kind it is shown with.
  suiCheckBox1->setText(ToQString(settings::MealName(ini, 2, settings::MealNameUse::OrderWindows)));
  suiCheckBox1->setChecked(false);
  suiCheckBox1->setVisible(!cestaTerminalu.empty() && pocetJidel_ == 2);
  // Terminal mode needs both a terminal folder in the settings and the marker file present.
  rezimTerminalu = !cestaTerminalu.empty() && MarkerExists();
  ShowTerminalModeControls();

  // Searching is disabled while the pick list is built. If the build throws, it stays disabled
  // until the next show.
  suiButton1->setEnabled(false);
  LMDGlobalHotKey1->setEnabled(false);
  LMDGlobalHotKey2->setEnabled(false);
  ShowPickState();

  BuildPickList(Dbf1, database_, scratch_, query_);
  RaDBSearch1.SetDataSet(&Dbf1);
  RaDBSearch1.SearchKind = skContext;
  holidays_ = ReadHolidayDays(database_);
  suiButton1->setEnabled(true);
  LMDGlobalHotKey1->setEnabled(true);
}

void TFodhlzaka::FormClose() {
  LMDGlobalHotKey1->setEnabled(false);
  LMDGlobalHotKey2->setEnabled(false);
  // The search is detached before Dbf1 is closed, so it holds no closed dataset.
  RaDBSearch1.SetDataSet(static_cast<TDataSet*>(nullptr));
  if (Dbf1.Active()) Dbf1.Close();
}

void TFodhlzaka::ShowTerminalModeControls() {
  // Terminal mode hides the month spinner, its year and the separator.
  suiSpinEdit1->setVisible(!rezimTerminalu);
  suiNumberEdit2->setVisible(!rezimTerminalu);
  Label6->setVisible(!rezimTerminalu);
}

void TFodhlzaka::ShowPickState() {
  Button15->setEnabled(false);
  cb->hide();
  JvgStringGrid1->hide();
  suiImagePanel2->hide();
  // The pick state hides the grid, the order-code list and the "Zapsat" panel, and disables
  // "Zapsat".
  FitWindow(*this, QSize(kPickWidth, kPickHeight));
}

void TFodhlzaka::OpenForWriting() {
  JvgStringGrid1->show();
  suiImagePanel2->show();
  Button15->setEnabled(true);
  // The size designed for the grid's columns and rows; the grid asks for more where its text needs it.
  const int gridWidth = JvgStringGrid1->columnCount() * 22 + 65;
  const int gridHeight = (JvgStringGrid1->rowCount() - OrderGrid::kFirstMealRow) * 22 + 33;
  FitWindow(*this, QSize(std::max(gridWidth + 35, kMinWidth), gridHeight + 215));
}

void TFodhlzaka::suiButton1Click() {
  LMDGlobalHotKey1->setEnabled(false);
  LMDGlobalHotKey2->setEnabled(false);
  Button17->setEnabled(false);
  ShowPickState();
  // The destructor restores F3, the box and the spinner on every way out, including the early
  // returns and a thrown exception.
  struct Finally {
    TFodhlzaka& w;
    ~Finally() {
      w.LMDGlobalHotKey1->setEnabled(true);
      w.suiCheckBox1->setEnabled(true);
      w.suiSpinEdit1->setEnabled(true);
    }
  } finally{*this};
  // Without an open pick list there is nothing to search.
  if (!Dbf1.Active()) return;
  // A cancelled search, or one that finds nothing, leaves "Načti" and F5 disabled.
  if (!RaDBSearch1.Execute("tjm") || Dbf1.Eof()) return;
  suiEdit1->setText(ToQString(Dbf1.FieldByName("TRIDA").AsString()));
  suiEdit2->setText(ToQString(Dbf1.FieldByName("JMENO").AsString()));
  // The card field is cleared here and filled only by the next load.
  suiEdit3->clear();
  suiEdit4->setText(QString::number(Dbf1.FieldByName("ID").AsInteger()));
  Button17->setEnabled(true);
  LMDGlobalHotKey2->setEnabled(true);
}

void TFodhlzaka::suitempButton17Click() {
  // Nothing happens until a diner id has been filled in.
  if (suiEdit4->text().isEmpty()) return;
  LMDGlobalHotKey2->setEnabled(false);
  // The box and the spinner stay locked while the grid is loaded and edited. "Zapsat", "Zpět" and
  // the next search unlock them.
  suiCheckBox1->setEnabled(false);
  suiSpinEdit1->setEnabled(false);
  ShowPickState();
  // The old grid is dropped first, so a load that throws leaves no grid to toggle or write.
  grid_.reset();

  const int id = suiEdit4->text().toInt();
  const DinerOrdersContext context{&database_, skolniRokOd_, cestaTerminalu, rezimTerminalu};
  // The terminal layout is used when a terminal folder is set and the box is not ticked.
  const bool terminalLayout = !cestaTerminalu.empty() && !suiCheckBox1->isChecked();
  const TDateTime start = GridStart(terminalLayout && rezimTerminalu, Today(), suiSpinEdit1->Month(), skolniRokOd_);
  DayColumns columns = DniP(start, holidays_, skolniRokOd_);
  mesicOd = columns.mesicOd;
  mesicDo = columns.mesicDo;
  LabelMesic->setText(ToQString(MonthLabel(columns)));
  // The columns are moved into the loader, which returns the grid, the card and whether the grid
  // may be written.
  LoadedDiner loaded = terminalLayout ? ctiTerm(context, std::move(columns), id)
                                      : cti2(context, std::move(columns), id, mealNames_);
  suiEdit3->setText(ToQString(loaded.karta));
  grid_ = std::move(loaded.grid);
  JvgStringGrid1->ShowGrid(*grid_);
  // A grid that is not writable is filled but stays hidden, because the pick state hid it before.
  if (loaded.writable) OpenForWriting();
}

void TFodhlzaka::JvgStringGrid1DblClick(int row, int column) {
  // Toggles are taken only in the writing state, which is the only time "Zapsat" is enabled.
  if (!grid_ || !Button15->isEnabled()) return;
  // The box's current state goes into the toggle, so the same cell may toggle differently with it
  // ticked.
  if (grid_->Toggle(row, column, suiCheckBox1->isChecked())) JvgStringGrid1->ShowCell(*grid_, row, column);
}

void TFodhlzaka::JvgStringGrid1SelectCell(int row, int column) {
  // Any other cell hides the list, so it never floats over a cell it does not serve.
  if (!grid_ || !grid_->TakesOrderCode(row, column)) {
    cb->hide();
    return;
  }
  const QRect cell = JvgStringGrid1->visualItemRect(JvgStringGrid1->item(row, column));
  // The list sits one pixel lower than the cell and is twice its width.
  cb->setGeometry(cell.left(), cell.top() + 1, cell.width() * 2, cell.height());
  // A code missing from the list makes findText return -1, which shows no entry selected.
  cb->setCurrentIndex(cb->findText(ToQString(grid_->Cell(row, column))));
  cb->show();
}

void TFodhlzaka::cbClick(int index) {
  // A negative index means no entry, and the cell is left as it is.
  if (grid_ && index >= 0) {
    const int row = JvgStringGrid1->currentRow();
    const int column = JvgStringGrid1->currentColumn();
    if (grid_->SetOrderCode(row, column, OrderCodeChoices().at(index))) JvgStringGrid1->ShowCell(*grid_, row, column);
  }
  cb->hide();
}

void TFodhlzaka::suitempButton15Click() {
  if (!grid_) return;
  // "Zapsat" stays disabled when the write reports failure, so another attempt goes through a new
  // load.
  Button15->setEnabled(false);
  struct Finally {
    TFodhlzaka& w;
    ~Finally() {
      w.suiCheckBox1->setEnabled(true);
      w.suiSpinEdit1->setEnabled(true);
    }
  } finally{*this};
  const DinerOrdersContext context{&database_, skolniRokOd_, cestaTerminalu, rezimTerminalu};
  const int id = suiEdit4->text().toInt();
  // The writer follows the layout the grid was loaded with, not the box's current state.
  const bool written = grid_->Layout() == GridLayout::Terminal
                           ? zapisTerm(context, *grid_, id, FromQString(suiEdit3->text()), FromQString(suiEdit2->text()))
                           : zapis2(context, *grid_, id);
  // After a successful write the window returns to the pick state.
  if (written) ShowPickState();
}

void TFodhlzaka::suiButton2Click() {
  suiCheckBox1->setEnabled(true);
  suiSpinEdit1->setEnabled(true);
  // Returns to the pick state without writing; the toggles in grid_ are not saved.
  ShowPickState();
}

// close() ends in done(), which runs FormClose.
void TFodhlzaka::suitempButton18Click() { close(); }

void TFodhlzaka::suiCheckBox1Click() {
  // Ticking the box leaves terminal mode. Unticking it returns to terminal mode only while the
  // marker file exists; otherwise the mode stays as it is.
  if (suiCheckBox1->isChecked()) {
    rezimTerminalu = false;
  } else if (MarkerExists()) {
    rezimTerminalu = true;
  }
  ShowTerminalModeControls();
}

}  // namespace jidelna

/*
 * Shows the menu table JIDELNIC.DBF in six tab pages whose grids all share DbfJNicek. Only page 1
 * can be edited, and its rows are coloured by day through MenuDayDelegate and RowColour. Each show
 * reads the meal names and alternative counts from settings, hides surplus tabs and columns,
 * copies the holidays from SVATKY.DBF and opens the menu table. Rows are added or deleted only
 * inside "Nový týden", which sets rollingWeek_ around AddMenuWeek. Closing posts any pending edit
 * and closes the table.
 */
#include "app/masterdata/tfjidelnicek.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QTabWidget>
#include <QVBoxLayout>

#include "app/web/web_school_key.h"
#include "app/settings/settings.h"
#include "app/settings/table_setup.h"
#include "app/main_window/tform1.h"
#include "platform/clock.h"
#include "platform/codec.h"
#include "platform/codec_qt.h"
#include "platform/command_line.h"
#include "platform/messages.h"
#include "platform/qt/colour_box.h"
#include "platform/data_controls/db_action.h"
#include "platform/data_controls/db_grid.h"
#include "platform/qt/fit.h"
#include "platform/qt/push_button.h"

namespace jidelna {

namespace {

QString U(const char* utf8) { return QString::fromUtf8(utf8); }

constexpr const char* kCaption = "Jidelna";
// The four alternative text fields; in each grid they are columns 1 to 4, after the date in column
// 0.
const char* const kTextFields[4] = {"TEXT_A", "TEXT_B", "TEXT_C", "TEXT_D"};

// Page 1's cells: the day's colour behind cells that are not selected, and the day column read-only.
class MenuDayDelegate : public QStyledItemDelegate {
 public:
  MenuDayDelegate(TFjidelnicek& window, QObject* parent) : QStyledItemDelegate(parent), window_(window) {}

  // Column 0 is the day (DENTX): returning no editor keeps it read-only, while the text columns
  // edit normally.
  QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    if (index.column() == 0) return nullptr;
    return QStyledItemDelegate::createEditor(parent, option, index);
  }

 protected:
  void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override {
    QStyledItemDelegate::initStyleOption(option, index);
    // Selected cells keep the selection highlight; every other cell asks the window for its row's
    // colour, once per painted cell.
    if (option->state & QStyle::State_Selected) return;
    switch (window_.RowColour(index.row())) {
      case MenuDayColour::Weekend:
        option->backgroundBrush = ColourBox::ToQColor(kWeekendColour);
        break;
      case MenuDayColour::Holiday:
        option->backgroundBrush = ColourBox::ToQColor(kHolidayColour);
        break;
      case MenuDayColour::Plain:
        break;
    }
  }

 private:
  TFjidelnicek& window_;
};

}  // namespace

TFjidelnicek::TFjidelnicek(QWidget* owner)
    : TFjidelnicek(Form1->DsDatabase1(), Form1->pocetJidel, Form1->jidlaVikend, owner) {}

TFjidelnicek::TFjidelnicek(TDsDatabase& database, int16_t pocetJidel, bool jidlaVikend, QWidget* owner)
    : QDialog(owner), pocetJidel_(pocetJidel), jidlaVikend_(jidlaVikend) {
  ConfigureExclusive(DbfJNicek, "DbfJNicek", database, "JIDELNIC.DBF");
  ConfigureExclusive(DbfSv, "DbfSv", database, "SVATKY.DBF");
  // ConfigureExclusive is loosened for SVATKY.DBF: the table is only read, so it is opened shared
  // and read-only.
  DbfSv.SetExclusive(false);
  DbfSv.SetReadOnly(true);
  // The week structure is what "Nový týden" relies on: the grid adds and deletes no rows.
  auto onlyByNewWeek = [this](TDataSet&) {
    if (!rollingWeek_) throw EAbort();
  };
  // Both hooks throw EAbort unless rollingWeek_ is set, which abandons any insert or delete
  // started from a grid.
  DbfJNicek.BeforeInsert = onlyByNewWeek;
  DbfJNicek.BeforeDelete = onlyByNewWeek;
  Build();
}

TFjidelnicek::~TFjidelnicek() {
  if (DbfJNicek.Active()) FormClose();
}

void TFjidelnicek::Build() {
  setObjectName("Fjidelnicek");
  setWindowTitle(U("Jídelníček"));
  suiPageControl1 = new QTabWidget(this);
  suiPageControl1->setObjectName("suiPageControl1");
  for (int page = 1; page <= kPages; ++page) {
    auto* sheet = new QWidget;
    sheet->setObjectName("suiTabSheet" + QString::number(page));
    auto* grid = new DbGrid(sheet);
    grid->setObjectName("DBGrid" + QString::number(page));
    grid->SetDataSet(&DbfJNicek);
    std::vector<DbGridColumn> columns{{"DENTX", "Datum", 110}};
    for (int alt = 0; alt < 4; ++alt) {
      // Page 1 labels its text columns 1 to 4 and the other pages A to D: alt = 1 on page 3 gives
      // "   Jídlo B".
      const std::string label = page == 1 ? std::to_string(alt + 1) : std::string(1, static_cast<char>('A' + alt));
      columns.push_back({kTextFields[alt], Utf8ToCp1250("   Jídlo ") + label, 250});
    }
    grid->SetColumns(columns);
    auto* layout = new QVBoxLayout(sheet);
    layout->addWidget(grid);
    if (page == 1) {
      grid->setItemDelegate(new MenuDayDelegate(*this, grid));
    } else {
      // Pages 2 to 6 are display only: editing is off and the sheet is disabled.
      grid->SetEditing(false);
      sheet->setEnabled(false);
    }
    suiTabSheet[page - 1] = sheet;
    DBGrid[page - 1] = grid;
    suiPageControl1->addTab(sheet, QString());
  }

  suiButton1 = CreateButton(this, "suiButton1", U("Nový týden"));
  connect(suiButton1, &QPushButton::clicked, this, &TFjidelnicek::suiButton1Click);
  suiButton2 = CreateButton(this, "suiButton2", "SQL");
  // Hidden here; FormShow shows it only in designer mode.
  suiButton2->hide();
  connect(suiButton2, &QPushButton::clicked, this, &TFjidelnicek::suiButton2Click);
  suiButton3 = CreateButton(this, "suiButton3", U("Zpět"));
  connect(suiButton3, &QPushButton::clicked, this, &TFjidelnicek::suiButton3Click);

  auto* bottom = new QHBoxLayout;
  bottom->addWidget(suiButton1);
  bottom->addWidget(suiButton2);
  bottom->addStretch();
  bottom->addWidget(suiButton3);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(suiPageControl1);
  layout->addLayout(bottom);
  FitWindow(*this, QSize(800, 500));
}

void TFjidelnicek::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  RunDataAction([this] { FormShow(); });
}

void TFjidelnicek::FormShow() {
  IniFile settings = OpenSettings();
  organisationNumber_ = settings::OrganisationNumber(settings);
  for (int page = 1; page <= kPages; ++page) {
    const std::string name = settings::MealName(settings, page, settings::MealNameUse::MenuWindow);
    suiPageControl1->setTabText(page - 1, ToQString("  " + name + "  "));
    // TEXT_A is shown also when no alternative is offered.
    const int offered = settings::AlternativesOffered(settings, page);
    // Grid column alt holds TEXT_A..TEXT_D by index. With two alternatives offered, TEXT_B stays
    // visible and TEXT_C and TEXT_D are hidden.
    for (int alt = 2; alt <= 4; ++alt) DBGrid[page - 1]->SetColumnVisible(alt, offered >= alt);
    // With pocetJidel_ = 2, only the first two tabs are visible.
    suiPageControl1->setTabVisible(page - 1, page <= pocetJidel_);
  }
  DbfSv.Open();
  // The holidays are copied and SVATKY.DBF is closed at once; RowColour works from this copy until
  // the next show.
  holidays_ = MenuHolidays::Read(DbfSv);
  DbfSv.Close();
  DbfJNicek.Open();
  DbfJNicek.First();
  // Each grid model is resynchronised after the table is opened and positioned on its first row.
  for (DbGrid* grid : DBGrid) grid->Model().Sync();
  suiButton2->setVisible(CommandLine::DesignerMode());
}

// Maps the page-1 row to its table bookmark and reads DATUM there. A bookmark of 0 or less, or an
// empty date, paints the row plain.
MenuDayColour TFjidelnicek::RowColour(int row) {
  const TBookmark bookmark = DBGrid[0]->Model().BookmarkOf(row);
  TDateTime day;
  bool dated = false;
  if (bookmark > 0)
    DbfJNicek.ReadAt(bookmark, [&] {
      const TField& datum = DbfJNicek.FieldByName("DATUM");
      if (!datum.IsNull()) {
        day = datum.AsDateTime();
        dated = true;
      }
    });
  return dated ? DayColour(day, jidlaVikend_, holidays_) : MenuDayColour::Plain;
}

// When the grid editor cannot commit its text, nothing is posted; otherwise CheckBrowseMode ends a
// pending edit of the current row.
void TFjidelnicek::PostEdits() {
  if (!DBGrid[0]->CommitEditor()) return;
  if (DbfJNicek.Active()) RunDataAction([this] { DbfJNicek.CheckBrowseMode(); });
}

void TFjidelnicek::suiButton1Click() {
  const int answer = Messages().Show(kCaption, Utf8ToCp1250("Opravdu založit nový týden?\nTato akce je nevratná!"),
                                     MessageIcon::Warning, {"Ano", Utf8ToCp1250("Zpět")});
  // Only "Ano" goes on: a box closed by its frame is no consent to dropping a week.
  if (answer != 1) return;
  // The pending edit is posted before the week is rolled on, so typed text is already in the table
  // when AddMenuWeek runs.
  PostEdits();
  rollingWeek_ = true;
  RunDataAction([this] { AddMenuWeek(DbfJNicek, pocetJidel_, Today()); });
  rollingWeek_ = false;
  // The models are resynchronised because AddMenuWeek changed the rows behind them.
  for (DbGrid* grid : DBGrid) grid->Model().Sync();
}

void TFjidelnicek::suiButton2Click() {
  // The script is written only for a Valid key; the other statuses end with their message.
  switch (SchoolKey::Check(organisationNumber_)) {
    case SchoolKeyStatus::Off:
      ShowError(Utf8ToCp1250("Škola nemá vyplněné IČO."), kCaption);
      return;
    case SchoolKeyStatus::Invalid:
      ShowError(InvalidSchoolKeyMessage(organisationNumber_), kCaption);
      return;
    case SchoolKeyStatus::Valid:
      break;
  }
  if (!WriteMenuScript(kMenuScriptFile, *SchoolKey::From(organisationNumber_), pocetJidel_)) {
    ShowError(Utf8ToCp1250("Soubor ") + kMenuScriptFile + Utf8ToCp1250(" nelze zapsat."), kCaption);
    return;
  }
  ShowInfo("hotovo", kCaption);
}

void TFjidelnicek::suiButton3Click() { done(0); }

void TFjidelnicek::done(int result) {
  // Captured before QDialog::done hides the window, so FormClose runs only when a shown window
  // closes.
  const bool wasShown = isVisible();
  QDialog::done(result);
  if (wasShown) FormClose();
}

void TFjidelnicek::FormClose() {
  // A text still being typed is kept.
  PostEdits();
  DbfJNicek.Close();
}

}  // namespace jidelna

/*
 * Edits the holiday table through a grid and a navigator, both bound to DbfSv, with the navigator
 * limited to insert, delete, post and cancel. Construction configures SVATKY.DBF and JIDLO.DBF for
 * exclusive use, installs the row check that runs before every post, builds the widgets, and then
 * sorts and opens the table. Every close goes through done: it first stores the pending row, then
 * hides the dialog and lets FormClose close the table. "Kontrola dne" works on the day and month
 * of the current row and shows its progress in the bar under the buttons.
 */
#include "app/masterdata/tfsvatky.h"

#include <QHBoxLayout>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/masterdata/holidays.h"
#include "app/settings/table_setup.h"
#include "app/main_window/tform1.h"
#include "platform/codec.h"
#include "platform/codec_qt.h"
#include "platform/messages.h"
#include "platform/qt/bar_progress.h"
#include "platform/data_controls/db_action.h"
#include "platform/data_controls/db_grid.h"
#include "platform/data_controls/db_navigator.h"
#include "platform/qt/fit.h"
#include "platform/qt/push_button.h"

namespace jidelna {

namespace {

// The title as CP1250 text. It serves as the window title and as the title of every message this
// window shows.
std::string Caption() { return Utf8ToCp1250("Svátky"); }

}  // namespace

// Form1 must already exist, because the connection, the in-memory table and the query all come
// from it.
TFsvatky::TFsvatky(QWidget* owner)
    : TFsvatky(Form1->DsDatabase1(), Form1->SQLMemTable1(), Form1->SQLMemQuery1(), owner) {}

TFsvatky::TFsvatky(TDsDatabase& database, SqlMemTable& scratch, SqlMemQuery& query, QWidget* owner)
    : QDialog(owner), scratch_(scratch), query_(query) {
  ConfigureExclusive(DbfSv, "DbfSv", database, "SVATKY.DBF");
  ConfigureExclusive(DbfJ, "DbfJ", database, "JIDLO.DBF");
  // A holiday that does not exist in any year is never stored; the cursor goes to the field to correct.
  DbfSv.BeforePost = [](TDataSet& svatky) {
    if (std::string problem = HolidayRowProblem(svatky); !problem.empty()) {
      ShowError(problem, Caption());
      svatky.FieldByName(HolidayRowWrongField(svatky)).FocusControl();
      throw EAbort();
    }
  };
  Build();
  FormCreate();
}

TFsvatky::~TFsvatky() = default;

void TFsvatky::Build() {
  setObjectName("Fsvatky");
  setWindowTitle(ToQString(Caption()));
  DBGrid1 = new DbGrid(this);
  DBGrid1->setObjectName("DBGrid1");
  DBGrid1->SetDataSet(&DbfSv);
  suiDBNavigator1 = new DbNavigator(this);
  suiDBNavigator1->setObjectName("suiDBNavigator1");
  suiDBNavigator1->SetDataSet(&DbfSv);
  suiDBNavigator1->SetVisibleButtons(
      {DbNavigator::nbInsert, DbNavigator::nbDelete, DbNavigator::nbPost, DbNavigator::nbCancel});
  // The ASCII caption goes straight to ToQString. "Zpět" has a non-ASCII letter, so it is
  // converted to CP1250 first, the encoding ToQString is given throughout this file.
  suiButton1 = CreateButton(this, "suiButton1", ToQString("Kontrola dne"));
  connect(suiButton1, &QPushButton::clicked, this, &TFsvatky::suiButton1Click);
  suiButton2 = CreateButton(this, "suiButton2", ToQString(Utf8ToCp1250("Zpět")));
  connect(suiButton2, &QPushButton::clicked, this, &TFsvatky::suiButton2Click);
  suiProgressBar1 = CreateHiddenProgressBar(this, "suiProgressBar1");

  auto* buttons = new QHBoxLayout;
  buttons->addWidget(suiButton1);
  buttons->addWidget(suiButton2);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(DBGrid1);
  layout->addWidget(suiDBNavigator1);
  layout->addLayout(buttons);
  layout->addWidget(suiProgressBar1);
}

// Runs once, from the constructor. SortHolidays runs before DbfSv is opened here, and the grid
// model is synced only after Open, so the grid shows the sorted rows.
void TFsvatky::FormCreate() {
  // The design size is 235 × 535.
  FitWindow(*this, QSize(235, 535));
  SortHolidays(DbfSv, scratch_, query_);
  DbfSv.Open();
  DBGrid1->Model().Sync();
}

void TFsvatky::done(int result) {
  // A holiday that cannot be stored keeps the window open, so nothing typed is lost.
  if (isVisible() && DbfSv.Active() && !RunDataAction([this] { DbfSv.CheckBrowseMode(); })) return;
  // Read before QDialog::done hides the dialog, so FormClose runs once, and only for a dialog that
  // was shown.
  const bool wasShown = isVisible();
  QDialog::done(result);
  if (wasShown) FormClose();
}

void TFsvatky::FormClose() {
  // A holiday typed but not yet posted is stored, if it can be.
  if (DbfSv.Active()) RunDataAction([this] { DbfSv.CheckBrowseMode(); });
  // The table is closed even when RunDataAction reports that the pending row could not be stored.
  DbfSv.Close();
}

// Posting first makes DEN and MESIC the stored values of the current row. A refused post ends
// here, and nothing is cleared.
void TFsvatky::suiButton1Click() {
  if (!RunDataAction([this] { DbfSv.CheckBrowseMode(); })) return;
  if (DbfSv.IsEmpty()) {
    ShowError(Utf8ToCp1250("V seznamu není žádný svátek."), Caption());
    return;
  }
  const int day = DbfSv.FieldByName("DEN").AsInteger();
  const int month = DbfSv.FieldByName("MESIC").AsInteger();
  // A row stored by an older program may hold a day that has no field; nothing is touched then.
  if (std::string problem = HolidayProblem(day, month); !problem.empty()) {
    ShowError(problem, Caption());
    return;
  }
  // Ties progress reporting to the bar for as long as the clearing runs in RunDataAction.
  BarProgress progress(*suiProgressBar1);
  RunDataAction([&] { ClearHolidayFromOrders(DbfJ, day, month, progress); });
}

// Closes with result 0 through done, so the same storing check applies as for any other close.
void TFsvatky::suiButton2Click() { done(0); }

}  // namespace jidelna

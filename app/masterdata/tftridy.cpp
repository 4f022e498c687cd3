/*
 * Shows the class and price list and runs the class pickers. One instance lives in Ftridy and is
 * created on first use. Tag chooses the behaviour: in kPlain and kEditor the dialog opens the
 * table, stores pending rows and closes the table itself. In the picker modes, PickerSession opens
 * the table read-only before the modal show, and its destructor restores the plain state. The pick
 * functions read the current or selected rows after the modal show returns but before the session
 * ends, so the table is still open.
 */
#include "app/masterdata/tftridy.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/masterdata/class_list.h"
#include "app/settings/settings.h"
#include "app/settings/table_setup.h"
#include "app/main_window/tform1.h"
#include "platform/codec.h"
#include "platform/codec_qt.h"
#include "platform/messages.h"
#include "platform/data_controls/db_action.h"
#include "platform/data_controls/db_grid.h"
#include "platform/data_controls/db_navigator.h"
#include "platform/qt/fit.h"
#include "platform/qt/push_button.h"
#include "platform/sql_memtable.h"

namespace jidelna {

// Null until a list is created. The destructor resets it only when it still points at that list.
TFtridy* Ftridy = nullptr;

// Creates the list on first call with Form1 as owner. Every later call returns the same object.
TFtridy& ClassList() {
  if (!Ftridy) Ftridy = new TFtridy(Form1);
  return *Ftridy;
}

TFtridy::TFtridy(QWidget* owner)
    : TFtridy(Form1->DsDatabase1(), Form1->SQLMemTable1(), Form1->SQLMemQuery1(), Form1->pocetJidel, owner) {}

// pocetJidel_ is held by reference, so a change to the caller's meal count takes effect at the
// next show.
TFtridy::TFtridy(TDsDatabase& database, SqlMemTable& scratch, SqlMemQuery& query, const int16_t& pocetJidel,
                 QWidget* owner)
    : QDialog(owner), scratch_(scratch), query_(query), pocetJidel_(pocetJidel) {
  ConfigureExclusive(DbfTr, "DbfTr", database, "CENY.DBF");
  // A row without its class code is never stored.
  DbfTr.BeforePost = [](TDataSet& ceny) {
    if (std::string problem = ClassRowProblem(ceny); !problem.empty()) {
      ShowError(problem, Utf8ToCp1250("Seznam tříd"));
      throw EAbort();
    }
  };
  Build();
}

TFtridy::~TFtridy() {
  if (Ftridy == this) Ftridy = nullptr;
}

void TFtridy::Build() {
  setObjectName("Ftridy");
  setWindowTitle(ToQString("Seznam t\xF8\xED" "d"));
  DBGrid1 = new DbGrid(this);
  DBGrid1->setObjectName("DBGrid1");
  DBGrid1->SetDataSet(&DbfTr);
  // A double click on a row acts like "OK" and closes with kResultOk.
  connect(DBGrid1, &QAbstractItemView::doubleClicked, this, &TFtridy::suitempDBGrid1DblClick);
  suiDBNavigator1 = new DbNavigator(this);
  suiDBNavigator1->setObjectName("suiDBNavigator1");
  suiDBNavigator1->SetDataSet(&DbfTr);
  suiDBNavigator1->SetVisibleButtons(
      {DbNavigator::nbInsert, DbNavigator::nbDelete, DbNavigator::nbEdit, DbNavigator::nbPost, DbNavigator::nbCancel});
  suiButton1 = CreateButton(this, "suiButton1", "OK");
  connect(suiButton1, &QPushButton::clicked, this, &TFtridy::suiButton1Click);

  auto* bottom = new QHBoxLayout;
  bottom->addWidget(suiDBNavigator1);
  bottom->addStretch();
  bottom->addWidget(suiButton1);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(DBGrid1);
  layout->addLayout(bottom);
  // First fit, with the width for one meal. FormShow fits again for the current meal count.
  FitWindow(*this, QSize(ClassListWidth(1), 400));
}

void TFtridy::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // FormShow opens the table and reads the settings, so it runs inside RunDataAction.
  RunDataAction([this] { FormShow(); });
}

void TFtridy::FormShow() {
  IniFile settings = OpenSettings();
  // Columns follow the meal count both ways: a count raised by a school-year choice shows its prices.
  DBGrid1->SetColumns(ClassListColumns(settings, pocetJidel_));
  // Only the editing modes open the table here. In the picker modes, PickerSession has already
  // opened it read-only before the show.
  if (Tag == kPlain || Tag == kEditor) DbfTr.Open();
  DBGrid1->Model().Sync();
  // Fitted once the rows are in the grid: it asks for the room of every column and row they fill.
  FitWindow(*this, QSize(ClassListWidth(pocetJidel_), height()));
  DBGrid1->setFocus();
}

void TFtridy::suiButton1Click() { done(kResultOk); }

void TFtridy::suitempDBGrid1DblClick() { suiButton1Click(); }

// Escape and the frame's close button end with kResultClosed, which lets TakeRow tell them apart
// from "OK".
void TFtridy::reject() { done(kResultClosed); }

void TFtridy::done(int result) {
  // A row that cannot be stored keeps the list open, so nothing typed is lost.
  const bool editing = Tag == kPlain || Tag == kEditor;
  // Only the editing modes post a pending row. The picker modes open the table read-only, so they
  // close without this check.
  if (isVisible() && editing && DbfTr.Active() && !RunDataAction([this] { DbfTr.CheckBrowseMode(); })) return;
  const bool wasShown = isVisible();
  QDialog::done(result);
  if (wasShown) FormClose();
}

void TFtridy::FormClose() {
  // The plain list stores the pending row and closes the table.
  if (Tag == kPlain) {
    RunDataAction([this] {
      if (DbfTr.Active()) DbfTr.CheckBrowseMode();
    });
    DbfTr.Close();
  } else if (Tag == kEditor) {
    if (DbfTr.Active()) RunDataAction([this] { DbfTr.CheckBrowseMode(); });
    RunDataAction([this] { SortClassList(DbfTr, scratch_, query_); });
    DbfTr.Close();
  }
  // The pickers' callers read the table and close it themselves.
}

namespace {

// Steps 1, 4, 6 and 7 of the picker protocol, whatever happens in between.
class PickerSession {
 public:
  // Closes the table first so that the read-only switch applies to the next Open.
  PickerSession(TFtridy& list, int tag) : list_(list) {
    list_.DbfTr.Close();
    list_.DbfTr.SetReadOnly(true);
    try {
      list_.DbfTr.Open();
    } catch (...) {
      list_.DbfTr.SetReadOnly(false);
      throw;
    }
    // Tag is set only after a successful Open, so a failed session leaves the list plain.
    list_.Tag = tag;
    if (tag == TFtridy::kMultiPick) list_.DBGrid1->SetMultiSelect(true);
  }
  // Undoes the constructor in reverse order: Tag back to kPlain, multi-select off, table closed,
  // read-only off. Callers keep the session in scope until they have read the rows.
  ~PickerSession() {
    list_.Tag = TFtridy::kPlain;
    list_.DBGrid1->SetMultiSelect(false);
    list_.DbfTr.Close();
    list_.DbfTr.SetReadOnly(false);
  }
  PickerSession(const PickerSession&) = delete;
  PickerSession& operator=(const PickerSession&) = delete;

  // Shows the picker modally; true when it was closed with "OK" or a double click.
  bool Show() { return Messages().ShowModal(list_) == TFtridy::kResultOk; }

 private:
  TFtridy& list_;
};

}  // namespace

namespace {

// The row is read after the modal show returns and while the session still holds the table open.
// An empty table returns false without calling take. With onlyConfirmed, any result other than
// kResultOk also returns false. For example, Escape gives false from PickConfirmedClass, but
// PickClass still takes the current row.
bool TakeRow(TFtridy& list, bool onlyConfirmed, const std::function<void(TDsDbfTable& picked)>& take) {
  PickerSession session(list, TFtridy::kSinglePick);
  const bool confirmed = session.Show();
  if ((onlyConfirmed && !confirmed) || list.DbfTr.IsEmpty()) return false;
  take(list.DbfTr);
  return true;
}

}  // namespace

bool PickClass(TFtridy& list, const std::function<void(TDsDbfTable& picked)>& take) {
  return TakeRow(list, false, take);
}

bool PickConfirmedClass(TFtridy& list, const std::function<void(TDsDbfTable& picked)>& take) {
  return TakeRow(list, true, take);
}

std::string PickOneClass(TFtridy& list) {
  std::string picked;
  // picked stays empty when PickClass returns false. Otherwise it holds TRIDA as the field returns
  // it.
  PickClass(list, [&](TDsDbfTable& row) { picked = row.FieldByName("TRIDA").AsString(); });
  return picked;
}

std::string PickClasses(TFtridy& list) {
  PickerSession session(list, TFtridy::kMultiPick);
  // The modal result is ignored: the selection counts however the picker was closed.
  session.Show();
  // Runs before the session's destructor turns multi-select off and closes the table, so both the
  // selection and the rows are still there.
  return JoinPickedClasses(list.DbfTr, [&](TBookmark bookmark) { return list.DBGrid1->IsSelected(bookmark); });
}

}  // namespace jidelna

/*
 * Shows a dataset's records as a table and keeps the table and the dataset's cursor in step.
 * DbGridModel reads every record's cells into rows keyed by bookmark. As an observer of the
 * dataset it either reloads everything or refreshes only the cursor's row. DbGrid, a QTableView,
 * moves the cursor when the current cell changes row, and follows the cursor when the dataset
 * moves. Typed cells reach the field through setData and NumberInput::Write; a refusal is recorded
 * so that CommitEditor can stop a post by way of UpdateRecord. While a record is in edit or insert
 * mode the full reload waits, and a new record shows as an extra last row with bookmark 0.
 */
#include "platform/data_controls/db_grid.h"

#include <QApplication>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLineEdit>
#include <QRegularExpressionValidator>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QTimer>
#include <algorithm>
#include <climits>
#include <utility>

#include "dbf/dataset/fields.h"
#include "platform/codec_qt.h"
#include "platform/data_controls/db_action.h"
#include "platform/data_controls/db_edits.h"
#include "platform/qt/fit.h"

namespace jidelna {

namespace {

// Row marks of the indicator column: current record, record in edit, record being inserted.
const char* const kCurrentMark = "\xBB";  // »
const char* const kEditMark = "I";
const char* const kInsertMark = "*";
// The least width of the vertical header; the constructor widens it when a mark's text needs more.
constexpr int kMarkColumnWidth = 14;

}  // namespace

// ---- DbGridModel

DbGridModel::DbGridModel(QObject* parent) : QAbstractTableModel(parent) {}

// Detaches the model so the dataset stops notifying it.
DbGridModel::~DbGridModel() {
  if (dataSet_) dataSet_->RemoveObserver(this);
}

// Setting the same dataset does nothing. Otherwise observation moves to the new dataset and
// pending_ is set so that Reload gets past its first check and reads at once.
void DbGridModel::SetDataSet(TDataSet* dataSet) {
  if (dataSet_ == dataSet) return;
  if (dataSet_) dataSet_->RemoveObserver(this);
  dataSet_ = dataSet;
  if (dataSet_) dataSet_->AddObserver(this);
  pending_ = true;
  Reload();
}

// An empty list means automatic columns: one per field of the dataset, rebuilt on every reload.
// The reset empties the view before Reload fills it again.
void DbGridModel::SetColumns(std::vector<DbGridColumn> columns) {
  beginResetModel();
  autoColumns_ = columns.empty();
  columns_ = std::move(columns);
  endResetModel();
  pending_ = true;
  Reload();
}

// An index out of range is ignored. Only the header is announced, because the cells do not depend
// on the title.
void DbGridModel::SetColumnTitle(int column, const std::string& title) {
  if (column < 0 || column >= static_cast<int>(columns_.size())) return;
  columns_[column].title = title;
  emit headerDataChanged(Qt::Horizontal, column, column);
}

// Automatic columns have empty titles, so the header shows the field name. The list is empty while
// there is no dataset or it is closed.
std::vector<DbGridColumn> DbGridModel::EffectiveColumns() const {
  if (!autoColumns_) return columns_;
  std::vector<DbGridColumn> all;
  if (dataSet_ && dataSet_->Active())
    for (int i = 0; i < dataSet_->FieldCount(); ++i) {
      DbGridColumn column;
      column.field = dataSet_->Fields(i).FieldName();
      all.push_back(column);
    }
  return all;
}

bool DbGridModel::Inserting() const { return dataSet_ && dataSet_->State() == dsInsert; }

bool DbGridModel::Editable() const { return editing_ && dataSet_ && dataSet_->Active() && dataSet_->CanModify(); }

// The caller makes sure dataSet_ is set. A column whose field is missing gives empty text, and a
// field whose AsString throws shows "?", so one bad field does not stop the row. The cells come in
// columns_ order.
std::vector<std::string> DbGridModel::ReadCells() const {
  std::vector<std::string> cells;
  cells.reserve(columns_.size());
  for (const DbGridColumn& column : columns_) {
    std::string text;
    try {
      if (TField* field = dataSet_->FindField(column.field)) text = field->AsString();
    } catch (const std::exception&) {
      text = "?";
    }
    cells.push_back(std::move(text));
  }
  return cells;
}

// Coalesces notifications: however many arrive in one turn of the event loop, only one Reload runs
// from the zero timer after the current handler returns. pending_ stays set, so a Sync before the
// timer fires does the read too.
void DbGridModel::ScheduleReload() {
  pending_ = true;
  if (scheduled_) return;
  scheduled_ = true;
  QTimer::singleShot(0, this, [this] {
    scheduled_ = false;
    Reload();
  });
}

// Reads now, but only if a reload is pending.
void DbGridModel::Sync() { Reload(); }

void DbGridModel::Reload() {
  // reading_ blocks reentry, because the cursor moves below send notifications back to this model.
  if (!pending_ || reading_) return;
  if (dataSet_ && dataSet_->ControlsDisabled()) return;  // EnableControls announces the change again
  if (dataSet_ && (dataSet_->State() == dsEdit || dataSet_->State() == dsInsert)) {
    // Moving would post the record; its own row is kept up to date until it is posted or cancelled.
    RefreshCurrentRow();
    return;
  }
  // While a record is in edit or insert mode the early return above keeps pending_ set, so the
  // full read happens on the first Reload after that mode ends.
  pending_ = false;
  reading_ = true;
  beginResetModel();
  // Automatic columns are rebuilt inside the reset, so the column count and the rows change
  // together.
  if (autoColumns_) columns_ = EffectiveColumns();
  rows_.clear();
  insertRow_ = false;
  if (dataSet_ && dataSet_->Active() && !dataSet_->IsEmpty()) {
    try {
      const TBookmark here = dataSet_->GetBookmark();
      const bool atEof = dataSet_->Eof();
      const bool atBof = dataSet_->Bof();
      // Moves back as far as the cursor can go, to the first record. The loop then stores each
      // record's bookmark and cells, and ends when a step forward moves nothing.
      dataSet_->MoveBy(INT_MIN + 1);
      for (;;) {
        rows_.push_back({dataSet_->GetBookmark(), ReadCells()});
        if (dataSet_->MoveBy(1) == 0) break;
      }
      // Back where the cursor stood, including past either end.
      dataSet_->GotoBookmark(here);
      // When both Eof and Bof were set (for example with one record), only the forward step is
      // made.
      if (atEof) dataSet_->MoveBy(1);
      if (atBof && !atEof) dataSet_->MoveBy(-1);
    } catch (const std::exception&) {
      // A record that cannot be read ends the list there.
    }
  }
  endResetModel();
  reading_ = false;
  // A reset leaves the view with no current index; this lets DbGrid put it back on the cursor's
  // row.
  emit currentRowChanged(CurrentRow());
}

void DbGridModel::RefreshCurrentRow() {
  if (!dataSet_ || !dataSet_->Active()) return;
  if (Inserting()) {
    if (!insertRow_) {
      const int row = static_cast<int>(rows_.size());
      beginInsertRows(QModelIndex(), row, row);
      // Bookmark 0 marks the insert row: RowOf and SelectedBookmarks never match it, because both
      // accept only bookmarks above 0.
      rows_.push_back({0, ReadCells()});
      insertRow_ = true;
      endInsertRows();
    } else {
      rows_.back().cells = ReadCells();
    }
    const int row = static_cast<int>(rows_.size()) - 1;
    emit dataChanged(index(row, 0), index(row, columnCount() - 1));
    emit currentRowChanged(row);
    return;
  }
  // A cursor on a record that was not read at the last reload has no row, and nothing changes.
  const int row = RowOf(dataSet_->GetBookmark());
  if (row < 0) return;
  std::vector<std::string> cells = ReadCells();
  // Unchanged cells are not announced: the view would put the field's value back into an open editor.
  if (cells == rows_[row].cells) return;
  rows_[row].cells = std::move(cells);
  emit dataChanged(index(row, 0), index(row, columnCount() - 1));
}

// A linear search. The insert row is left out of the count, so a bookmark can never be found at
// its position.
int DbGridModel::RowOf(TBookmark bookmark) const {
  if (bookmark <= 0) return -1;
  const int count = static_cast<int>(rows_.size()) - (insertRow_ ? 1 : 0);
  for (int row = 0; row < count; ++row)
    if (rows_[row].bookmark == bookmark) return row;
  return -1;
}

TBookmark DbGridModel::BookmarkOf(int row) const {
  if (row < 0 || row >= static_cast<int>(rows_.size())) return 0;
  return rows_[row].bookmark;
}

// -1 while the dataset is closed, or while inserting before the insert row has been added.
int DbGridModel::CurrentRow() const {
  if (!dataSet_ || !dataSet_->Active()) return -1;
  if (Inserting()) return insertRow_ ? static_cast<int>(rows_.size()) - 1 : -1;
  return RowOf(dataSet_->GetBookmark());
}

bool DbGridModel::MoveTo(int row) {
  if (!dataSet_ || !dataSet_->Active() || row < 0 || row >= static_cast<int>(rows_.size())) return false;
  // The insert row is reached only while the insert is still going on, and the cursor is not
  // touched.
  if (insertRow_ && row == static_cast<int>(rows_.size()) - 1) return Inserting();
  const TBookmark target = rows_[row].bookmark;
  const TDataSetState state = dataSet_->State();
  // While inserting, the bookmark comparison is skipped, so the move always runs and leaves insert
  // mode first. Outside insert mode, a row that is already the cursor's needs no move.
  if (state != dsInsert && dataSet_->GetBookmark() == target) return true;
  return RunDataAction([&] {
    dataSet_->CheckBrowseMode();
    dataSet_->GotoBookmark(target);
  });
}

// A row or column out of range gives empty text.
std::string DbGridModel::CellText(int row, int column) const {
  if (row < 0 || row >= static_cast<int>(rows_.size()) || column < 0 ||
      column >= static_cast<int>(rows_[row].cells.size()))
    return {};
  return rows_[row].cells[column];
}

int DbGridModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

int DbGridModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(columns_.size());
}

QVariant DbGridModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid()) return {};
  // The edit role gives the same cached text, so an editor opens with what the row shows.
  if (role == Qt::DisplayRole || role == Qt::EditRole) return ToQString(CellText(index.row(), index.column()));
  if (role == Qt::TextAlignmentRole && dataSet_ && dataSet_->Active()) {
    TField* field = dataSet_->FindField(columns_[index.column()].field);
    if (field && IsNumericField(field->DataType())) return QVariant(Qt::AlignRight | Qt::AlignVCenter);
  }
  return {};
}

QVariant DbGridModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation == Qt::Horizontal) {
    if (section < 0 || section >= static_cast<int>(columns_.size())) return {};
    const DbGridColumn& column = columns_[section];
    if (role == Qt::DisplayRole) return ToQString(column.title.empty() ? column.field : column.title);
    if (role == Qt::TextAlignmentRole) return QVariant(column.titleAlignment);
    return {};
  }
  if (role != Qt::DisplayRole) return {};
  // A mark is drawn only on the cursor's row, and which mark depends on the dataset's state.
  // Reaching the state check needs a current row, and that needs an active dataset.
  if (section != CurrentRow()) return QString();
  const TDataSetState state = dataSet_->State();
  return ToQString(state == dsInsert ? kInsertMark : state == dsEdit ? kEditMark : kCurrentMark);
}

Qt::ItemFlags DbGridModel::flags(const QModelIndex& index) const {
  if (!index.isValid()) return Qt::NoItemFlags;
  Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
  if (Editable()) flags |= Qt::ItemIsEditable;
  return flags;
}

// The row must become the cursor's first. If that fails, or the write is refused, refused_ is set
// for DbGrid::CommitEditor to read through TakeRefusal.
bool DbGridModel::setData(const QModelIndex& index, const QVariant& value, int role) {
  if (!index.isValid() || role != Qt::EditRole || !Editable()) return false;
  if (!MoveTo(index.row())) {
    refused_ = true;
    return false;
  }
  TField* field = dataSet_->FindField(columns_[index.column()].field);
  if (!field) return false;
  const std::string text = FromQString(value.toString());
  // Leaving a cell whose text is unchanged writes nothing, so the record does not go into edit
  // mode.
  if (dataSet_->State() == dsBrowse && field->AsString() == text) return true;  // nothing typed
  const DbGridColumn& column = columns_[index.column()];
  // The caption named in a refusal message is the column title, or the field name when there is no
  // title.
  const std::string caption = column.title.empty() ? column.field : column.title;
  const bool written = RunDataAction([&] {
    if (dataSet_->State() == dsBrowse) dataSet_->Edit();
    NumberInput::Of(*field, dataSet_).Write(*field, text, caption);
  });
  if (!written) refused_ = true;
  return written;
}

// The first keystroke in a cell editor puts the record into edit mode, so the row mark changes
// while the user types. If the record is already in edit or insert mode, nothing happens.
void DbGridModel::CellTyped(int row) {
  if (!Editable() || dataSet_->State() == dsEdit || dataSet_->State() == dsInsert) return;
  if (MoveTo(row)) RunDataAction([&] { dataSet_->Edit(); });
}

// The open cell editor is written before the record is posted, so a value still being typed is not
// lost.
void DbGridModel::UpdateRecord(TDataSet&) {
  // The refusal has been said; the post does not happen and the record stays in edit mode.
  if (commitEditor_ && !commitEditor_()) throw EAbort();
}

// Every column that shows the field is announced. DbGrid acts on the last one, through its timer.
void DbGridModel::FocusField(TDataSet&, const TField& field) {
  for (int column = 0; column < static_cast<int>(columns_.size()); ++column)
    if (dataSet_->FindField(columns_[column].field) == &field) emit fieldFocused(column);
}

// Gives a plain text NumberInput when the column is out of range or has no field, so the delegate
// sets no validator.
NumberInput DbGridModel::InputOf(int column) const {
  if (!dataSet_ || !dataSet_->Active() || column < 0 || column >= static_cast<int>(columns_.size())) return {};
  const TField* field = dataSet_->FindField(columns_[column].field);
  return field ? NumberInput::Of(*field, dataSet_) : NumberInput{};
}

// While inserting, only the new row is refreshed. Otherwise the reload waits for the next turn of
// the event loop.
void DbGridModel::DataSetChanged(TDataSet&) {
  if (reading_) return;
  if (Inserting()) {
    RefreshCurrentRow();
    return;
  }
  ScheduleReload();
}

// A cursor on a known row only moves the mark, and the whole header is repainted because the
// mark's row changed. An unknown row means the rows are stale, so a reload is scheduled.
void DbGridModel::DataSetScrolled(TDataSet&) {
  if (reading_) return;
  const int row = CurrentRow();
  if (row >= 0) {
    emit currentRowChanged(row);
    emit headerDataChanged(Qt::Vertical, 0, rowCount() - 1);
  } else {
    ScheduleReload();
  }
}

void DbGridModel::RecordChanged(TDataSet&, const TField*) {
  if (!reading_) RefreshCurrentRow();
}

// The marks depend on the state, so every row's header is repainted. A closed dataset schedules a
// reload that empties the table.
void DbGridModel::StateChanged(TDataSet&) {
  if (reading_) return;
  if (Inserting()) RefreshCurrentRow();
  if (rowCount() > 0) emit headerDataChanged(Qt::Vertical, 0, rowCount() - 1);
  if (dataSet_ && !dataSet_->Active()) ScheduleReload();
}

// Drops the pointer without detaching from the dataset, so the destructor does not touch it later.
// Columns that were given explicitly are kept; automatic ones go.
void DbGridModel::DataSetDestroyed(TDataSet&) {
  beginResetModel();
  dataSet_ = nullptr;
  rows_.clear();
  insertRow_ = false;
  if (autoColumns_) columns_.clear();
  endResetModel();
}

// ---- DbGrid

namespace {

// A cell of a number field takes only what a number field takes while it is typed.
class CellDelegate : public QStyledItemDelegate {
 public:
  CellDelegate(DbGridModel& model, QObject* parent) : QStyledItemDelegate(parent), model_(model) {}

  // Number columns get a validator built from their Pattern; text columns get none.
  QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    QWidget* editor = QStyledItemDelegate::createEditor(parent, option, index);
    auto* line = qobject_cast<QLineEdit*>(editor);
    if (!line) return editor;
    const QString pattern = model_.InputOf(index.column()).Pattern();
    if (!pattern.isEmpty()) line->setValidator(new QRegularExpressionValidator(QRegularExpression(pattern), line));
    const int row = index.row();
    // textEdited fires only on typing, not on setText. The row is captured when the editor is
    // created.
    connect(line, &QLineEdit::textEdited, line, [model = &model_, row] { model->CellTyped(row); });
    return editor;
  }

 private:
  DbGridModel& model_;
};

}  // namespace

DbGrid::DbGrid(QWidget* parent) : QTableView(parent), model_(new DbGridModel(this)) {
  setModel(model_);
  setItemDelegate(new CellDelegate(*model_, this));
  setSelectionMode(QAbstractItemView::SingleSelection);
  setSelectionBehavior(QAbstractItemView::SelectItems);
  // Double clicks are not an edit trigger. Keys, the edit key and a click on the selected cell
  // are.
  setEditTriggers(QAbstractItemView::AnyKeyPressed | QAbstractItemView::EditKeyPressed |
                  QAbstractItemView::SelectedClicked);
  setTabKeyNavigation(true);
  verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
  // The row marks' column: as designed, or as wide as the widest mark needs.
  int marks = kMarkColumnWidth;
  for (const char* mark : {kCurrentMark, kEditMark, kInsertMark})
    marks = std::max(marks, HeaderTextWidth(*verticalHeader(), ToQString(mark)));
  verticalHeader()->setFixedWidth(marks);
  // The model calls this from UpdateRecord before a post, so a refused cell stops the post.
  model_->SetEditorCommit([this] { return CommitEditor(); });
  connect(model_, &DbGridModel::currentRowChanged, this, &DbGrid::FollowDataSet);
  // Said while the post that refuses the field runs, maybe inside the view's own move to another cell:
  // the cursor goes there once that move is over.
  connect(model_, &DbGridModel::fieldFocused, this, [this](int column) {
    // column_ is set at once, so a FollowDataSet before the timer fires also uses the field's
    // column.
    column_ = column;
    QTimer::singleShot(0, this, [this, column] { FocusColumn(column); });
  });
  // A reset drops the view's selection; the picked records come back by bookmark.
  connect(model_, &QAbstractItemModel::modelAboutToBeReset, this, [this] {
    // Bookmarks are stored because row numbers can change across the reload.
    const std::vector<TBookmark> picked = SelectedBookmarks();
    keptSelection_ = std::set<TBookmark>(picked.begin(), picked.end());
  });
  connect(model_, &QAbstractItemModel::modelReset, this, [this] {
    // Bookmarks that are no longer in the table are skipped by SelectBookmark.
    for (TBookmark bookmark : keptSelection_) SelectBookmark(bookmark, true);
    keptSelection_.clear();
    FitColumnsToText();
  });
  connect(model_, &QAbstractItemModel::rowsInserted, this, &DbGrid::FitColumnsToText);
  connect(model_, &QAbstractItemModel::dataChanged, this, &DbGrid::FitColumnsToText);
  connect(model_, &QAbstractItemModel::headerDataChanged, this, [this](Qt::Orientation orientation) {
    if (orientation == Qt::Horizontal) FitColumnsToText();
  });
}

// The model is a child of the grid and outlives this destructor body. Clearing the callback keeps
// a post during the model's remaining life from calling into the grid.
DbGrid::~DbGrid() { model_->SetEditorCommit(nullptr); }

// Designed widths are kept by column index. Hiding needs the columns to exist, so it comes after
// the model has them.
void DbGrid::SetColumns(std::vector<DbGridColumn> columns) {
  designedWidths_.clear();
  for (const DbGridColumn& column : columns) designedWidths_.push_back(column.width);
  model_->SetColumns(columns);
  for (int c = 0; c < static_cast<int>(columns.size()); ++c) setColumnHidden(c, !columns[c].visible);
  FitColumnsToText();
}

// Each visible column gets the larger of its designed width and the width of its text: designed 60
// and text 85 gives 85. Automatic columns have no designed width and take DbGridColumn's default.
// Hidden columns are left alone.
void DbGrid::FitColumnsToText() {
  for (int c = 0; c < model_->columnCount(); ++c) {
    const int designed = c < static_cast<int>(designedWidths_.size()) ? designedWidths_[c] : DbGridColumn{}.width;
    const int width = std::max(designed, ColumnTextWidth(*this, c));
    if (columnWidth(c) != width && !isColumnHidden(c)) setColumnWidth(c, width);
  }
  updateGeometry();
}

// Asks for the full width of all columns, headers and frame. The height is capped at half the
// screen's room, and a scrollbar is added where the content overflows: with a room height of 1000
// and rows 700 tall, 500 are shown and the width grows by the vertical scrollbar.
QSize DbGrid::sizeHint() const {
  const QRect room = ScreenRoom(*this);
  const int frame = 2 * frameWidth();
  const int rows = verticalHeader()->length();
  const int tallest = room.height() / 2;
  int width = frame + verticalHeader()->width() + horizontalHeader()->length();
  if (rows > tallest) width += verticalScrollBar()->sizeHint().width();
  int height = frame + horizontalHeader()->sizeHint().height() + std::min(rows, tallest);
  if (width > room.width()) height += horizontalScrollBar()->sizeHint().height();
  return QSize(width, height).boundedTo(room.size());
}

// Returns true when no editor is open or a commit is already running; setData can lead back here
// through the dataset's UpdateRecord. The first TakeRefusal clears an old flag, so the second one
// reports only this commit. A refused editor stays open.
bool DbGrid::CommitEditor() {
  const QModelIndex index = currentIndex();
  QWidget* editor = index.isValid() ? indexWidget(index) : nullptr;
  if (!editor || committing_) return true;
  committing_ = true;
  model_->TakeRefusal();
  commitData(editor);
  committing_ = false;
  if (model_->TakeRefusal()) return false;
  closeEditor(editor, QAbstractItemDelegate::NoHint);
  return true;
}

void DbGrid::SetColumnVisible(int column, bool visible) { setColumnHidden(column, !visible); }

// Multi-selection picks whole rows with extended selection. Any earlier selection is cleared
// either way.
void DbGrid::SetMultiSelect(bool on) {
  multiSelect_ = on;
  clearSelection();
  setSelectionBehavior(on ? QAbstractItemView::SelectRows : QAbstractItemView::SelectItems);
  setSelectionMode(on ? QAbstractItemView::ExtendedSelection : QAbstractItemView::SingleSelection);
}

// selectedIndexes gives one index per cell, so the set keeps one entry per row. The insert row,
// with bookmark 0, is left out.
std::vector<TBookmark> DbGrid::SelectedBookmarks() {
  std::set<int> rows;
  for (const QModelIndex& index : selectionModel()->selectedIndexes()) rows.insert(index.row());
  std::vector<TBookmark> bookmarks;
  for (int row : rows)
    if (TBookmark bookmark = model_->BookmarkOf(row); bookmark > 0) bookmarks.push_back(bookmark);
  return bookmarks;
}

bool DbGrid::IsSelected(TBookmark bookmark) {
  const int row = model_->RowOf(bookmark);
  return row >= 0 && selectionModel()->isRowSelected(row, QModelIndex());
}

void DbGrid::SelectBookmark(TBookmark bookmark, bool selected) {
  const int row = model_->RowOf(bookmark);
  if (row < 0) return;
  selectionModel()->select(model_->index(row, 0), (selected ? QItemSelectionModel::Select
                                                            : QItemSelectionModel::Deselect) |
                                                      QItemSelectionModel::Rows);
}

// following_ keeps currentChanged from moving the dataset back. In multi-select mode NoUpdate
// leaves the user's picked rows as they are. The column stays where the user had it.
void DbGrid::FollowDataSet(int row) {
  if (row < 0 || following_) return;
  const QModelIndex current = currentIndex();
  if (current.isValid() && current.row() == row) return;
  following_ = true;
  const int column = current.isValid() ? current.column() : column_;
  selectionModel()->setCurrentIndex(model_->index(row, column),
                                    multiSelect_ ? QItemSelectionModel::NoUpdate
                                                 : QItemSelectionModel::ClearAndSelect);
  following_ = false;
}

// Puts the current cell on the field's column in the cursor's row and focuses the grid. An index
// out of range is ignored.
void DbGrid::FocusColumn(int column) {
  const int row = model_->CurrentRow();
  if (row < 0 || column >= model_->columnCount()) return;
  const QModelIndex cell = model_->index(row, column);
  if (currentIndex() != cell) {
    following_ = true;
    selectionModel()->setCurrentIndex(cell, multiSelect_ ? QItemSelectionModel::NoUpdate
                                                         : QItemSelectionModel::ClearAndSelect);
    following_ = false;
  }
  setFocus();
}

// Only a change of row moves the dataset; moving across a row's columns does not. When the move
// fails, the view goes back on the next turn of the event loop rather than inside this handler.
void DbGrid::currentChanged(const QModelIndex& current, const QModelIndex& previous) {
  QTableView::currentChanged(current, previous);
  if (current.isValid()) column_ = current.column();
  if (following_ || !current.isValid() || (previous.isValid() && previous.row() == current.row())) return;
  if (!model_->MoveTo(current.row())) {
    // The record could not be left (a post failed): the grid stays on it.
    const int back = model_->CurrentRow();
    if (back >= 0) QTimer::singleShot(0, this, [this, back] { FollowDataSet(back); });
  }
}

void DbGrid::closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) {
  QTableView::closeEditor(editor, hint);
  // Escape in a cell editor reverts the editor and also cancels the record's edit or insert.
  if (hint != QAbstractItemDelegate::RevertModelCache) return;
  TDataSet* dataSet = model_->DataSet();
  if (dataSet && dataSet->Active() && (dataSet->State() == dsEdit || dataSet->State() == dsInsert))
    RunDataAction([&] { dataSet->Cancel(); });
}

void DbGrid::keyPressEvent(QKeyEvent* event) {
  TDataSet* dataSet = model_->DataSet();
  const bool modifiable = dataSet && dataSet->Active() && dataSet->CanModify() && model_->Editing();
  // These keys act only while no cell editor is open; inside an editor they go to the view.
  if (modifiable && state() != QAbstractItemView::EditingState) {
    if (event->key() == Qt::Key_Delete && (event->modifiers() & Qt::ControlModifier)) {
      DeleteWithConfirmation(*dataSet);
      return;
    }
    if (event->key() == Qt::Key_Insert) {
      RunDataAction([&] { dataSet->Insert(); });
      return;
    }
    if (event->key() == Qt::Key_Escape && (dataSet->State() == dsEdit || dataSet->State() == dsInsert)) {
      RunDataAction([&] { dataSet->Cancel(); });
      return;
    }
    // After a click on the current cell the view waits to see whether a double click follows, and opens no
    // editor meanwhile: a key typed then opens it at once. (An edit "because the cell became current"
    // ends the wait and, not being a trigger of this grid, opens nothing itself.)
    const QString text = event->text();
    const QModelIndex current = currentIndex();
    if (current.isValid() && !text.isEmpty() && text.at(0).isPrint()) {
      edit(current, QAbstractItemView::CurrentChanged, nullptr);
      if (edit(current, QAbstractItemView::AnyKeyPressed, event)) return;
    }
  }
  QTableView::keyPressEvent(event);
}

void DbGrid::keyboardSearch(const QString& search) {
  // In a grid that edits, what is typed goes into the cells: it never moves the grid to a row whose text
  // begins with it. A grid to pick from finds the row.
  TDataSet* dataSet = model_->DataSet();
  if (!(dataSet && dataSet->Active() && dataSet->CanModify() && model_->Editing())) QTableView::keyboardSearch(search);
}

void DbGrid::focusOutEvent(QFocusEvent* event) {
  QTableView::focusOutEvent(event);
  // A new record nothing was typed into is dropped when the grid is left.
  TDataSet* dataSet = model_->DataSet();
  QWidget* now = QApplication::focusWidget();
  // The cell editor lives inside the grid, so focus moving into it does not drop the new record.
  const bool stillHere = now && (now == this || isAncestorOf(now));
  if (!stillHere && dataSet && dataSet->Active() && dataSet->State() == dsInsert && !dataSet->Modified())
    RunDataAction([&] { dataSet->Cancel(); });
}

}  // namespace jidelna

#include "platform/data_controls/db_grid.h"

#include <QApplication>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QTimer>
#include <climits>

#include "dbf/dataset/fields.h"
#include "platform/codec_qt.h"
#include "platform/data_controls/db_action.h"

namespace jidelna {

namespace {

// Row marks of the indicator column: current record, record in edit, record being inserted.
const char* const kCurrentMark = "\xBB";  // »
const char* const kEditMark = "I";
const char* const kInsertMark = "*";

}  // namespace

// ---- DbGridModel

DbGridModel::DbGridModel(QObject* parent) : QAbstractTableModel(parent) {}

DbGridModel::~DbGridModel() {
  if (dataSet_) dataSet_->RemoveObserver(this);
}

void DbGridModel::SetDataSet(TDataSet* dataSet) {
  if (dataSet_ == dataSet) return;
  if (dataSet_) dataSet_->RemoveObserver(this);
  dataSet_ = dataSet;
  if (dataSet_) dataSet_->AddObserver(this);
  pending_ = true;
  Reload();
}

void DbGridModel::SetColumns(std::vector<DbGridColumn> columns) {
  beginResetModel();
  autoColumns_ = columns.empty();
  columns_ = std::move(columns);
  endResetModel();
  pending_ = true;
  Reload();
}

void DbGridModel::SetColumnTitle(int column, const std::string& title) {
  if (column < 0 || column >= static_cast<int>(columns_.size())) return;
  columns_[column].title = title;
  emit headerDataChanged(Qt::Horizontal, column, column);
}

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

void DbGridModel::ScheduleReload() {
  pending_ = true;
  if (scheduled_) return;
  scheduled_ = true;
  QTimer::singleShot(0, this, [this] {
    scheduled_ = false;
    Reload();
  });
}

void DbGridModel::Sync() { Reload(); }

void DbGridModel::Reload() {
  if (!pending_ || reading_) return;
  if (dataSet_ && dataSet_->ControlsDisabled()) return;  // EnableControls announces the change again
  if (dataSet_ && (dataSet_->State() == dsEdit || dataSet_->State() == dsInsert)) {
    // Moving would post the record; its own row is kept up to date until it is posted or cancelled.
    RefreshCurrentRow();
    return;
  }
  pending_ = false;
  reading_ = true;
  beginResetModel();
  if (autoColumns_) columns_ = EffectiveColumns();
  rows_.clear();
  insertRow_ = false;
  if (dataSet_ && dataSet_->Active() && !dataSet_->IsEmpty()) {
    try {
      const TBookmark here = dataSet_->GetBookmark();
      const bool atEof = dataSet_->Eof();
      const bool atBof = dataSet_->Bof();
      dataSet_->MoveBy(INT_MIN + 1);
      for (;;) {
        rows_.push_back({dataSet_->GetBookmark(), ReadCells()});
        if (dataSet_->MoveBy(1) == 0) break;
      }
      // Back where the cursor stood, including past either end.
      dataSet_->GotoBookmark(here);
      if (atEof) dataSet_->MoveBy(1);
      if (atBof && !atEof) dataSet_->MoveBy(-1);
    } catch (const std::exception&) {
      // A record that cannot be read ends the list there.
    }
  }
  endResetModel();
  reading_ = false;
  emit currentRowChanged(CurrentRow());
}

void DbGridModel::RefreshCurrentRow() {
  if (!dataSet_ || !dataSet_->Active()) return;
  if (Inserting()) {
    if (!insertRow_) {
      const int row = static_cast<int>(rows_.size());
      beginInsertRows(QModelIndex(), row, row);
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
  const int row = RowOf(dataSet_->GetBookmark());
  if (row < 0) return;
  rows_[row].cells = ReadCells();
  emit dataChanged(index(row, 0), index(row, columnCount() - 1));
}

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

int DbGridModel::CurrentRow() const {
  if (!dataSet_ || !dataSet_->Active()) return -1;
  if (Inserting()) return insertRow_ ? static_cast<int>(rows_.size()) - 1 : -1;
  return RowOf(dataSet_->GetBookmark());
}

bool DbGridModel::MoveTo(int row) {
  if (!dataSet_ || !dataSet_->Active() || row < 0 || row >= static_cast<int>(rows_.size())) return false;
  if (insertRow_ && row == static_cast<int>(rows_.size()) - 1) return Inserting();
  const TBookmark target = rows_[row].bookmark;
  const TDataSetState state = dataSet_->State();
  if (state != dsInsert && dataSet_->GetBookmark() == target) return true;
  return RunDataAction([&] {
    dataSet_->CheckBrowseMode();
    dataSet_->GotoBookmark(target);
  });
}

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

bool DbGridModel::setData(const QModelIndex& index, const QVariant& value, int role) {
  if (!index.isValid() || role != Qt::EditRole || !Editable()) return false;
  if (!MoveTo(index.row())) return false;
  TField* field = dataSet_->FindField(columns_[index.column()].field);
  if (!field) return false;
  const std::string text = FromQString(value.toString());
  if (dataSet_->State() == dsBrowse && field->AsString() == text) return true;  // nothing typed
  return RunDataAction([&] {
    if (dataSet_->State() == dsBrowse) dataSet_->Edit();
    field->SetAsString(text);
  });
}

void DbGridModel::DataSetChanged(TDataSet&) {
  if (reading_) return;
  if (Inserting()) {
    RefreshCurrentRow();
    return;
  }
  ScheduleReload();
}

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

void DbGridModel::StateChanged(TDataSet&) {
  if (reading_) return;
  if (Inserting()) RefreshCurrentRow();
  if (rowCount() > 0) emit headerDataChanged(Qt::Vertical, 0, rowCount() - 1);
  if (dataSet_ && !dataSet_->Active()) ScheduleReload();
}

void DbGridModel::DataSetDestroyed(TDataSet&) {
  beginResetModel();
  dataSet_ = nullptr;
  rows_.clear();
  insertRow_ = false;
  if (autoColumns_) columns_.clear();
  endResetModel();
}

// ---- DbGrid

DbGrid::DbGrid(QWidget* parent) : QTableView(parent), model_(new DbGridModel(this)) {
  setModel(model_);
  setSelectionMode(QAbstractItemView::SingleSelection);
  setSelectionBehavior(QAbstractItemView::SelectItems);
  setEditTriggers(QAbstractItemView::AnyKeyPressed | QAbstractItemView::EditKeyPressed |
                  QAbstractItemView::SelectedClicked);
  setTabKeyNavigation(true);
  verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
  verticalHeader()->setFixedWidth(14);
  connect(model_, &DbGridModel::currentRowChanged, this, &DbGrid::FollowDataSet);
  // A reset drops the view's selection; the picked records come back by bookmark.
  connect(model_, &QAbstractItemModel::modelAboutToBeReset, this, [this] {
    const std::vector<TBookmark> picked = SelectedBookmarks();
    keptSelection_ = std::set<TBookmark>(picked.begin(), picked.end());
  });
  connect(model_, &QAbstractItemModel::modelReset, this, [this] {
    for (TBookmark bookmark : keptSelection_) SelectBookmark(bookmark, true);
    keptSelection_.clear();
  });
}

void DbGrid::SetColumns(std::vector<DbGridColumn> columns) {
  model_->SetColumns(columns);
  for (int c = 0; c < static_cast<int>(columns.size()); ++c) {
    setColumnWidth(c, columns[c].width);
    setColumnHidden(c, !columns[c].visible);
  }
}

void DbGrid::SetColumnVisible(int column, bool visible) { setColumnHidden(column, !visible); }

void DbGrid::SetMultiSelect(bool on) {
  multiSelect_ = on;
  clearSelection();
  setSelectionBehavior(on ? QAbstractItemView::SelectRows : QAbstractItemView::SelectItems);
  setSelectionMode(on ? QAbstractItemView::ExtendedSelection : QAbstractItemView::SingleSelection);
}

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

void DbGrid::FollowDataSet(int row) {
  if (row < 0 || following_) return;
  const QModelIndex current = currentIndex();
  if (current.isValid() && current.row() == row) return;
  following_ = true;
  const int column = current.isValid() ? current.column() : 0;
  selectionModel()->setCurrentIndex(model_->index(row, column),
                                    multiSelect_ ? QItemSelectionModel::NoUpdate
                                                 : QItemSelectionModel::ClearAndSelect);
  following_ = false;
}

void DbGrid::currentChanged(const QModelIndex& current, const QModelIndex& previous) {
  QTableView::currentChanged(current, previous);
  if (following_ || !current.isValid() || (previous.isValid() && previous.row() == current.row())) return;
  if (!model_->MoveTo(current.row())) {
    // The record could not be left (a post failed): the grid stays on it.
    const int back = model_->CurrentRow();
    if (back >= 0) QTimer::singleShot(0, this, [this, back] { FollowDataSet(back); });
  }
}

void DbGrid::keyPressEvent(QKeyEvent* event) {
  TDataSet* dataSet = model_->DataSet();
  const bool modifiable = dataSet && dataSet->Active() && dataSet->CanModify() && model_->Editing();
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
  }
  QTableView::keyPressEvent(event);
}

void DbGrid::focusOutEvent(QFocusEvent* event) {
  QTableView::focusOutEvent(event);
  // A new record nothing was typed into is dropped when the grid is left.
  TDataSet* dataSet = model_->DataSet();
  QWidget* now = QApplication::focusWidget();
  const bool stillHere = now && (now == this || isAncestorOf(now));
  if (!stillHere && dataSet && dataSet->Active() && dataSet->State() == dsInsert && !dataSet->Modified())
    RunDataAction([&] { dataSet->Cancel(); });
}

}  // namespace jidelna

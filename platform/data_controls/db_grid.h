#pragma once
// A grid over a dataset: a Qt table model that observes the dataset and a table view that keeps the
// dataset's current record and the grid's current row together. Typing into a cell puts the record into
// edit mode; leaving the row (or the navigator's post) posts it. The cell clicked is the current cell, also
// when leaving the row posted it and the records were read again; Escape in a cell leaves the record as
// stored. A field to be corrected (TField::FocusControl, as a refused post calls it) takes the cursor, in
// the current record's row, whichever cell was clicked to leave it. Whatever posts the record (a navigator
// button, a window's save or close) first takes the text still open in a cell's editor; a text the field
// refuses stops the post after its message. A number column takes only numbers, and a
// value its field cannot hold is refused with a Czech message naming the column's title. Rows can be picked singly or, with
// multiple selection on, in any number (SelectedBookmarks).
//
//   auto* grid = new DbGrid(this);
//   grid->setObjectName("DBGrid1");
//   grid->SetDataSet(&DbfTr);
//   grid->SetColumns({{"TRIDA", "Třída", 35}, ...});   // titles cp1250; no columns: every field
//
// The model reads the visible records into its rows when the dataset announces a change; the reading
// walks the dataset's cursor after the current event (or at Sync()), never inside a caller's loop, and
// leaves the cursor where it was (the dataset's scroll events fire on the way). A dataset whose controls are
// disabled is not read until they are enabled.
#include <QAbstractTableModel>
#include <QTableView>
#include <functional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "dbf/dataset/dataset.h"
#include "platform/data_controls/db_edits.h"

namespace jidelna {

struct DbGridColumn {
  std::string field;  // field name
  std::string title;  // cp1250; empty: the field name
  int width = 64;     // pixels as designed; the grid widens a column to its widest title or cell
  Qt::Alignment titleAlignment = Qt::AlignLeft | Qt::AlignVCenter;
  bool visible = true;
};

class DbGridModel : public QAbstractTableModel, public TDataSetObserver {
  Q_OBJECT
 public:
  explicit DbGridModel(QObject* parent = nullptr);
  ~DbGridModel() override;

  void SetDataSet(TDataSet* dataSet);
  TDataSet* DataSet() const { return dataSet_; }
  // The columns; an empty list shows every field of the open dataset in field order under its name.
  void SetColumns(std::vector<DbGridColumn> columns);
  const std::vector<DbGridColumn>& Columns() const { return columns_; }
  void SetColumnTitle(int column, const std::string& title);
  // Cells can be edited (when the dataset can be modified).
  void SetEditing(bool editing) { editing_ = editing; }
  bool Editing() const { return editing_; }

  // Reads the records now if a change is pending.
  void Sync();
  // The row of a record, -1 when it is not shown; the bookmark of a row (0 for the record being inserted).
  int RowOf(TBookmark bookmark) const;
  TBookmark BookmarkOf(int row) const;
  // The row of the dataset's current record (the insert row while inserting); -1 when none.
  int CurrentRow() const;
  // Makes the record of `row` the dataset's current one, posting a record left in edit mode first.
  // False (after the message) when that failed.
  bool MoveTo(int row);
  // The text a cell shows (cp1250).
  std::string CellText(int row, int column) const;
  // How the column's field takes typed text (number fields: only numbers, within their room).
  NumberInput InputOf(int column) const;
  // The first keystroke in a cell's editor: the cell's record goes into edit mode, so that whatever
  // posts it takes the editor's text first.
  void CellTyped(int row);
  // Writes the text of a cell's open editor into its field; false (after the message) when refused.
  // The view sets it; the dataset calls it before every post.
  void SetEditorCommit(std::function<bool()> commit) { commitEditor_ = std::move(commit); }
  // setData refused what was typed (its message has been shown); cleared by the call.
  bool TakeRefusal() { return std::exchange(refused_, false); }

  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  int columnCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;
  bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;

  void DataSetChanged(TDataSet&) override;
  void DataSetScrolled(TDataSet&) override;
  void RecordChanged(TDataSet&, const TField*) override;
  void StateChanged(TDataSet&) override;
  void UpdateRecord(TDataSet&) override;
  void FocusField(TDataSet&, const TField& field) override;
  void DataSetDestroyed(TDataSet&) override;

 signals:
  // The dataset's current record is now shown in `row`.
  void currentRowChanged(int row);
  // The field of `column` is to be corrected.
  void fieldFocused(int column);

 private:
  struct Row {
    TBookmark bookmark = 0;
    std::vector<std::string> cells;
  };
  void ScheduleReload();
  void Reload();
  std::vector<DbGridColumn> EffectiveColumns() const;
  std::vector<std::string> ReadCells() const;
  void RefreshCurrentRow();
  bool Editable() const;
  bool Inserting() const;

  TDataSet* dataSet_ = nullptr;
  std::vector<DbGridColumn> columns_;
  bool autoColumns_ = true;
  std::vector<Row> rows_;
  bool insertRow_ = false;  // the last row is the record being inserted
  bool pending_ = false;
  bool scheduled_ = false;
  bool reading_ = false;
  bool editing_ = true;
  bool refused_ = false;
  std::function<bool()> commitEditor_;
};

class DbGrid : public QTableView {
  Q_OBJECT
 public:
  explicit DbGrid(QWidget* parent = nullptr);
  ~DbGrid() override;

  DbGridModel& Model() { return *model_; }
  void SetDataSet(TDataSet* dataSet) { model_->SetDataSet(dataSet); }
  TDataSet* DataSet() const { return model_->DataSet(); }
  // Sets the model's columns and their widths and visibility. A column is as wide as its widest title or
  // cell text, at least its designed width; the widths follow the records each time they are read.
  void SetColumns(std::vector<DbGridColumn> columns);
  void SetColumnVisible(int column, bool visible);
  bool ColumnVisible(int column) const { return !isColumnHidden(column); }
  void SetEditing(bool editing) { model_->SetEditing(editing); }

  // Multiple selection: whole rows, Ctrl and Shift as usual. Switching it off clears the selection.
  void SetMultiSelect(bool on);
  bool MultiSelect() const { return multiSelect_; }
  // The records of the selected rows, in row order (multiple selection).
  std::vector<TBookmark> SelectedBookmarks();
  bool IsSelected(TBookmark bookmark);
  void SelectBookmark(TBookmark bookmark, bool selected);

  // Widens the columns to their texts (also done whenever the records are read).
  void FitColumnsToText();
  // Writes the text of the cell's editor, if one is open, into its field and closes the editor; false
  // (after the message, the editor left open) when the field refuses it.
  bool CommitEditor();

  // Room for every column, and for the rows up to half the screen's height.
  QSize sizeHint() const override;
  void keyboardSearch(const QString& search) override;

 protected:
  void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
  // Escape in a cell's editor leaves the record as stored: its edit (or the new record) is cancelled.
  void closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) override;
  void keyPressEvent(QKeyEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;

 private:
  void FollowDataSet(int row);
  // The cursor to the cell of `column` in the current record's row, and the focus to the grid.
  void FocusColumn(int column);

  DbGridModel* model_;
  std::vector<int> designedWidths_;
  bool multiSelect_ = false;
  bool following_ = false;
  bool committing_ = false;
  // The column of the current cell, kept when a re-reading of the records drops the current cell.
  int column_ = 0;
  std::set<TBookmark> keptSelection_;
};

}  // namespace jidelna

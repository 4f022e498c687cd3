#pragma once
// The search dialog "Hledat": looks a typed value up in a chosen field (simple mode), or lists the field's
// values of all records and narrows the list as the user types (list mode, with part search as an option).
// The data always stand on the selected record; "storno" puts them back where they were.
#include <QDialog>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "app/search/search_source.h"
#include "app/search/search_values.h"

class QCheckBox;
class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QListView;
class QPushButton;

namespace jidelna {

enum TSearchKind { skNormal = 0, skExtended = 1, skContext = 2 };

class SearchValuesModel;

class TSearchForm2 : public QDialog {
  Q_OBJECT
 public:
  // `fields`: the fields to offer, in order; empty offers every suitable field of the data.
  TSearchForm2(SearchSource& dataSet, const std::vector<SearchField>& fields, const std::string& startField,
               QWidget* owner);
  ~TSearchForm2() override;

  bool HasFields() const { return !fields_.empty(); }
  const SearchField* CurrentField() const;
  bool ListMode() const;
  bool PartSearch() const;
  // The list as shown (cp1250) and its selected row (-1 when none).
  int ListCount() const { return static_cast<int>(shown_.size()); }
  std::string ListText(int row) const;
  int SelectedRow() const;

  QFrame* patop;
  QFrame* pamiddle;
  QFrame* pabottom;
  QLabel* laFields;
  QComboBox* cbFields;
  QLabel* laTemplate;
  QLineEdit* edtemplate;
  QListView* lbfindvalues;
  QPushButton* btok;
  QPushButton* btcancel;
  QCheckBox* ckExtendedSearch;
  QCheckBox* ckContext;

  // Handlers.
  void FormShow();
  void cbFieldsChange();
  void edTemplateChange();
  void ckExtendedSearchClick();
  void ckContextClick();
  void lbFindValuesDblClick();
  // Looks the typed text up in the current field; true when found (the data then stand on it).
  bool LocateTemplate();
  void FilterValues(const std::string& text);
  void UpdateOkDefault();

 protected:
  void showEvent(QShowEvent* event) override;
  // Closing: "převzít" in simple mode looks the text up and stays open when it is not found; "storno" and
  // the frame's close button put the data back on the record they stood on.
  void done(int result) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void FillFieldList(const std::string& startField);
  void LayOut();
  void RebuildLists();
  void ShowRows(std::vector<int> rows);
  void SelectRow(int row);
  void SelectionMoved(int row);
  void SetTemplateQuietly(const std::string& text);
  void TemplateTakesSelected();
  bool ForwardListKey(int key, Qt::KeyboardModifiers modifiers);
  bool RefuseChar(const QString& typed);

  SearchSource& dataSet_;
  int64_t startBookmark_;
  std::vector<SearchField> fields_;
  int current_ = -1;
  SearchValues values_;
  std::vector<int> shown_;
  std::unique_ptr<SearchValuesModel> model_;
  int itemHeight_ = 0;
  bool quiet_ = false;  // the text is being set by the dialog, not typed
};

}  // namespace jidelna

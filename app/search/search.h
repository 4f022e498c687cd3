#pragma once
// The search component: which data a window searches, how the dialog opens and which fields it offers.
//
//   TRaDBSearch search(this);
//   search.SetDataSet(&DbfSodhl);  search.SearchKind = skContext;
//   if (search.Execute("TJM")) id = DbfSodhl.FieldByName("ID").AsInteger();
#include <string>
#include <variant>
#include <vector>

#include "app/search/search_form.h"
#include "dbf/dataset/dataset.h"

class QWidget;

namespace jidelna {

class SqlMemQuery;

class TRaDBSearch : private TDataSetObserver {
 public:
  // The owner is the window the component sits on; the dialog is centred on it and takes its font.
  explicit TRaDBSearch(QWidget* owner = nullptr) : owner_(owner) {}
  ~TRaDBSearch() override;
  TRaDBSearch(const TRaDBSearch&) = delete;
  TRaDBSearch& operator=(const TRaDBSearch&) = delete;

  // The data searched; a dataset is forgotten when it is destroyed.
  void SetDataSet(TDataSet* dataSet);
  void SetDataSet(SqlMemQuery* query);
  bool HasDataSet() const { return !std::holds_alternative<std::monostate>(dataSet_); }

  TSearchKind SearchKind = skNormal;
  // Names of the fields offered, in order; names the data do not have are skipped; empty offers all.
  std::vector<std::string> Fields;
  int Tag = 0;

  // Shows the dialog starting on the field; true when the user confirmed a record, which is then current.
  bool Execute(const std::string& startField);

 private:
  void DataSetDestroyed(TDataSet& dataSet) override;

  QWidget* owner_;
  std::variant<std::monostate, TDataSet*, SqlMemQuery*> dataSet_;
};

// The dialog over the data: true when it ended with "převzít". False without data, or when there is no
// field to offer (no dialog is shown then).
bool ShowSearchForm(SearchSource* dataSet, const std::vector<SearchField>& fields, const std::string& startField,
                    TSearchKind kind, QWidget* owner);

}  // namespace jidelna

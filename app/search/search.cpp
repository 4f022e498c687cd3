/*
 * Implements the search component. At most one data source is held in a variant: only a TDataSet
 * gets this object as an observer, so a destroyed dataset is dropped from the variant, while an
 * SqlMemQuery is held without observation. Execute wraps the current source in a SearchSource,
 * picks the offered fields and passes everything to ShowSearchForm, which opens TSearchForm2
 * modally.
 */
#include "app/search/search.h"

#include <QCheckBox>

#include "dbf/paths.h"
#include "platform/messages.h"

namespace jidelna {

// Clearing the source in the destructor takes this object off the dataset's observers, so the
// dataset keeps no pointer to it.
TRaDBSearch::~TRaDBSearch() { SetDataSet(static_cast<TDataSet*>(nullptr)); }

void TRaDBSearch::SetDataSet(TDataSet* dataSet) {
  // Only a TDataSet was given this object as an observer, so only a TDataSet is detached here.
  if (auto* old = std::get_if<TDataSet*>(&dataSet_)) (*old)->RemoveObserver(this);
  dataSet_ = std::monostate{};
  if (dataSet) {
    dataSet->AddObserver(this);
    dataSet_ = dataSet;
  }
}

void TRaDBSearch::SetDataSet(SqlMemQuery* query) {
  // Clearing first detaches any observed dataset; the query itself is then held without an
  // observer.
  SetDataSet(static_cast<TDataSet*>(nullptr));
  if (query) dataSet_ = query;
}

void TRaDBSearch::DataSetDestroyed(TDataSet&) { dataSet_ = std::monostate{}; }

bool TRaDBSearch::Execute(const std::string& startField) {
  std::unique_ptr<SearchSource> source;
  if (auto* dataSet = std::get_if<TDataSet*>(&dataSet_))
    source = SearchOver(**dataSet);
  else if (auto* query = std::get_if<SqlMemQuery*>(&dataSet_))
    source = SearchOver(**query);
  if (!source) return false;

  std::vector<SearchField> offered;
  const std::vector<SearchField> all = source->Fields();
  // The offered fields follow the order of Fields, not the source's order. For example, Fields
  // {"TJM","X"} over a source without X offers only TJM. An empty Fields leaves offered empty, and
  // TSearchForm2 then offers every suitable field of the source.
  for (const std::string& name : Fields)
    for (const SearchField& field : all)
      if (SameTextAscii(field.name, name)) {
        offered.push_back(field);
        break;
      }
  return ShowSearchForm(source.get(), offered, startField, SearchKind, owner_);
}

bool ShowSearchForm(SearchSource* dataSet, const std::vector<SearchField>& fields, const std::string& startField,
                    TSearchKind kind, QWidget* owner) {
  if (!dataSet) return false;
  TSearchForm2 form(*dataSet, fields, startField, owner);
  if (!form.HasFields()) return false;
  // Any kind other than skNormal opens the dialog in list mode, and skContext also turns on part
  // search.
  if (kind != skNormal) form.ckExtendedSearch->setChecked(true);
  if (kind == skContext) form.ckContext->setChecked(true);
  return Messages().ShowModal(form) == QDialog::Accepted;
}

}  // namespace jidelna

/*
 * Fills and queries the value list. Add keeps each text beside its cp1250 upper-cased form.
 * Containing matches the typed text, folded the same way, as a substring of those forms.
 * FindPrefix bisects the shown indices for the lower bound of the typed text.
 */
#include "app/search/search_values.h"

#include "dbf/czech_collation.h"
#include "dbf/filter_parser.h"

namespace jidelna {

void SearchValues::Add(std::string text, int64_t bookmark) {
  std::string folded = UpperCp1250(text);
  values_.push_back({std::move(text), std::move(folded), bookmark});
}

std::vector<int> SearchValues::All() const {
  std::vector<int> all(values_.size());
  for (size_t i = 0; i < values_.size(); ++i) all[i] = static_cast<int>(i);
  return all;
}

std::vector<int> SearchValues::Containing(std::string_view typed) const {
  if (typed.empty()) return All();
  const std::string folded = UpperCp1250(typed);
  std::vector<int> found;
  for (size_t i = 0; i < values_.size(); ++i)
    if (values_[i].folded.find(folded) != std::string::npos) found.push_back(static_cast<int>(i));
  return found;
}

int SearchValues::FindPrefix(const std::vector<int>& shown, std::string_view typed) const {
  if (typed.empty()) return -1;
  int low = 0;
  int high = static_cast<int>(shown.size()) - 1;
  bool hit = false;
  while (low <= high) {
    const int middle = low + (high - low) / 2;
    const std::string_view cut = std::string_view(values_.at(shown[middle]).text).substr(0, typed.size());
    if (CompareCzechText(cut, typed, true) < 0) {
      low = middle + 1;
    } else {
      high = middle - 1;
      // hit marks that some value compared not before the text, so low then points at the first
      // such position: on shown values A, B, C in ascending order, typed "B" ends with low 1.
      hit = true;
    }
  }
  return hit ? low : -1;
}

}  // namespace jidelna

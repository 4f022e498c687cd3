#include "app/search/search_values.h"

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
  const std::string folded = UpperCp1250(typed);
  for (size_t pos = 0; pos < shown.size(); ++pos)
    if (values_.at(shown[pos]).folded.starts_with(folded)) return static_cast<int>(pos);
  return -1;
}

}  // namespace jidelna

/*
 * Remembers each cell's stored field with its trailing blanks cut, in a map keyed by (row,
 * column). Changes cuts the new value the same way, so "S  " against "S" is no change, while a
 * cell never remembered always is.
 */
#include "app/orders/loaded_days.h"

namespace jidelna {
namespace {

std::string WithoutTrailingBlanks(const std::string& text) {
  const size_t end = text.find_last_not_of(' ');
  return end == std::string::npos ? "" : text.substr(0, end + 1);
}

}  // namespace

void LoadedDays::Remember(int row, int column, const std::string& stored) {
  stored_[{row, column}] = WithoutTrailingBlanks(stored);
}

bool LoadedDays::Changes(int row, int column, const std::string& value) const {
  const auto found = stored_.find({row, column});
  return found == stored_.end() || found->second != WithoutTrailingBlanks(value);
}

}  // namespace jidelna

#pragma once
// The value list of the search dialog: one text per record with the record's bookmark, and what part search
// and the prefix search compare (the text upper-cased as cp1250, made once when the list is filled).
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace jidelna {

class SearchValues {
 public:
  void Clear() { values_.clear(); }
  void Add(std::string text, int64_t bookmark);
  int Count() const { return static_cast<int>(values_.size()); }
  const std::string& Text(int index) const { return values_.at(index).text; }
  int64_t Bookmark(int index) const { return values_.at(index).bookmark; }

  // Every value's index, in list order.
  std::vector<int> All() const;
  // The indices of the values that contain `typed` in any case, in list order; all for an empty text.
  std::vector<int> Containing(std::string_view typed) const;
  // Bisection over `shown` (indices of values) for the lower bound of `typed`: each value is cut to the
  // text's length and compared with it in Czech order, case ignored. Returns the lower bound's position,
  // also when no value starts with the text, or -1 when every value compared came before the text or the
  // text is empty. It expects the values in ascending order; on a list in another order it still ends at
  // the position the bisection reaches.
  int FindPrefix(const std::vector<int>& shown, std::string_view typed) const;

 private:
  struct Value {
    std::string text;
    std::string folded;
    int64_t bookmark;
  };
  std::vector<Value> values_;
};

}  // namespace jidelna

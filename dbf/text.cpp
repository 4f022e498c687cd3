#include "dbf/text.h"

namespace jidelna {

std::string TrimRight(std::string text, std::string_view bytes) {
  const size_t last = text.find_last_not_of(bytes);
  text.erase(last == std::string::npos ? 0 : last + 1);
  return text;
}

std::string Trim(std::string text, std::string_view bytes) {
  text = TrimRight(std::move(text), bytes);
  return text.erase(0, text.find_first_not_of(bytes) == std::string::npos ? text.size()
                                                                          : text.find_first_not_of(bytes));
}

}  // namespace jidelna

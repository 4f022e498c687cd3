/*
 * Strips diacritics from cp1250 text byte by byte, keeping its length.
 */
#include "app/text/diacritics.h"

#include "dbf/text.h"

namespace jidelna {

std::string BezDiakritiky(const std::string& text) {
  std::string result = text;
  for (char& c : result) c = BaseLetterCp1250(c);
  return result;
}

}  // namespace jidelna

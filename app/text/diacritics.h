#pragma once
// Names for the ordering terminals and the savings-bank file, which accept no diacritics.
#include <string>

namespace jidelna {

// Replaces each cp1250 letter with a diacritic by its base letter of the same case; every other byte
// (punctuation, symbols, ß, ×, ÷, the undefined bytes) stays. The result has the argument's length.
std::string BezDiakritiky(const std::string& text);

}  // namespace jidelna

#pragma once
// One field of a table's current record as plain text, so that a table can be compared with what other
// readers make of it (dbfscan --dump).
#include <string>

namespace jidelna {

class TDbfHandle;
class TDsCustomField;

// C: the text as read (code page translated, trailing blanks removed); M: the memo's text, likewise;
// N and F: the number with the field's decimals and a point; D: yyyy-mm-dd; @: yyyy-mm-dd hh:mm:ss, with
// ".mmm" when it holds milliseconds; L: T or F; I and +: decimal; O: the double in 15 significant digits. A field whose bytes the engine hands over undecoded (G, T, Y and
// every type it does not know, such as the null flags of other tools or V, Q and W): those bytes in
// lowercase hexadecimal, without separators. Empty for a null field and for a value that cannot be read.
// Character text stays in the bytes the table's code page gives.
std::string FieldText(TDbfHandle* handle, const TDsCustomField& field);

}  // namespace jidelna

#pragma once
// Filter and record lookup on an open table handle. The flat functions of dbf_api.h call these.
#include <cstdint>
#include <string>
#include <vector>

#include "dbf/variant.h"

namespace jidelna {

class TDsCustomHandle;

// Checks the text on the handle's current record before installing it; a text that gives no value
// throws Exception("Invalid filter expression.") and leaves the previous filter in force.
uint8_t SetHandleFilter(TDsCustomHandle& handle, const std::string& text, uint8_t options);
void ClearHandleFilter(TDsCustomHandle& handle);

// Locate options.
constexpr uint8_t kLocateCaseInsensitive = 0x01;
constexpr uint8_t kLocatePartialKey = 0x02;

// The first visible record whose key fields equal the key values: 0 and the handle stays on it; 15 when
// none matches, 45 when more key fields are found than values given (position restored). Field names are
// separated by ";", names the table lacks are skipped. singleValue: the values are one value, not an array.
uint8_t LocateRecord(TDsCustomHandle& handle, const std::string& fieldNames, const std::vector<Variant>& keyValues,
                     bool singleValue, uint8_t options);

// The condition a lookup stands for, as text: (FIELD('ID')=12)AND(FIELD('MESIC')=3). For showing only:
// the lookup itself hands the values over as literals.
std::string LocateExpressionText(TDsCustomHandle& handle, const std::string& fieldNames,
                                 const std::vector<Variant>& keyValues);

}  // namespace jidelna

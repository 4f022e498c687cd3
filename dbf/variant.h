#pragma once
// A loosely typed value: key values of Locate and Lookup, field values handed around by the dataset.
#include <cstdint>
#include <string>
#include <variant>

#include "dbf/datetime.h"

namespace jidelna {

// Empty (std::monostate) stands for "no value" (null / unassigned).
using Variant = std::variant<std::monostate, bool, int64_t, double, std::string, TDateTime>;

inline bool IsEmpty(const Variant& v) { return std::holds_alternative<std::monostate>(v); }

}  // namespace jidelna

// Placeholder until filter and Locate land.
#include "dbf/dbf_api.h"

namespace jidelna {

uint8_t DbfSetFilter(TDbfHandle*, const std::string&, uint8_t) { return DBF_OK; }
uint8_t DbfClearFilter(TDbfHandle*) { return DBF_OK; }
uint8_t DbfLocate(TDbfHandle*, const std::string&, const Variant&, uint8_t) { return DBF_NOT_FOUND; }
uint8_t DbfLocate(TDbfHandle*, const std::string&, const std::vector<Variant>&, uint8_t) { return DBF_NOT_FOUND; }

}  // namespace jidelna

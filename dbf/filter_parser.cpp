// Placeholder until the interpreter lands: every text is accepted and every record passes.
#include "dbf/filter_parser.h"

namespace jidelna {

struct TDsDbParser::Impl {
  TDsCustomHandle* owner = nullptr;
  std::string text;
  uint8_t options = 0;
};

TDsDbParser::TDsDbParser(TDsCustomHandle* owner) : impl_(std::make_unique<Impl>()) { impl_->owner = owner; }
TDsDbParser::~TDsDbParser() = default;
void TDsDbParser::SetExpression(const std::string& text) { impl_->text = text; }
const std::string& TDsDbParser::Expression() const { return impl_->text; }
void TDsDbParser::SetOptions(uint8_t options) { impl_->options = options; }
uint8_t TDsDbParser::Options() const { return impl_->options; }
bool TDsDbParser::IsTrue() { return true; }
bool TDsDbParser::YieldsValue() { return true; }

}  // namespace jidelna

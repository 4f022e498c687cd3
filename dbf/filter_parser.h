#pragma once
// The filter-expression interpreter: evaluates an expression text against the current record of the
// handle that owns it.
#include <cstdint>
#include <memory>
#include <string>

namespace jidelna {

class TDsCustomHandle;

// Option bits.
constexpr uint8_t kFilterCaseInsensitive = 0x01;
constexpr uint8_t kFilterWholeStrings = 0x02;  // "=" on strings compares whole values, no wildcards

class TDsDbParser {
 public:
  explicit TDsDbParser(TDsCustomHandle* owner);
  ~TDsDbParser();
  TDsDbParser(const TDsDbParser&) = delete;
  TDsDbParser& operator=(const TDsDbParser&) = delete;

  void SetExpression(const std::string& text);
  const std::string& Expression() const;
  void SetOptions(uint8_t options);
  uint8_t Options() const;

  // Evaluates against the owner's current record; true only when the value is the boolean true.
  bool IsTrue();
  // Evaluates against the owner's current record; false when the text yields no value at all.
  bool YieldsValue();

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace jidelna

#pragma once
// One input of the table fuzz target: how to open, the table file, its memo file, a filter text and a
// Locate key. Layout: an option byte, a code page byte, then the four parts separated by kPartSeparator
// (a part that is missing is empty).
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace jidelna::fuzz {

inline constexpr std::string_view kPartSeparator = "\n~#~\n";

// Bits of the option byte.
enum TableInputOption : uint8_t {
  kCaseInsensitive = 0x01,  // filter and Locate options
  kPartialKey = 0x02,
  kShowDeleted = 0x04,
  kShared = 0x08,           // opened shared: writes take the locks, pack is refused
  kBufferShift = 4,         // bits 4-7: records per block - 1
};

struct TableInput {
  uint8_t options = 0;
  uint8_t codePage = 0;
  std::string table;
  std::string memo;
  std::string filter;
  std::string key;
};

inline TableInput DecodeTableInput(const uint8_t* data, size_t size) {
  TableInput input;
  if (size < 2) return input;
  input.options = data[0];
  input.codePage = data[1];
  std::string_view rest(reinterpret_cast<const char*>(data + 2), size - 2);
  std::string* parts[] = {&input.table, &input.memo, &input.filter, &input.key};
  for (std::string* part : parts) {
    const size_t end = part == &input.key ? std::string_view::npos : rest.find(kPartSeparator);
    *part = std::string(rest.substr(0, end));
    if (end == std::string_view::npos) break;
    rest.remove_prefix(end + kPartSeparator.size());
  }
  return input;
}

inline std::string EncodeTableInput(const TableInput& input) {
  std::string bytes{static_cast<char>(input.options), static_cast<char>(input.codePage)};
  bytes += input.table;
  bytes += kPartSeparator;
  bytes += input.memo;
  bytes += kPartSeparator;
  bytes += input.filter;
  bytes += kPartSeparator;
  bytes += input.key;
  return bytes;
}

}  // namespace jidelna::fuzz

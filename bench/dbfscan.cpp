// dbfscan: reads a .dbf table through the engine.
//   dbfscan FILE          reads every field of every record and prints the count and records per second
//   dbfscan --dump FILE   writes each visible record as one line of tab-separated values (UTF-8); a field
//                         of a type the engine does not decode as its bytes in lowercase hexadecimal
//   dbfscan --filter TEXT FILE      writes the records the filter shows, as --dump writes them
//   dbfscan --locate FIELDS VALUES FILE
//                         writes the record Locate finds (fields and values separated by ";"), or
//                         "Record not found" and exits non-zero
#include <chrono>
#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "bench/full_scan.h"
#include "dbf/dbf_api.h"
#include "dbf/dbf_handle.h"
#include "dbf/field_text.h"
#include "dbf/variant.h"
#include "platform/codec.h"

namespace jidelna {
namespace {

struct Options {
  bool dump = false;
  bool filtered = false;
  std::string filter;  // cp1250
  bool locate = false;
  std::string locateFields;
  std::string locateValues;  // cp1250
  std::string file;
};

// One entry per option; an option takes as many following arguments as it has values. New options are
// new rows.
struct OptionSpec {
  const char* name;
  int valueCount;
  std::function<void(Options&, const std::vector<std::string>&)> apply;
};

const std::vector<OptionSpec>& OptionSpecs() {
  static const std::vector<OptionSpec> specs = {
      {"--dump", 0, [](Options& o, const std::vector<std::string>&) { o.dump = true; }},
      {"--filter", 1,
       [](Options& o, const std::vector<std::string>& v) {
         o.filtered = true;
         o.filter = Utf8ToCp1250(v[0]);
       }},
      {"--locate", 2,
       [](Options& o, const std::vector<std::string>& v) {
         o.locate = true;
         o.locateFields = v[0];
         o.locateValues = Utf8ToCp1250(v[1]);
       }},
  };
  return specs;
}

bool ParseOptions(int argc, char** argv, Options& options, std::string& error) {
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg.rfind("--", 0) != 0) {
      if (!options.file.empty()) return error = "more than one file given", false;
      options.file = arg;
      continue;
    }
    const OptionSpec* spec = nullptr;
    for (const OptionSpec& s : OptionSpecs())
      if (arg == s.name) spec = &s;
    if (!spec) return error = "unknown option " + arg, false;
    std::vector<std::string> values;
    for (int k = 0; k < spec->valueCount; ++k) {
      if (i + 1 >= argc) return error = arg + " needs " + std::to_string(spec->valueCount) + " value(s)", false;
      values.push_back(argv[++i]);
    }
    spec->apply(options, values);
  }
  if (options.file.empty()) return error = "no file given", false;
  return true;
}

// The text of one field of the current record, character data in UTF-8.
std::string DumpText(TDbfHandle* handle, const TDsCustomField& field) {
  const std::string text = FieldText(handle, field);
  const char type = field.GetNativeType();
  return type == 'C' || type == 'M' ? Cp1250ToUtf8(text) : text;
}

// The current record as one line of tab-separated values.
void WriteRecord(TDbfHandle* handle) {
  const TDsCustomHeader& header = *handle->Header();
  std::string line;
  for (int i = 0; i < header.FieldCount(); ++i) {
    if (i) line += '\t';
    line += DumpText(handle, *header.GetField(i));
  }
  line += '\n';
  std::fwrite(line.data(), 1, line.size(), stdout);
}

int Dump(TDbfHandle* handle) {
  while (DbfNext(handle, nullptr, nullptr) == 0) WriteRecord(handle);
  return 0;
}

std::vector<Variant> SplitValues(const std::string& values) {
  std::vector<Variant> out;
  size_t start = 0;
  while (true) {
    const size_t semi = values.find(';', start);
    out.emplace_back(values.substr(start, semi == std::string::npos ? std::string::npos : semi - start));
    if (semi == std::string::npos) return out;
    start = semi + 1;
  }
}

int Locate(TDbfHandle* handle, const Options& options) {
  const uint8_t code = DbfLocate(handle, options.locateFields, SplitValues(options.locateValues), 0);
  if (code != 0) {
    std::fprintf(stderr, "%s\n", EngineErrorMessage(code));
    return 1;
  }
  WriteRecord(handle);
  return 0;
}

int Scan(TDbfHandle* handle) {
  const auto start = std::chrono::steady_clock::now();
  const ScanCount count = ScanOpenTable(handle);
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  std::printf("%" PRId64 " records, %d fields, %.3f s, %.0f records/s\n", count.records, count.fields, seconds,
              seconds > 0 ? static_cast<double>(count.records) / seconds : 0.0);
  return 0;
}

int Main(int argc, char** argv) {
  Options options;
  std::string error;
  if (!ParseOptions(argc, argv, options, error)) {
    std::fprintf(stderr,
                 "dbfscan: %s\nusage: dbfscan [--dump] [--filter TEXT] [--locate FIELDS VALUES] FILE\n",
                 error.c_str());
    return 2;
  }
  TDbfHandle* handle = nullptr;
  if (const uint8_t code = DbfOpenTable(options.file, true, false, nullptr, handle)) {
    std::fprintf(stderr, "dbfscan: %s: %s\n", options.file.c_str(), EngineErrorMessage(code));
    return 1;
  }
  if (options.filtered) {
    try {
      DbfSetFilter(handle, options.filter, 0);
    } catch (const Exception& e) {
      std::fprintf(stderr, "%s\n", Cp1250ToUtf8(e.what()).c_str());
      DbfCloseTable(handle);
      return 1;
    }
  }
  const int result = options.locate                      ? Locate(handle, options)
                     : options.dump || options.filtered ? Dump(handle)
                                                         : Scan(handle);
  DbfCloseTable(handle);
  return result;
}

}  // namespace
}  // namespace jidelna

int main(int argc, char** argv) { return jidelna::Main(argc, argv); }

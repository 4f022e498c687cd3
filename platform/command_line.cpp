/*
 * Keeps the designer-mode flag in file-local state, which stays false until Set runs.
 */
#include "platform/command_line.h"

#include <algorithm>
#include <cctype>

namespace jidelna {
namespace {
bool designer_mode = false;
}

void CommandLine::Set(int argc, char** argv) {
  std::vector<std::string> arguments;
  // argv[0] is skipped.
  for (int i = 1; i < argc; ++i) arguments.emplace_back(argv[i]);
  Set(arguments);
}

void CommandLine::Set(const std::vector<std::string>& arguments) {
  std::string first = arguments.empty() ? std::string() : arguments.front();
  // Each byte is passed through unsigned char so toupper gets a valid value for bytes above 0x7F;
  // this also lets "/es" match.
  std::transform(first.begin(), first.end(), first.begin(),
                 [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
  designer_mode = first == "/ES";
}

bool CommandLine::DesignerMode() { return designer_mode; }

}  // namespace jidelna

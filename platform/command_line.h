#pragma once
// The program's only command-line switch, "/ES": print buttons open the report template in the editor
// instead of the preview, and the meal menu shows its SQL button.
#include <string>
#include <vector>

namespace jidelna {

class CommandLine {
 public:
  // The program's arguments (argv[1..]); main() calls this once.
  static void Set(int argc, char** argv);
  static void Set(const std::vector<std::string>& arguments);
  // The first argument, in upper case, is "/ES".
  static bool DesignerMode();
};

}  // namespace jidelna

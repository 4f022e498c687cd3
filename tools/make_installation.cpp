// Makes a ready installation folder: jidelna.ini, zaci0.dbf, the data directory of 2008-2009 and the report
// templates.
//   make_installation FOLDER [--sample DINERS] [--meals KINDS]
// With --sample the folder is one in which every menu item can be tried: a sample school of that many
// diners in 2008-2009 and in 2013-2014, a terminal folder and an organisation number. On a folder made
// before, only what is missing is added, and the report templates it lacks; settings and data stay.
#include <cstdlib>
#include <iostream>
#include <string>
#include <vector>

#include "app/main_window/startup.h"
#include "tools/lib/installation.h"

namespace {

const char* const kUsage =
    "usage: make_installation FOLDER [--sample DINERS] [--meals KINDS]\n"
    "  --sample DINERS   a sample school of that many diners in 2008-2009 and 2013-2014\n"
    "  --meals KINDS     meal kinds of the sample school (default 1)\n"
    "  --help            this text; nothing is made\n";

// A whole number from min to max, or false.
bool Number(const std::string& text, int min, int max, int& out) {
  if (text.empty() || text.size() > 9 || text.find_first_not_of("0123456789") != std::string::npos) return false;
  out = std::stoi(text);
  return out >= min && out <= max;
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> arguments(argv + 1, argv + argc);
  for (const std::string& a : arguments)
    if (a == "--help" || a == "-h") {
      std::cout << kUsage;
      return 0;
    }
  std::filesystem::path folder;
  int diners = 0;
  int meals = 1;
  for (size_t i = 0; i < arguments.size(); ++i) {
    const std::string& a = arguments[i];
    if (a.rfind("-", 0) != 0) {
      if (!folder.empty()) {
        std::cerr << "make_installation: one folder only, " << a << " is another\n" << kUsage;
        return 2;
      }
      folder = a;
      continue;
    }
    const bool sample = a == "--sample";
    if (!sample && a != "--meals") {
      std::cerr << "make_installation: unknown option " << a << "\n" << kUsage;
      return 2;
    }
    if (i + 1 >= arguments.size() ||
        !Number(arguments[i + 1], 1, sample ? 100000 : jidelna::kMaxMealKinds, sample ? diners : meals)) {
      std::cerr << "make_installation: " << a << " wants a number" << (sample ? "" : " from 1 to 5") << "\n" << kUsage;
      return 2;
    }
    ++i;
  }
  if (folder.empty()) {
    std::cerr << kUsage;
    return 2;
  }
  try {
    jidelna::SampleSchoolOptions options;
    options.diners = diners;
    options.mealKinds = meals;
    const jidelna::InstallationResult made =
        diners > 0 ? jidelna::MakeSampleInstallation(folder, options) : jidelna::MakeInstallation(folder);
    for (const std::string& name : made.templates.movedAside)
      std::cout << name << ": another program's template, kept as " << name << ".old\n";
    if (!made.templates.kept.empty())
      std::cout << made.templates.kept.size() << " report templates already there, kept as they are\n";
    if (diners > 0 && !made.dataDirectoryMade) {
      std::cerr << "The data directory exists already: no sample school was added.\n";
      return 1;
    }
  } catch (const std::exception& e) {
    std::cerr << e.what() << '\n';
    return 1;
  }
  std::cout << "Installation folder ready: " << folder.string() << '\n';
  return 0;
}

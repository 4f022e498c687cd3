// Makes a ready installation folder: jidelna.ini, zaci0.dbf, the data directory of 2008-2009 and the report
// templates.
//   make_installation FOLDER [--sample DINERS] [--meals KINDS]
// With --sample the data directory is filled with a sample school of that many diners. On a folder made
// before, only what is missing is added, and the report templates it lacks; settings and data stay.
#include <cstdlib>
#include <iostream>
#include <string>

#include "tools/lib/installation.h"
#include "tools/lib/sample_school.h"

int main(int argc, char** argv) {
  if (argc < 2) {
    std::cerr << "usage: make_installation FOLDER [--sample DINERS] [--meals KINDS]\n";
    return 2;
  }
  const std::filesystem::path folder = argv[1];
  int diners = 0;
  int meals = 1;
  for (int i = 2; i + 1 < argc; i += 2) {
    const std::string option = argv[i];
    if (option == "--sample") diners = std::atoi(argv[i + 1]);
    else if (option == "--meals") meals = std::atoi(argv[i + 1]);
  }
  try {
    const jidelna::InstallationResult made = jidelna::MakeInstallation(folder);
    for (const std::string& name : made.templates.movedAside)
      std::cout << name << ": another program's template, kept as " << name << ".old\n";
    if (!made.templates.kept.empty())
      std::cout << made.templates.kept.size() << " report templates already there, kept as they are\n";
    if (diners > 0) {
      if (!made.dataDirectoryMade) {
        std::cerr << "The data directory exists already: no sample school was added.\n";
        return 1;
      }
      jidelna::SampleSchoolOptions options;
      options.diners = diners;
      options.mealKinds = meals;
      if (made.settingsWritten) jidelna::WriteSampleSettings(folder, options);
      jidelna::FillSampleSchool(folder / "data20082009", options);
    }
  } catch (const std::exception& e) {
    std::cerr << e.what() << '\n';
    return 1;
  }
  std::cout << "Installation folder ready: " << folder.string() << '\n';
  return 0;
}

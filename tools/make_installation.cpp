// Makes a ready installation folder: jidelna.ini, zaci0.dbf and the data directory of 2008-2009.
//   make_installation FOLDER [--sample DINERS] [--meals KINDS]
// With --sample the folder is one in which every menu item can be tried: a sample school of that many
// diners in 2008-2009 and in 2013-2014, a terminal folder and an organisation number.
#include <cstdlib>
#include <iostream>
#include <string>

#include "tools/lib/installation.h"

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
    if (diners > 0) jidelna::MakeSampleInstallation(folder, diners, meals);
    else jidelna::MakeInstallation(folder);
  } catch (const std::exception& e) {
    std::cerr << e.what() << '\n';
    return 1;
  }
  std::cout << "Installation folder ready: " << folder.string() << '\n';
  return 0;
}

#pragma once
// What an installation folder holds: jidelna.ini with the installed settings, the template zaci0.dbf, the
// data directory of the first school year with its tables (all empty but the serving-days row), the folders
// of the payment files, and the report templates (*.pts) that the program prints through.
#include <filesystem>
#include <string>
#include <vector>

namespace jidelna {

// Creates the data directory of the school year firstYear-firstYear+1 below folder, with the nine tables and
// DISKETA.DBF; DNI.DBF gets its single row. Returns the directory.
std::filesystem::path MakeDataDirectory(const std::filesystem::path& folder, int firstYear);

// Writes zaci0.dbf, the template of the diner table, into folder.
void MakeDinerTemplate(const std::filesystem::path& folder);

// Copies the installed jidelna.ini (tools/installation) into folder, replacing an existing one.
void WriteInstalledSettings(const std::filesystem::path& folder);

// The report templates of the installation (tools/installation/templates, kept there in UTF-8), written
// into folder in cp1250 with CR LF line ends. A template of this program already there is kept, since an
// office may have edited it; another program's file of that name is first renamed to "<name>.old".
struct TemplatesInstalled {
  std::vector<std::string> written;  // file names
  std::vector<std::string> kept;
  std::vector<std::string> movedAside;
};
TemplatesInstalled InstallTemplates(const std::filesystem::path& folder);
// The names of the installation's templates, sorted.
std::vector<std::string> InstallationTemplateNames();
// A template of the installation as the program reads it (cp1250, CR LF).
std::string InstallationTemplateText(const std::string& name);

struct InstallationResult {
  bool settingsWritten = false;       // there was no jidelna.ini
  bool dataDirectoryMade = false;     // there was no data directory of the first year
  TemplatesInstalled templates;
};
// The whole installation folder: jidelna.ini, zaci0.dbf, data20082009/, the folders of the payment files
// (kb, slo, gpc, pslo) and the report templates. On a folder made before, it adds only what is missing and
// the templates; settings and data stay as they are.
InstallationResult MakeInstallation(const std::filesystem::path& folder);

}  // namespace jidelna

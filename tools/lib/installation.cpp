/*
 * Builds or tops up an installation folder. MakeInstallation creates the folder, then adds the
 * settings file, the diner template table, the first year's data directory and the payment-file
 * folders, each only when a case-insensitive lookup finds it absent; it then installs the report
 * templates on every run. Templates are read from the installation directory in UTF-8 and written
 * in cp1250 with CR LF. A file already in the folder is kept unless the parser marks it foreign,
 * in which case it is renamed to ".old" first. MakeSampleInstallation adds sample data for two
 * school years, but only when MakeInstallation has just made the data directory.
 */
#include "tools/lib/installation.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <stdexcept>

#include "app/settings/ini_file.h"
#include "app/settings/tables.h"
#include "dbf/dataset/database.h"
#include "dbf/dataset/dataset_dbf.h"
#include "dbf/file_io.h"
#include "dbf/paths.h"
#include "platform/codec.h"
#include "platform/report/report_template.h"
#include "tools/lib/sample_school.h"

namespace jidelna {

namespace fs = std::filesystem;

namespace {

const fs::path& TemplateSource() {
  // A function-local static, so the path is built once, on first use.
  static const fs::path source = fs::path(JIDELNA_INSTALLATION_DIR) / "templates";
  return source;
}

std::string ReadWhole(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + path.string());
  // Binary mode leaves line ends as they are; InstallationTemplateText normalises them afterwards.
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// The entry of `folder` named `name` whatever its case (as the program finds files); empty when none.
fs::path FindInFolder(const fs::path& folder, const std::string& name) {
  // Returns the first match in iteration order. Throws if folder does not exist, so callers create
  // it first.
  for (const fs::directory_entry& entry : fs::directory_iterator(folder))
    if (SameTextAscii(entry.path().filename().string(), name)) return entry.path();
  return {};
}

}  // namespace

fs::path MakeDataDirectory(const fs::path& folder, int firstYear) {
  std::string name = DataDirectoryName(firstYear);
  // Without this, the joined path would carry the backslash inside the last name on systems where
  // it is an ordinary character.
  name.pop_back();  // the trailing "\"
  const fs::path directory = folder / name;
  fs::create_directories(directory);
  TDsDatabase db;
  db.SetDatabaseName(directory.string());
  for (CanteenTable table : DataDirectoryTables()) CreateCanteenTable(db, table);
  // DISKETA.DBF is created in addition to the data-directory tables.
  CreateCanteenTable(db, CanteenTable::Disketa);

  // The serving-days table is a single row that the office edits.
  TDsDbfTable days;
  // The table was just created empty; Append then Post adds its one row. For firstYear 2008, ROK1
  // is "2008" and ROK2 is "2009".
  days.SetDatabase(&db);
  days.SetTableName(TableFileName(CanteenTable::Dni));
  days.Open();
  days.Append();
  days.FieldByName("ROK1").SetAsString(std::to_string(firstYear));
  days.FieldByName("ROK2").SetAsString(std::to_string(firstYear + 1));
  days.Post();
  days.Close();
  return directory;
}

void MakeDinerTemplate(const fs::path& folder) {
  TDsDatabase db;
  db.SetDatabaseName(folder.string());
  TDsDbfTable t;
  t.SetDatabase(&db);
  t.SetTableName("zaci0.dbf");
  // Takes the column definitions of the diner table, so the template matches it and starts with no
  // rows.
  t.FieldDefs() = TableDefinition(CanteenTable::Zaci);
  t.CreateTable();
}

void WriteInstalledSettings(const fs::path& folder) {
  // The installed settings, passwords included, come from the installation's own file, not from code. They
  // are made with the mode of every file the program makes, never more readable for a moment.
  const std::string text = ReadWhole(fs::path(JIDELNA_INSTALLATION_DIR) / "jidelna.ini");
  // The callback reports success only when every byte was written. A short write makes RewriteFile
  // fail, which becomes the exception below.
  if (!RewriteFile((folder / "jidelna.ini").string(), [&text](File& out) {
        return out.Write(text.data(), static_cast<int64_t>(text.size())) == static_cast<int64_t>(text.size());
      }))
    throw std::runtime_error("cannot write " + (folder / "jidelna.ini").string());
}

std::vector<std::string> InstallationTemplateNames() {
  std::vector<std::string> names;
  for (const fs::directory_entry& entry : fs::directory_iterator(TemplateSource()))
    if (entry.is_regular_file() && entry.path().extension() == ".pts") names.push_back(entry.path().filename().string());
  // Sorted because directory_iterator order is unspecified.
  std::sort(names.begin(), names.end());
  return names;
}

std::string InstallationTemplateText(const std::string& name) {
  std::string text;
  // Converted first, then every CR is dropped and a CR is put before each LF. Both "a\nb" and
  // "a\r\nb" therefore become "a\r\nb".
  for (char c : Utf8ToCp1250(ReadWhole(TemplateSource() / name))) {
    if (c == '\r') continue;
    if (c == '\n') text += '\r';
    text += c;
  }
  return text;
}

TemplatesInstalled InstallTemplates(const fs::path& folder) {
  TemplatesInstalled result;
  for (const std::string& name : InstallationTemplateNames()) {
    // A case-insensitive lookup, so an existing "REPORT.PTS" is treated as "report.pts" rather
    // than getting a second file beside it.
    fs::path target = FindInFolder(folder, name);
    if (target.empty()) target = folder / name;
    if (fs::exists(target)) {
      // A template the parser recognises as this program's is left untouched.
      if (!ParseReportTemplate(ReadWhole(target), name).foreign) {
        result.kept.push_back(name);
        continue;
      }
      // concat appends to the whole name as found, e.g. "REPORT.PTS" becomes "REPORT.PTS.old".
      fs::rename(target, fs::path(target).concat(".old"));
      result.movedAside.push_back(name);
      // The new file takes the installation's spelling, since the renamed file's case may have
      // differed.
      target = folder / name;
    }
    const std::string text = InstallationTemplateText(name);
    if (!RewriteFile(target.string(), [&text](File& out) {
          return out.Write(text.data(), static_cast<int64_t>(text.size())) == static_cast<int64_t>(text.size());
        }))
      throw std::runtime_error("cannot write " + target.string());
    result.written.push_back(name);
  }
  return result;
}

InstallationResult MakeInstallation(const fs::path& folder) {
  InstallationResult result;
  fs::create_directories(folder);
  if (FindInFolder(folder, "jidelna.ini").empty()) {
    WriteInstalledSettings(folder);
    result.settingsWritten = true;
  }
  if (FindInFolder(folder, "zaci0.dbf").empty()) MakeDinerTemplate(folder);
  // This is the name that MakeDataDirectory gives the 2008 directory.
  if (FindInFolder(folder, "data20082009").empty()) {
    MakeDataDirectory(folder, 2008);
    result.dataDirectoryMade = true;
  }
  // The folders of the payment files, which the program expects and never creates.
  for (const char* name : {"kb", "slo", "gpc", "pslo"})
    if (FindInFolder(folder, name).empty()) fs::create_directory(folder / name);
  result.templates = InstallTemplates(folder);
  return result;
}

InstallationResult MakeSampleInstallation(const fs::path& folder, const SampleSchoolOptions& options) {
  InstallationResult made = MakeInstallation(folder);
  // An existing data directory means the folder was installed before, so no sample data is added
  // over it.
  if (!made.dataDirectoryMade) return made;
  // Sample settings go only into a settings file written in this call, so existing settings are
  // never altered.
  if (made.settingsWritten) {
    WriteSampleSettings(folder, options);
    IniFile settings((folder / "jidelna.ini").string());
    settings.WriteString("Lusena", "cesta", std::string(kSampleTerminalFolder) + "\\");
    settings.WriteString("TFskola", "suiEdit9_Text", kSampleSchoolKey);
    settings.UpdateFile();
  }
  fs::create_directories(folder / kSampleTerminalFolder);
  FillSampleSchool(folder / "data20082009", options);
  // The same school in the year in which the terminals and the web are open.
  SampleSchoolOptions later = options;
  later.firstYear = kSampleTerminalYear;
  // Built like DataDirectoryName without its backslash; for example, year 2010 gives
  // "data20102011".
  const fs::path laterData = folder / ("data" + std::to_string(later.firstYear) + std::to_string(later.firstYear + 1));
  // MakeDataDirectory returns the new directory, which is then filled; an existing directory of
  // that year is left alone.
  if (!fs::exists(laterData)) FillSampleSchool(MakeDataDirectory(folder, later.firstYear), later);
  return made;
}

}  // namespace jidelna

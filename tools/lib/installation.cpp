#include "tools/lib/installation.h"

#include <filesystem>

#include "app/settings/tables.h"
#include "dbf/dataset/database.h"
#include "dbf/dataset/dataset_dbf.h"

namespace jidelna {

namespace fs = std::filesystem;

fs::path MakeDataDirectory(const fs::path& folder, int firstYear) {
  std::string name = DataDirectoryName(firstYear);
  name.pop_back();  // the trailing "\"
  const fs::path directory = folder / name;
  fs::create_directories(directory);
  TDsDatabase db;
  db.SetDatabaseName(directory.string());
  for (CanteenTable table : DataDirectoryTables()) CreateCanteenTable(db, table);
  CreateCanteenTable(db, CanteenTable::Disketa);

  // The serving-days table is a single row that the office edits.
  TDsDbfTable days;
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
  t.FieldDefs() = TableDefinition(CanteenTable::Zaci);
  t.CreateTable();
}

void WriteInstalledSettings(const fs::path& folder) {
  // The installed settings, passwords included, come from the installation's own file, not from code.
  fs::copy_file(fs::path(JIDELNA_INSTALLATION_DIR) / "jidelna.ini", folder / "jidelna.ini",
                fs::copy_options::overwrite_existing);
}

void MakeInstallation(const fs::path& folder) {
  fs::create_directories(folder);
  WriteInstalledSettings(folder);
  MakeDinerTemplate(folder);
  MakeDataDirectory(folder, 2008);
}

}  // namespace jidelna

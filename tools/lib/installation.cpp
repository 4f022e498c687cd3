#include "tools/lib/installation.h"

#include <filesystem>

#include "app/ini_file.h"
#include "app/tables.h"
#include "dbf/database.h"
#include "dbf/dataset_dbf.h"
#include "platform/codec.h"
#include "tools/lib/sample_school.h"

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

void MakeSampleInstallation(const fs::path& folder, int diners, int mealKinds) {
  MakeInstallation(folder);
  SampleSchoolOptions options;
  options.diners = diners;
  options.mealKinds = mealKinds;
  FillSampleSchool(folder / "data20082009", options);
  options.firstYear = 2013;
  FillSampleSchool(MakeDataDirectory(folder, options.firstYear), options);

  fs::create_directories(folder / kSampleTerminalFolder);
  IniFile settings((folder / "jidelna.ini").string());
  settings.WriteString("Lusena", "cesta", std::string(kSampleTerminalFolder) + "\\");
  settings.WriteString("TFskola", "suiEdit9_Text", kSampleSchoolKey);
  // The school's name and accounts for the bank and savings-bank files; the savings-bank account shows the
  // savings-bank payments.
  settings.WriteString("TFskola", "suiEdit1_Text", Utf8ToCp1250("Základní škola Ukázková"));
  settings.WriteString("TFskola", "suiEdit5_Text", "19-2000145399/0800");
  settings.WriteString("TFskola", "suiEdit7_Text", "1234567890/0800");
  if (mealKinds != 1) settings.WriteInteger("TFdenik", "suiSpinEditPocetJidel_Value", mealKinds);
  settings.UpdateFile();
}

}  // namespace jidelna

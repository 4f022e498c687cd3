/*
 * Upgrades the diner table in place by building a new table from the template beside the old one,
 * copying every record over field by field, and then putting the new file in the old one's place.
 * The old table is first copied to the backup table, and that copy, not the live table, is the
 * source. Record counts are compared at each step. Any failure after the template check is caught,
 * deletes the work table and reports the reason, so the live table is touched only by the final
 * copy.
 */
#include "app/maintenance/diner_table_upgrade.h"

#include <filesystem>
#include <vector>

#include "app/settings/table_setup.h"
#include "dbf/dataset/dataset_dbf.h"
#include "dbf/file_io.h"
#include "platform/codec.h"
#include "platform/messages.h"
#include "platform/progress.h"

namespace jidelna {

namespace {

constexpr const char* kDinerTableName = "zaci.dbf";
// The new table is built under this name beside the old one.
constexpr const char* kWorkName = "zaci_new.dbf";

// Raised inside the upgrade with the reason (cp1250) why it cannot go on.
class UpgradeStopped : public Exception {
 public:
  using Exception::Exception;
};

// Builds a throwaway table object only to learn where a table of this name would sit in the data
// directory; nothing is opened.
std::filesystem::path TablePathIn(TDsDatabase& database, const std::string& name) {
  TDsDbfTable table;
  table.SetDatabase(&database);
  table.SetTableName(name);
  return table.TablePath();
}

// Counts the records that navigation reaches, which is the diner count the checks compare;
// RecordCount is kept apart and only sizes the progress.
int CountVisible(TDsDbfTable& table) {
  int count = 0;
  for (table.First(); !table.Eof(); table.Next()) ++count;
  return count;
}

void OpenExclusive(TDsDbfTable& table, const char* name, TDsDatabase& database, const std::string& tableName) {
  ConfigureExclusive(table, name, database, tableName);
  table.Open();
}

// The template must open and have the new layout; returns its path and how many records it brings.
bool TemplateUsable(const std::string& folder, std::filesystem::path& path, int& records) {
  try {
    TDsDatabase templateFolder;
    templateFolder.SetDatabaseName(folder);
    TDsDbfTable table;
    table.SetDatabase(&templateFolder);
    table.SetTableName(kDinerTemplateName);
    table.SetReadOnly(true);
    path = table.TablePath();
    table.Open();
    bool newLayout = table.FindField("TELEFON") != nullptr;
    records = CountVisible(table);
    table.Close();
    return newLayout;
  } catch (const std::exception&) {
    return false;
  }
}

}  // namespace

DinerUpgradeOutcome UpgradeDinerTable(TDsDatabase& database, Progress& progress,
                                      const std::string& templateFolder) {
  DinerUpgradeOutcome outcome;
  int oldRecords = 0;
  int diners = 0;
  {
    TDsDbfTable old;
    OpenExclusive(old, "Dbf2pom", database, kDinerTableName);
    // The already-upgraded table leaves the outcome at its default, NotNeeded. The block closes
    // the old table before any file is copied, and an open failure here is not caught, so it
    // reaches the caller.
    if (old.FindField("TELEFON")) return outcome;
    oldRecords = old.RecordCount();
    diners = CountVisible(old);
  }

  std::filesystem::path templatePath;
  int templateRecords = 0;
  if (!TemplateUsable(templateFolder, templatePath, templateRecords)) {
    outcome.result = DinerUpgradeResult::TemplateUnusable;
    outcome.message = Utf8ToCp1250(
        "Tabulku strávníků nelze doplnit o telefon, e-mail a heslo:\nšablona zaci0.dbf chybí nebo ji nelze "
        "přečíst.\nTabulka strávníků zůstala beze změny.");
    return outcome;
  }

  const std::filesystem::path tablePath = TablePathIn(database, kDinerTableName);
  const std::filesystem::path backupPath = TablePathIn(database, kDinerBackupName);
  const std::filesystem::path workPath = TablePathIn(database, kWorkName);
  // Sized by RecordCount because Step is fed RecNo, which runs over record numbers rather than the
  // visible count.
  progress.Begin(oldRecords);
  try {
    if (CopyFileReplacing(tablePath.string(), backupPath.string(), true) != CopyStatus::Ok)
      throw UpgradeStopped(Utf8ToCp1250("záložní kopii zaci_zal.dbf nelze vytvořit"));
    {
      TDsDbfTable source;
      OpenExclusive(source, "Dbf2zdroj", database, kDinerBackupName);
      // A backup copy with a different visible count means the copy is not faithful, so nothing is
      // built from it.
      if (CountVisible(source) != diners)
        throw UpgradeStopped(Utf8ToCp1250("záložní kopie zaci_zal.dbf nesouhlasí s tabulkou strávníků"));

      if (CopyFileReplacing(templatePath.string(), workPath.string(), true) != CopyStatus::Ok)
        throw UpgradeStopped(Utf8ToCp1250("šablonu zaci0.dbf nelze zkopírovat do adresáře dat"));
      TDsDbfTable target;
      OpenExclusive(target, "Dbf2pom", database, kWorkName);

      // Every field whose name both layouts have goes over.
      std::vector<std::pair<TField*, TField*>> common;
      for (int i = 0; i < source.FieldCount(); ++i) {
        TField& field = source.Fields(i);
        // Fields only the new layout has (TELEFON, EMAIL, HESLO) get no value here and keep what
        // Append gives them.
        if (TField* same = target.FindField(field.FieldName())) common.emplace_back(&field, same);
      }
      for (source.First(); !source.Eof(); source.Next()) {
        progress.Step(source.RecNo());
        target.Append();
        for (auto [from, to] : common) to->SetValue(from->Value());
        target.Post();
        ++outcome.copied;
      }
    }
    {
      TDsDbfTable check;
      OpenExclusive(check, "Dbf2pom", database, kWorkName);
      // The template may bring records of its own, so the new table must hold exactly those plus
      // every diner; for example, 2 template records and 300 diners require 302.
      if (outcome.copied != diners || CountVisible(check) != templateRecords + diners)
        throw UpgradeStopped(Utf8ToCp1250("do nové tabulky se nepřenesli všichni strávníci"));
    }
    // The only step that writes the live table; a failure of this copy is handled like every other
    // step.
    if (CopyFileReplacing(workPath.string(), tablePath.string(), false) != CopyStatus::Ok)
      throw UpgradeStopped(Utf8ToCp1250("novou tabulku nelze uložit na místo staré"));
  } catch (const std::exception& error) {
    // The backup table is left in place; only the half-built work table is removed, and the count
    // is reset so a failure reports no diners carried.
    std::error_code ignored;
    std::filesystem::remove(workPath, ignored);
    progress.End();
    outcome.result = DinerUpgradeResult::Failed;
    outcome.copied = 0;
    outcome.message = Utf8ToCp1250("Doplnění tabulky strávníků o telefon, e-mail a heslo se nezdařilo:\n") +
                      ErrorText(error, Utf8ToCp1250("Tabulka strávníků zůstala beze změny."));
    return outcome;
  }
  std::error_code ignored;
  std::filesystem::remove(workPath, ignored);
  progress.End();
  outcome.result = DinerUpgradeResult::Upgraded;
  return outcome;
}

}  // namespace jidelna

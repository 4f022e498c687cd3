#pragma once
// Upgrade of the diner table ZACI.DBF to the layout with TELEFON, EMAIL and HESLO, from the template
// zaci0.dbf of the program's folder. No diner may be lost on the way: the old table is first copied to
// zaci_zal.dbf and that copy checked, the new table is built beside the old one and takes its place only
// when every diner went over; whatever fails, the old table stays as it was.
#include <string>

namespace jidelna {

class Progress;
class TDsDatabase;

enum class DinerUpgradeResult {
  NotNeeded,         // the table already has TELEFON
  Upgraded,          // the new layout holds every diner of the old table
  TemplateUnusable,  // zaci0.dbf is missing, unreadable or not the new layout; nothing was changed
  Failed,            // the copy could not be made or checked; nothing was changed
};

struct DinerUpgradeOutcome {
  DinerUpgradeResult result = DinerUpgradeResult::NotNeeded;
  int copied = 0;        // diners carried over
  std::string message;   // Czech (cp1250) text for the user when the upgrade did not happen
};

inline constexpr const char* kDinerTemplateName = "zaci0.dbf";
inline constexpr const char* kDinerBackupName = "zaci_zal.dbf";

// `database` names the data directory; the template is read from `templateFolder` (the program's folder,
// which is the working directory: "."). The progress runs over the old table's record numbers. A diner
// table that cannot be opened at all raises the table engine's error, as any table would.
DinerUpgradeOutcome UpgradeDinerTable(TDsDatabase& database, Progress& progress,
                                      const std::string& templateFolder = ".");

}  // namespace jidelna

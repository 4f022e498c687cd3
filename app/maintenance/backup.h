#pragma once
// The data backup: the school year's tables and the settings file, copied into the folder copy\ of the
// program's folder and packed from there into one ZIP archive named after the day, va<yymmdd>.zip, in a
// folder the user chooses. There is no restore; the copies stay until the next backup overwrites them.
#include <filesystem>
#include <string>
#include <vector>

#include "dbf/datetime.h"

namespace jidelna {

inline constexpr const char* kBackupCopyFolder = "copy";

// "va" + yymmdd + ".zip"
std::string BackupArchiveName(TDateTime day);
// The folder text with "\" appended unless it already ends with one.
std::string BackupFolderText(const std::string& folder);

struct BackupResult {
  bool ok = false;
  std::string error;                   // cp1250, for the user; empty when ok
  std::filesystem::path archive;       // the archive written (or meant to be)
  std::vector<std::string> entries;    // names in the archive, in order (when ok)
};

// Backs up every *.dbf file of `dataDirectory` (cestaDat, e.g. "data20082009\") and jidelna.ini of the
// program's folder into <folder>\va<yymmdd>.zip, `folder` being the text the user chose (cp1250). The
// entries carry the files' own names and dates. An archive of the same name is replaced only by a whole
// new one; on any failure it stays as it was and no partial file is left in the folder.
BackupResult ZalohujData(const std::string& folder, const std::string& dataDirectory, TDateTime today);

}  // namespace jidelna

#include "app/maintenance/backup.h"

#include <zip.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <system_error>

#include "app/settings/settings.h"
#include "app/settings/table_sort.h"
#include "dbf/file_io.h"
#include "dbf/paths.h"
#include "platform/codec.h"
#include "platform/pause.h"

namespace jidelna {

namespace fs = std::filesystem;

std::string BackupArchiveName(TDateTime day) {
  const DateParts d = DecodeDate(day);
  char name[32];
  std::snprintf(name, sizeof name, "va%02d%02d%02d.zip", d.year % 100, d.month, d.day);
  return name;
}

std::string BackupFolderText(const std::string& folder) {
  return !folder.empty() && folder.back() == '\\' ? folder : folder + "\\";
}

namespace {

std::string U(const char* utf8) { return Utf8ToCp1250(utf8); }
// A path of this system as the user reads it.
std::string Shown(const fs::path& path) { return Utf8ToCp1250(path.string()); }

std::string CopyFailureText(CopyStatus status) {
  switch (status) {
    case CopyStatus::SourceBusy:
      return U("Soubor právě používá jiný program, zálohu opakujte později:\n");
    case CopyStatus::WriteFailed:
      return U("Kopii souboru nelze zapsat do složky copy:\n");
    default:
      return U("Soubor nelze přečíst:\n");
  }
}

bool HasDbfExtension(const fs::path& path) {
  return SameTextAscii(path.extension().string(), ".dbf");
}

// The *.dbf files of a folder, without subfolders, in name order; false when the folder cannot be read. A
// sort's work table that a killed sort left is no table of the year.
bool ListTables(const fs::path& folder, std::vector<fs::path>& tables) {
  std::error_code error;
  fs::directory_iterator it(folder, error);
  for (; !error && it != fs::directory_iterator(); it.increment(error))
    if (HasDbfExtension(it->path()) && !IsSortWorkTable(it->path()) && it->is_regular_file())
      tables.push_back(it->path());
  std::sort(tables.begin(), tables.end());
  return !error;
}

struct ZipDeleter {
  void operator()(zip_t* archive) const { zip_discard(archive); }
};
struct ZipSourceDeleter {
  void operator()(zip_source_t* source) const { zip_source_free(source); }
};

// Packs the files into a ZIP archive in memory, entries named by the files' names; false on failure.
bool PackInMemory(const std::vector<fs::path>& files, std::string& bytes) {
  zip_error_t error;
  zip_error_init(&error);
  std::unique_ptr<zip_source_t, ZipSourceDeleter> buffer(zip_source_buffer_create(nullptr, 0, 0, &error));
  zip_error_fini(&error);
  if (!buffer) return false;
  zip_error_init(&error);
  std::unique_ptr<zip_t, ZipDeleter> archive(zip_open_from_source(buffer.get(), ZIP_TRUNCATE, &error));
  zip_error_fini(&error);
  if (!archive) return false;
  zip_source_keep(buffer.get());  // the archive's close frees its source; the bytes are read from it after

  for (const fs::path& file : files) {
    zip_source_t* source = zip_source_file(archive.get(), file.c_str(), 0, -1);
    if (!source) return false;
    if (zip_file_add(archive.get(), file.filename().c_str(), source, ZIP_FL_OVERWRITE) < 0) {
      zip_source_free(source);
      return false;
    }
  }
  if (zip_close(archive.get()) != 0) return false;
  archive.release();

  zip_stat_t stat;
  if (zip_source_open(buffer.get()) != 0) return false;
  bool ok = zip_source_stat(buffer.get(), &stat) == 0 && (stat.valid & ZIP_STAT_SIZE);
  if (ok) {
    bytes.resize(stat.size);
    ok = zip_source_read(buffer.get(), bytes.data(), stat.size) == static_cast<zip_int64_t>(stat.size);
  }
  zip_source_close(buffer.get());
  return ok;
}

}  // namespace

BackupResult ZalohujData(const std::string& folder, const std::string& dataDirectory, TDateTime today) {
  BackupResult result;
  // No folder at all would mean the root of the disk.
  if (folder.find_first_not_of(" \t") == std::string::npos) {
    result.error = U("Vyberte složku pro zálohu.");
    return result;
  }
  const std::string folderText = BackupFolderText(folder);
  const fs::path target = LocalPath(Cp1250ToUtf8(folderText));
  result.archive = target / BackupArchiveName(today);
  std::error_code error;
  if (!fs::is_directory(target, error)) {
    result.error = U("Složka pro zálohu nebyla nalezena:\n") + folderText;
    return result;
  }

  const fs::path data = LocalPath(dataDirectory);
  std::vector<fs::path> sources;
  if (!ListTables(data, sources)) {
    result.error = U("Adresář dat školního roku nelze přečíst:\n") + Shown(data);
    return result;
  }
  sources.push_back(SettingsFilePath());

  // The copies in copy\ are what goes into the archive, each keeping its file's date.
  // Made like the program's folder: offices sharing the installation through a group each keep copies there.
  const fs::path copies = LocalPath(kBackupCopyFolder);
  if (!MakeFolderLikeItsParent(copies.string()) || !fs::is_directory(copies, error)) {
    result.error = U("Složku pro kopie nelze založit:\n") + Shown(copies);
    return result;
  }
  std::vector<fs::path> packed;
  std::vector<std::string> names;
  for (const fs::path& source : sources) {
    ProcessMessages();
    const fs::path copy = copies / source.filename();
    // A shared lock keeps a table that another program is rewriting from being copied half-written. The
    // copies gather the passwords and the diners' personal data in one place: they are the user's alone.
    const CopyStatus status =
        CopyFileReplacing(source.string(), copy.string(), true, FileLock::Shared, FileModes::Private);
    if (status != CopyStatus::Ok) {
      result.error = CopyFailureText(status) + Shown(source);
      return result;
    }
    packed.push_back(copy);
    names.push_back(source.filename().string());
  }

  std::string bytes;
  if (!PackInMemory(packed, bytes)) {
    result.error = U("Archiv zálohy nelze sestavit.");
    return result;
  }
  const bool written = RewriteFile(
      result.archive.string(),
      [&](File& out) {
        return out.Write(bytes.data(), static_cast<int64_t>(bytes.size())) == static_cast<int64_t>(bytes.size());
      },
      nullptr, FileModes::Private);
  if (!written) {
    result.error = U("Zálohu nelze zapsat do souboru:\n") + Shown(result.archive);
    // The backup folder may be written by other accounts: what they left under the name is named.
    const std::string why = FileFailureReason(result.archive.string(), FileUse::Replace, true);
    if (!why.empty()) result.error += "\n" + FileFailureText(Shown(result.archive), FileUse::Replace, why);
    return result;
  }
  result.ok = true;
  result.entries = std::move(names);
  return result;
}

}  // namespace jidelna

#include "platform/folder_lock.h"

namespace jidelna {

std::unique_ptr<File> TakeFolderLock(const std::filesystem::path& folder, const char* name, bool& busy) {
  const std::string path = (folder / name).string();
  FileSystem& files = CurrentFileSystem();
  for (int attempt = 0; attempt < 2; ++attempt) {
    FileOpenStatus status = FileOpenStatus::Failed;
    std::unique_ptr<File> file = files.Open(path, FileAccess::ReadWrite, FileLock::Exclusive, status);
    if (!file && status == FileOpenStatus::Failed && !files.Exists(path)) {
      file = files.CreateNew(path, kNewFileMode, FileLock::Exclusive, status);  // another may make it first
      // It holds nothing: every office account of the folder's group must be able to take it, whatever the
      // umask of the one that made it.
      if (file) file->SetMode(kNewFileMode);
    }
    busy = status == FileOpenStatus::Busy;
    if (file || busy || status == FileOpenStatus::NotRegular) return file;
  }
  return nullptr;
}

}  // namespace jidelna

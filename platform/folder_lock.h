#pragma once
// A lock file of a folder that one program at a time holds, also against another computer sharing the
// folder: the lock of the file's first byte, which goes with the open file when the program ends or dies.
// The file itself stays, so that everyone locks the same one.
#include <filesystem>
#include <memory>

#include "dbf/file_io.h"

namespace jidelna {

// Opens `name` in `folder` (made when missing) and takes its lock without waiting. nullptr with `busy` when
// another open holds the lock; nullptr without it when the file can be neither made nor opened.
std::unique_ptr<File> TakeFolderLock(const std::filesystem::path& folder, const char* name, bool& busy);

}  // namespace jidelna

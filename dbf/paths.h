#pragma once
// The one place where the Windows paths the program speaks ("data20122013\ZACI.DBF", "c:\lusena\_kdy.slo")
// become paths on this system. The program's folder is the working directory; a path with a drive letter
// is mapped under one configurable root ("c:\lusena\_kdy.slo" -> <root>/c/lusena/_kdy.slo); names are
// found case-insensitively, because files carried over from Windows keep whatever case they had.
#include <filesystem>
#include <string>
#include <vector>

namespace jidelna {

// The root under which drive-letter paths live. Empty (the default) means the working directory.
void SetDriveRoot(const std::filesystem::path& root);
const std::filesystem::path& DriveRoot();

// Splits a path written with "\" (or "/") into its parts and joins them with std::filesystem, without
// looking at the disk. "x:\a\b" becomes <DriveRoot>/x/a/b (the drive letter in lower case); a path that
// starts with a separator stays absolute; "." parts are dropped, ".." parts kept.
std::filesystem::path FromWindowsPath(const std::string& path);

// Resolves each part of `path` against the disk: a part that does not exist as written is replaced by the
// one entry of its folder whose name equals it ignoring ASCII case (the first in name order when several
// do). Parts after the first that cannot be found are kept as written, so the result also serves to
// create a new file.
std::filesystem::path FindCaseInsensitive(const std::filesystem::path& path);

// FromWindowsPath, then FindCaseInsensitive: the local path of a file or folder the program names.
std::filesystem::path LocalPath(const std::string& windowsPath);

// True when `name` is one plain file name: not empty, no "\", "/" or drive colon, not "." or "..".
bool IsPlainFileName(const std::string& name);

// ASCII case-insensitive equality, the rule for file and field names.
bool SameTextAscii(const std::string& a, const std::string& b);

}  // namespace jidelna

/*
 * Turns the program's Windows-style path strings into local std::filesystem paths. FromWindowsPath
 * only splits the text on either slash and puts a drive letter under the root kept by RootStorage.
 * FindCaseInsensitive then checks the disk part by part and asks FindEntry for a case-insensitive
 * match wherever a part is missing as written. LocalPath chains the two, and it reads the root at
 * each call.
 */
#include "dbf/paths.h"

#include <algorithm>
#include <system_error>

namespace jidelna {

namespace fs = std::filesystem;

namespace {

fs::path& RootStorage() {
  static fs::path root;
  return root;
}

char LowerAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

bool IsDriveLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// The entry of `folder` whose name equals `name` ignoring case; empty when there is none.
std::string FindEntry(const fs::path& folder, const std::string& name) {
  std::error_code ec;
  // An empty folder means the working directory. An unreadable folder leaves ec set and yields no
  // match.
  fs::directory_iterator it(folder.empty() ? fs::path(".") : folder, ec);
  std::string best;
  for (; !ec && it != fs::directory_iterator(); it.increment(ec)) {
    std::string entry = it->path().filename().string();
    // When several case variants exist, the smallest by byte order wins, so the result does not
    // depend on the order in which the directory lists them.
    if (SameTextAscii(entry, name) && (best.empty() || entry < best)) best = entry;
  }
  return best;
}

}  // namespace

void SetDriveRoot(const fs::path& root) { RootStorage() = root; }
const fs::path& DriveRoot() { return RootStorage(); }

bool SameTextAscii(const std::string& a, const std::string& b) {
  return a.size() == b.size() &&
         std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return LowerAscii(x) == LowerAscii(y); });
}

bool IsPlainFileName(const std::string& name) {
  if (name.empty() || name == "." || name == "..") return false;
  return std::none_of(name.begin(), name.end(), [](char c) { return IsSeparator(c) || c == ':' || c == '\0'; });
}

fs::path FromWindowsPath(const std::string& path) {
  fs::path result;
  size_t i = 0;
  // With root /srv, "C:\x\y" gives /srv/c/x/y. With the default empty root it gives c/x/y,
  // relative to the working directory.
  if (path.size() >= 2 && IsDriveLetter(path[0]) && path[1] == ':') {
    result = DriveRoot() / std::string(1, LowerAscii(path[0]));
    i = 2;
  } else if (!path.empty() && IsSeparator(path[0])) {
    result = "/";
  }
  while (i < path.size()) {
    size_t end = i;
    while (end < path.size() && !IsSeparator(path[end])) ++end;
    std::string part = path.substr(i, end - i);
    // Empty parts from doubled or trailing separators are dropped: "a\\b\" gives a/b.
    if (!part.empty() && part != ".") result /= part;
    i = end + 1;
  }
  return result;
}

fs::path FindCaseInsensitive(const fs::path& path) {
  fs::path resolved = path.root_path();
  bool searching = true;
  std::error_code ec;
  for (const fs::path& part : path.relative_path()) {
    std::string name = part.string();
    if (name.empty()) continue;
    fs::path exact = resolved / part;
    // ".." is taken as written. Once a part is neither present nor matched, no later part is
    // searched for, since nothing can exist below a missing folder.
    if (searching && name != "." && name != ".." && !fs::exists(exact, ec)) {
      std::string found = FindEntry(resolved, name);
      if (!found.empty()) {
        resolved /= found;
        continue;
      }
      searching = false;
    }
    resolved = exact;
  }
  return resolved;
}

fs::path LocalPath(const std::string& windowsPath) { return FindCaseInsensitive(FromWindowsPath(windowsPath)); }

}  // namespace jidelna

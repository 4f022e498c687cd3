#include "dbf/file_io.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <random>
#include <vector>

namespace jidelna {
namespace {

// fcntl locks of the open file description: two opens in one program conflict as flock() locks do, and
// closing another descriptor of the same file gives nothing back.
bool LockBytes(int fd, short type, int64_t offset, int64_t length, bool wait) {
  struct flock lock {};
  lock.l_type = type;
  lock.l_whence = SEEK_SET;
  lock.l_start = offset;
  lock.l_len = length;
  for (;;) {
    if (::fcntl(fd, wait ? F_OFD_SETLKW : F_OFD_SETLK, &lock) == 0) return true;
    if (errno != EINTR) return false;
  }
}

class PosixFile : public File {
 public:
  explicit PosixFile(int fd) : fd_(fd) {}
  ~PosixFile() override { ::close(fd_); }

  bool Seek(int64_t offset) override { return offset >= 0 && ::lseek(fd_, offset, SEEK_SET) == offset; }

  int64_t Read(void* buffer, int64_t count) override {
    int64_t done = 0;
    while (done < count) {
      const ssize_t n = ::read(fd_, static_cast<char*>(buffer) + done, static_cast<size_t>(count - done));
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) return -1;
      if (n == 0) break;
      done += n;
    }
    return done;
  }

  int64_t Write(const void* buffer, int64_t count) override {
    int64_t done = 0;
    while (done < count) {
      const ssize_t n = ::write(fd_, static_cast<const char*>(buffer) + done, static_cast<size_t>(count - done));
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) return done > 0 ? done : -1;
      done += n;
    }
    return done;
  }

  int64_t Size() override {
    struct stat st {};
    return ::fstat(fd_, &st) == 0 ? static_cast<int64_t>(st.st_size) : -1;
  }

  bool Truncate(int64_t size) override { return ::ftruncate(fd_, size) == 0; }
  bool Sync() override { return ::fsync(fd_) == 0; }
  bool LockRange(int64_t offset, int64_t length) override { return LockBytes(fd_, F_WRLCK, offset, length, true); }
  void UnlockRange(int64_t offset, int64_t length) override { LockBytes(fd_, F_UNLCK, offset, length, false); }
  bool Identify(FileIdentity& identity) override {
    struct stat st {};
    if (::fstat(fd_, &st) != 0) return false;
    identity = {static_cast<uint64_t>(st.st_dev), static_cast<uint64_t>(st.st_ino), st.st_uid, st.st_gid,
                static_cast<uint32_t>(st.st_mode & 07777)};
    return true;
  }
  bool SetGroup(uint32_t group) override { return ::fchown(fd_, static_cast<uid_t>(-1), group) == 0; }
  bool SetMode(uint32_t mode) override { return ::fchmod(fd_, static_cast<mode_t>(mode)) == 0; }

 private:
  int fd_;
};

std::string FolderOf(const std::string& path) {
  const std::string folder = std::filesystem::path(path).parent_path().string();
  return folder.empty() ? "." : folder;
}

// A link the program's own account made, or root: one nobody else planted. Owning the folder it stands in
// makes no account trusted: the terminal program's folder, or a share, belongs to another account.
bool IsTrustedLink(const struct stat& linkStat) { return linkStat.st_uid == ::geteuid() || linkStat.st_uid == 0; }

// The name `path` comes to with its trusted links followed (a dangling link gives its missing target). False
// with ForeignLink in `problem` for a link another account made, Link for a loop of links.
bool FollowTrustedLinks(const std::string& path, std::string& target, FileProblem& problem) {
  std::string current = path;
  for (int hop = 0; hop < 40; ++hop) {
    struct stat st {};
    if (::lstat(current.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) {
      target = current;
      return true;
    }
    if (!IsTrustedLink(st)) {
      problem = FileProblem::ForeignLink;
      return false;
    }
    std::error_code error;
    const std::filesystem::path next = std::filesystem::read_symlink(current, error);
    if (error) break;
    current = next.is_absolute() ? next.string() : (std::filesystem::path(FolderOf(current)) / next).string();
  }
  problem = FileProblem::Link;
  return false;
}

FileProblem ProblemOfMode(mode_t mode) {
  if (S_ISREG(mode)) return FileProblem::None;
  if (S_ISDIR(mode)) return FileProblem::Folder;
  if (S_ISLNK(mode)) return FileProblem::Link;
  return FileProblem::NotRegular;
}

// Opened without waiting (a pipe would block the open itself), kept only when it is a regular file, and then
// made blocking again as the reads and writes expect.
int OpenRegular(const char* path, int flags, mode_t mode, FileOpenStatus& status) {
  const int fd = ::open(path, flags | O_NONBLOCK | O_CLOEXEC, mode);
  if (fd < 0) {
    // ELOOP: a link where none is followed.
    status = errno == ELOOP || errno == ENXIO || errno == EISDIR ? FileOpenStatus::NotRegular : FileOpenStatus::Failed;
    return -1;
  }
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    status = S_ISREG(st.st_mode) ? FileOpenStatus::Failed : FileOpenStatus::NotRegular;
    ::close(fd);
    return -1;
  }
  const int fileFlags = ::fcntl(fd, F_GETFL);
  if (fileFlags < 0 || ::fcntl(fd, F_SETFL, fileFlags & ~O_NONBLOCK) != 0) {
    status = FileOpenStatus::Failed;
    ::close(fd);
    return -1;
  }
  status = FileOpenStatus::Ok;
  return fd;
}

// Takes the open mode's lock of a fresh descriptor; closes it when another open holds a conflicting one.
bool LockOpenMode(int fd, FileLock lock, bool writable, FileOpenStatus& status) {
  if (lock == FileLock::None ||
      LockBytes(fd, lock == FileLock::Exclusive && writable ? F_WRLCK : F_RDLCK, kLockArea, 1, false))
    return true;
  status = errno == EAGAIN || errno == EACCES ? FileOpenStatus::Busy : FileOpenStatus::Failed;
  ::close(fd);
  return false;
}

class PosixFs : public FileSystem {
 public:
  std::unique_ptr<File> Open(const std::string& path, FileAccess access, FileLock lock,
                             FileOpenStatus& status) override {
    int flags = 0;
    switch (access) {
      case FileAccess::Read: flags = O_RDONLY; break;
      case FileAccess::ReadNoFollow: flags = O_RDONLY | O_NOFOLLOW; break;
      case FileAccess::ReadWrite: flags = O_RDWR; break;
      case FileAccess::Create: flags = O_RDWR | O_CREAT; break;
    }
    // A write lock needs a file open for writing: an exclusive reader opens it so where it may. Where it may
    // not, it takes a read lock, which keeps out every writer but not other readers.
    bool writable = access == FileAccess::ReadWrite || access == FileAccess::Create;
    std::string name = path;
    if (writable) {
      // The name the trusted links lead to, opened without following anything that appeared there since.
      FileProblem problem = FileProblem::None;
      if (!FollowTrustedLinks(path, name, problem)) {
        status = FileOpenStatus::NotRegular;
        return nullptr;
      }
      flags |= O_NOFOLLOW;
    }
    int fd = -1;
    if (!writable && lock == FileLock::Exclusive) {
      fd = OpenRegular(path.c_str(), O_RDWR | (flags & O_NOFOLLOW), 0, status);
      writable = fd >= 0;
      if (fd < 0 && status == FileOpenStatus::NotRegular) return nullptr;
    }
    if (fd < 0) fd = OpenRegular(name.c_str(), flags, kNewFileMode, status);
    if (fd < 0 || !LockOpenMode(fd, lock, writable, status)) return nullptr;
    // Emptying only after the lock, so that creating never destroys a table someone holds open.
    if (access == FileAccess::Create && ::ftruncate(fd, 0) != 0) {
      status = FileOpenStatus::Failed;
      ::close(fd);
      return nullptr;
    }
    status = FileOpenStatus::Ok;
    return std::make_unique<PosixFile>(fd);
  }

  std::unique_ptr<File> CreateNew(const std::string& path, unsigned mode, FileLock lock,
                                  FileOpenStatus& status) override {
    const int fd = OpenRegular(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW, static_cast<mode_t>(mode), status);
    if (fd < 0 || !LockOpenMode(fd, lock, true, status)) return nullptr;
    return std::make_unique<PosixFile>(fd);
  }

  bool Rename(const std::string& from, const std::string& to) override {
    return ::rename(from.c_str(), to.c_str()) == 0;
  }
  bool Remove(const std::string& path) override { return ::unlink(path.c_str()) == 0; }
  bool Exists(const std::string& path) override {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0;
  }
  bool SyncFolder(const std::string& path) override {
    std::string folder = std::filesystem::path(path).parent_path().string();
    if (folder.empty()) folder = ".";
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return false;
    const bool ok = ::fsync(fd) == 0;
    ::close(fd);
    return ok;
  }
};

class FailingFile : public ForwardingFile {
 public:
  FailingFile(FailingFileSystem& fs, std::unique_ptr<File> base) : ForwardingFile(std::move(base)), fs_(fs) {}
  int64_t Read(void* buffer, int64_t count) override {
    return fs_.NextReadFails() ? -1 : ForwardingFile::Read(buffer, count);
  }
  int64_t Write(const void* buffer, int64_t count) override {
    return fs_.NextWriteFails() ? -1 : ForwardingFile::Write(buffer, count);
  }
  bool Truncate(int64_t size) override { return !fs_.TruncateFails() && ForwardingFile::Truncate(size); }

 private:
  FailingFileSystem& fs_;
};

FileSystem* g_current = nullptr;

}  // namespace

FileSystem& PosixFileSystem() {
  static PosixFs fs;
  return fs;
}

FileProblem ProblemOf(const std::string& path, LinkRule links) {
  std::string name = path;
  FileProblem problem = FileProblem::None;
  if (links == LinkRule::Trusted && !FollowTrustedLinks(path, name, problem)) return problem;
  struct stat st {};
  const int found = links == LinkRule::Follow ? ::stat(name.c_str(), &st) : ::lstat(name.c_str(), &st);
  return found == 0 ? ProblemOfMode(st.st_mode) : FileProblem::None;
}

std::string UnusableFileReason(FileProblem problem) {
  switch (problem) {
    case FileProblem::None:
      return "";
    case FileProblem::Folder:
      return "je to slo\x9Eka";
    case FileProblem::Link:
      return "je to odkaz na jin\xE9 m\xEDsto, kter\xFD program nen\xE1sleduje";
    case FileProblem::ForeignLink:
      return "je to odkaz na jin\xE9 m\xEDsto, kter\xFD pat\xF8\xED jin\xE9mu \xFA\xE8tu";
    case FileProblem::NotRegular:
      return "nen\xED to oby\xE8" "ejn\xFD soubor (je to roura nebo za\xF8\xEDzen\xED)";
  }
  return "";
}

std::string UnusableFileText(const std::string& shownName, FileProblem problem) {
  if (problem == FileProblem::None) return "";
  return "Soubor " + shownName + " nelze pou\x9E\xEDt: " + UnusableFileReason(problem) + ".";
}

namespace {

// Whether the program's account may give a file `group`: root may give any, as the file's owner did.
bool Member(gid_t group) {
  if (group == ::getegid() || ::geteuid() == 0) return true;
  const int count = ::getgroups(0, nullptr);
  if (count <= 0) return false;
  std::vector<gid_t> groups(static_cast<size_t>(count));
  const int got = ::getgroups(count, groups.data());
  return got > 0 && std::find(groups.begin(), groups.begin() + got, group) != groups.begin() + got;
}

// Whether the file system refuses the program's account `mode` on `path` (effective ids, as an open checks).
bool Refused(const std::string& path, int mode, int& error) {
  if (::faccessat(AT_FDCWD, path.c_str(), mode, AT_EACCESS) == 0) return false;
  error = errno;
  return error == EACCES || error == EPERM || error == EROFS;
}

std::string RefusalReason(int error, const char* refused) {
  return error == EROFS ? "disk je jen pro \xE8ten\xED" : refused;
}

}  // namespace

std::string FileFailureReason(const std::string& path, FileUse use, bool writing) {
  writing = writing || use == FileUse::Write || use == FileUse::Replace;
  if (const FileProblem problem = ProblemOf(path, writing ? LinkRule::Trusted : LinkRule::Follow);
      problem != FileProblem::None)
    return UnusableFileReason(problem);
  const std::string folder = FolderOf(path);
  int error = 0;
  if (Refused(folder, X_OK, error)) return RefusalReason(error, "program nem\xE1 p\xF8\xEDstup do jeho slo\x9Eky");
  struct stat st {};
  const bool exists = ::stat(path.c_str(), &st) == 0;
  if (use == FileUse::Replace) {
    if (Refused(folder, W_OK, error))
      return RefusalReason(error, "program nem\xE1 pr\xE1vo zapisovat do jeho slo\x9Eky");
    struct stat dir {};
    struct stat own {};
    // In a folder with the sticky bit only a file's owner (or the folder's) may replace it.
    if (exists && ::lstat(path.c_str(), &own) == 0 && own.st_uid != ::geteuid() && ::geteuid() != 0 &&
        ::stat(folder.c_str(), &dir) == 0 && (dir.st_mode & S_ISVTX) && dir.st_uid != ::geteuid())
      return "pat\xF8\xED jin\xE9mu \xFA\xE8tu a ve slo\x9E" "ce, kde jej nechal, sm\xED soubory nahrazovat jen "
             "jejich vlastn\xED" "ci";
    return "";
  }
  if (!exists) return "neexistuje";
  if (Refused(path, writing ? R_OK | W_OK : R_OK, error))
    return RefusalReason(error, "program k n\xECmu nem\xE1 p\xF8\xEDstupov\xE1 pr\xE1va");
  return "";
}

bool HeldByAnotherOpen(const std::string& path) {
  // An exclusive lock keeps out every open, a shared one an exclusive open.
  for (const FileLock lock : {FileLock::Shared, FileLock::Exclusive}) {
    FileOpenStatus status = FileOpenStatus::Ok;
    if (!CurrentFileSystem().Open(path, FileAccess::Read, lock, status) && status == FileOpenStatus::Busy) return true;
  }
  return false;
}

std::string FileFailureText(const std::string& shownName, FileUse use, const std::string& reason) {
  std::string text;
  switch (use) {
    case FileUse::Open: text = "Soubor " + shownName + " nelze otev\xF8\xEDt"; break;
    case FileUse::Read: text = "Soubor " + shownName + " nelze p\xF8" "e\xE8\xEDst"; break;
    case FileUse::Write: text = "Do souboru " + shownName + " nelze zapsat"; break;
    case FileUse::Replace: text = "Soubor " + shownName + " nelze zapsat"; break;
  }
  return text + (reason.empty() ? "." : ": " + reason + ".");
}

std::unique_ptr<File> FileSystem::CreateNew(const std::string& path, unsigned mode, FileLock lock,
                                            FileOpenStatus& status) {
  return PosixFileSystem().CreateNew(path, mode, lock, status);
}

FileSystem& CurrentFileSystem() { return g_current ? *g_current : PosixFileSystem(); }

ScopedFileSystem::ScopedFileSystem(FileSystem& fs) : previous_(g_current) { g_current = &fs; }
ScopedFileSystem::~ScopedFileSystem() { g_current = previous_; }

std::unique_ptr<File> FailingFileSystem::Open(const std::string& path, FileAccess access, FileLock lock,
                                              FileOpenStatus& status) {
  auto file = ForwardingFileSystem::Open(path, access, lock, status);
  if (!file) return nullptr;
  return std::make_unique<FailingFile>(*this, std::move(file));
}

std::unique_ptr<File> FailingFileSystem::CreateNew(const std::string& path, unsigned mode, FileLock lock,
                                                   FileOpenStatus& status) {
  auto file = ForwardingFileSystem::CreateNew(path, mode, lock, status);
  if (!file) return nullptr;
  return std::make_unique<FailingFile>(*this, std::move(file));
}

bool FailingFileSystem::Rename(const std::string& from, const std::string& to) {
  return !failRename_ && ForwardingFileSystem::Rename(from, to);
}

namespace {

constexpr const char* kRewriteSuffix = ".tmp";

// "<name>.tmp" followed by digits only.
bool IsRewriteTemporaryOf(const std::string& candidate, const std::string& name) {
  const std::string stem = name + kRewriteSuffix;
  if (candidate.size() <= stem.size() || candidate.compare(0, stem.size(), stem) != 0) return false;
  return std::all_of(candidate.begin() + static_cast<std::ptrdiff_t>(stem.size()), candidate.end(),
                     [](unsigned char c) { return c >= '0' && c <= '9'; });
}

// Whether another account could have put the old file under the name: not when it is the program's own, nor
// when the folder is written by the program's account alone. Only then do its bits for others carry over.
bool NobodyElseCouldPlace(const std::string& file, const struct stat& old) {
  if (old.st_uid == ::geteuid()) return true;
  struct stat folder {};
  return ::stat(FolderOf(file).c_str(), &folder) == 0 && folder.st_uid == ::geteuid() && (folder.st_mode & 022) == 0;
}

mode_t CurrentUmask() {
  // Read where the system shows it: setting it to learn it would change it for every thread for a moment.
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);)
    if (line.rfind("Umask:", 0) == 0) return static_cast<mode_t>(std::stoul(line.substr(6), nullptr, 8) & 0777);
  const mode_t mask = ::umask(022);
  ::umask(mask);
  return mask;
}

// The group and mode a replacement of `old` gets (see FileModes).
struct Replacement {
  bool keepGroup = false;
  mode_t mode = 0;
};
Replacement ReplacementOf(const std::string& file, const struct stat& old, FileModes modes, mode_t newFileMask) {
  Replacement r;
  r.keepGroup = Member(old.st_gid);
  if (modes == FileModes::Private) {
    r.mode = 0600 & ~CurrentUmask();
    return r;
  }
  const mode_t asNew = kNewFileMode & newFileMask & ~CurrentUmask();
  const mode_t was = old.st_mode & 0777;
  const bool nobodyElse = NobodyElseCouldPlace(file, old);
  const mode_t owner = r.keepGroup || nobodyElse ? was & 0700 : asNew & 0700;
  const mode_t group = r.keepGroup ? was & 070 : nobodyElse ? was & asNew & 070 : asNew & 070;
  const mode_t others = nobodyElse ? was & 07 : 0;
  r.mode = owner | group | others;
  return r;
}

bool Rewrite(const std::string& path, const std::function<bool(File& out)>& fill, std::unique_ptr<File>* reopened,
             FileModes modes, mode_t newFileMask, FileSync sync = FileSync::Durable) {
  FileSystem& fs = CurrentFileSystem();
  std::string target;
  FileProblem problem = FileProblem::None;
  if (!FollowTrustedLinks(path, target, problem)) return false;
  struct stat old {};
  const bool exists = ::lstat(target.c_str(), &old) == 0;
  // A folder, a pipe or a device is never replaced: it is no file of the program's.
  if (exists && !S_ISREG(old.st_mode)) return false;
  RemoveStaleRewriteFiles(target);
  const Replacement replacement = exists ? ReplacementOf(target, old, modes, newFileMask) : Replacement{};
  // Never more readable at its creation than the file it becomes: a new file is made with its final mode,
  // a replacement with its final owner bits only, widened once its group is set.
  const mode_t openMode = exists                         ? replacement.mode & 0600
                          : modes == FileModes::Private ? 0600
                                                        : kNewFileMode & newFileMask;
  std::random_device random;
  std::string temp;
  std::unique_ptr<File> out;
  for (int attempt = 0; attempt < 20 && !out; ++attempt) {
    temp = target + kRewriteSuffix + std::to_string(random() % 1000000);
    FileOpenStatus status;
    // Locked for as long as it is written, so that a cleanup by another program leaves it alone.
    out = fs.CreateNew(temp, openMode, FileLock::Exclusive, status);
  }
  if (!out) return false;
  // Group and mode on the open file itself: the name is the folder's, and another account writing the folder
  // could have put a link to the office's file there by now. Best effort: a file system without modes (a FAT
  // stick, some network shares) must not stop a save or a backup.
  FileIdentity made;
  const bool identified = out->Identify(made);
  if (identified && exists) {
    if (replacement.keepGroup && made.group != old.st_gid) out->SetGroup(old.st_gid);
    if ((made.mode & 07777) != replacement.mode) out->SetMode(replacement.mode);
  }
  bool ok = identified && fill(*out) && (sync == FileSync::None || out->Sync()) && fs.Rename(temp, target);
  if (!ok) {
    out.reset();
    fs.Remove(temp);
    return false;
  }
  // The name must hold the file just written: what stands there now is another account's doing.
  struct stat now {};
  ok = ::lstat(target.c_str(), &now) == 0 && static_cast<uint64_t>(now.st_dev) == made.device &&
       static_cast<uint64_t>(now.st_ino) == made.inode;
  if (!ok) return false;
  // The lock is not kept on the renamed file longer than the caller asks: others may open it now.
  if (reopened) *reopened = std::move(out);
  else out.reset();
  if (sync == FileSync::Durable) fs.SyncFolder(target);
  return true;
}

}  // namespace

bool MakeFolderLikeItsParent(const std::string& path) {
  struct stat parent {};
  if (::stat(FolderOf(path).c_str(), &parent) != 0) return false;
  if (::mkdir(path.c_str(), 0700) != 0) {
    struct stat st {};
    return errno == EEXIST && ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
  }
  // Set on the folder just made, never through a name that could have been swapped meanwhile.
  const int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return true;
  struct stat made {};
  if (::fstat(fd, &made) == 0 && made.st_uid == ::geteuid()) {
    if (made.st_gid != parent.st_gid && Member(parent.st_gid))
      [[maybe_unused]] const int grouped = ::fchown(fd, static_cast<uid_t>(-1), parent.st_gid);
    const bool sameGroup = made.st_gid == parent.st_gid || Member(parent.st_gid);
    const mode_t mode = 0700 | (sameGroup ? parent.st_mode & (070 | S_ISGID) : 0);
    [[maybe_unused]] const int moded = ::fchmod(fd, mode);
  }
  ::close(fd);
  return true;
}

void RemoveStaleRewriteFiles(const std::string& path) {
  namespace fsys = std::filesystem;
  const fsys::path target(path);
  const std::string name = target.filename().string();
  if (name.empty()) return;
  fsys::path folder = target.parent_path();
  if (folder.empty()) folder = ".";
  std::vector<std::string> stale;
  std::error_code error;
  for (fsys::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
    // Never a link or anything but a plain file: opening a pipe would wait for ever.
    std::error_code kindError;
    if (!IsRewriteTemporaryOf(it->path().filename().string(), name) || !it->is_regular_file(kindError) ||
        it->is_symlink(kindError))
      continue;
    stale.push_back(it->path().string());
  }
  FileSystem& fs = CurrentFileSystem();
  for (const std::string& temp : stale) {
    // A rewrite that is running holds its file under a write lock, which a read lock cannot get past.
    FileOpenStatus status = FileOpenStatus::Failed;
    std::unique_ptr<File> probe = fs.Open(temp, FileAccess::Read, FileLock::Shared, status);
    if (probe) fs.Remove(temp);
  }
}

bool RewriteFile(const std::string& path, const std::function<bool(File& out)>& fill,
                 std::unique_ptr<File>* reopened, FileModes modes, FileSync sync) {
  return Rewrite(path, fill, reopened, modes, 0777, sync);
}

}  // namespace jidelna

namespace jidelna {

CopyStatus CopyFileReplacing(const std::string& from, const std::string& to, bool keepDate, FileLock sourceLock,
                             FileModes modes) {
  FileSystem& fs = CurrentFileSystem();
  FileOpenStatus status = FileOpenStatus::Ok;
  std::unique_ptr<File> in = fs.Open(from, FileAccess::Read, sourceLock, status);
  if (!in) return status == FileOpenStatus::Busy ? CopyStatus::SourceBusy : CopyStatus::SourceUnavailable;
  // A new copy is no more readable than its source.
  struct stat source {};
  const mode_t newFileMask = ::stat(from.c_str(), &source) == 0 ? (source.st_mode & 0777) : 0777;
  bool readFailed = false;
  const bool copied = Rewrite(to, [&](File& out) {
    std::vector<char> block(64 * 1024);
    for (;;) {
      const int64_t n = in->Read(block.data(), static_cast<int64_t>(block.size()));
      if (n < 0) return !(readFailed = true);
      if (n == 0) return true;
      if (out.Write(block.data(), n) != n) return false;
    }
  }, nullptr, modes, newFileMask);
  if (!copied) return readFailed ? CopyStatus::ReadFailed : CopyStatus::WriteFailed;
  if (keepDate) {
    std::error_code error;
    const auto date = std::filesystem::last_write_time(from, error);
    if (!error) std::filesystem::last_write_time(to, date, error);
  }
  return CopyStatus::Ok;
}

}  // namespace jidelna

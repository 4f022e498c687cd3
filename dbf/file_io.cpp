#include "dbf/file_io.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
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

 private:
  int fd_;
};

std::string FolderOf(const std::string& path) {
  const std::string folder = std::filesystem::path(path).parent_path().string();
  return folder.empty() ? "." : folder;
}

// A link of the program's account, or of the owner of the folder it stands in: one nobody else planted.
bool IsTrustedLink(const std::string& link, const struct stat& linkStat) {
  if (linkStat.st_uid == ::geteuid()) return true;
  struct stat folder {};
  return ::stat(FolderOf(link).c_str(), &folder) == 0 && folder.st_uid == linkStat.st_uid;
}

// The name `path` comes to with its trusted links followed (a dangling link gives its missing target). False
// with Link in `problem` for a link that is not trusted, or a loop of links.
bool FollowTrustedLinks(const std::string& path, std::string& target, FileProblem& problem) {
  std::string current = path;
  for (int hop = 0; hop < 40; ++hop) {
    struct stat st {};
    if (::lstat(current.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) {
      target = current;
      return true;
    }
    if (!IsTrustedLink(current, st)) break;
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

class FailingFile : public File {
 public:
  FailingFile(FailingFileSystem& fs, std::unique_ptr<File> base) : fs_(fs), base_(std::move(base)) {}
  bool Seek(int64_t offset) override { return base_->Seek(offset); }
  int64_t Read(void* buffer, int64_t count) override {
    return fs_.NextReadFails() ? -1 : base_->Read(buffer, count);
  }
  int64_t Write(const void* buffer, int64_t count) override {
    return fs_.NextWriteFails() ? -1 : base_->Write(buffer, count);
  }
  int64_t Size() override { return base_->Size(); }
  bool Truncate(int64_t size) override { return !fs_.TruncateFails() && base_->Truncate(size); }
  bool Sync() override { return base_->Sync(); }
  bool LockRange(int64_t offset, int64_t length) override { return base_->LockRange(offset, length); }
  void UnlockRange(int64_t offset, int64_t length) override { base_->UnlockRange(offset, length); }

 private:
  FailingFileSystem& fs_;
  std::unique_ptr<File> base_;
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
    case FileProblem::NotRegular:
      return "nen\xED to oby\xE8" "ejn\xFD soubor (je to roura nebo za\xF8\xEDzen\xED)";
  }
  return "";
}

std::string UnusableFileText(const std::string& shownName, FileProblem problem) {
  if (problem == FileProblem::None) return "";
  return "Soubor " + shownName + " nelze pou\x9E\xEDt: " + UnusableFileReason(problem) + ".";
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
  auto file = base_.Open(path, access, lock, status);
  if (!file) return nullptr;
  return std::make_unique<FailingFile>(*this, std::move(file));
}

std::unique_ptr<File> FailingFileSystem::CreateNew(const std::string& path, unsigned mode, FileLock lock,
                                                   FileOpenStatus& status) {
  auto file = base_.CreateNew(path, mode, lock, status);
  if (!file) return nullptr;
  return std::make_unique<FailingFile>(*this, std::move(file));
}

bool FailingFileSystem::Rename(const std::string& from, const std::string& to) {
  return !failRename_ && base_.Rename(from, to);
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

// Whether the old file's owner may carry over to its replacement: it is the program's own, or the folder is
// written by the program's account alone, so that no other account can have put the file there.
bool MayKeepOwner(const std::string& file, const struct stat& old) {
  if (old.st_uid == ::geteuid()) return true;
  struct stat folder {};
  return ::stat(FolderOf(file).c_str(), &folder) == 0 && folder.st_uid == ::geteuid() && (folder.st_mode & 022) == 0;
}

// Gives the fresh temporary file, created owner-only, the owner and mode of the file it replaces, before
// anything is written into it. The mode goes only with the owner: a file that stays the program's while the
// old one was another's keeps the bits it was made with. Best effort: a file system without modes (a FAT
// stick, some network shares) must not stop a save or a backup.
void GiveOldOwnerAndMode(const std::string& temp, const struct stat& old, FileModes modes) {
  struct stat created {};
  if (::stat(temp.c_str(), &created) != 0) return;
  bool ownerTaken = created.st_uid == old.st_uid;
  if (!ownerTaken) {
    ownerTaken = ::chown(temp.c_str(), old.st_uid, old.st_gid) == 0;
  } else if (created.st_gid != old.st_gid) {
    // The group alone for the program's own file (a member of the file's group saving it).
    [[maybe_unused]] const int groupOnly = ::chown(temp.c_str(), static_cast<uid_t>(-1), old.st_gid);
  }
  const mode_t mode = old.st_mode & 0777;
  if (ownerTaken && modes == FileModes::Kept && mode != (created.st_mode & 07777)) ::chmod(temp.c_str(), mode);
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
  const bool keepOwner = exists && MayKeepOwner(target, old);
  // Never more readable at its creation than the file it becomes: a new file is made with its final mode,
  // a replacement with the old owner's bits only, widened to the old mode once its owner and group are set.
  const mode_t privateMode = 0600;
  const mode_t openMode = modes == FileModes::Private ? privateMode
                          : keepOwner                 ? old.st_mode & privateMode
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
  if (keepOwner) GiveOldOwnerAndMode(temp, old, modes);
  const bool ok = fill(*out) && (sync == FileSync::None || out->Sync()) && fs.Rename(temp, target);
  if (!ok) {
    out.reset();
    fs.Remove(temp);
    return false;
  }
  // The lock is not kept on the renamed file longer than the caller asks: others may open it now.
  if (reopened) *reopened = std::move(out);
  else out.reset();
  if (sync == FileSync::Durable) fs.SyncFolder(target);
  return true;
}

}  // namespace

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

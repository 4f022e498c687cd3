#pragma once
// All of the engine's file access goes through these two small interfaces, so that tests can replace the
// file system with one that fails the N-th read or write.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace jidelna {

// What the file system says of an open file (its fstat): which file it is, whose and how readable.
struct FileIdentity {
  uint64_t device = 0;
  uint64_t inode = 0;
  uint32_t owner = 0;
  uint32_t group = 0;
  uint32_t mode = 0;  // the permission bits
};

// One open file. Reads and writes work at the current position.
class File {
 public:
  virtual ~File() = default;
  virtual bool Seek(int64_t offset) = 0;
  // Bytes transferred, -1 on failure. A short read means the end of the file.
  virtual int64_t Read(void* buffer, int64_t count) = 0;
  virtual int64_t Write(const void* buffer, int64_t count) = 0;
  virtual int64_t Size() = 0;  // -1 on failure
  virtual bool Truncate(int64_t size) = 0;
  virtual bool Sync() = 0;
  // Waits for a write lock on the bytes [offset, offset + length) and gives it back. The lock belongs to this
  // open file, so it holds against other opens in the same program as well as against other programs. A
  // file that nobody else can open (a test's) needs none.
  virtual bool LockRange(int64_t /*offset*/, int64_t /*length*/) { return true; }
  virtual void UnlockRange(int64_t /*offset*/, int64_t /*length*/) {}
  // The open file itself, never a name, so that nobody can swap what they act on.
  virtual bool Identify(FileIdentity& identity) = 0;
  virtual bool SetGroup(uint32_t group) = 0;
  virtual bool SetMode(uint32_t mode) = 0;
};

// Locks stand above every table's data, where dBASE programs place theirs too, so that a lock never stands in
// the way of a read on a file system that enforces locks. The first byte holds the open mode (FileLock);
// the table engine locks the bytes after it.
inline constexpr int64_t kLockArea = int64_t{1} << 40;

// The mode every file the program makes is created with, in the open call itself: the owner reads and writes,
// the group what the umask leaves it (offices share the folder with a group), other accounts nothing. The
// files hold pupils' data or passwords.
inline constexpr unsigned kNewFileMode = 0660;

// Every open refuses anything but a regular file (a pipe or a device would block the program or feed it
// endless data) without waiting on it. An open that may write (ReadWrite, Create) follows only trusted links
// (LinkRule::Trusted) and refuses any other as NotRegular.
enum class FileAccess {
  Read,
  ReadWrite,
  Create,        // a new file gets kNewFileMode; an existing one is emptied (after locking it)
  ReadNoFollow,  // Read, but a symbolic link under the name is refused: a folder another account writes
};
enum class FileLock { None, Shared, Exclusive };  // advisory, never waits
enum class FileOpenStatus {
  Ok,
  Failed,
  Busy,        // another open holds a conflicting lock
  NotRegular,  // a folder, pipe, device or socket stands under the name (or a link, where none is followed)
};

// What keeps a name from being used as one of the program's files.
enum class FileProblem {
  None,        // a regular file stands under the name, or nothing
  Folder,
  Link,         // a symbolic link where none is followed, or a loop of links
  ForeignLink,  // a symbolic link that another account made, where only the program's own are followed
  NotRegular,   // a pipe, device or socket
};

// Which symbolic links are followed. A folder another account writes (or owns) lets it plant a link to a file
// of the office under the name the office writes next: a write follows only links that the program's own
// account made, or root.
enum class LinkRule {
  Follow,
  Trusted,  // links of the program's account (its euid) or of root
  None,
};

// What stands under `path` when it cannot be used as a file under `links`; None when it can.
FileProblem ProblemOf(const std::string& path, LinkRule links);

// Why such a name cannot be used, in Czech (cp1250): "je to složka" and the like, no full stop.
std::string UnusableFileReason(FileProblem problem);
// "Soubor <shownName> nelze použít: <reason>." (cp1250); "" with None. Every message about a name that
// holds no usable file is made here.
std::string UnusableFileText(const std::string& shownName, FileProblem problem);

// What the program failed to do with a file.
enum class FileUse {
  Open,     // open it (to read, or to write in place when `writing`)
  Read,     // read it once open
  Write,    // write into it in place
  Replace,  // put a new file under its name (a rewrite)
};
// Why `path` could not be used so, in Czech (cp1250, no full stop), as the file system shows it now: what
// stands under the name (ProblemOf), a missing file or folder, missing permissions, or another account's
// file in a folder where only owners replace files. "" when nothing tells.
std::string FileFailureReason(const std::string& path, FileUse use, bool writing);
// Whether another open (another program's, above all) holds the file under a lock that kept an open out.
bool HeldByAnotherOpen(const std::string& path);
// "Soubor <shownName> nelze otevřít: <reason>." and the like for each use (cp1250); the reason left out
// when empty.
std::string FileFailureText(const std::string& shownName, FileUse use, const std::string& reason);

class FileSystem {
 public:
  virtual ~FileSystem() = default;
  virtual std::unique_ptr<File> Open(const std::string& path, FileAccess access, FileLock lock,
                                     FileOpenStatus& status) = 0;
  // Makes a file that must not exist yet, opened read-write with `mode` (the umask trims it) from the start.
  // Anything standing under the name, a symbolic link included, makes it fail: nothing is followed.
  virtual std::unique_ptr<File> CreateNew(const std::string& path, unsigned mode, FileLock lock,
                                          FileOpenStatus& status);
  virtual bool Rename(const std::string& from, const std::string& to) = 0;
  virtual bool Remove(const std::string& path) = 0;
  virtual bool Exists(const std::string& path) = 0;
  // Makes a rename inside the folder durable.
  virtual bool SyncFolder(const std::string& path) = 0;
};

// The POSIX file system. Its locks are fcntl() byte-range locks of the open file (not of the process), so two
// opens in one process conflict as well; unlike flock() locks they also hold between computers on a network
// folder and never block each other's byte ranges there.
FileSystem& PosixFileSystem();

// A file that hands every call on to another: wrappers that watch, fail or stop a few calls override only
// those.
class ForwardingFile : public File {
 public:
  explicit ForwardingFile(std::unique_ptr<File> base) : base_(std::move(base)) {}
  bool Seek(int64_t offset) override { return base_->Seek(offset); }
  int64_t Read(void* buffer, int64_t count) override { return base_->Read(buffer, count); }
  int64_t Write(const void* buffer, int64_t count) override { return base_->Write(buffer, count); }
  int64_t Size() override { return base_->Size(); }
  bool Truncate(int64_t size) override { return base_->Truncate(size); }
  bool Sync() override { return base_->Sync(); }
  bool LockRange(int64_t offset, int64_t length) override { return base_->LockRange(offset, length); }
  void UnlockRange(int64_t offset, int64_t length) override { base_->UnlockRange(offset, length); }
  bool Identify(FileIdentity& identity) override { return base_->Identify(identity); }
  bool SetGroup(uint32_t group) override { return base_->SetGroup(group); }
  bool SetMode(uint32_t mode) override { return base_->SetMode(mode); }

 private:
  std::unique_ptr<File> base_;
};

// A file system that hands every call on to another, the POSIX one unless told: wrappers override only the
// calls they watch.
class ForwardingFileSystem : public FileSystem {
 public:
  explicit ForwardingFileSystem(FileSystem& base = PosixFileSystem()) : base_(base) {}
  std::unique_ptr<File> Open(const std::string& path, FileAccess access, FileLock lock,
                             FileOpenStatus& status) override {
    return base_.Open(path, access, lock, status);
  }
  std::unique_ptr<File> CreateNew(const std::string& path, unsigned mode, FileLock lock,
                                  FileOpenStatus& status) override {
    return base_.CreateNew(path, mode, lock, status);
  }
  bool Rename(const std::string& from, const std::string& to) override { return base_.Rename(from, to); }
  bool Remove(const std::string& path) override { return base_.Remove(path); }
  bool Exists(const std::string& path) override { return base_.Exists(path); }
  bool SyncFolder(const std::string& path) override { return base_.SyncFolder(path); }

 private:
  FileSystem& base_;
};

// The file system the engine uses; tests swap it for the duration of a test.
FileSystem& CurrentFileSystem();
class ScopedFileSystem {
 public:
  explicit ScopedFileSystem(FileSystem& fs);
  ~ScopedFileSystem();
  ScopedFileSystem(const ScopedFileSystem&) = delete;
  ScopedFileSystem& operator=(const ScopedFileSystem&) = delete;

 private:
  FileSystem* previous_;
};

// A file system over another that fails the N-th read and/or the N-th write (counted from 1 over all
// files it opened since the counters were set; 0 = never).
class FailingFileSystem : public ForwardingFileSystem {
 public:
  explicit FailingFileSystem(FileSystem& base) : ForwardingFileSystem(base) {}
  void FailRead(int n) { failRead_ = n; reads_ = 0; }
  void FailWrite(int n) { failWrite_ = n; writes_ = 0; }
  void FailTruncate(bool fail) { failTruncate_ = fail; }
  void FailRename(bool fail) { failRename_ = fail; }
  int Reads() const { return reads_; }
  int Writes() const { return writes_; }

  std::unique_ptr<File> Open(const std::string& path, FileAccess access, FileLock lock,
                             FileOpenStatus& status) override;
  std::unique_ptr<File> CreateNew(const std::string& path, unsigned mode, FileLock lock,
                                  FileOpenStatus& status) override;
  bool Rename(const std::string& from, const std::string& to) override;

  // Called by its files.
  bool NextReadFails() { return ++reads_ == failRead_; }
  bool NextWriteFails() { return ++writes_ == failWrite_; }
  bool TruncateFails() const { return failTruncate_; }

 private:
  int failRead_ = 0, failWrite_ = 0, reads_ = 0, writes_ = 0;
  bool failTruncate_ = false, failRename_ = false;
};

// Who may read the file that a rewrite puts in place. The new file is always the program's account's: no
// file is handed to another account. It is created no more readable than the file it becomes and gets its
// group and mode on the open file before anything is written into it, so whoever opens it on the instant it
// appears holds nothing the final file would not show them.
// The old group carries over when the program's account is a member of it (offices sharing an installation
// through a group), and with it the old mode's owner and group bits. Bits for other accounts carry over only
// where no other account could have put the old file there (it is the program's own, or the folder is written
// by the program's account alone), and never widen. A file another account left under the name in a group
// the program is not in is replaced as a new file would be made, so that nobody gets a permission handed to
// them by planting a name.
enum class FileModes {
  Kept,     // as above; a new file gets kNewFileMode
  Private,  // 0600 whatever the old file had (the backup's copies, gathered to be carried away)
};

// Whether a rewrite waits until the disk holds the new file: a work file that the program writes again on
// every run (and copies to where it is kept) need not; the rename still replaces it whole.
enum class FileSync { Durable, None };

// Rewrites a file in place so that an interruption leaves the old file whole: `fill` writes the new
// contents into a sibling temporary file ("<name>.tmp<digits>", locked exclusively while it is written),
// which is synced and renamed over `path`. On any failure the temporary file is removed and `path` is
// untouched. After the rename the name must hold the very file written: when another account swapped
// something in meanwhile, the rewrite fails (and the name keeps what was swapped in). With `reopened` given, the new file stays open read-write under the exclusive lock and is
// handed back there. A trusted symbolic link at `path` (LinkRule::Trusted) stays: its target is rewritten,
// the temporary file lying beside the target. Any other link, a folder, a pipe or a device under the name
// makes it fail with nothing written (ProblemOf tells why). Temporary files that killed rewrites of the file
// left are removed first.
bool RewriteFile(const std::string& path, const std::function<bool(File& out)>& fill,
                 std::unique_ptr<File>* reopened = nullptr, FileModes modes = FileModes::Kept,
                 FileSync sync = FileSync::Durable);

// Makes the folder `path` (its parent exists) as a part of the folder it stands in: the parent's group where
// the program's account is a member of it, and the parent's bits for the owner and the group, none for others;
// so offices that share an installation through a group each write there. True when the folder stands.
bool MakeFolderLikeItsParent(const std::string& path);

// Removes the temporary files of rewrites of `path` that are not running any more: regular files named
// "<name>.tmp<digits>" beside it that nobody holds locked. A rewrite by another program that is writing
// its file right now holds it locked and is left alone.
void RemoveStaleRewriteFiles(const std::string& path);

}  // namespace jidelna

namespace jidelna {

enum class CopyStatus { Ok, SourceUnavailable, SourceBusy, ReadFailed, WriteFailed };

// Copies `from` over `to` through RewriteFile, so `to` ends up either whole or as it was. With keepDate the
// copy takes the source's modification time. The source is read under `sourceLock`: a shared lock keeps a
// table that another program holds exclusively (being packed, say) from being copied half-written.
// With FileModes::Kept a new copy gets kNewFileMode, and is readable by no one the source keeps out.
CopyStatus CopyFileReplacing(const std::string& from, const std::string& to, bool keepDate,
                             FileLock sourceLock = FileLock::None, FileModes modes = FileModes::Kept);

}  // namespace jidelna

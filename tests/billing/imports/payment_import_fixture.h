#pragma once
// What the tests of the two payment imports (bank statements, postal payments) look at: the payment file
// written line by line, the payments recorded on the month rows and the statuses of the protocol, and
// imports killed part way.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "dbf/file_io.h"
#include "tests/fixtures/killed_at_change.h"
#include "tests/billing/billing_fixture.h"

namespace jidelna::billing_test {

using test::KilledAtChange;
using test::RunKilledAtChange;

// A "075" record; positions as the banks write them.
struct LineSpec {
  std::string vs10;  // "0" + nine-character symbol
  int64_t hellers = 0;
  char accounting = '2';
  std::string date = "051112";
  std::string account = "0000000000000123";
};

inline std::string Line075(const LineSpec& l) {
  auto pad = [](std::string s, size_t width, char fill) {
    if (s.size() < width) s.insert(0, width - s.size(), fill);
    return s.substr(0, width);
  };
  std::string line = "075";
  line += pad("19-2000145399", 16, '0');   // 4-19 own account
  line += pad(l.account, 16, '0');         // 20-35 counter-account
  line += pad("1", 13, '0');               // 36-48 transaction number
  line += pad(std::to_string(l.hellers), 12, '0');  // 49-60 amount
  line += l.accounting;                    // 61
  line += pad(l.vs10, 10, '0');            // 62-71 variable symbol
  line += "00";                            // 72-73
  line += "0100";                          // 74-77 bank code
  line += "0558";                          // 78-81 constant symbol
  line += pad("", 10, '0');                // 82-91 specific symbol
  line += "051112";                        // 92-97 value date
  line += "NOVAK ADAM          ";          // 98-117 name
  line += "0";                             // 118
  line += "0203";                          // 119-122 currency
  line += l.date;                          // 123-128 date
  return line;
}


// The lock file of the imports stays in the data folder once made.
inline constexpr const char* kImportLockFile = "uhrady.lck";

// A file system that stops the process at the first change of a file in `folder` (or the first open of the
// file `file`) until the parent lets it go: it writes a byte into `paused` and waits for one from `resume`.
class PausedAt : public ForwardingFileSystem {
 public:
  PausedAt(fs::path folder, fs::path file, int paused, int resume)
      : folder_(std::move(folder)), file_(std::move(file)), paused_(paused), resume_(resume) {}

  std::unique_ptr<File> Open(const std::string& path, FileAccess access, FileLock lock,
                             FileOpenStatus& status) override {
    if ((access == FileAccess::Create && In(path)) || (!file_.empty() && fs::path(path) == file_)) Pause();
    return PosixFileSystem().Open(path, access, lock, status);
  }
  std::unique_ptr<File> CreateNew(const std::string& path, unsigned mode, FileLock lock,
                                  FileOpenStatus& status) override {
    if (In(path)) Pause();
    return PosixFileSystem().CreateNew(path, mode, lock, status);
  }

 private:
  bool In(const std::string& path) const {
    return !folder_.empty() && fs::weakly_canonical(fs::path(path).parent_path()) == fs::weakly_canonical(folder_);
  }
  void Pause() {
    if (done_) return;
    done_ = true;
    char byte = 1;
    if (write(paused_, &byte, 1) != 1 || read(resume_, &byte, 1) != 1) _exit(3);
  }

  fs::path folder_, file_;
  int paused_, resume_;
  bool done_ = false;
};

// A child process running `run` under a PausedAt file system. Paused() waits until it stops there (false: it
// ended without reaching the place), Resume() lets it go on, Wait() gives its exit code, Kill() ends it
// where it stands.
class PausedChild {
 public:
  PausedChild(const fs::path& folder, const fs::path& file, const std::function<int()>& run) {
    int paused[2], resume[2];
    if (pipe(paused) != 0 || pipe(resume) != 0) return;
    pid_ = fork();
    if (pid_ == 0) {
      close(paused[0]);
      close(resume[1]);
      PausedAt files(folder, file, paused[1], resume[0]);
      ScopedFileSystem scoped(files);
      int code = 2;
      try {
        code = run();
      } catch (...) {
      }
      _exit(code);
    }
    close(paused[1]);
    close(resume[0]);
    pausedPipe_ = paused[0];
    resumePipe_ = resume[1];
  }
  ~PausedChild() { Wait(); }
  PausedChild(const PausedChild&) = delete;
  PausedChild& operator=(const PausedChild&) = delete;

  bool Paused() {
    char byte = 0;
    stopped_ = read(pausedPipe_, &byte, 1) == 1;
    return stopped_;
  }
  void Resume() {
    char byte = 1;
    if (stopped_ && write(resumePipe_, &byte, 1) == 1) stopped_ = false;
  }
  int Wait() {
    Resume();
    return Reap();
  }
  void Kill() {
    if (pid_ > 0) ::kill(pid_, SIGKILL);
    stopped_ = false;
    Reap();
  }

 private:
  int Reap() {
    int status = 0;
    if (pid_ > 0 && waitpid(pid_, &status, 0) == pid_) code_ = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    pid_ = 0;
    for (int* fd : {&pausedPipe_, &resumePipe_})
      if (*fd >= 0) close(*fd), *fd = -1;
    return code_;
  }

  pid_t pid_ = -1;
  int pausedPipe_ = -1, resumePipe_ = -1, code_ = -1;
  bool stopped_ = false;
};

template <class Base>
class PaymentImportTest : public Base {
 protected:
  // A payment file as the bank or the post office writes it: CR LF after every line.
  static void WriteLines(const fs::path& file, const std::vector<std::string>& lines) {
    std::ofstream out(file, std::ios::binary);
    for (const std::string& l : lines) out << l << "\r\n";
  }

  // UHRAZENO and DAT_UHRADY of a diner's meal-kind-1 row of a month.
  std::pair<Money, std::string> Paid(int id, int month = 10) {
    TDsDbfTable t;
    this->Open(t, CanteenTable::Jidlo);
    EXPECT_TRUE(
        t.Locate(keys::kMonthOrder, {Variant(int64_t{id}), Variant(int64_t{month}), Variant(std::string("1"))}));
    const TField& date = t.FieldByName("DAT_UHRADY");
    return {t.FieldByName("UHRAZENO").AsMoney(), date.IsNull() ? "" : FormatDate(date.AsDateTime())};
  }

  std::vector<std::string> Statuses() {
    std::vector<std::string> s;
    for (const FeedRecord& r : this->ReadFeed()) s.push_back(r.S("SLOVY"));
    return s;
  }

  // Runs `import` of the file `source` killed just before each of its changes of a file in turn (in a
  // child process), then once more as the office would, and expects each such pair to leave what one
  // uninterrupted run leaves: the protocol, the month payments of the diners `ids`, the files of the data
  // directory and the file moved to `processed`. Then fails each of its writes in turn: the protocol and
  // the payments are then either as they were or as one uninterrupted run leaves them, nothing between.
  void ExpectImportsToRecordAllOrNothing(const std::function<void()>& import, const fs::path& source,
                                         const fs::path& processed, const std::vector<int>& ids) {
    const fs::path pristine = this->folder_ / "pristine";
    fs::copy(this->dir_, pristine, fs::copy_options::recursive);
    std::ifstream in(source, std::ios::binary);
    const std::string bytes{std::istreambuf_iterator<char>(in), {}};
    auto restore = [&] {
      fs::remove_all(this->dir_);
      fs::copy(pristine, this->dir_, fs::copy_options::recursive);
      fs::remove(processed);
      std::ofstream(source, std::ios::binary) << bytes;
    };
    auto state = [&] {
      std::vector<std::map<std::string, std::string>> protocol;
      for (const FeedRecord& r : this->ReadFeed()) protocol.push_back(r.text);
      std::vector<std::pair<Money, std::string>> payments;
      for (int id : ids) payments.push_back(Paid(id));
      std::vector<std::string> files;
      for (const auto& entry : fs::directory_iterator(this->dir_))
        if (entry.path().filename() != kImportLockFile) files.push_back(entry.path().filename().string());
      std::sort(files.begin(), files.end());
      return std::make_tuple(protocol, payments, files, fs::exists(source), fs::exists(processed));
    };

    restore();
    const auto before = state();
    import();
    const auto uninterrupted = state();
    ASSERT_TRUE(std::get<4>(uninterrupted)) << "the file is moved";

    int kills = 0;
    for (int n = 1;; ++n) {
      SCOPED_TRACE(n);
      ASSERT_LT(n, 2000);
      restore();
      const std::optional<int> exit = RunKilledAtChange(n, import);
      ASSERT_TRUE(exit.has_value());
      if (*exit != KilledAtChange::kKilled) break;  // the run ended before its n-th change
      ++kills;
      import();  // the office processes the file again; one already moved is no longer there to process
      EXPECT_EQ(state(), uninterrupted);
    }
    EXPECT_GT(kills, 0);

    FailingFileSystem failing(PosixFileSystem());
    for (int n = 1;; ++n) {
      SCOPED_TRACE(n);
      ASSERT_LT(n, 2000);
      restore();
      {
        ScopedFileSystem scoped(failing);
        failing.FailWrite(n);
        try {
          import();
        } catch (const std::exception& error) {
          // Said in Czech, with the file: never the engine's English alone.
          EXPECT_EQ(std::string(error.what()).find("Cannot "), std::string::npos) << error.what();
        }
      }
      if (failing.Writes() < n) break;  // no write failed any more
      const auto now = state();
      auto recorded = [](const auto& s) { return std::make_pair(std::get<0>(s), std::get<1>(s)); };
      const bool nothing = recorded(now) == recorded(before);
      EXPECT_TRUE(nothing || recorded(now) == recorded(uninterrupted));
      EXPECT_EQ(std::get<2>(now), std::get<2>(before)) << "no journal is left behind";
      if (nothing) {
        EXPECT_TRUE(fs::exists(source));
      }
    }
  }

  // Two imports of one file started together on one data folder: the first is stopped once all its writes
  // are done and before its file moves (the first change in `processed`'s folder), the second then starts
  // and is stopped when it opens the file; the first goes on and ends, then the second. `import` returns
  // true when its import reported success. Every payment ends up recorded once: `expected` for the diners.
  void ExpectOneImportAtATime(const std::function<bool()>& import, const fs::path& source, const fs::path& processed,
                              const std::vector<std::pair<int, Money>>& expected) {
    PausedChild first(processed.parent_path(), {}, [&] { return import() ? 0 : 1; });
    ASSERT_TRUE(first.Paused());
    PausedChild second({}, source, [&] { return import() ? 0 : 1; });
    const bool secondReadTheFile = second.Paused();
    first.Resume();
    EXPECT_EQ(first.Wait(), 0);
    const int secondResult = second.Wait();
    EXPECT_FALSE(secondReadTheFile && secondResult == 0) << "one file, one import";
    for (const auto& [id, amount] : expected) EXPECT_EQ(Paid(id).first, amount) << "diner " << id;
    EXPECT_TRUE(fs::exists(processed));
    EXPECT_FALSE(fs::exists(source));
    EXPECT_FALSE(fs::exists(this->dir_ / "uhrady.jnl"));
  }
};

}  // namespace jidelna::billing_test

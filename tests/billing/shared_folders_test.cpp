// The office shares some folders with another account on purpose: the terminal program's folder (here also the
// folder of the send's marker), and the bank, savings-bank and backup folders on a share. Whatever that account
// plants under a name the program writes next, no file outside the folder changes, nothing is created
// elsewhere, the program leaves no file another account owns or may open, and a refusal names the file.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/fsuid.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/maintenance/backup.h"
#include "app/settings/ini_file.h"
#include "app/terminal/terminal_exchange.h"
#include "app/terminal/terminal_marker.h"
#include "billing/calculation/calculation.h"
#include "billing/payment_files/bank_orders.h"
#include "billing/payment_files/savings_bank.h"
#include "dbf/dataset/database.h"
#include "dbf/dataset/dataset_dbf.h"
#include "dbf/paths.h"
#include "platform/clock.h"
#include "platform/codec.h"
#include "platform/pause.h"
#include "platform/progress.h"
#include "platform/qt/scripted_messages.h"
#include "platform/text_files.h"
#include "tests/fixtures/as_account.h"
#include "tools/lib/installation.h"
#include "tools/lib/sample_school.h"

namespace jidelna {
namespace {

namespace fs = std::filesystem;

constexpr uid_t kOtherAccount = 54321;
constexpr const char* kSecret = "heslo=tajne";

// This thread's file-system identity is the other account's while it lives.
struct AsOtherAccount {
  AsOtherAccount() {
    ::setfsgid(kOtherAccount);
    ::setfsuid(kOtherAccount);
  }
  ~AsOtherAccount() {
    ::setfsuid(0);
    ::setfsgid(0);
  }
};

std::string Bytes(const fs::path& file) { return ReadFileBytes(file).value_or("<unreadable>"); }

// The terminal program's part, played on the pauses of the exchange: it takes the request and answers it
// with the count of its lines. `afterAnswer` runs once, while the program still waits.
struct TerminalStandIn {
  fs::path dir;
  std::function<void()> afterAnswer;

  void operator()(int) {
    const fs::path request = dir / "Request.cfg";
    const std::optional<std::vector<std::string>> lines = LoadTextLines(request);
    if (!lines) return;
    fs::remove(request);
    WriteTextLines(dir / "tavmos.sta", {std::to_string(lines->size()) + ",0,OK"});
    if (afterAnswer) std::exchange(afterAnswer, nullptr)();
  }
};

class SharedFoldersTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (::geteuid() != 0) GTEST_SKIP() << "only root can play another account";
    previousUmask_ = ::umask(022);
    previous_ = fs::current_path();
    folder_ = fs::temp_directory_path() / ("jidelna-shared-" + std::to_string(::getpid()));
    fs::remove_all(folder_);
    SampleSchoolOptions options;
    options.diners = 40;
    MakeSampleInstallation(folder_, options);
    fs::current_path(folder_);

    // A private file of the office, outside every shared folder.
    fs::create_directory("soukrome");
    ASSERT_TRUE(WriteTextLines(victim_, {kSecret}));
    fs::permissions(victim_, fs::perms(0600));
    victimBytes_ = Bytes(victim_);

    for (const char* shared : {"banka", "sporo", "zaloha"}) fs::create_directory(shared);
    fs::create_directories(MarkerFolder());
    for (const fs::path& shared : {MarkerFolder(), fs::path("banka"), fs::path("sporo"), fs::path("zaloha")})
      fs::permissions(shared, fs::perms(0777));

    savings_.schoolName = "Skolni jidelna";
    savings_.collectionAccount = "19-2000145399";
    savings_.customerNumber = "01234";
  }
  void TearDown() override {
    if (previous_.empty()) return;
    fs::current_path(previous_);
    fs::remove_all(folder_);
    ::umask(previousUmask_);
  }

  static TDateTime Day() { return EncodeDate(2008, 10, 31); }
  static fs::path MarkerFolder() { return LocalPath(kTerminalMarkerFile).parent_path(); }

  // Each returns the refusal (UTF-8), "" when the file was written.
  std::string Send(std::function<void()> whileWaiting) {
    FixedClock clock(EncodeDateTime(2014, 1, 15, 8, 0, 0));
    RecordedPauses pauses;
    TerminalStandIn terminal{MarkerFolder(), std::move(whileWaiting)};
    pauses.OnPause([&terminal](int ms) { terminal(ms); });
    TDsDatabase year;
    year.SetDatabaseName("data20132014");
    RecordedProgress progress;
    // The terminal program's folder is the marker's.
    TerminalExchange exchange(year, "c:\\lusena\\", 2013, progress);
    messages_.Clear();
    const bool sent = exchange.Odeslani();
    DeleteTerminalMarker(LocalPath(kTerminalMarkerFile));
    if (sent) return "";
    return messages_.Shown().empty() ? "<no message>" : Cp1250ToUtf8(messages_.Shown().back().text);
  }
  // A billing of October in the mode, which leaves its feed.
  static void Billing(TDsDatabase& year, int mode) {
    year.SetDatabaseName("data20082009");
    CalculationRequest request;
    request.VypMesic = 10;
    request.VypRok = 2008;
    request.Rezim = mode;
    Calculation(year, request, ReadCalculationEnvironment(1, true, false)).Run();
  }
  std::string BankFile() {
    TDsDatabase year;
    Billing(year, rzBanky);
    const BankFileSettings bank = ReadBankFileSettings();
    PrepareBankFeed(year, bank);
    const BankFilesResult result = WriteBankFiles(year, bank, 10, 2008, FeedRun::Month, "banka", Day());
    return result.ok ? "" : Cp1250ToUtf8(result.error);
  }
  std::string SavingsBankFile() {
    TDsDatabase year;
    Billing(year, rzSporoziro);
    PrepareSavingsBankFeed(year);
    const SavingsBankResult result = MakeSavingsBankFile(year, savings_, 6, "sporo", Day());
    EXPECT_EQ(result.settingsError, "");
    return result.ok ? "" : Cp1250ToUtf8(result.error);
  }
  std::string Backup() {
    const BackupResult result = ZalohujData("zaloha", "data20082009\\", Day());
    return result.ok ? "" : Cp1250ToUtf8(result.error);
  }
  // Gives the installation, every folder and file in it, to `owner` and `group`.
  void GiveInstallation(uid_t owner, gid_t group, mode_t folders, mode_t files) {
    const auto give = [&](const fs::path& path, bool folder) {
      ASSERT_EQ(::lchown(path.c_str(), owner, group), 0) << path;
      ASSERT_EQ(::chmod(path.c_str(), folder ? folders : files), 0) << path;
    };
    give(folder_, true);
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(folder_))
      if (!entry.is_symlink()) give(entry.path(), entry.is_directory());
  }

  const fs::path victim_ = "soukrome/hesla.txt";
  const fs::path outside_ = "soukrome/novy.txt";  // where a dangling link points
  std::string victimBytes_;
  SavingsBankSettings savings_;
  fs::path folder_, previous_;
  mode_t previousUmask_ = 0;
  ScriptedMessages messages_;
};

TEST_F(SharedFoldersTest, NothingPlantedIsFollowedWidenedOrHandedAway) {
  ASSERT_EQ(SavingsBankFile(), "");  // the feed makes a file at all
  fs::remove("sporo/20001453.99a");
  const struct Writer {
    const char* what;
    fs::path name;
    std::function<std::string(const std::function<void()>& plant)> run;
    bool clearsTheName;  // the probe removes whatever stands under its name
  } writers[] = {
      {"the send's probe", MarkerFolder() / "_kdy.slo.probe",
       [this](const std::function<void()>& plant) {
         plant();
         return Send(nullptr);
       },
       true},
      {"the send's marker, while the terminals take the load", MarkerFolder() / "_kdy.slo",
       [this](const std::function<void()>& plant) { return Send(plant); }, false},
      {"the bank file", "banka/abo1031.kpc",
       [this](const std::function<void()>& plant) {
         plant();
         return BankFile();
       },
       false},
      {"the savings-bank file", "sporo/20001453.99a",
       [this](const std::function<void()>& plant) {
         plant();
         return SavingsBankFile();
       },
       false},
      {"the backup", fs::path("zaloha") / BackupArchiveName(Day()),
       [this](const std::function<void()>& plant) {
         plant();
         return Backup();
       },
       false},
  };
  const fs::path victim = folder_ / victim_, outside = folder_ / outside_;
  const struct Kind {
    const char* what;
    std::function<void(const fs::path&)> plant;
    const char* refusal;  // what the refusal says, nullptr where the name is written over
  } kinds[] = {
      {"a link", [&](const fs::path& name) { AsOtherAccount as; fs::create_symlink(victim, name); },
       "je to odkaz na jiné místo"},
      {"a dangling link", [&](const fs::path& name) { AsOtherAccount as; fs::create_symlink(outside, name); },
       "je to odkaz na jiné místo"},
      {"a hard link", [&](const fs::path& name) { fs::create_hard_link(victim, name); }, nullptr},
      {"a pipe", [](const fs::path& name) { AsOtherAccount as; ASSERT_EQ(::mkfifo(name.c_str(), 0666), 0); },
       "není to obyčejný soubor (je to roura nebo zařízení)"},
      {"a folder", [](const fs::path& name) { AsOtherAccount as; fs::create_directory(name); }, "je to složka"},
      {"another account's file",
       [](const fs::path& name) {
         AsOtherAccount as;
         const int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0666);
         ASSERT_GE(fd, 0);
         ASSERT_EQ(::write(fd, "cizi", 4), 4);
         ::fchmod(fd, 0666);
         ::close(fd);
       },
       nullptr},
  };
  for (const Writer& w : writers) {
    for (const Kind& k : kinds) {
      SCOPED_TRACE(testing::Message() << w.what << ", " << k.what << " under " << w.name);
      const std::string refusal = w.run([&] { k.plant(w.name); });
      const bool refused = k.refusal && !(w.clearsTheName && std::string(k.what) != "a folder");
      if (refused) {
        EXPECT_NE(refusal.find("Soubor "), std::string::npos) << refusal;
        EXPECT_NE(refusal.find(w.name.filename().string()), std::string::npos) << refusal;
        EXPECT_NE(refusal.find(k.refusal), std::string::npos) << refusal;
      } else {
        EXPECT_EQ(refusal, "");
      }
      EXPECT_EQ(Bytes(victim), victimBytes_);
      EXPECT_FALSE(fs::exists(fs::symlink_status(outside)));
      for (const fs::directory_entry& entry : fs::directory_iterator(w.name.parent_path())) {
        struct stat st {};
        ASSERT_EQ(::lstat(entry.path().c_str(), &st), 0);
        if (!S_ISREG(st.st_mode)) continue;
        EXPECT_EQ(st.st_uid, ::geteuid()) << entry.path();
        EXPECT_EQ(st.st_mode & 07, 0u) << entry.path() << " is 0" << std::oct << (st.st_mode & 07777);
      }
      std::error_code ignored;
      fs::remove_all(w.name, ignored);
    }
  }
}

// The shared folders belong to another account (the terminal program's folder, a share's owner), which plants
// links under the names the program writes next, before a run or while the terminals take the load. Neither
// as the office nor as root does the program write through them: the refusal names the file and says whose
// link it is.
// The file system of the program, where the account that writes `folder` swaps every temporary file of a
// rewrite for a link of its own the moment the file is made.
class SwappedTemporaryFiles : public ForwardingFileSystem {
 public:
  SwappedTemporaryFiles(fs::path folder, std::function<void(const fs::path&)> swap)
      : folder_(fs::weakly_canonical(folder)), swap_(std::move(swap)) {}
  std::unique_ptr<File> Open(const std::string& path, FileAccess access, FileLock lock,
                             FileOpenStatus& status) override {
    return PosixFileSystem().Open(path, access, lock, status);
  }
  std::unique_ptr<File> CreateNew(const std::string& path, unsigned mode, FileLock lock,
                                  FileOpenStatus& status) override {
    auto file = PosixFileSystem().CreateNew(path, mode, lock, status);
    const fs::path name(path);
    if (file && name.filename().string().find(".tmp") != std::string::npos &&
        fs::weakly_canonical(name.parent_path()) == folder_) {
      fs::remove(name);
      swap_(name);
    }
    return file;
  }

 private:
  fs::path folder_;
  std::function<void(const fs::path&)> swap_;
};

TEST_F(SharedFoldersTest, LinksOfTheFoldersOwnerAreNotFollowed) {
  constexpr uid_t kOffice = 4701;
  GiveInstallation(kOffice, kOffice, 0700, 0600);
  const fs::path victim = folder_ / victim_, outside = folder_ / outside_;
  const fs::path shared[] = {MarkerFolder(), "banka", "sporo", "zaloha"};
  bool planted = false;
  uid_t planter = kOtherAccount;
  const auto plantAt = [&](const fs::path& name, const fs::path& to) {
    test::AsRootAgain root;
    ASSERT_TRUE(root.Ok());
    fs::create_symlink(to, name);
    ASSERT_EQ(::lchown(name.c_str(), planter, planter), 0);
    planted = true;
  };
  const struct Writer {
    const char* what;
    fs::path name;
    std::function<std::string(const std::function<void()>& plant)> run;
    bool swapped = true;  // also run with its temporary file swapped
  } writers[] = {
      {"the send's marker, before the send", MarkerFolder() / "_kdy.slo",
       [this](const std::function<void()>& plant) {
         plant();
         return Send(nullptr);
       }},
      {"the send's marker, while the terminals take the load", MarkerFolder() / "_kdy.slo",
       [this](const std::function<void()>& plant) { return Send(plant); }, false},
      {"the bank file", "banka/abo1031.kpc",
       [this](const std::function<void()>& plant) {
         plant();
         return BankFile();
       }},
      {"the savings-bank file", "sporo/20001453.99a",
       [this](const std::function<void()>& plant) {
         plant();
         return SavingsBankFile();
       }},
      {"the backup", fs::path("zaloha") / BackupArchiveName(Day()),
       [this](const std::function<void()>& plant) {
         plant();
         return Backup();
       }},
  };
  const struct Folder {
    uid_t owner;
    mode_t mode;
  } folders[] = {{kOtherAccount, 0755}, {kOtherAccount, 0777}, {kOtherAccount, 01777}, {kOffice, 0777}};
  for (const uid_t program : {kOffice, uid_t{0}}) {
    for (const Folder& folder : folders) {
      for (const fs::path& name : shared) {
        ASSERT_EQ(::chown(name.c_str(), folder.owner, folder.owner), 0);
        ASSERT_EQ(::chmod(name.c_str(), folder.mode), 0);
      }
      // The folder's owner plants; in the office's own folder, the other account that may write it.
      planter = folder.owner == kOffice ? kOtherAccount : folder.owner;
      for (const Writer& w : writers) {
        for (const int how : {0, 1, 2, 3}) {
          const bool dangling = how % 2 == 1, swapped = how >= 2;
          if (swapped && !w.swapped) continue;
          SCOPED_TRACE(testing::Message() << "program " << program << ", folder of " << folder.owner << " 0"
                                          << std::oct << folder.mode << std::dec << ", " << w.what
                                          << (dangling ? ", a dangling link" : ", a link")
                                          << (swapped ? " for its temporary file" : ""));
          planted = false;
          std::string refusal;
          {
            const fs::path to = dangling ? outside : victim;
            SwappedTemporaryFiles swapping(w.name.parent_path(), [&](const fs::path& temp) { plantAt(temp, to); });
            std::optional<ScopedFileSystem> scope;
            if (swapped) scope.emplace(swapping);
            test::AsAccount as(program, program);
            ASSERT_TRUE(as.Ok());
            refusal = w.run([&] {
              if (!swapped) plantAt(w.name, to);
            });
          }
          EXPECT_NE(refusal, "");
          // A folder the office may not write stops the send before the terminals take anything; in a sticky
          // folder the swapped link, another account's, cannot be renamed to the name at all.
          if (planted && (!swapped || fs::is_symlink(w.name))) {
            EXPECT_NE(refusal.find("Soubor "), std::string::npos) << refusal;
            EXPECT_NE(refusal.find(w.name.filename().string()), std::string::npos) << refusal;
            EXPECT_NE(refusal.find("je to odkaz na jiné místo, který patří jinému účtu"), std::string::npos)
                << refusal;
          }
          EXPECT_EQ(Bytes(victim), victimBytes_);
          EXPECT_FALSE(fs::exists(fs::symlink_status(outside)));
          std::error_code ignored;
          fs::remove(w.name, ignored);
          for (const fs::directory_entry& entry : fs::directory_iterator(w.name.parent_path()))
            if (entry.path().filename().string().find(".tmp") != std::string::npos) fs::remove(entry.path(), ignored);
        }
      }
    }
  }
}

// What another account left under a name says why the program refused it: a marker that is no marker (not
// "Nebyl proveden příjem z terminalu"), another account's file in a sticky folder.
TEST_F(SharedFoldersTest, ARefusalSaysWhatStandsUnderTheName) {
  const fs::path marker = MarkerFolder() / "_kdy.slo";
  const struct {
    const char* what;
    std::function<void()> plant;
    const char* why;
  } markers[] = {
      {"a folder", [&] { AsOtherAccount as; fs::create_directory(marker); }, "_kdy.slo nelze použít: je to složka"},
      {"a pipe", [&] { AsOtherAccount as; ASSERT_EQ(::mkfifo(marker.c_str(), 0666), 0); },
       "_kdy.slo nelze použít: není to obyčejný soubor"},
      {"a link to a file", [&] { AsOtherAccount as; fs::create_symlink(folder_ / victim_, marker); },
       "_kdy.slo nelze použít: je to odkaz na jiné místo, který patří jinému účtu"},
  };
  for (const auto& m : markers) {
    SCOPED_TRACE(m.what);
    m.plant();
    const std::string refusal = Send(nullptr);
    EXPECT_NE(refusal.find(m.why), std::string::npos) << refusal;
    EXPECT_EQ(refusal.find("Nebyl proveden"), std::string::npos) << refusal;
    std::error_code ignored;
    fs::remove(marker, ignored);
  }

  // The office's bank file where another account's file of that name stands in a sticky folder.
  constexpr uid_t kOffice = 4701;
  GiveInstallation(kOffice, kOffice, 0700, 0600);
  ASSERT_EQ(::chmod("banka", 01777), 0);
  ASSERT_EQ(::chown("banka", 0, 0), 0);
  {
    const int fd = ::open("banka/abo1031.kpc", O_WRONLY | O_CREAT | O_EXCL, 0644);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::fchown(fd, kOtherAccount, kOtherAccount), 0);
    ::close(fd);
  }
  test::AsAccount as(kOffice, kOffice);
  ASSERT_TRUE(as.Ok());
  const std::string refusal = BankFile();
  EXPECT_NE(refusal.find("Soubor abo1031.kpc nelze zapsat do složky banka: patří jinému účtu"), std::string::npos)
      << refusal;
}

// Two offices of one group take turns on one installation, whatever their umask and whether the folders pass
// their group on (setgid): billing, the bank file, packing, the settings and the backup work for each, and
// every file stays in the installation's group.
TEST_F(SharedFoldersTest, TwoOfficesOfOneGroupTakeTurns) {
  constexpr gid_t kGroup = 4700;
  constexpr uid_t kFirst = 4701, kSecond = 4702;
  fs::remove_all("soukrome");
  for (const mode_t mask : {022, 002}) {
    for (const bool setgid : {false, true}) {
      SCOPED_TRACE(testing::Message() << "umask 0" << std::oct << mask << (setgid ? ", setgid folders" : ""));
      GiveInstallation(kFirst, kGroup, setgid ? 02770 : 0770, 0660);
      fs::remove_all(kBackupCopyFolder);
      for (const uid_t office : {kFirst, kSecond, kFirst, kSecond}) {
        SCOPED_TRACE(testing::Message() << "office " << office);
        {
          test::AsAccount as(office, kGroup, {kGroup});
          ASSERT_TRUE(as.Ok());
          ::umask(mask);
          EXPECT_EQ(BankFile(), "");
          EXPECT_EQ(SavingsBankFile(), "");
          EXPECT_NO_THROW({
            TDsDatabase year;
            year.SetDatabaseName("data20082009");
            TDsDbfTable table;
            table.SetDatabase(&year);
            table.SetTableName("ZACI.DBF");
            table.SetExclusive(true);
            table.Open();
            table.PackTable();
            table.Close();
          });
          IniFile settings("jidelna.ini");
          EXPECT_TRUE(settings.Readable());
          settings.WriteString("TFzaloha", "DirectoryEdit1_Text", "zaloha" + std::to_string(office));
          EXPECT_NO_THROW(settings.UpdateFile());
          EXPECT_EQ(Backup(), "");
          ::umask(022);
        }
        for (const fs::directory_entry& entry : fs::recursive_directory_iterator(folder_)) {
          struct stat st {};
          ASSERT_EQ(::lstat(entry.path().c_str(), &st), 0);
          EXPECT_EQ(st.st_gid, kGroup) << entry.path();
        }
      }
    }
  }
}

// The office's own link to its settings file, in the folder the program runs in, is still written through.
TEST_F(SharedFoldersTest, TheOfficesOwnLinkToItsSettingsIsFollowed) {
  fs::create_directory("nastaveni");
  fs::rename("jidelna.ini", "nastaveni/jidelna.ini");
  fs::create_symlink("nastaveni/jidelna.ini", "jidelna.ini");
  ASSERT_EQ(SavingsBankFile(), "");
  EXPECT_TRUE(fs::is_symlink("jidelna.ini"));
  EXPECT_EQ(IniFile("nastaveni/jidelna.ini").ReadString("TFskola", "suiNumberEdit2_Text", ""), "6");
}

}  // namespace
}  // namespace jidelna

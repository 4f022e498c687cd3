#pragma once
// Which run filled the report feed DISKETA.DBF, so that a payment file is made only from the feed of the run
// it follows: another program may bill (or import payments) on the same data folder in between.
//
//   FeedIdentity made = run.Identity();                 // after Calculation::Run
//   if (std::string e = FeedIdentityError(database, made); !e.empty()) ... refuse, write nothing
//
// The identity lies beside the feed in "disketa.vyp" with a hash of the feed's bytes, not in the feed
// itself: the feed's layout stays as every report template and peer knows it, and any program that rewrites
// the feed without knowing of the identity (an import's protocol, an older copy of the program) leaves a
// hash that no longer fits, so the feed then has no identity at all. The feed is written first, its hash taken
// while the writer still holds it, and its identity after it: a program stopped between the two, or another
// program's write in between, leaves a feed without one.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace jidelna {

class File;
class TDsDatabase;
struct CalculationRequest;

struct FeedIdentity {
  int mode = 0;          // Rezim
  int month = 0;         // VypMesic
  int year = 0;          // VypRok
  bool deposit = false;  // SJrz = 1
  int64_t dinerId = 0;   // FiltrId; 0 any diner
  std::string classes;   // FiltrTridy; "" any class (cp1250)
  uint64_t stamp = 0;    // different for every run
  friend bool operator==(const FeedIdentity&, const FeedIdentity&) = default;
};

// The identity of a run of `request`, with a stamp of its own.
FeedIdentity NewFeedIdentity(const CalculationRequest& request);

// The hash of the feed's bytes as they lie on the disk now; nullopt when the feed cannot be read. A writer
// takes it while it still holds the feed exclusively, so that a change another program makes after it never
// passes for the writer's run.
std::optional<uint64_t> FeedFileHash(TDsDatabase& database);
// Writes the identity of the feed whose bytes gave `feedHash`. Throws Exception (cp1250) when it cannot be
// written, or without a hash.
void WriteFeedIdentity(TDsDatabase& database, const FeedIdentity& identity, std::optional<uint64_t> feedHash);
// The identity of the feed as it is now; nullopt when none was written for these bytes of the feed.
std::optional<FeedIdentity> ReadFeedIdentity(TDsDatabase& database);
// "" when the feed is the one `expected` made; else why nothing may be made from it (cp1250).
std::string FeedIdentityError(TDsDatabase& database, const FeedIdentity& expected);

// "vyúčtování Banky za 10/2008, třídy 2B" and the like (cp1250).
std::string DescribeFeedRun(const FeedIdentity& identity);

// One calculation at a time on a data folder, also against another computer: the lock of the folder's
// "vypocet.lck", held from the start of a run to its end and while a payment file is made from its feed.
// Throws Exception (cp1250) when another program holds it: nothing is written then.
class CalculationLock {
 public:
  explicit CalculationLock(TDsDatabase& database);
  ~CalculationLock();
  CalculationLock(const CalculationLock&) = delete;
  CalculationLock& operator=(const CalculationLock&) = delete;

 private:
  std::unique_ptr<File> file_;
};

// While a payment file is made from the feed of the run `expected`: the folder's CalculationLock, so that no
// run writes the feed meanwhile, and whether the feed is still that run's. Does nothing without `expected`
// (a window not opened from a run).
class RunFeedCheck {
 public:
  // Throws Exception (cp1250) when another program calculates on the folder.
  RunFeedCheck(TDsDatabase& database, const std::optional<FeedIdentity>& expected);
  ~RunFeedCheck();
  RunFeedCheck(const RunFeedCheck&) = delete;
  RunFeedCheck& operator=(const RunFeedCheck&) = delete;

  // "" when the feed is the run's (or nothing was expected); else why nothing may be made from it. Asked
  // once the caller holds the feed, so that what it then reads is what was checked.
  std::string Check() const;
  // The window regrouped the run's feed into the bytes that gave `feedHash`: the identity follows them.
  // Throws as WriteFeedIdentity.
  void Regrouped(std::optional<uint64_t> feedHash);

 private:
  TDsDatabase& database_;
  std::optional<FeedIdentity> expected_;
  std::unique_ptr<CalculationLock> lock_;
};

}  // namespace jidelna

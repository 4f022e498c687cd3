/*
 * Records which run filled DISKETA.DBF in the nine-line text file disketa.vyp beside it, and reads
 * that record back only while an FNV-1a hash of the feed's bytes still matches the one stored with
 * it. NewFeedIdentity stamps a run, WriteFeedIdentity saves it once the feed is written, and
 * ReadFeedIdentity and FeedIdentityError compare it later. CalculationLock holds vypocet.lck in
 * the same folder so that only one program calculates there at a time. RunFeedCheck combines the
 * lock with the check while a payment file is made, and after a regrouping it writes the identity
 * again for the new bytes.
 */
#include "billing/calculation/feed_identity.h"

#include <chrono>
#include <cstdio>
#include <random>
#include <vector>

#include "app/settings/tables.h"
#include "billing/calculation/calculation.h"
#include "dbf/dataset/database.h"
#include "dbf/dataset/dataset_dbf.h"
#include "dbf/engine_types.h"
#include "dbf/file_io.h"
#include "platform/codec.h"
#include "platform/folder_lock.h"
#include "platform/text_files.h"

namespace jidelna {
namespace {

namespace fs = std::filesystem;

// Every user-visible text here is cp1250, so UTF-8 literals pass through this before being joined
// with numbers or paths.
std::string U(const char* utf8) { return Utf8ToCp1250(utf8); }

constexpr const char* kIdentityName = "disketa.vyp";
constexpr const char* kLockName = "vypocet.lck";
constexpr const char* kHead = "podklady vypoctu";

// The path comes from the same table name the feed's readers and writers use, so disketa.vyp and
// vypocet.lck land in the feed's own folder.
fs::path FeedPath(TDsDatabase& database) {
  TDsDbfTable feed;
  feed.SetDatabase(&database);
  feed.SetTableName(TableFileName(CanteenTable::Disketa));
  return feed.TablePath();
}

// Always 16 lowercase digits, zero-padded (255 gives "00000000000000ff"), which is exactly the
// form ParseHex accepts.
std::string Hex(uint64_t value) {
  char buffer[17];
  std::snprintf(buffer, sizeof buffer, "%016llx", static_cast<unsigned long long>(value));
  return buffer;
}

// Any other length or an uppercase digit fails, so a hand-edited or truncated value reads as no
// identity rather than as a wrong number.
bool ParseHex(const std::string& text, uint64_t& value) {
  if (text.size() != 16) return false;
  value = 0;
  for (char c : text) {
    int digit = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
    if (digit < 0) return false;
    value = value << 4 | static_cast<uint64_t>(digit);
  }
  return true;
}

// At most 18 characters keeps the value below the int64 limit; "-" alone or any non-digit fails.
// "-12" builds 12, then negates it.
bool ParseNumber(const std::string& text, int64_t& value) {
  if (text.empty() || text.size() > 18) return false;
  size_t i = text[0] == '-' ? 1 : 0;
  if (i == text.size()) return false;
  value = 0;
  for (; i < text.size(); ++i) {
    if (text[i] < '0' || text[i] > '9') return false;
    value = value * 10 + (text[i] - '0');
  }
  if (text[0] == '-') value = -value;
  return true;
}

// FNV-1a of the feed's bytes as they lie on the disk; nullopt when the feed cannot be read.
std::optional<uint64_t> FeedHash(const fs::path& feed) {
  FileOpenStatus status = FileOpenStatus::Failed;
  const std::unique_ptr<File> file = CurrentFileSystem().Open(feed.string(), FileAccess::Read, FileLock::None, status);
  if (!file) return std::nullopt;
  // The FNV-1a offset basis; each byte is XORed in and then multiplied by the FNV prime. A read
  // shorter than the 1 MiB buffer, including a read of 0 bytes, marks the end of the file.
  uint64_t hash = 14695981039346656037ull;
  std::vector<unsigned char> buffer(1 << 20);
  for (;;) {
    const int64_t n = file->Read(buffer.data(), static_cast<int64_t>(buffer.size()));
    if (n < 0) return std::nullopt;
    for (int64_t i = 0; i < n; ++i) hash = (hash ^ buffer[static_cast<size_t>(i)]) * 1099511628211ull;
    if (n < static_cast<int64_t>(buffer.size())) return hash;
  }
}

std::string ModeName(int mode) {
  switch (mode) {
    case rzSumarne: return U("Sumárně");
    case rzSporoziro: return U("Sporožiro");
    case rzSlozenky: return U("Složenky");
    case rzHotove: return U("Hotově");
    case rzBanky: return U("Banky");
    case rzFaktury: return U("Faktury");
    // Report modes have no name of their own and are shown by their number.
    default: return U("sestava (režim ") + std::to_string(mode) + ")";
  }
}

}  // namespace

std::string DescribeFeedRun(const FeedIdentity& id) {
  // Only modes 0 to 5 bill, and only those get the deposit wording; the SJrz flag of report modes
  // is ignored here.
  const bool billing = id.mode >= rzSumarne && id.mode <= rzFaktury;
  std::string text = !billing ? ModeName(id.mode)
                     : id.deposit ? U("vyúčtování jednorázových záloh ") + ModeName(id.mode)
                                  : U("vyúčtování ") + ModeName(id.mode);
  text += " za " + std::to_string(id.month) + "/" + std::to_string(id.year);
  if (id.dinerId != 0) text += U(", strávník č. ") + std::to_string(id.dinerId);
  if (!id.classes.empty()) text += U(", třídy ") + id.classes;
  return text;
}

FeedIdentity NewFeedIdentity(const CalculationRequest& request) {
  FeedIdentity id;
  id.mode = request.Rezim;
  id.month = request.VypMesic;
  id.year = request.VypRok;
  id.deposit = request.SJrz == 1;
  id.dinerId = request.FiltrId;
  id.classes = request.FiltrTridy;
  std::random_device random;
  const uint64_t now = static_cast<uint64_t>(std::chrono::system_clock::now().time_since_epoch().count());
  // Two random words and the clock are mixed so that two runs of the same request differ. OR-ing
  // in 1 keeps the stamp from ever being 0.
  id.stamp = (uint64_t{random()} << 32 ^ uint64_t{random()} ^ now) | 1;  // never 0: 0 means no run
  return id;
}

std::optional<uint64_t> FeedFileHash(TDsDatabase& database) { return FeedHash(FeedPath(database)); }

void WriteFeedIdentity(TDsDatabase& database, const FeedIdentity& identity, std::optional<uint64_t> hash) {
  const fs::path file = FeedPath(database).parent_path() / kIdentityName;
  const std::vector<std::string> lines = {
      kHead,
      "rezim=" + std::to_string(identity.mode),
      "mesic=" + std::to_string(identity.month),
      "rok=" + std::to_string(identity.year),
      std::string("jrz=") + (identity.deposit ? "1" : "0"),
      "id=" + std::to_string(identity.dinerId),
      "tridy=" + identity.classes,
      "razitko=" + Hex(identity.stamp),
      "obsah=" + Hex(hash.value_or(0)),
  };
  // Without a hash nothing is written and the old disketa.vyp stays, but it no longer matches a
  // changed feed, so the caller still refuses to make files from it.
  if (!hash || !RewriteTextLines(file, lines))
    throw Exception(U("Záznam o výpočtu ") + Utf8ToCp1250(file.string()) +
                    U(" nelze zapsat; z podkladů (DISKETA.DBF) proto nelze tisknout ani vytvářet soubory.\n"
                      "Výpočet spusťte znovu."));
}

std::optional<FeedIdentity> ReadFeedIdentity(TDsDatabase& database) {
  const fs::path feed = FeedPath(database);
  const std::optional<std::vector<std::string>> lines = LoadTextLines(feed.parent_path() / kIdentityName);
  // The record must have exactly nine lines with the keys in this fixed order; anything else
  // counts as no identity.
  if (!lines || lines->size() != 9 || (*lines)[0] != kHead) return std::nullopt;
  auto value = [&](size_t i, const char* key) -> std::optional<std::string> {
    const std::string& line = (*lines)[i];
    const std::string prefix = std::string(key) + "=";
    if (line.compare(0, prefix.size(), prefix) != 0) return std::nullopt;
    return line.substr(prefix.size());
  };
  FeedIdentity id;
  int64_t mode = 0, month = 0, year = 0, deposit = 0;
  uint64_t hash = 0;
  const auto mo = value(1, "rezim"), me = value(2, "mesic"), ro = value(3, "rok"), jr = value(4, "jrz"),
             di = value(5, "id"), tr = value(6, "tridy"), ra = value(7, "razitko"), ob = value(8, "obsah");
  if (!mo || !me || !ro || !jr || !di || !tr || !ra || !ob || !ParseNumber(*mo, mode) || !ParseNumber(*me, month) ||
      !ParseNumber(*ro, year) || !ParseNumber(*jr, deposit) || !ParseNumber(*di, id.dinerId) ||
      !ParseHex(*ra, id.stamp) || !ParseHex(*ob, hash))
    return std::nullopt;
  id.mode = static_cast<int>(mode);
  id.month = static_cast<int>(month);
  id.year = static_cast<int>(year);
  id.deposit = deposit == 1;
  id.classes = *tr;
  // The identity names the feed it was written for; a feed rewritten since is not that run's any more.
  if (FeedHash(feed) != hash) return std::nullopt;
  return id;
}

std::string FeedIdentityError(TDsDatabase& database, const FeedIdentity& expected) {
  const std::optional<FeedIdentity> found = ReadFeedIdentity(database);
  // Equality includes the stamp, so a later run of the very same request also counts as another
  // run.
  if (found && *found == expected) return "";
  const std::string now =
      found ? U("Podklady (DISKETA.DBF) teď obsahují jiný výpočet: ") + DescribeFeedRun(*found) + "."
            : U("Podklady (DISKETA.DBF) mezitím přepsal jiný výpočet nebo jiný program (např. na jiném počítači), "
                "případně výpočet nebyl dokončen.");
  return now + U("\nSoubor z nich nelze vytvořit, patří k jinému výpočtu než ") + DescribeFeedRun(expected) +
         U(".\nVýpočet spusťte znovu. Nic nebylo zapsáno.");
}

// A failed lock throws either "busy" or "cannot create", depending on whether another program
// holds the file.
CalculationLock::CalculationLock(TDsDatabase& database) {
  const fs::path folder = FeedPath(database).parent_path();
  bool busy = false;
  file_ = TakeFolderLock(folder, kLockName, busy);
  if (file_) return;
  if (busy)
    throw Exception(U("V této složce dat právě počítá jiný program nebo jiný počítač (vyúčtování, sestava "
                      "nebo soubor plateb).\nPočkejte, až skončí, a akci opakujte; nic nebylo zapsáno."));
  throw Exception(U("Zámek výpočtu ") + Utf8ToCp1250((folder / kLockName).string()) +
                  U(" nelze vytvořit ani otevřít; nic nebylo zapsáno."));
}

CalculationLock::~CalculationLock() = default;

RunFeedCheck::RunFeedCheck(TDsDatabase& database, const std::optional<FeedIdentity>& expected)
    : database_(database), expected_(expected) {
  // Without an expected run (a window not opened from a run) no lock is taken, and Check returns
  // "".
  if (expected_) lock_ = std::make_unique<CalculationLock>(database_);
}

std::string RunFeedCheck::Check() const { return expected_ ? FeedIdentityError(database_, *expected_) : ""; }

RunFeedCheck::~RunFeedCheck() = default;

void RunFeedCheck::Regrouped(std::optional<uint64_t> feedHash) {
  // Keeps the same identity, stamp included, with the new hash, so a later Check on the regrouped
  // feed still passes.
  if (expected_) WriteFeedIdentity(database_, *expected_, feedHash);
}

}  // namespace jidelna

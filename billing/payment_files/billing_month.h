#pragma once
// The month and year of a billing run as the billing window hands them to the payment-file windows: text.
#include <cstdint>
#include <optional>
#include <string>

#include "billing/calculation/feed_identity.h"

namespace jidelna {

struct BillingMonth {
  int month = 0;
  int year = 0;
};

// Which run filled the report feed: the month's billing, or the one-off deposits (the run with "JRZ"
// ticked, whose symbols start with "9"). Each keeps a reference table of its own, so that the payments of
// both can be matched.
enum class FeedRun { Month, Deposit };

// The diners a billing run was made for (the billing window's " Výběr "): all of them, one diner, or the
// diners of some classes. A run for fewer than all replaces only its own diners' orders of the month's
// reference tables, so that the payments of the others still match.
struct RunScope {
  int64_t dinerId = 0;  // 0: any diner
  std::string classes;  // "" any class; "1A" or "1A,2B" (cp1250)
  uint64_t stamp = 0;   // the run's stamp (FeedIdentity); 0 when the window was not opened from a run
  bool All() const { return dinerId == 0 && classes.empty(); }
  // Whether a diner of class `trida` is one of the run's.
  bool Covers(int64_t id, const std::string& trida) const;
};

// nullopt unless the month is a whole number 1-12 and the year one of 1900-9999.
std::optional<BillingMonth> ParseBillingMonth(const std::string& mesic, const std::string& rok);

// What a window says (cp1250) about a month and year that ParseBillingMonth refuses.
std::string InvalidBillingMonthMessage(const std::string& mesic, const std::string& rok);

// The identity the feed of the billing run of `mode` (the variant whose file the window makes) carries;
// nullopt when the scope holds no stamp.
std::optional<FeedIdentity> ExpectedFeed(int mode, int month, int year, FeedRun run, const RunScope& scope);

// What a payment file says (cp1250) when its own run's feed holds nobody it can be made for: the month is
// billed, but no diner of the run `payers` ("platí složenkou"). Nothing was written.
std::string NothingToMakeText(const FeedIdentity& run, const char* payers);

}  // namespace jidelna

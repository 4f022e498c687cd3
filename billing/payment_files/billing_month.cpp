/*
 * Turns the billing window's month and year text into numbers, decides whether a diner belongs to
 * a run's scope, builds the feed identity a stamped run expects, and phrases the cp1250 messages
 * about these.
 */
#include "billing/payment_files/billing_month.h"

#include <cstdint>

#include "dbf/dataset/fields.h"
#include "platform/codec.h"

namespace jidelna {
namespace {

// A whole number in [low, high] from the text, or -1.
int NumberIn(const std::string& text, int low, int high) {
  int64_t value = 0;
  // Gives -1 for unparsable or out-of-range text; since every range asked for starts above 0, -1
  // is never a valid result.
  if (!TryStrToInt(text, value) || value < low || value > high) return -1;
  return static_cast<int>(value);
}

}  // namespace

bool RunScope::Covers(int64_t id, const std::string& trida) const {
  if (dinerId != 0 && id != dinerId) return false;
  if (classes.empty()) return true;
  // Walks the comma-separated list comparing each piece exactly: "1A,2B" against "2B" first checks
  // "1A", then takes from position 3 to the end and matches.
  for (size_t start = 0;;) {
    const size_t comma = classes.find(',', start);
    if (classes.substr(start, comma - start) == trida) return true;
    if (comma == std::string::npos) return false;
    start = comma + 1;
  }
}

std::optional<BillingMonth> ParseBillingMonth(const std::string& mesic, const std::string& rok) {
  const int month = NumberIn(mesic, 1, 12);
  const int year = NumberIn(rok, 1900, 9999);
  if (month < 0 || year < 0) return std::nullopt;
  return BillingMonth{month, year};
}

std::string InvalidBillingMonthMessage(const std::string& mesic, const std::string& rok) {
  return Utf8ToCp1250("Měsíc nebo rok vyúčtování není platný: ") + mesic + "/" + rok;
}

std::optional<FeedIdentity> ExpectedFeed(int mode, int month, int year, FeedRun run, const RunScope& scope) {
  // A scope without a stamp expects no particular feed identity.
  if (scope.stamp == 0) return std::nullopt;
  FeedIdentity id;
  id.mode = mode;
  id.month = month;
  id.year = year;
  id.deposit = run == FeedRun::Deposit;
  id.dinerId = scope.dinerId;
  id.classes = scope.classes;
  id.stamp = scope.stamp;
  return id;
}

std::string NothingToMakeText(const FeedIdentity& run, const char* payers) {
  const char* diner = run.deposit ? "žádného strávníka s jednorázovou zálohou, který " : "žádného strávníka, který ";
  return Utf8ToCp1250("Podklady (DISKETA.DBF) obsahují ") + DescribeFeedRun(run) +
         Utf8ToCp1250(std::string(", ale ") + diner + payers + ".\nNic nebylo zapsáno.");
}

}  // namespace jidelna

#pragma once
// What the tests of the two payment imports (bank statements, postal payments) look at: the payment file
// written line by line, the payments recorded on the month rows and the statuses of the protocol.
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "tests/billing/billing_fixture.h"

namespace jidelna::billing_test {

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
};

}  // namespace jidelna::billing_test

#pragma once
// What the tests of the two payment imports (bank statements, postal payments) look at: the payment file
// written line by line, the payments recorded on the month rows and the statuses of the protocol.
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "tests/billing/billing_fixture.h"

namespace jidelna::billing_test {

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

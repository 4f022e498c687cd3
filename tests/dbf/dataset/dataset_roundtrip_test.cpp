// A month-order table of a school of 200 diners, worked through the components the way the office does.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <optional>
#include <tuple>

#include "dbf/dataset/dataset_dbf.h"
#include "tests/dbf/dataset/dataset_fixture.h"

namespace jidelna::test {
namespace {

constexpr int kDiners = 200;
constexpr int kKinds = 2;
// Months are in school-year order. Months 9 to 12 fall in 2012 and the rest in 2013.
const int kMonths[] = {9, 10, 11, 12, 1, 2, 3, 4, 5, 6, 7, 8};

struct Row {
  int id, month, kind;
  std::string rok;
  Money sazba, castka, uhrazeno;
  TDateTime datUhrady;
  // Days are indexed 1 to 31 and index 0 is unused.
  std::string den[32], jidlo[32];
};

// Every value is derived from the key alone. For example, id 3, month 10 and kind 1 give SAZBA
// 2480 hellers, CASTKA 401, UHRAZENO 401 and a payment date of 4 October 2012. DEN is "X" on days
// 6, 17 and 28, because (60 + d) % 11 is zero there. Kind 2 keeps a zero UHRAZENO and an empty
// date.
Row Expected(int id, int month, int kind) {
  Row r{id, month, kind, month >= 9 ? "2012" : "2013", Money::FromHellers(2350 + 100 * kind + (id % 5) * 10),
        Money::FromHellers(id * 100 + month * 10 + kind), Money(), TDateTime(), {}, {}};
  if (kind == 1) {
    r.uhrazeno = Money::FromHellers(id * 100 + month * 10 + 1);
    r.datUhrady = EncodeDate(month >= 9 ? 2012 : 2013, month, 1 + id % 28);
  }
  for (int d = 1; d <= 31; ++d) {
    r.den[d] = (id * 3 + month * 5 + kind + d) % 11 == 0 ? "X" : "";
    r.jidlo[d] = r.den[d].empty() ? "1" : "0";
  }
  return r;
}

std::string Day(const char* prefix, int d) { return prefix + std::to_string(d); }

void Write(TDsDbfTable& t, const Row& r) {
  t.FieldByName("ID").SetAsInteger(r.id);
  t.FieldByName("MESIC").SetAsInteger(r.month);
  t.FieldByName("ROK").SetAsString(r.rok);
  t.FieldByName("JIDLO").SetAsString(std::to_string(r.kind));
  t.FieldByName("SAZBA").SetAsMoney(r.sazba);
  t.FieldByName("CASTKA").SetAsMoney(r.castka);
  // Kind 2 rows leave UHRAZENO and DAT_UHRADY blank, and no row writes ZRUSEN or MESIC_JRZ.
  if (r.kind == 1) {
    t.FieldByName("UHRAZENO").SetAsMoney(r.uhrazeno);
    t.FieldByName("DAT_UHRADY").SetAsDateTime(r.datUhrady);
  }
  for (int d = 1; d <= 31; ++d) {
    t.FieldByName(Day("DEN", d)).SetAsString(r.den[d]);
    t.FieldByName(Day("JIDLO", d)).SetAsString(r.jidlo[d]);
  }
}

void Check(TDsDbfTable& t, const Row& r) {
  const std::string where = std::to_string(r.id) + "/" + std::to_string(r.month) + "/" + std::to_string(r.kind);
  // The key fields use ASSERT, so a row read in the wrong order stops the check at once.
  ASSERT_EQ(t.FieldByName("ID").AsInteger(), r.id) << where;
  ASSERT_EQ(t.FieldByName("MESIC").AsInteger(), r.month) << where;
  ASSERT_EQ(t.FieldByName("JIDLO").AsString(), std::to_string(r.kind)) << where;
  EXPECT_EQ(t.FieldByName("ROK").AsString(), r.rok) << where;
  EXPECT_EQ(t.FieldByName("SAZBA").AsMoney(), r.sazba) << where;
  EXPECT_EQ(t.FieldByName("CASTKA").AsMoney(), r.castka) << where;
  // A blank UHRAZENO reads back as a zero `Money` and a blank date as a default `TDateTime`, which
  // is what `Expected` stores for kind 2.
  EXPECT_EQ(t.FieldByName("UHRAZENO").AsMoney(), r.uhrazeno) << where;
  EXPECT_EQ(t.FieldByName("DAT_UHRADY").AsDateTime(), r.datUhrady) << where;
  // The amount read straight from its text: a blank field is no amount, a written zero is one.
  EXPECT_EQ(t.FieldAmount(t.FieldByName("CASTKA")), std::optional<Money>(r.castka)) << where;
  EXPECT_EQ(t.FieldAmount(t.FieldByName("UHRAZENO")), r.kind == 1 ? std::optional<Money>(r.uhrazeno) : std::nullopt)
      << where;
  EXPECT_TRUE(t.FieldByName("ZRUSEN").IsNull()) << where;
  for (int d = 1; d <= 31; ++d) {
    EXPECT_EQ(t.FieldByName(Day("DEN", d)).AsString(), r.den[d]) << where << " day " << d;
    EXPECT_EQ(t.FieldByName(Day("JIDLO", d)).AsString(), r.jidlo[d]) << where << " day " << d;
    EXPECT_EQ(t.FieldFirstChar(t.FieldByName(Day("DEN", d))), r.den[d].empty() ? ' ' : r.den[d][0]) << where;
  }
}

TEST_F(DatasetTest, MonthOrdersOfAWholeSchoolSurviveEditsFilterDeleteAndPack) {
  auto t = Table("JIDLO.DBF", "DbfJ");
  TFieldDefs& defs = t->FieldDefs();
  defs.AddNumeric("ID", 5, 0);
  defs.AddNumeric("MESIC", 2, 0);
  defs.Add("ROK", ftString, 4);
  defs.Add("JIDLO", ftString, 10);
  defs.Add("ZRUSEN", ftString, 1);
  defs.AddNumeric("SAZBA", 6, 2);
  for (int d = 1; d <= 31; ++d) defs.Add(Day("DEN", d), ftString, 1);
  defs.Add("DAT_UHRADY", ftDate);
  defs.AddNumeric("UHRAZENO", 8, 2);
  defs.AddNumeric("CASTKA", 8, 2);
  defs.AddNumeric("MESIC_JRZ", 2, 0);
  for (int d = 1; d <= 31; ++d) defs.Add(Day("JIDLO", d), ftString, 1);
  t->CreateTable();

  // Every diner gets 12 rows per meal kind, months in school-year order.
  std::vector<Row> rows;
  t->Open();
  // Updates are suspended during the bulk append and resumed once all rows are in.
  t->DisableControls();
  for (int id = 1; id <= kDiners; ++id) {
    for (int kind = 1; kind <= kKinds; ++kind) {
      for (int month : kMonths) {
        rows.push_back(Expected(id, month, kind));
        t->Append();
        Write(*t, rows.back());
        t->Post();
      }
    }
  }
  t->EnableControls();
  // 200 diners × 2 kinds × 12 months gives 4800 records.
  ASSERT_EQ(t->RecordCount(), kDiners * kKinds * 12);

  // Cancel a day for some diners, found by key.
  auto index = [&](int id, int month, int kind) {
    return std::find_if(rows.begin(), rows.end(),
                        [&](const Row& r) { return r.id == id && r.month == month && r.kind == kind; });
  };
  // This edits ids 3, 20, 37 and so on up to 190, twelve diners. For example, id 20 gets month 9
  // and kind 1. JIDLO is matched as text.
  for (int id = 3; id <= kDiners; id += 17) {
    const int month = 1 + id % 12;
    const int kind = 1 + id % kKinds;
    ASSERT_TRUE(t->Locate("id;mesic;jidlo", {Variant(id), Variant(month), Variant(std::to_string(kind))}));
    Row& r = *index(id, month, kind);
    Check(*t, r);
    t->Edit();
    t->FieldByName("DEN5").SetAsString("X");
    t->FieldByName("JIDLO5").SetAsString("0");
    t->FieldByName("CASTKA").SetAsMoney(r.castka - Money::FromHellers(r.sazba.Hellers()));
    t->Post();
    // The expected row is changed the same way, so the final `Check` sees the edit.
    r.den[5] = "X";
    r.jidlo[5] = "0";
    r.castka -= r.sazba;
  }
  EXPECT_FALSE(t->Locate("id;mesic;jidlo", {Variant(kDiners + 1), Variant(1), Variant("1")}));

  // Only meal kind 1, as the windows filter it.
  t->SetFilter("jidlo=\"1\"");
  t->SetFiltered(true);
  int shown = 0;
  for (t->First(); !t->Eof(); t->Next()) {
    ASSERT_EQ(t->FieldByName("JIDLO").AsString(), "1");
    ++shown;
  }
  EXPECT_EQ(shown, kDiners * 12);

  // Delete one diner's rows.
  const int gone = 57;
  // `Filtered` stays on, so each `Delete` drops a row from view until all 24 of the diner's rows
  // are gone.
  t->SetFilter("id=" + std::to_string(gone));
  int deleted = 0;
  while (!t->IsEmpty()) {
    t->Delete();
    ++deleted;
  }
  EXPECT_EQ(deleted, kKinds * 12);
  t->SetFiltered(false);
  t->Close();
  rows.erase(std::remove_if(rows.begin(), rows.end(), [&](const Row& r) { return r.id == gone; }), rows.end());

  // Packing needs the table open exclusively.
  t->SetExclusive(true);
  t->Open();
  t->PackTable();
  t->Close();

  t->SetExclusive(false);
  t->Open();
  // Packing removes deleted records and renumbers the rest in append order, so record i + 1
  // matches `rows[i]`.
  ASSERT_EQ(t->RecordCount(), static_cast<int>(rows.size()));
  size_t i = 0;
  for (t->First(); !t->Eof(); t->Next(), ++i) {
    ASSERT_LT(i, rows.size());
    EXPECT_EQ(t->RecNo(), static_cast<int>(i + 1));
    Check(*t, rows[i]);
    // Stops at the first failing row so one fault does not report thousands of times.
    if (HasFatalFailure() || HasFailure()) break;
  }
  EXPECT_EQ(i, rows.size());
}

}  // namespace
}  // namespace jidelna::test

// Two programs writing one record of a shared table: a post, or a record writer's rewrite, changes only
// the fields its own edit changed, over the record as the file holds it, so the other program's change
// made in between stays. With nothing in between the file gets the bytes it always got.
#include <gtest/gtest.h>

#include <functional>

#include "dbf/money.h"
#include "tests/dbf/dataset/dataset_fixture.h"

namespace jidelna::test {
namespace {

class TwoWritersTest : public DatasetTest {
 public:
  TwoWritersTest() {
    CreateZaci("ZACI.DBF", 3);
    other.SetDatabaseName(dir.Path());
  }
  // The other program's table on the same folder.
  std::unique_ptr<TDsDbfTable> OtherTable() {
    auto t = std::make_unique<TDsDbfTable>();
    t->SetDatabase(&other);
    t->SetTableName("ZACI.DBF");
    t->Open();
    return t;
  }
  // The other program edits record `recNo` through its dataset.
  void OtherEdits(int recNo, const std::string& field, const std::string& value) {
    auto t = OtherTable();
    t->SetRecNo(recNo);
    t->Edit();
    t->FieldByName(field).SetAsString(value);
    t->Post();
  }
  // Record `recNo` as a third program reads it from the file.
  std::pair<std::string, int64_t> Stored(int recNo) {
    auto t = Table("ZACI.DBF", "");
    t->Open();
    t->SetRecNo(recNo);
    return {t->FieldByName("JMENO").AsString(), t->FieldByName("SAZBA").AsMoney().Hellers()};
  }

  TDsDatabase other;
};

TEST_F(TwoWritersTest, APostKeepsWhatAnotherProgramWroteIntoTheRecordSinceItWasRead) {
  struct Case {
    const char* what;
    std::function<void(TwoWritersTest&)> otherWrite;
    bool otherBeforeEdit;
    std::string ourJmeno;  // empty: not set
    int64_t ourSazba;      // hellers; -1: not set
    std::string jmeno;     // stored afterwards, and shown by our buffer
    int64_t sazba;
  } cases[] = {
      {"another field", [](TwoWritersTest& t) { t.OtherEdits(2, "JMENO", "Jinde"); }, false, "", 999, "Jinde", 999},
      {"the same field: ours is the later write", [](TwoWritersTest& t) { t.OtherEdits(2, "SAZBA", "7.77"); },
       false, "", 999, "Jmeno 2", 999},
      {"a field set to what it held is no change of ours",
       [](TwoWritersTest& t) { t.OtherEdits(2, "SAZBA", "7.77"); }, false, "Nase", 250, "Nase", 777},
      {"written after our read and before our Edit", [](TwoWritersTest& t) { t.OtherEdits(2, "JMENO", "Jinde"); },
       true, "", 999, "Jinde", 999},
      {"through the other's record writer",
       [](TwoWritersTest& t) {
         auto table = t.OtherTable();
         TDbfRecordWriter writer(*table);
         writer.Change(2);
         writer.SetText(table->FieldByName("JMENO"), "Jinde");
         writer.Finish();
       },
       false, "", 999, "Jinde", 999},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CreateZaci("ZACI.DBF", 3);
    auto t = Table("ZACI.DBF");
    t->Open();
    t->SetRecNo(2);
    if (c.otherBeforeEdit) c.otherWrite(*this);
    t->Edit();
    if (!c.ourJmeno.empty()) t->FieldByName("JMENO").SetAsString(c.ourJmeno);
    if (c.ourSazba >= 0) t->FieldByName("SAZBA").SetAsMoney(Money::FromHellers(c.ourSazba));
    if (!c.otherBeforeEdit) c.otherWrite(*this);
    t->Post();
    EXPECT_EQ(t->FieldByName("JMENO").AsString(), c.jmeno) << "our buffer shows the record as stored";
    EXPECT_EQ(t->FieldByName("SAZBA").AsMoney().Hellers(), c.sazba);
    t->Close();
    EXPECT_EQ(Stored(2), std::pair(c.jmeno, c.sazba));
    EXPECT_EQ(Stored(1), std::pair(std::string("Jmeno 1"), int64_t{150}));
  }
}

TEST_F(TwoWritersTest, ARewriteOfASharedTableKeepsWhatAnotherProgramWroteBeforeItsRecordsWentOut) {
  auto t = Table("ZACI.DBF");
  t->Open();
  TField& sazba = t->FieldByName("SAZBA");
  {
    TDbfRecordWriter writer(*t);
    for (t->First(); !t->Eof(); t->Next()) {
      writer.Rewrite();
      writer.SetMoney(sazba, Money::FromHellers(100 * t->RecNo()));
      if (t->RecNo() == 2) OtherEdits(1, "JMENO", "Jinde");
    }
    writer.Finish();
  }
  t->Close();
  EXPECT_EQ(Stored(1), std::pair(std::string("Jinde"), int64_t{100}));
  EXPECT_EQ(Stored(3), std::pair(std::string("Jmeno 3"), int64_t{300}));
}

// Edits of every kind, one record edited twice, one posted unchanged, a value cleared: a shared table's
// posts and rewrites leave the bytes that the whole-record writes of an exclusive table leave.
TEST_F(TwoWritersTest, WithNothingInBetweenASharedTableGetsTheBytesOfAnExclusiveOne) {
  auto edit = [&](bool exclusive, bool writer) {
    CreateZaci("ZACI.DBF", 4);
    auto t = Table("ZACI.DBF");
    t->SetExclusive(exclusive);
    t->Open();
    TField &jmeno = t->FieldByName("JMENO"), &trida = t->FieldByName("TRIDA"), &sazba = t->FieldByName("SAZBA");
    if (writer) {
      TDbfRecordWriter records(*t);
      for (t->First(); !t->Eof(); t->Next()) {
        records.Rewrite();
        if (t->RecNo() == 3) continue;
        records.Set(jmeno, Variant(std::string("Novy ") + std::to_string(t->RecNo())));
        records.Set(trida, Variant());
        records.SetMoney(sazba, Money::FromHellers(-5 * t->RecNo()));
      }
      records.Finish();
    } else {
      for (int recNo : {1, 2, 2, 3, 4}) {
        t->SetRecNo(recNo);
        t->Edit();
        if (recNo != 3) {
          jmeno.SetAsString("Novy " + std::to_string(recNo));
          trida.Clear();
          sazba.SetAsMoney(Money::FromHellers(-5 * recNo));
        }
        t->Post();
      }
    }
    t->Close();
    return ReadBytes(Table("ZACI.DBF")->TablePath().string());
  };
  for (bool writer : {false, true}) {
    SCOPED_TRACE(writer ? "record writer" : "Edit and Post");
    const Bytes exclusive = edit(true, writer);
    EXPECT_EQ(edit(false, writer), exclusive);
  }
}

}  // namespace
}  // namespace jidelna::test

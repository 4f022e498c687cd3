// The record writer: many records built in record images and written in blocks leave the bytes the
// dataset's Append/Edit and Post leave.
#include <gtest/gtest.h>

#include "dbf/money.h"
#include "tests/dbf/dataset/dataset_fixture.h"

namespace jidelna::test {
namespace {

class RecordWriterTest : public DatasetTest {
 protected:
  // ZACI.DBF with rows, plus a date field.
  std::unique_ptr<TDsDbfTable> Create(int rows, bool exclusive) {
    auto t = Table("ZACI.DBF");
    t->FieldDefs().AddNumeric("ID", 5, 0);
    t->FieldDefs().Add("JMENO", ftString, 30);
    t->FieldDefs().AddNumeric("SAZBA", 8, 2);
    t->FieldDefs().Add("NAROZ", ftDate);
    t->CreateTable();
    t->SetExclusive(exclusive);
    t->Open();
    for (int i = 1; i <= rows; ++i) t->AppendRecord({Variant(i), Variant("Jmeno " + std::to_string(i))});
    return t;
  }
  std::string Path() { return Table("ZACI.DBF")->TablePath().string(); }
};

// Enough rows for several blocks of the writer; the text is cut to its field as the dataset cuts it.
constexpr int kRows = 5000;
// Each name is longer than JMENO's 30 characters once i % 40 reaches 24, so the cut is exercised:
// for i = 39 the text is "Novak ", 39 x's and "39", 47 characters in all.
std::string NameOf(int i) { return "Novak " + std::string(i % 40, 'x') + std::to_string(i); }
// The day stays within 1..28, so every month gives a valid date: for i = 14 the date is 2004,
// month 3, day 15.
TDateTime BornOf(int i) { return EncodeDate(2000 + i % 10, 1 + i % 12, 1 + i % 28); }

// Builds the expected file through the dataset's own Append/Post and Edit/Post, then does the same
// work through the writer on a fresh table, and compares the bytes on disk.
TEST_F(RecordWriterTest, AppendsAndRewritesLeaveTheDatasetsBytes) {
  for (bool exclusive : {true, false}) {
    SCOPED_TRACE(exclusive ? "exclusive" : "shared");
    {
      // The three records Create appends come first, so the appended records are numbered 4 to
      // kRows + 3.
      auto t = Create(3, exclusive);
      TField &id = t->FieldByName("ID"), &jmeno = t->FieldByName("JMENO"), &sazba = t->FieldByName("SAZBA"),
             &naroz = t->FieldByName("NAROZ");
      for (int i = 1; i <= kRows; ++i) {
        t->Append();
        id.SetAsInteger(i);
        jmeno.SetAsString(NameOf(i));
        sazba.SetAsMoney(Money::FromHellers(i * 7));
        // Every third record (i = 3, 6, …) never gets NAROZ, so an unset field is compared as well
        // as a set one.
        if (i % 3) naroz.SetAsDateTime(BornOf(i));
        t->Post();
      }
      // Records whose number is a multiple of 4 are left alone; every other record gets JMENO
      // replaced and NAROZ emptied.
      for (t->First(); !t->Eof(); t->Next()) {
        if (t->RecNo() % 4 == 0) continue;
        t->Edit();
        jmeno.SetAsString("Prepsan");
        naroz.Clear();
        t->Post();
      }
    }
    // The table was destroyed at the end of the block above, so these are the bytes the dataset
    // path left on disk.
    const Bytes byDataset = ReadBytes(Path());

    auto t = Create(3, exclusive);
    TField &id = t->FieldByName("ID"), &jmeno = t->FieldByName("JMENO"), &sazba = t->FieldByName("SAZBA"),
           &naroz = t->FieldByName("NAROZ");
    TDbfRecordWriter writer(*t);
    for (int i = 1; i <= kRows; ++i) {
      writer.Append();
      writer.Set(id, Variant(int64_t{i}));
      writer.Set(jmeno, Variant(NameOf(i)));
      writer.SetMoney(sazba, Money::FromHellers(i * 7));
      if (i % 3) writer.Set(naroz, Variant(BornOf(i)));
    }
    writer.Finish();
    // After Finish the table stands on the last appended record: kRows + 3 = 5003, holding ID
    // 5000.
    EXPECT_EQ(t->RecNo(), kRows + 3) << "on the last record appended";
    EXPECT_EQ(id.AsInteger(), kRows);
    for (t->First(); !t->Eof(); t->Next()) {
      if (t->RecNo() % 4 == 0) continue;
      writer.Rewrite();
      writer.Set(jmeno, Variant(std::string("Prepsan")));
      // An empty Variant stands where the dataset path calls Clear, and the file must come out the
      // same.
      writer.Set(naroz, Variant());
    }
    writer.Finish();
    // The loop ends past record 5003, and 5003 % 4 = 3, so that record was rewritten and must now
    // read back as "Prepsan".
    EXPECT_EQ(jmeno.AsString(), "Prepsan") << "the current record is read again";
    t->Close();
    EXPECT_EQ(ReadBytes(Path()), byDataset);
  }
}

// Records changed by number in runs: only the fields set go over the record as the file holds it when the run
// is written, so another open's changes to those records and to the records between them stay.
TEST_F(RecordWriterTest, ChangesGoOverTheRecordsAsTheFileHoldsThem) {
  for (bool exclusive : {true, false}) {
    SCOPED_TRACE(exclusive ? "exclusive" : "shared");
    // Close together, far apart, one changed twice (going back), and the last record.
    const std::vector<int> changed = {2, 5, 6, 40, 41, 3000, 4990, 5, kRows};
    // Record 5 is changed at k = 1 and again at k = 7, so in both paths it ends with 107 hellers,
    // the later value.
    auto changedBy = [](size_t k) { return Money::FromHellers(100 + static_cast<int64_t>(k)); };
    // Even records up to 50: some of those changed and some between them.
    auto other = [&](TDsDbfTable& t) {
      for (t.First(); !t.Eof(); t.Next()) {
        if (t.RecNo() % 2 != 0 || t.RecNo() > 50) continue;
        t.Edit();
        t.FieldByName("JMENO").SetAsString("Jinde " + std::to_string(t.RecNo()));
        t.Post();
      }
    };
    {
      auto t = Create(kRows, exclusive);
      other(*t);
      for (size_t k = 0; k < changed.size(); ++k) {
        t->SetRecNo(changed[k]);
        t->Edit();
        t->FieldByName("SAZBA").SetAsMoney(changedBy(k));
        t->Post();
      }
    }
    const Bytes byDataset = ReadBytes(Path());

    auto t = Create(kRows, exclusive);
    TField& sazba = t->FieldByName("SAZBA");
    {
      // The writer lives in an inner block so that it is gone before the table is closed.
      TDbfRecordWriter writer(*t);
      for (size_t k = 0; k < changed.size(); ++k) {
        writer.Change(changed[k]);
        writer.SetMoney(sazba, changedBy(k));
        // Records renamed after the writer took their changes keep their new names.
        if (k == 4) other(*t);
      }
      writer.Finish();
    }
    t->Close();
    EXPECT_EQ(ReadBytes(Path()), byDataset);
  }
}

TEST_F(RecordWriterTest, AValueThatDoesNotFitFailsAsInTheDatasetAndKeepsWhatCameBefore) {
  auto t = Create(0, true);
  TField &id = t->FieldByName("ID"), &sazba = t->FieldByName("SAZBA");
  t->Append();
  // ID has width 5, so 123456 cannot fit. Below, a million crowns needs more digits than SAZBA's
  // width of 8 with 2 decimals.
  const std::string datasetError = ErrorOf([&] { id.SetAsInteger(123456); });
  t->Cancel();
  ASSERT_NE(datasetError, "");
  const std::string datasetMoneyError = ErrorOf([&] {
    t->Append();
    sazba.SetAsMoney(Money::FromCrowns(1000000));
  });
  t->Cancel();
  ASSERT_NE(datasetMoneyError, "");

  // The error leaves this lambda after two records were built. The Ids check at the end shows
  // those two still reach the file.
  const std::string error = ErrorOf([&] {
    TDbfRecordWriter writer(*t);
    for (int i = 1; i <= 2; ++i) {
      writer.Append();
      writer.Set(id, Variant(int64_t{i}));
    }
    writer.Append();
    writer.Set(id, Variant(int64_t{123456}));
  });
  EXPECT_EQ(error, datasetError);
  // This writer fails on its first record, so nothing is added after IDs 1 and 2.
  EXPECT_EQ(ErrorOf([&] {
              TDbfRecordWriter writer(*t);
              writer.Append();
              writer.SetMoney(sazba, Money::FromCrowns(1000000));
            }),
            datasetMoneyError);
  t->Close();
  // Reopening reads the records from the file, not from any buffer.
  t->Open();
  EXPECT_EQ(Ids(*t), (std::vector<int>{1, 2})) << "the records built before the error are written, not its own";
}

TEST_F(RecordWriterTest, AReadOnlyTableAndARecordTakenTwiceAreRefused) {
  Create(1, true)->Close();
  auto t = Table("ZACI.DBF");
  t->SetReadOnly(true);
  t->Open();
  EXPECT_EQ(ErrorOf([&] { TDbfRecordWriter writer(*t); }), "DbfZa: Cannot modify a read-only dataset");
  t->Close();

  t->SetReadOnly(false);
  t->Open();
  TField& jmeno = t->FieldByName("JMENO");
  TDbfRecordWriter writer(*t);
  // Right after Open the table stands on record 1, which the refusal message names.
  writer.Rewrite();
  writer.Set(jmeno, Variant(std::string("A")));
  EXPECT_EQ(ErrorOf([&] { writer.Rewrite(); }), "DbfZa: Record 1 is already being rewritten");
  // The refused second Rewrite does not drop the first one: "A" is still written.
  writer.Finish();
  EXPECT_EQ(jmeno.AsString(), "A");
}

TEST_F(RecordWriterTest, ReplacingLeavesTheBytesOfEmptyingAndAppendingOrNothingNew) {
  // Covers no records, a single record, and enough records for many blocks.
  for (int rows : {0, 1, kRows}) {
    SCOPED_TRACE(rows);
    auto fill = [&](TDsDbfTable& t) {
      TField &id = t.FieldByName("ID"), &jmeno = t.FieldByName("JMENO");
      TDbfRecordWriter writer(t);
      for (int i = 1; i <= rows; ++i) {
        writer.Append();
        writer.Set(id, Variant(int64_t{i}));
        writer.Set(jmeno, Variant(NameOf(i)));
      }
      writer.Finish();
    };
    {
      auto t = Create(7, true);
      t->EmptyTable();
      t->PackTable();
      fill(*t);
    }
    const Bytes emptiedAndAppended = ReadBytes(Path());

    auto t = Create(7, true);
    // The fill runs inside ReplaceRecords, and the file must match emptying, packing and appending
    // the same records.
    t->ReplaceRecords([&] { fill(*t); });
    if (rows > 0) {
      EXPECT_EQ(t->FieldByName("ID").AsInteger(), rows) << "on the last record";
    }
    t->Close();
    EXPECT_EQ(ReadBytes(Path()), emptiedAndAppended);
  }

  // Stopped inside, or asked of a table others share: the old records stay.
  auto t = Create(7, true);
  // The writer's record with ID 99 is finished first. The dataset's own Append/Post then fails,
  // and the whole replacement is dropped, so the seven old records stay.
  const std::string stopped = ErrorOf([&] {
    t->ReplaceRecords([&] {
      TDbfRecordWriter writer(*t);
      writer.Append();
      writer.Set(t->FieldByName("ID"), Variant(int64_t{99}));
      writer.Finish();
      t->Append();
      t->Post();
    });
  });
  EXPECT_EQ(stopped, "DbfZa: Table is being replaced");
  t->Close();
  t->Open();
  EXPECT_EQ(Ids(*t), (std::vector<int>{1, 2, 3, 4, 5, 6, 7}));
  t->Close();
  // A table opened without exclusive access must refuse ReplaceRecords.
  auto shared = Create(0, false);
  EXPECT_NE(ErrorOf([&] { shared->ReplaceRecords([] {}); }), "");
}

}  // namespace
}  // namespace jidelna::test

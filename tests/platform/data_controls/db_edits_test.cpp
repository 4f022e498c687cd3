// Data-aware controls and the month spinner on Qt's offscreen platform: typing puts the record into edit
// mode, the value reaches the file when the record is posted, bad input stops the post with a message.
#include "platform/data_controls/db_edits.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "dbf/dataset/dataset_dbf.h"
#include "platform/qt/month_spinner.h"
#include "platform/qt/scripted_messages.h"

namespace jidelna {
namespace {

namespace fs = std::filesystem;

void Type(QWidget& widget, const QString& text) {
  for (QChar c : text) {
    QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
    QApplication::sendEvent(&widget, &press);
  }
}

class DbEditsTest : public testing::Test {
 protected:
  void SetUp() override {
    folder = fs::temp_directory_path() /
             ("dbedits_" + std::to_string(::getpid()) + "_" +
              testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(folder);
    fs::create_directories(folder);
    db.SetDatabaseName(folder.string());
    table.SetDatabase(&db);
    table.SetTableName("DNI.DBF");
    table.FieldDefs().Add("VIKEND", ftBoolean);
    table.FieldDefs().AddNumeric("M9", 2, 0);
    table.FieldDefs().Add("DATUM", ftDate);
    table.FieldDefs().Add("POZN", ftString, 5);
    table.CreateTable();
    table.Open();
    table.AppendRecord({false, int64_t{20}, std::monostate{}, std::string("ab")});
    text.SetDataField(&table, "POZN");
    number.SetDataField(&table, "M9");
    date.SetDataField(&table, "DATUM");
    spin.SetDataField(&table, "M9");
    check.SetDataField(&table, "VIKEND");
  }
  void TearDown() override {
    table.Close();
    fs::remove_all(folder);
  }
  // The row as a fresh opening of the file reads it.
  TDsDbfTable& Reopened() {
    table.Close();
    check_.SetDatabase(&db);
    check_.SetTableName("DNI.DBF");
    check_.Open();
    return check_;
  }

  fs::path folder;
  ScriptedMessages messages;
  TDsDatabase db;
  TDsDbfTable table;
  TDsDbfTable check_;
  DbEdit text;
  DbEdit number;
  DbDateEdit date;
  DbSpinEdit spin;
  DbCheckBox check;
};

TEST_F(DbEditsTest, ControlsShowTheCurrentRecord) {
  EXPECT_EQ(text.text(), "ab");
  EXPECT_EQ(text.maxLength(), 5);
  EXPECT_EQ(number.text(), "20");
  EXPECT_EQ(date.text(), "");
  EXPECT_EQ(spin.value(), 20);
  EXPECT_FALSE(check.isChecked());
}

TEST_F(DbEditsTest, TypedValuesReachTheFileWhenThePostComes) {
  text.selectAll();
  Type(text, "xyz");
  EXPECT_EQ(table.State(), dsEdit);
  EXPECT_EQ(text.text(), "xyz");  // entering edit mode kept what was typed
  date.setText("28.10.2012");
  emit date.textEdited(date.text());
  check.setChecked(true);
  table.Post();  // takes the values still held by the controls
  TDsDbfTable& file = Reopened();
  EXPECT_EQ(file.FieldByName("POZN").AsString(), "xyz");
  EXPECT_EQ(file.FieldByName("DATUM").AsDateTime(), EncodeDate(2012, 10, 28));
  EXPECT_TRUE(file.FieldByName("VIKEND").AsBoolean());
}

TEST_F(DbEditsTest, SpinValueGoesIntoItsField) {
  spin.setValue(17);
  EXPECT_TRUE(spin.Link().Commit());
  EXPECT_EQ(number.text(), "17");  // the other control of the field follows
  table.Post();
  EXPECT_EQ(Reopened().FieldByName("M9").AsInteger(), 17);
}

TEST_F(DbEditsTest, ABadDateStopsThePostWithACzechMessage) {
  date.setText("31.02.2012");
  emit date.textEdited(date.text());
  EXPECT_FALSE(date.Link().Commit());
  ASSERT_EQ(messages.Shown().size(), 1u);
  EXPECT_NE(messages.Shown()[0].text.find("31.02.2012"), std::string::npos);
  EXPECT_THROW(table.Post(), EDatabaseError);
  EXPECT_EQ(table.State(), dsEdit);
  table.Cancel();
  EXPECT_EQ(date.text(), "");  // the control shows the field again
}

TEST_F(DbEditsTest, CancelPutsTheStoredValueBack) {
  text.selectAll();
  Type(text, "q");
  table.Cancel();
  EXPECT_EQ(text.text(), "ab");
}

TEST(MonthSpinnerTest, YearFollowsTheMonthByTheRule) {
  MonthSpinner spinner;
  QLineEdit year;
  spinner.SetYearField(&year);
  spinner.SetYearRule([](int month) { return month >= 9 ? 2012 : 2013; });
  EXPECT_TRUE(year.isReadOnly());
  for (auto [month, expected] : {std::pair{9, 2012}, {12, 2012}, {1, 2013}, {8, 2013}}) {
    spinner.setValue(month);
    EXPECT_EQ(spinner.Year(), expected) << month;
    EXPECT_EQ(year.text(), QString::number(expected)) << month;
  }
  spinner.setValue(13);
  EXPECT_EQ(spinner.Month(), 12);
}

}  // namespace
}  // namespace jidelna

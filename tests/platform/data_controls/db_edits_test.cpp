// Data-aware controls and the month spinner on Qt's offscreen platform: typing puts the record into edit
// mode, the value reaches the file when the record is posted, bad input stops the post with a message.
#include "platform/data_controls/db_edits.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "dbf/dataset/dataset_dbf.h"
#include "platform/codec.h"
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

// A date typed key by key, as every date field reads it: a two-digit year in 1930-2029, a day the month
// lacks or a year not meant refused with a Czech message naming the field by its label.
TEST_F(DbEditsTest, ATypedDateIsReadByTheOneRuleOfDateFields) {
  struct Case {
    const char* typed;
    TDateTime stored;
    std::string refusal;
  };
  const std::string caption = "Datum";
  const Case cases[] = {
      {"19.7.96", EncodeDate(1996, 7, 19), ""},
      {"2.9.08", EncodeDate(2008, 9, 2), ""},
      {"28.10.2012", EncodeDate(2012, 10, 28), ""},
      {"31.2.2009", {}, NotADateText(caption, "31.2.2009")},
      {"19.7.0096", {}, DateYearRefusedText(caption, "19.7.0096")},
  };
  QWidget window;
  auto* label = new QLabel("Datum:", &window);
  auto* edit = new DbDateEdit(&window);
  label->setBuddy(edit);
  edit->SetDataField(&table, "DATUM");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    messages.Clear();
    edit->selectAll();
    Type(*edit, c.typed);
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(edit, &enter);
    if (c.refusal.empty()) {
      EXPECT_TRUE(messages.Texts().empty());
      EXPECT_EQ(edit->text(), QString::fromStdString(FormatDate(c.stored)));  // the year it was taken as
      table.Post();
      EXPECT_EQ(table.FieldByName("DATUM").AsDateTime(), c.stored);
    } else {
      EXPECT_EQ(messages.Texts(), std::vector<std::string>{c.refusal});
      EXPECT_THROW(table.Post(), EDatabaseError);
      table.Cancel();
    }
  }
  EXPECT_EQ(Reopened().FieldByName("DATUM").AsDateTime(), EncodeDate(2012, 10, 28));
}

// The field's room in the file is N(2,0): letters are refused while typed, and a number that does not fit
// gets one Czech message naming the field by its label, not one on Enter and another on leaving the field.
TEST_F(DbEditsTest, ANumberFieldTakesOnlyNumbersAndSaysOnceWhatDoesNotFit) {
  QWidget window;
  auto* caption = new QLabel(QString::fromUtf8("Dní v září:"), &window);
  auto* days = new DbEdit(&window);
  caption->setBuddy(days);
  days->SetDataField(&table, "M9");
  days->selectAll();
  Type(*days, "3a0");
  EXPECT_EQ(days->text(), "30");
  Type(*days, ",");
  EXPECT_EQ(days->text(), "30");  // the field keeps no decimals
  days->selectAll();
  Type(*days, "123");
  EXPECT_FALSE(days->Link().Commit());
  EXPECT_FALSE(days->Link().Commit());
  EXPECT_EQ(messages.Texts(), std::vector<std::string>{NumberTooLargeText(Utf8ToCp1250("Dní v září"), "123", "99")});
  EXPECT_EQ(messages.Shown()[0].icon, MessageIcon::Stop);
  EXPECT_THROW(table.Post(), EDatabaseError);  // nothing of it reaches the file
  days->selectAll();
  Type(*days, "31");
  EXPECT_TRUE(days->Link().Commit());
  table.Post();
  EXPECT_EQ(Reopened().FieldByName("M9").AsInteger(), 31);
  EXPECT_EQ(messages.Shown().size(), 1u);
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

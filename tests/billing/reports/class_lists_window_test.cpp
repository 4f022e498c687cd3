// The class lists: the four layouts made by the calculation window for the classes in the box, the class
// pickers that fill the box, and the list of permanent cancellations joined from NEPRIT.DBF and the diners.
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include "billing/reports/class_lists.h"
#include "billing/reports/tfseznamtridy.h"
#include "billing/reports/tfvyucto.h"
#include "tests/billing/billing_window_fixture.h"
#include "platform/qt/month_spinner.h"
#include "platform/qt/number_edit.h"
#include "platform/qt/radio_group.h"

namespace jidelna::billing_test {
namespace {

std::string U(const char* utf8) { return Utf8ToCp1250(utf8); }

// A printed row of the test templates: cells twelve characters wide, one blank apart.
std::string Row(std::initializer_list<std::string> cells) {
  std::string row;
  for (const std::string& cell : cells) row += cell + std::string(13 - cell.size(), ' ');
  return row.substr(0, row.find_last_not_of(' ') + 1);
}

class ClassListsTest : public BillingWindowTest {
 protected:
  void SetUp() override {
    BillingWindowTest::SetUp();
    SetServingDays(10, 20);
    AddDiner({.id = 1, .jmeno = U("Čermák"), .trida = "1A", .ucet = "H"});
    AddDiner({.id = 2, .jmeno = "Adam", .trida = "1A", .ucet = "H"});
    AddDiner({.id = 3, .jmeno = "Cibulka", .trida = "2B", .ucet = "*"});
    AddDiner({.id = 4, .jmeno = "Emil", .trida = "11A", .ucet = "F"});
    for (int id = 1; id <= 4; ++id) AddMonth({.id = id, .mesic = 10});
    AddMonth({.id = 1, .mesic = 10, .kind = 2});
    zaci_.SetDatabase(&db_);
    zaci_.SetTableName(TableFileName(CanteenTable::Zaci));
  }
  void TearDown() override {
    window_.reset();
    zaci_.Close();
    BillingWindowTest::TearDown();
  }

  TFseznamTridy& Show() {
    window_ = std::make_unique<TFseznamTridy>(db_, zaci_, *engine_, *classList_, 2012, 2013);
    window_->show();
    return *window_;
  }
  // "Tisk" with the layout item; the preview's text in printed_.
  void Print(int item) {
    printed_.clear();
    window_->suiRadioGroup1->Item(item)->click();
    if (item != kPermanentListItem) RunEngine(&seen_);
    TakePreview();
    window_->suiButton1->click();
  }
  // NEPRIT.DBF: flags NEPRIT1..NEPRIT9, one character each, ' ' = none.
  void AddPermanent(int id, const std::string& trida, int kind, const std::string& flags) {
    TDsDbfTable t;
    Open(t, CanteenTable::Neprit);
    t.Append();
    t.FieldByName("ID").SetAsInteger(id);
    t.FieldByName("TRIDA").SetAsString(trida);
    t.FieldByName("JIDLO").SetAsString(std::to_string(kind));
    for (size_t i = 0; i < flags.size(); ++i)
      if (flags[i] != ' ') t.FieldByName("NEPRIT" + std::to_string(i + 1)).SetAsString(std::string(1, flags[i]));
    t.Post();
  }

  TDsDbfTable zaci_;
  CalculationRequest seen_;
  std::unique_ptr<TFseznamTridy> window_;
};

TEST_F(ClassListsTest, OpensOnThisMonthWithTheFirstLayout) {
  TFseznamTridy& w = Show();
  EXPECT_EQ(w.windowTitle(), QString::fromUtf8("Seznam třídy"));
  EXPECT_EQ(w.suiSpinEdit1->Month(), 10);
  EXPECT_EQ(w.suiNumberEdit2->text(), "2012");
  EXPECT_EQ(w.suiRadioGroup1->ItemIndex(), 0);
  EXPECT_EQ(w.suiRadioGroup1->Count(), 5);
  EXPECT_EQ(w.suiButton1->text(), "Tisk");
  EXPECT_EQ(w.suiButton3->toolTip(), QString::fromUtf8("Výběr jedné třídy"));
  EXPECT_EQ(w.suiButton4->toolTip(), QString::fromUtf8("Vícenásobný výběr"));
  CommandLine::Set({"/ES"});
  EXPECT_EQ(Show().suiButton1->text(), "Tisk /ES");
}

TEST_F(ClassListsTest, FourLayoutsOfTheClassesInTheBox) {
  struct Case {
    int item;
    std::string classes;
    int mode;
    std::string templateName;
    std::vector<std::string> rows;  // JMENO TRIDA JIDLO as printed
  };
  const std::string cermak = U("Čermák");
  // By class as the engine orders them (byte by byte: "11A" before "1A"), then by name in Czech order.
  const Case cases[] = {
      // Mode 100: every meal kind's row of the month.
      {0, "", rzSeznamTridy, "sez1.pts", {Row({"Emil", "11A", "1"}), Row({"Adam", "1A", "1"}),
                                          Row({cermak, "1A", "1"}), Row({cermak, "1A", "2"}),
                                          Row({"Cibulka", "2B", "1"})}},
      {1, "1A", rzSeznamZaku, "sez2.pts", {Row({"Adam", "1A"}), Row({cermak, "1A"})}},
      {2, "1A,2B", rzSeznamZaku, "sez3.pts", {Row({"Adam", "1A"}), Row({cermak, "1A"}), Row({"Cibulka", "2B"})}},
      {3, "", rzSeznamZaku, "sez4.pts",
       {Row({"Emil", "11A"}), Row({"Adam", "1A"}), Row({cermak, "1A"}), Row({"Cibulka", "2B"})}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.templateName);
    WriteTemplate(c.templateName, c.mode == rzSeznamTridy ? std::vector<std::string>{"JMENO", "TRIDA", "JIDLO"}
                                                          : std::vector<std::string>{"JMENO", "TRIDA"});
    TFseznamTridy& w = Show();
    engine_->FiltrId = 9;  // what earlier callers left
    engine_->Rozdelit = 2;
    engine_->FiltrTypPlatby = "B";
    w.suiEdit1->setText(QString::fromStdString(c.classes));
    Print(c.item);
    EXPECT_EQ(seen_.Rezim, c.mode);
    EXPECT_EQ(seen_.FiltrTridy, c.classes);
    EXPECT_EQ(seen_.FiltrId, 0);
    EXPECT_EQ(seen_.VypMesic, 10);
    EXPECT_EQ(seen_.VypRok, 2012);
    EXPECT_EQ(seen_.Setridit, 0);
    EXPECT_EQ(seen_.Rozdelit, 2);
    EXPECT_EQ(seen_.FiltrTypPlatby, "B");
    EXPECT_EQ(w.Sestava1.TemplateName(), c.templateName);
    EXPECT_EQ(FirstPrintedLine(), c.templateName);
    EXPECT_EQ(PrintedRows(), c.rows);
    EXPECT_FALSE(w.Dbf2.Active());
  }
  EXPECT_TRUE(messages_.Shown().empty());
}

TEST_F(ClassListsTest, PickersFillTheClassBox) {
  TFseznamTridy& w = Show();
  PickInList({"2B"});
  w.suiButton3->click();
  EXPECT_EQ(w.suiEdit1->text(), "2B");
  PickInList({"2B", "1A"});
  w.suiButton4->click();
  EXPECT_EQ(w.suiEdit1->text(), "1A,2B");
  EXPECT_FALSE(classList_->DBGrid1->MultiSelect());
  // Closed by the frame: the row or the selection it was left with.
  PickInList({"11A"}, true);
  w.suiButton3->click();
  EXPECT_EQ(w.suiEdit1->text(), "11A");
  PickInList({"2B", "11A"}, true);
  w.suiButton4->click();
  EXPECT_EQ(w.suiEdit1->text(), "2B,11A");
  PickInList({});
  w.suiButton4->click();
  EXPECT_EQ(w.suiEdit1->text(), "");
}

TEST_F(ClassListsTest, PermanentCancellationsOfEveryDinerWithAWeekdayFlagged) {
  AddPermanent(3, "2B", 1, "  S");
  AddPermanent(1, "1A", 2, "S");
  AddPermanent(1, "1A", 1, "      S");
  AddPermanent(2, "1A", 1, "       SS");  // only the LT and ST flags: not listed
  AddPermanent(99, "1A", 1, "SSSSS");     // no such diner: drops out of the join
  AddPermanent(4, "11A", 1, "    S");
  WriteTemplate(kPermanentListTemplate, {"TRIDA", "JMENO", "JIDLO", "NEPRIT1", "NEPRIT3", "NEPRIT7"});
  TFseznamTridy& w = Show();
  w.suiEdit1->setText("2B");  // the list takes no class and no month
  Print(kPermanentListItem);
  EXPECT_EQ(messages_.ModalWindows(), std::vector<std::string>{"TReportPreview"});
  EXPECT_EQ(FirstPrintedLine(), "trvaleos.pts");
  // TRIDA, JMENO, JIDLO, NEPRIT1, NEPRIT3, NEPRIT7
  const std::vector<std::string> expected = {
      Row({"11A", "Emil", "1"}),
      Row({"1A", U("Čermák"), "1", "", "", "S"}),
      Row({"1A", U("Čermák"), "2", "S"}),
      Row({"2B", "Cibulka", "1", "", "S"}),
  };
  EXPECT_EQ(PrintedRows(), expected);
  EXPECT_FALSE(w.DbfNep.Active());
  EXPECT_FALSE(zaci_.Active());
  EXPECT_FALSE(w.SQLMemQuery1.Active());
}

TEST_F(ClassListsTest, ThePermanentListQueryNamesTheDinerAndTheFlags) {
  AddPermanent(2, "1A", 1, "S     S");
  TDsDbfTable neprit;
  Open(neprit, CanteenTable::Neprit);
  Open(zaci_, CanteenTable::Zaci);
  SqlMemTable pomZ("pomZ");
  SqlMemTable pomN(pomZ, "pomN");
  SqlMemQuery query(pomZ);
  BuildPermanentList(zaci_, neprit, pomZ, pomN, query);
  ASSERT_EQ(query.RecordCount(), 1);
  std::vector<std::string> columns;
  for (const std::string& c : query.ColumnNames()) columns.push_back(c);
  EXPECT_EQ(columns, (std::vector<std::string>{"JIDLO", "NEPRIT1", "NEPRIT2", "NEPRIT3", "NEPRIT4", "NEPRIT5",
                                               "NEPRIT6", "NEPRIT7", "ID", "ID", "JMENO", "TRIDA"}));
  EXPECT_EQ(query.AsString("JMENO"), "Adam");
  EXPECT_EQ(query.AsString("NEPRIT7"), "S");
  EXPECT_EQ(query.AsString("NEPRIT2"), "");
}

}  // namespace
}  // namespace jidelna::billing_test

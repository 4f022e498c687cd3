// The billing window: what it shows, which controls each variant enables, what "Generuj" asks of the
// calculation window, which template "Tisk" prints, the payment-file buttons and the spreadsheet export.
#include <QCheckBox>
#include <QPushButton>
#include <QRadioButton>
#include <sys/stat.h>

#include <algorithm>
#include <set>
#include <sstream>

#include "app/main_window/tform1.h"
#include "billing/payment_files/postal_slips.h"
#include "billing/reports/billing_window.h"
#include "billing/reports/tfvyucto.h"
#include "dbf/file_io.h"
#include "platform/report/report.h"
#include "tools/lib/installation.h"
#include "tests/billing/billing_window_fixture.h"
#include "platform/qt/month_spinner.h"
#include "platform/qt/number_edit.h"
#include "platform/qt/radio_group.h"

namespace jidelna::billing_test {
namespace {

// Names with diacritics are stored and printed in CP1250. Expected texts go through U so they
// compare byte for byte.
std::string U(const char* utf8) { return Utf8ToCp1250(utf8); }

class TFvyuctoTest : public BillingWindowTest {
 protected:
  void SetUp() override {
    BillingWindowTest::SetUp();
    // With no follow-on windows installed, the payment-file buttons report they are not available.
    // TearDown clears them again, because openers capture a test's locals.
    FollowOnWindows() = {};
    SetServingDays(10, 20);
    SetServingDays(9, 20);
    // Payment types, as the summary by type shows: Adam H, Bárta B, Cibulka `*`, Dvořák S (account
    // with 0800) and Emil F. Diners without a group print as group 1.
    AddDiner({.id = 1, .jmeno = "Adam", .trida = "1A", .ucet = "H"});
    AddDiner({.id = 2, .jmeno = U("Bárta"), .trida = "1A", .ucet = "111", .kodBanky = "0100"});
    AddDiner({.id = 3, .jmeno = "Cibulka", .trida = "2B", .skupina = "2", .ucet = "*"});
    AddDiner({.id = 4, .jmeno = U("Dvořák"), .trida = "2B", .skupina = "2", .ucet = "222", .kodBanky = "0800"});
    AddDiner({.id = 5, .jmeno = "Emil", .trida = "11A", .ucet = "F"});
    for (int id = 1; id <= 5; ++id) AddMonth({.id = id, .mesic = 10});
    // Only Bárta has a second, September row.
    AddMonth({.id = 2, .mesic = 9});
  }
  void TearDown() override {
    FollowOnWindows() = {};
    window_.reset();
    BillingWindowTest::TearDown();
  }

  TFvyucto& Show() {
    // Each call destroys the previous window and builds a new one. The meal count and `sporozirOn`
    // are read now, so tests change them before calling Show. The picker reads `picked_` only when
    // Generate asks for a diner.
    window_ = std::make_unique<TFvyucto>(TFvyucto::Context{db_, *engine_, *classList_, [this] { return picked_; },
                                                           2012, 2013, pocetJidel_, env_.sporozirOn});
    window_->show();
    return *window_;
  }
  // The rz constants double as item indexes of the variant group, as `ItemIndex() == rzSumarne`
  // shows.
  void Variant(int variant) { window_->suiRadioGroup1->Item(variant)->click(); }
  void Generate(CalculationRequest* seen = nullptr) {
    // The engine is armed before the click, and `seen` receives the request it gets.
    RunEngine(seen);
    window_->suiButton1->click();
  }
  std::string Print() {
    printed_.clear();
    TakePreview();
    window_->suiButton6->click();
    // Returns the template the window chose, not the printed text, which lands in `printed_`.
    return window_->Sestava1.TemplateName();
  }
  BillingOutputs Outputs() const {
    // Order of the flags: print, export, bank file, slips, savings bank. An all-false
    // BillingOutputs means nothing is offered.
    return {window_->suiButton6->isEnabled(), window_->suiButton7->isEnabled(), window_->suiButton2->isEnabled(),
            window_->suiButton4->isEnabled(), window_->suiButton5->isEnabled()};
  }
  // Names of the printed rows' diners, in order.
  std::vector<std::string> PrintedNames() const {
    std::vector<std::string> names;
    // Cuts each row at its first space, so a name "Novák Jan" would give "Novák".
    for (const std::string& row : PrintedRows()) names.push_back(row.substr(0, row.find(' ')));
    return names;
  }
  // The installation's own template, in the program's folder.
  static void InstallTemplate(const std::string& name) {
    std::ofstream(name, std::ios::binary) << InstallationTemplateText(name);
  }
  // The printed lines that hold the text.
  std::vector<std::string> PrintedLinesWith(const std::string& text) const {
    std::vector<std::string> lines;
    std::istringstream in(printed_);
    for (std::string line; std::getline(in, line);)
      if (line.find(text) != std::string::npos) lines.push_back(line);
    return lines;
  }
  static void WriteExportProgram(const std::string& script) {
    // The export program is a shell script under this name; its presence shows button 7. chmod
    // makes it executable, and the last test removes that bit to make it unstartable.
    std::ofstream("project16.exe", std::ios::binary) << script;
    ::chmod("project16.exe", 0755);
  }

  // 0 stands for a cancelled search, which stops the run.
  int picked_ = 0;
  std::unique_ptr<TFvyucto> window_;
};

TEST_F(TFvyuctoTest, OpensOnTheSummaryOfThisMonth) {
  TFvyucto& w = Show();
  EXPECT_EQ(w.windowTitle(), QString::fromUtf8("Vyúčtování"));
  EXPECT_EQ(w.size(), QSize(410, 385));
  // The window opens on month 10, 2012. Switching to month 1 moves the year to 2013.
  EXPECT_EQ(w.suiSpinEdit1->Month(), 10);
  EXPECT_EQ(w.suiNumberEdit2->text(), "2012");
  EXPECT_EQ(w.suiRadioGroup1->ItemIndex(), rzSumarne);
  EXPECT_EQ(w.suiButton6->text(), "Tisk");
  EXPECT_TRUE(w.suiCheckBoxSoucty->isHidden());  // one meal kind
  EXPECT_TRUE(w.suiButton7->isHidden());         // no export program
  EXPECT_EQ(Outputs(), BillingOutputs{});
  w.suiSpinEdit1->setValue(1);
  EXPECT_EQ(w.suiNumberEdit2->text(), "2013");

  // A second meal kind shows the totals box. /ES changes the print caption, and the export program
  // shows button 7, still disabled until a run.
  pocetJidel_ = 2;
  CommandLine::Set({"/ES"});
  WriteExportProgram("#!/bin/sh\n");
  TFvyucto& again = Show();
  EXPECT_FALSE(again.suiCheckBoxSoucty->isHidden());
  EXPECT_EQ(again.suiButton6->text(), "Tisk /ES");
  EXPECT_FALSE(again.suiButton7->isHidden());
  EXPECT_FALSE(again.suiButton7->isEnabled());
}

TEST_F(TFvyuctoTest, EachVariantSetsItsOptions) {
  struct Case {
    int variant;
    bool sporozirOn;
    GroupState division, selection, order;
    bool jrzEnabled, generateEnabled;
  };
  const GroupState first{0, true}, none{kNoItem, false}, byClassFixed{kOrderByClass, false};
  const Case cases[] = {
      {rzSumarne, true, first, none, none, false, true},
      {rzSporoziro, true, none, first, first, true, true},
      {rzSporoziro, false, none, none, none, true, false},
      {rzSlozenky, false, none, first, byClassFixed, true, true},
      {rzHotove, false, none, first, byClassFixed, true, true},
      {rzBanky, false, none, first, first, true, true},
      {rzFaktury, false, none, first, byClassFixed, true, true},
  };
  auto state = [](RadioGroup* g) { return std::pair{g->ItemIndex(), g->isEnabled()}; };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "variant " << c.variant << " sporozir " << c.sporozirOn);
    env_.sporozirOn = c.sporozirOn;
    TFvyucto& w = Show();
    // The bank variant is set with non-default options first, so each case shows what switching
    // variant resets. Those options are order by account, one diner and the JRZ tick.
    Variant(rzBanky);
    w.suiRadioGroup4->Item(kOrderByAccount)->click();
    w.suiRadioGroup3->Item(kSelectDiner)->click();
    w.suiCheckBoxJRZ->setChecked(true);
    // Only the summary enables the division group. Bills reset selection to its first item. Slips,
    // cash and invoices fix the order by class and disable it. Without the savings-bank setting
    // the savings variant disables everything, Generate included. The JRZ tick survives every
    // switch except to the summary.
    Variant(c.variant);
    EXPECT_EQ(state(w.suiRadioGroup2), std::pair(c.division.itemIndex, c.division.enabled));
    EXPECT_EQ(state(w.suiRadioGroup3), std::pair(c.selection.itemIndex, c.selection.enabled));
    EXPECT_EQ(state(w.suiRadioGroup4), std::pair(c.order.itemIndex, c.order.enabled));
    EXPECT_EQ(w.suiCheckBoxJRZ->isEnabled(), c.jrzEnabled);
    EXPECT_EQ(w.suiCheckBoxJRZ->isChecked(), c.variant != rzSumarne);
    EXPECT_EQ(w.suiButton1->isEnabled(), c.generateEnabled);
    EXPECT_EQ(Outputs(), BillingOutputs{});
  }
}

TEST_F(TFvyuctoTest, GenerateAsksTheEngineForTheVariantAndOpensItsOutputs) {
  struct Case {
    int variant;
    int order;  // clicked when the group is enabled
    bool jrz;
    int16_t rozdelit, setridit;
    BillingOutputs outputs;
  };
  // The order is clicked only where its group is enabled. So slips keep by class even though by
  // account is asked for, and the summary sends no order but divides by group. Each bill offers
  // print and export plus its own payment-file button.
  const Case cases[] = {
      {rzSumarne, kOrderByAccount, false, kByGroup, kNoItem, {true, true, false, false, false}},
      {rzSporoziro, kOrderByAccount, true, kNoItem, kOrderByAccount, {true, true, false, false, true}},
      {rzSlozenky, kOrderByAccount, false, kNoItem, kOrderByClass, {true, true, false, true, false}},
      {rzHotove, kOrderByClass, true, kNoItem, kOrderByClass, {true, true, false, false, false}},
      {rzBanky, kOrderByAccount, false, kNoItem, kOrderByAccount, {true, true, true, false, false}},
      {rzFaktury, kOrderByClass, false, kNoItem, kOrderByClass, {true, true, false, false, false}},
  };
  env_.sporozirOn = true;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.variant);
    TFvyucto& w = Show();
    // FiltrId and FiltrTridy must come back cleared. FiltrTypPlatby stays "SB", so the window does
    // not touch it.
    engine_->FiltrId = 77;  // what an earlier caller left
    engine_->FiltrTridy = "9Z";
    engine_->FiltrTypPlatby = "SB";
    Variant(c.variant);
    if (w.suiRadioGroup4->isEnabled()) w.suiRadioGroup4->Item(c.order)->click();
    w.suiCheckBoxJRZ->setChecked(c.jrz);
    CalculationRequest seen;
    Generate(&seen);
    EXPECT_EQ(seen.Rezim, c.variant);
    EXPECT_EQ(seen.VypMesic, 10);
    EXPECT_EQ(seen.VypRok, 2012);
    EXPECT_EQ(seen.Rozdelit, c.rozdelit);
    EXPECT_EQ(seen.Setridit, c.setridit);
    EXPECT_EQ(seen.SJrz, c.jrz ? 1 : 0);
    EXPECT_EQ(seen.FiltrId, 0);
    EXPECT_EQ(seen.FiltrTridy, "");
    EXPECT_EQ(seen.FiltrTypPlatby, "SB");
    EXPECT_EQ(Outputs(), c.outputs);
  }
  EXPECT_TRUE(messages_.Shown().empty());
}

TEST_F(TFvyuctoTest, OptionAndMonthChangesWaitForTheNextRunButTotalsAndJrzDoNot) {
  pocetJidel_ = 2;
  TFvyucto& w = Show();
  Variant(rzBanky);
  const BillingOutputs bank{true, true, true, false, false};
  const std::vector<std::function<void()>> changes = {
      [&] { w.suiRadioGroup3->Item(kSelectAll)->click(); },
      [&] { w.suiRadioGroup4->Item(kOrderByAccount)->click(); },
      [&] { w.suiSpinEdit1->setValue(9); },  // the payment files would take the month shown
      [&] { Variant(rzBanky); },
  };
  for (size_t i = 0; i < changes.size(); ++i) {
    SCOPED_TRACE(i);
    Generate();
    // Flipping totals and JRZ after a run keeps every output. Each change below, even picking the
    // same variant again, withdraws them all.
    w.suiCheckBoxSoucty->setChecked(!w.suiCheckBoxSoucty->isChecked());
    w.suiCheckBoxJRZ->setChecked(!w.suiCheckBoxJRZ->isChecked());
    EXPECT_EQ(Outputs(), bank);
    changes[i]();
    EXPECT_EQ(Outputs(), BillingOutputs{});
  }
}

TEST_F(TFvyuctoTest, OneDinerOrChosenClasses) {
  TFvyucto& w = Show();
  Variant(rzHotove);
  w.suiRadioGroup3->Item(kSelectDiner)->click();
  // A cancelled search makes no run, opens no window and leaves the outputs off.
  picked_ = 0;  // the search was cancelled: no run
  w.suiButton1->click();
  EXPECT_TRUE(messages_.ModalWindows().empty());
  EXPECT_EQ(Outputs(), BillingOutputs{});

  picked_ = 1;
  CalculationRequest seen;
  Generate(&seen);
  EXPECT_EQ(seen.FiltrId, 1);
  EXPECT_EQ(Print(), "vyhotove.pts");
  // With `picked_` at 1, the feed holds Adam alone.
  ASSERT_EQ(ReadFeed().size(), 1u);
  EXPECT_EQ(ReadFeed()[0].S("JMENO"), "Adam");

  Variant(rzSumarne);
  // Going through the summary resets the selection before classes are chosen for the slips.
  Variant(rzSlozenky);
  w.suiRadioGroup3->Item(kSelectClasses)->click();
  struct Case {
    std::vector<std::string> picked;
    bool close;
    std::string filter;
  };
  // Closed by its frame, the picker still gives the classes selected in it, and the run goes on.
  for (const Case& c : {Case{{"2B", "1A"}, false, "1A,2B"}, Case{{}, false, ""}, Case{{"1A"}, true, "1A"}}) {
    SCOPED_TRACE(c.filter);
    // Picked classes are joined sorted and comma-separated, so "2B","1A" gives "1A,2B". Picking
    // none gives "" and runs for all.
    PickInList(c.picked, c.close);
    Generate(&seen);
    EXPECT_EQ(seen.FiltrTridy, c.filter);
    EXPECT_EQ(seen.FiltrId, 0);
    // After each pick the shared class list is back to plain, single-select use.
    EXPECT_EQ(classList_->Tag, TFtridy::kPlain);
    EXPECT_FALSE(classList_->DBGrid1->MultiSelect());
  }
}

TEST_F(TFvyuctoTest, PrintTakesTheTemplateOfTheRun) {
  struct Case {
    int variant;
    int division;  // summary only
    int order;     // where the group is enabled
    bool totals;
    std::string expected;
    std::vector<std::string> names;  // the printed rows (summary: the group)
  };
  const std::string bárta = U("Bárta"), dvořák = U("Dvořák");
  const Case cases[] = {
      {rzSumarne, kByGroup, 0, false, "vysumskup.pts", {"1", "2"}},
      {rzSumarne, kByPaymentType, 0, true, "vysumtypp.pts", {"*", "B", "F", "H", "S"}},
      {rzSumarne, kByGroup, 0, true, "vysumskup.pts", {"1", "2"}},
      {rzSporoziro, 0, kOrderByClass, false, "vysporotr.pts", {dvořák}},
      {rzSporoziro, 0, kOrderByClass, true, "vysporotr2.pts", {dvořák}},
      {rzSporoziro, 0, kOrderByAccount, false, "vysporoucet.pts", {dvořák}},
      {rzSporoziro, 0, kOrderByAccount, true, "vysporoucet2.pts", {dvořák}},
      {rzSlozenky, 0, 0, false, "vyslozenky.pts", {"Cibulka"}},
      {rzSlozenky, 0, 0, true, "vyslozenky2.pts", {"Cibulka"}},
      {rzHotove, 0, 0, false, "vyhotove.pts", {"Adam"}},
      {rzHotove, 0, 0, true, "vyhotove2.pts", {"Adam"}},
      {rzBanky, 0, kOrderByClass, false, "vybankytr.pts", {bárta}},
      {rzBanky, 0, kOrderByClass, true, "vybankytr2.pts", {bárta}},
      {rzBanky, 0, kOrderByAccount, false, "vybankyuc.pts", {bárta}},
      {rzBanky, 0, kOrderByAccount, true, "vybankyuc2.pts", {bárta}},
      {rzFaktury, 0, 0, false, "vyfaktura.pts", {"Emil"}},
      {rzFaktury, 0, 0, true, "vyfaktura2.pts", {"Emil"}},
  };
  env_.sporozirOn = true;
  pocetJidel_ = 2;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.expected);
    // The template's first column is the field the rows are told apart by. PrintedNames reads that
    // column.
    WriteTemplate(c.expected, {c.variant == rzSumarne ? (c.division == kByGroup ? "SKUPINA" : "TYPPLATBY") : "JMENO",
                               "KC"});
    TFvyucto& w = Show();
    Variant(c.variant);
    // Division applies only to the summary, and order only where its group is enabled.
    if (w.suiRadioGroup2->isEnabled()) w.suiRadioGroup2->Item(c.division)->click();
    if (w.suiRadioGroup4->isEnabled()) w.suiRadioGroup4->Item(c.order)->click();
    Generate();
    // Unlike JRZ, the totals box is read at print time. Checked, it picks the template with the
    // suffix 2 for every bill; the summary keeps one template.
    w.suiCheckBoxSoucty->setChecked(c.totals);  // may change after the run
    EXPECT_EQ(Print(), c.expected);
    EXPECT_EQ(FirstPrintedLine(), c.expected);
    EXPECT_EQ(PrintedNames(), c.names);
    // The bills explain "K úhradě" in their legend; the summary has none.
    EXPECT_EQ(w.Sestava1.Parameters(), c.variant == rzSumarne
                                           ? std::vector<std::string>{}
                                           : std::vector<std::string>{U("za porce + záloha - jednorázová záloha")});
    // The feed table is closed after every print.
    EXPECT_FALSE(w.Dbf1.Active());
  }
  EXPECT_TRUE(messages_.Shown().empty());
}

TEST_F(TFvyuctoTest, ASummaryWithARegularPaymentTakesTheSecondTemplateOfItsDivision) {
  // A diner with a `pzal` amount switches the summary to its second template, first by group and
  // then by type.
  AddDiner({.id = 6, .jmeno = "Franta", .trida = "2B", .skupina = "2", .ucet = "H", .pzal = Kc(30000)});
  AddMonth({.id = 6, .mesic = 10});
  TFvyucto& w = Show();
  Generate();
  EXPECT_EQ(Print(), "vysumsk2.pts");
  w.suiRadioGroup2->Item(kByPaymentType)->click();
  Generate();
  EXPECT_EQ(Print(), "vysumty2.pts");
}

TEST_F(TFvyuctoTest, UnderTheDesignerSwitchPrintOpensTheTemplate) {
  // The switch is matched in lower case too. Print then opens the report editor as the last modal
  // window.
  CommandLine::Set({"/es"});
  TFvyucto& w = Show();
  Generate();
  w.suiButton6->click();
  EXPECT_EQ(messages_.ModalWindows().back(), "TReportEditor");
  EXPECT_FALSE(w.Dbf1.Active());
}

TEST_F(TFvyuctoTest, PaymentFileButtonsOpenTheirWindowsWithTheMonthShownAndTheRunMade) {
  std::vector<std::string> opened;
  // Records which window opened, for which month and year and run, and for which diner. The
  // entries show the month and the JRZ flag follow the run made.
  auto opener = [&](const char* which) {
    return [this, &opened, which](QWidget& owner, const std::string& month, const std::string& year, FeedRun run,
                                  const RunScope& scope) {
      EXPECT_EQ(&owner, static_cast<QWidget*>(window_.get()));
      opened.push_back(std::string(which) + " " + month + "/" + year + (run == FeedRun::Deposit ? " JRZ" : "") +
                       (scope.All() ? "" : " diner " + std::to_string(scope.dinerId)));
    };
  };
  env_.sporozirOn = true;
  TFvyucto& w = Show();
  struct Case {
    int variant;
    QPushButton* button;
    const char* which;
    bool jrz;
    int diner = 0;  // a run for this diner only
  };
  for (const Case& c : {Case{rzBanky, w.suiButton2, "banka", false}, Case{rzSporoziro, w.suiButton5, "sporo", false},
                        Case{rzSlozenky, w.suiButton4, "tisksl", false}, Case{rzBanky, w.suiButton2, "banka", true},
                        Case{rzSlozenky, w.suiButton4, "tisksl", true}, Case{rzBanky, w.suiButton2, "banka", false, 2},
                        Case{rzSlozenky, w.suiButton4, "tisksl", false, 3}}) {
    SCOPED_TRACE(c.which);
    Variant(c.variant);
    w.suiCheckBoxJRZ->setChecked(c.jrz);
    picked_ = c.diner;
    if (c.diner) w.suiRadioGroup3->Item(kSelectDiner)->click();
    Generate();
    // The files follow the run made, not the box as it stands afterwards.
    w.suiCheckBoxJRZ->setChecked(!c.jrz);
    // With no follow-on windows installed, the click only shows the "not available" message.
    c.button->click();  // not installed yet
    EXPECT_EQ(messages_.Texts().back(), NotAvailableText());
    // Installed in the order banka, sporo, tisksl. The recorded names show each button reaches its
    // own opener.
    FollowOnWindows() = {opener("banka"), opener("sporo"), opener("tisksl")};
    c.button->click();
    FollowOnWindows() = {};
  }
  EXPECT_EQ(opened, (std::vector<std::string>{"banka 10/2012", "sporo 10/2012", "tisksl 10/2012",
                                              "banka 10/2012 JRZ", "tisksl 10/2012 JRZ", "banka 10/2012 diner 2",
                                              "tisksl 10/2012 diner 3"}));
}

TEST_F(TFvyuctoTest, AFailedRunOffersNothingMadeFromTheFeed) {
  std::vector<std::string> opened;
  auto opener = [this, &opened](const char* which) {
    return [this, &opened, which](QWidget&, const std::string&, const std::string&, FeedRun, const RunScope& scope) {
      // The window follows the run it made, by its stamp.
      EXPECT_EQ(scope.stamp, engine_->LastRun().value_or(FeedIdentity{}).stamp);
      opened.push_back(which);
    };
  };
  FollowOnWindows() = {opener("banka"), opener("sporo"), opener("tisksl")};
  env_.sporozirOn = true;
  TFvyucto& w = Show();
  for (const bool held : {true, false}) {
    SCOPED_TRACE(held ? "the feed held by another program" : "a full disk");
    for (const auto& [variant, button] : {std::pair{rzBanky, w.suiButton2}, std::pair{rzSporoziro, w.suiButton5},
                                          std::pair{rzSlozenky, w.suiButton4}}) {
      SCOPED_TRACE(variant);
      Variant(variant);
      Generate();
      // A good run enables the button first, so the empty outputs afterwards come from the failure
      // alone.
      ASSERT_TRUE(button->isEnabled());
      const size_t shown = messages_.Shown().size();
      if (held) {
        TDsDbfTable other;
        other.SetDatabase(&db_);
        other.SetTableName("DISKETA.DBF");
        // Holding the feed exclusively makes the next run fail to write it.
        other.SetExclusive(true);
        other.Open();
        Generate();
      } else {
        // The failing file system applies only within this block, so the retry below writes
        // normally.
        FailingFileSystem full(PosixFileSystem());
        full.FailWrite(1);
        const ScopedFileSystem failing(full);
        Generate();
      }
      EXPECT_GT(messages_.Shown().size(), shown) << "the failure is told";
      EXPECT_EQ(Outputs(), BillingOutputs{});
      opened.clear();
      for (QPushButton* b : {w.suiButton2, w.suiButton4, w.suiButton5}) b->click();
      // None of the three buttons opens anything after a failed run, even the one the previous run
      // enabled.
      EXPECT_TRUE(opened.empty());
      // A run that goes through offers them again.
      Generate();
      button->click();
      EXPECT_EQ(opened.size(), 1u);
    }
  }
}

TEST_F(TFvyuctoTest, XlsStartsTheExportProgramWithoutAShellAndWaitsForIt) {
  // The program writes each argument on a line of its own into its working directory.
  WriteExportProgram("#!/bin/sh\nfor a in \"$@\"; do echo \"$a\"; done > args.txt\n");
  TFvyucto& w = Show();
  w.suiSpinEdit1->setValue(9);
  Generate();
  ASSERT_TRUE(w.suiButton7->isEnabled());
  w.suiButton7->click();
  std::ifstream in("args.txt");
  std::stringstream args;
  args << in.rdbuf();
  // "/g" and then year and month joined as one argument. Month 9 of 2012 gives "20129". Button 7
  // stays enabled after the program ends.
  EXPECT_EQ(args.str(), "/g\n20129\n");  // the year and the month without a leading zero, one argument
  EXPECT_TRUE(w.suiButton7->isEnabled());

  // A program that cannot be started is passed over.
  WriteExportProgram("not a program");
  ::chmod("project16.exe", 0644);
  // The script is no longer executable. The click then shows no message and leaves the button
  // enabled.
  w.suiButton7->click();
  EXPECT_TRUE(w.suiButton7->isEnabled());
  EXPECT_TRUE(messages_.Shown().empty());
}

// Two pupils of one name in one class, each with two meal kinds: every bill with totals sums each diner's
// own rows, once per diner.
TEST_F(TFvyuctoTest, TotalsPerDinerKeepPupilsOfOneNameApart) {
  env_.sporozirOn = true;
  pocetJidel_ = 2;
  const struct {
    int variant;
    std::string ucet, kodBanky, templateName;
  } cases[] = {{rzSporoziro, "1234567890", "0800", "vysporotr2.pts"}, {rzSlozenky, "*", "", "vyslozenky2.pts"},
               {rzHotove, "H", "", "vyhotove2.pts"},                  {rzBanky, "333", "0100", "vybankytr2.pts"},
               {rzFaktury, "F", "", "vyfaktura2.pts"}};
  int id = 10;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.templateName);
    // Ids grow by two per case (11 and 12, then 13 and 14, and so on), so each case adds a fresh
    // pair of namesakes. Earlier pairs stay in the data.
    const int first = ++id, second = ++id;
    for (int namesake : {first, second}) {
      AddDiner({.id = namesake, .jmeno = U("Novák Jan"), .trida = "1A", .cislo = namesake, .ucet = c.ucet,
                .kodBanky = c.kodBanky});
      // 500 + 200 for the first, 475 + 200 for the second
      AddMonth({.id = namesake, .mesic = 10, .states = namesake == first ? "" : Days({1})});
      // A second meal kind per namesake, at sazba Kc(1000), adds the 200 to each total.
      AddMonth({.id = namesake, .mesic = 10, .kind = 2, .sazba = Kc(1000)});
    }
    InstallTemplate(c.templateName);
    TFvyucto& w = Show();
    Variant(c.variant);
    Generate();
    w.suiCheckBoxSoucty->setChecked(true);
    ASSERT_EQ(Print(), c.templateName);
    std::set<int64_t> diners;
    for (const FeedRecord& row : ReadFeed()) diners.insert(row.I("ID"));
    const std::vector<std::string> totals = PrintedLinesWith(U("celkem za strávníka"));
    // One total line per diner in the feed, and each of 700,00 and 675,00 exactly once. Rows
    // merged by name would break both counts.
    EXPECT_EQ(totals.size(), diners.size());
    for (const char* sum : {"700,00", "675,00"})
      EXPECT_EQ(std::count_if(totals.begin(), totals.end(),
                              [&](const std::string& line) { return line.find(sum) != std::string::npos; }),
                1)
          << sum << "\n" << printed_;
  }
}

// A deposit run bills the month it is made for: its bill and its slips print that period, and the bill's
// legend says the deposit is collected, not deducted.
TEST_F(TFvyuctoTest, ADepositRunPrintsItsPeriodAndALegendOfItsSign) {
  // Two diners with a one-off deposit for month 11. Both the cash bill and the slips are printed
  // from the installation's own templates.
  AddDiner({.id = 6, .jmeno = "Franta", .trida = "2B", .cislo = 6, .ucet = "H", .jrZaloha = Kc(50000), .jrzMesic = 11});
  AddDiner({.id = 7, .jmeno = "Gustav", .trida = "2B", .cislo = 7, .ucet = "*", .jrZaloha = Kc(40000), .jrzMesic = 11});
  for (const char* name : {"vyhotove.pts", "tisl.pts"}) InstallTemplate(name);
  TFvyucto& w = Show();
  Variant(rzHotove);
  const std::string deposit = U("K úhradě = jednorázová záloha, vybírá se předem");
  const std::string month = U("K úhradě = za porce + záloha - jednorázová záloha");
  for (bool jrz : {true, false}) {
    SCOPED_TRACE(jrz ? "deposit" : "month");
    w.suiCheckBoxJRZ->setChecked(jrz);
    Generate();
    Print();
    // Both runs print the period 10/2012, and only the legend changes with the JRZ tick.
    EXPECT_EQ(PrintedLinesWith(U("Období 10/2012")).size(), 1u) << printed_;
    EXPECT_EQ(PrintedLinesWith(jrz ? deposit : month).size(), 1u) << printed_;
    EXPECT_TRUE(PrintedLinesWith(jrz ? month : deposit).empty());
  }

  Variant(rzSlozenky);
  w.suiCheckBoxJRZ->setChecked(true);
  Generate();
  // Slips are prepared from the deposit run's feed for October 2012, then rendered straight from
  // DISKETA through tisl.pts.
  ASSERT_TRUE(PrepareSlips(db_, 10, 2012, FeedRun::Deposit).ok);
  TDsDbfTable feed;
  Open(feed, CanteenTable::Disketa);
  TSestava slips;
  slips.SetTemplateName("tisl.pts");
  slips.SetDataSet(&feed);
  const std::string text = slips.RenderText();
  EXPECT_NE(text.find(U("Stravné 10/2012")), std::string::npos) << text;
  EXPECT_NE(text.find(U("stravné za 10/2012, třída 2B")), std::string::npos) << text;
}

}  // namespace
}  // namespace jidelna::billing_test

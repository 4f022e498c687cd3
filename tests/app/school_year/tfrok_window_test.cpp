// The year window and the new-year window as the office uses them from the main window's menu, on Qt's
// offscreen platform with the scripted message service.
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <set>

#include "app/settings/ini_file.h"
#include "app/school_year/school_year.h"
#include "app/settings/settings.h"
#include "app/school_year/tfnovyrok.h"
#include "app/school_year/tfrok.h"
#include "app/main_window/tform1.h"
#include "platform/codec_qt.h"
#include "platform/pause.h"
#include "platform/qt/scripted_messages.h"
#include "tests/app/school_year/school_year_fixture.h"

namespace jidelna {
namespace {

using namespace testing_school_year;

class YearWindowTest : public ProgramFolderTest {
 protected:
  // The main window is destroyed before the base class restores the working directory and deletes
  // the program folder.
  void TearDown() override {
    form.reset();
    ProgramFolderTest::TearDown();
  }
  // Writes the setting straight into the settings file and saves it, so a window opened afterwards
  // reads it.
  void SetSetting(const char* section, const char* key, const std::string& value) {
    IniFile ini = OpenSettings();
    ini.WriteString(section, key, value);
    ini.UpdateFile();
  }
  // The "-" default tells a missing key apart from any stored value.
  std::string Setting(const settings::SettingKey& key) { return OpenSettings().ReadString(key.section, key.key, "-"); }
  TForm1& Start() {
    // The form is owned by the fixture, and the global Form1 is pointed at it.
    form = std::make_unique<TForm1>();
    Form1 = form.get();
    form->show();
    return *form;
  }
  // Runs the menu item "Školní rok" with the year window handled by `rok`.
  void ChooseYear(const std::function<void(TFrok&)>& rok) {
    // The handler is registered before the menu item is triggered, so it runs once the year window
    // is shown modally. The cast throws if another kind of window appears.
    messages.OnModal([rok](QDialog& window) { rok(dynamic_cast<TFrok&>(window)); });
    form->MenuItem("kolnrok1")->trigger();
  }
  void OnNewYearWindow(const std::function<void(TFnovyrok&)>& handler) {
    // Registered from inside the year window's handler, so it handles the next modal window, the
    // one opened by the year window.
    messages.OnModal([handler](QDialog& window) { handler(dynamic_cast<TFnovyrok&>(window)); });
  }

  ScriptedMessages messages;
  std::unique_ptr<TForm1> form;
};

TEST_F(YearWindowTest, MissingYearIsFoundedFromTheYearInUseAndChosenBySecondVyber) {
  FillModel(10, 3);
  // Three meal kinds give 10 x 3 x 12 = 360 month rows and 30 permanent rows, as checked below.
  SetSetting("TFdenik", "suiSpinEditPocetJidel_Value", "3");
  TForm1& f = Start();
  ASSERT_EQ(f.pocetJidel, 3);

  ChooseYear([&](TFrok& rok) {
    // The stored index 1 is preselected. Index 6 is 2013-2014, a year that has no directory yet.
    EXPECT_EQ(rok.suiComboBox1->currentIndex(), 1);
    EXPECT_EQ(rok.suiComboBox1->count(), 7);
    rok.suiComboBox1->setCurrentIndex(6);
    OnNewYearWindow([](TFnovyrok& novy) {
      EXPECT_EQ(novy.LabelNR->text(), "2013-2014");
      EXPECT_EQ(novy.LabelVZ->text(), "2008-2009");
      // No option is chosen and both bars are hidden until a run starts.
      EXPECT_EQ(novy.ItemIndex(), -1);
      EXPECT_FALSE(novy.suiProgressBar1->isVisible());
      EXPECT_FALSE(novy.suiProgressBar2->isVisible());
      novy.SetItemIndex(1);
      novy.suiButton1->click();
      EXPECT_FALSE(novy.isVisible());
    });
    // The first OK finds no directory and asks. The answer leads into the new-year window, as the
    // list of modal windows confirms.
    rok.suiButton1->click();
    // The year window stays open and nothing is stored until the year is chosen again.
    EXPECT_TRUE(rok.isVisible());
    EXPECT_EQ(Setting(settings::kSchoolYearIndex), "1");
    rok.suiButton1->click();
    EXPECT_FALSE(rok.isVisible());
  });

  // Only the question is shown. Every class has prices, so no note about unpriced diners follows.
  ASSERT_EQ(messages.Shown().size(), 1u);
  const Message& question = messages.Shown()[0];
  EXPECT_EQ(question.text, U("POZOR! Tento školní rok nebyl nalezen.\rZaložit nový?"));
  EXPECT_EQ(question.icon, MessageIcon::Stop);
  EXPECT_EQ(question.buttons, (std::vector<std::string>{U("Založit"), U("Zpět")}));
  EXPECT_EQ(messages.ModalWindows(), (std::vector<std::string>{"TFrok", "TFnovyrok"}));
  EXPECT_EQ(Setting(settings::kSchoolYearIndex), "6");
  EXPECT_EQ(Setting(settings::kSchoolYearText), "2013-2014");
  // The main window started again on the new year.
  EXPECT_EQ(f.StatusText(), U("Školní rok 2013-2014"));
  EXPECT_EQ(f.cestaDat, "data20132014\\");
  EXPECT_EQ(CountRows("data20132014", CanteenTable::Jidlo), 360);
  EXPECT_EQ(CountRows("data20132014", CanteenTable::Neprit), 30);
  std::map<int, std::string> septemberYears;
  // Records the year of each diner's September row. All ten must be 2013, the first calendar year
  // of the new school year.
  ForEachRow("data20132014", CanteenTable::Jidlo, [&](TDsDbfTable& t) {
    if (t.FieldByName("MESIC").AsInteger() == 9) septemberYears[t.FieldByName("ID").AsInteger()] = t.FieldByName("ROK").AsString();
  });
  EXPECT_EQ(septemberYears.size(), 10u);
  for (const auto& [id, year] : septemberYears) EXPECT_EQ(year, "2013") << id;
}

TEST_F(YearWindowTest, ExistingYearIsStoredAtOnce) {
  // This creates data20122013, so index 5 (2012-2013) already exists and is stored without any
  // question.
  MakeDataDirectory(folder_, 2012);
  TForm1& f = Start();
  ChooseYear([](TFrok& rok) {
    rok.suiComboBox1->setCurrentIndex(5);
    rok.suiButton1->click();
    EXPECT_FALSE(rok.isVisible());
  });
  EXPECT_TRUE(messages.Shown().empty());
  EXPECT_EQ(Setting(settings::kSchoolYearIndex), "5");
  EXPECT_EQ(Setting(settings::kSchoolYearText), "2012-2013");
  EXPECT_EQ(f.cestaDat, "data20122013\\");
}

TEST_F(YearWindowTest, ShowsTheStoredYear) {
  struct {
    const char* stored;  // nullptr: no key
    int index;
  } cases[] = {{"5", 5}, {"0", 0}, {nullptr, 1}, {"9", 1}, {"x", 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.stored ? c.stored : "none");
    IniFile ini = OpenSettings();
    if (c.stored) {
      ini.WriteString("TFrok", "suiComboBox1_ItemIndex", c.stored);
    } else {
      ini.DeleteKey("TFrok", "suiComboBox1_ItemIndex");
    }
    ini.UpdateFile();
    TFrok rok(nullptr);
    // The -2 value shows whether the handler ran at all.
    int shown = -2;
    messages.OnModal([&](QDialog&) { shown = rok.suiComboBox1->currentIndex(); });
    Messages().ShowModal(rok);
    EXPECT_EQ(shown, c.index);
    EXPECT_TRUE(rok.suiComboBox1->isEnabled());
  }
}

TEST_F(YearWindowTest, ZpetStoresNothingAndTheMainWindowStartsAgain) {
  TForm1& f = Start();
  // Written after the main window started, so the 2 seen at the end proves the main window read
  // the settings again.
  SetSetting("TFdenik", "suiSpinEditPocetJidel_Value", "2");
  // Answers the question with its second button, "Zpět".
  messages.Answer(2);
  ChooseYear([](TFrok& rok) {
    rok.suiComboBox1->setCurrentIndex(6);
    rok.suiButton1->click();  // the question is answered "Zpět": no new-year window
    rok.suiButton2->click();
    EXPECT_FALSE(rok.isVisible());
  });
  // Only the year window was shown modally. No new-year window was opened.
  EXPECT_EQ(messages.ModalWindows(), std::vector<std::string>{"TFrok"});
  EXPECT_EQ(Setting(settings::kSchoolYearIndex), "1");
  EXPECT_EQ(f.pocetJidel, 2);
  EXPECT_EQ(f.StatusText(), U("Školní rok 2008-2009"));
  EXPECT_TRUE(NoFolderOf("20132014"));
}

TEST_F(YearWindowTest, ZalozitWithoutAnOptionClosesAndCreatesNothing) {
  FillModel(3, 1);
  Start();
  ChooseYear([&](TFrok& rok) {
    rok.suiComboBox1->setCurrentIndex(6);
    OnNewYearWindow([](TFnovyrok& novy) {
      // "Založit" is pressed with no option chosen.
      novy.suiButton1->click();
      EXPECT_FALSE(novy.isVisible());
    });
    rok.suiButton1->click();
    EXPECT_TRUE(rok.isVisible());
    rok.suiButton2->click();
  });
  EXPECT_EQ(messages.ModalWindows(), (std::vector<std::string>{"TFrok", "TFnovyrok"}));
  // Only the question was shown. Closing without an option gives no message.
  EXPECT_EQ(messages.Shown().size(), 1u);
  EXPECT_TRUE(NoFolderOf("20132014"));
  EXPECT_EQ(Setting(settings::kSchoolYearIndex), "1");
}

TEST_F(YearWindowTest, ModelYearWithoutPermanentCancellationsSaysSoAndFoundsNothing) {
  FillModel(3, 1);
  // The model year loses its table of permanent cancellations.
  std::filesystem::remove(LocalPath(std::string(kModel) + "\\NEPRIT.DBF"));
  Start();
  ChooseYear([&](TFrok& rok) {
    rok.suiComboBox1->setCurrentIndex(6);
    OnNewYearWindow([](TFnovyrok& novy) {
      novy.SetItemIndex(1);
      novy.suiButton1->click();
      // The window stays open for another try or "Zpět".
      EXPECT_TRUE(novy.isVisible());
      EXPECT_TRUE(novy.suiButton1->isEnabled());
      EXPECT_FALSE(novy.suiProgressBar1->isVisible());
      EXPECT_FALSE(novy.suiProgressBar2->isVisible());
      novy.suiButton2->click();
      EXPECT_FALSE(novy.isVisible());
    });
    rok.suiButton1->click();
    rok.suiButton2->click();
  });
  // The question comes first, then the failure message.
  ASSERT_EQ(messages.Shown().size(), 2u);
  EXPECT_EQ(messages.Shown()[1].text, U("Školní rok 2013-2014 nebyl založen.\n"
                                        "Ve vzorovém roce 2008-2009 chybí tabulka NEPRIT.DBF."));
  EXPECT_EQ(messages.Shown()[1].icon, MessageIcon::Stop);
  EXPECT_TRUE(NoFolderOf("20132014"));
  // A failed creation stores nothing, so the year in use stays 2008-2009.
  EXPECT_EQ(Setting(settings::kSchoolYearIndex), "1");
  EXPECT_EQ(Setting(settings::kSchoolYearText), "2008-2009");
}

// The new-year window on its own, as the year window fills it.
class NewYearWindowTest : public YearWindowTest {
 protected:
  // Shows the window for the new year with the option chosen and "Založit" pressed; true when it closed.
  bool Found(const char* newYear, int option) {
    // The labels are filled as the year window fills them: the new year and the model 2008-2009.
    TFnovyrok novy(nullptr);
    novy.LabelNR->setText(newYear);
    novy.LabelVZ->setText("2008-2009");
    bool closed = false;
    messages.OnModal([&](QDialog&) {
      novy.SetItemIndex(option);
      novy.suiButton1->click();
      // Read inside the handler, while the modal window is still on screen, right after the press.
      closed = !novy.isVisible();
    });
    Messages().ShowModal(novy);
    return closed;
  }
};

TEST_F(NewYearWindowTest, ExistingDirectoryIsRefusedWithZpet) {
  MakeDataDirectory(folder_, 2010);
  // Option 0 on an existing directory: the window does not close.
  EXPECT_FALSE(Found("2010-2011", 0));
  ASSERT_EQ(messages.Shown().size(), 1u);
  EXPECT_EQ(messages.Shown()[0].text, U("POZOR! Adresář ") + (fs::current_path() / "data20102011" / "").string() + U(" nezaložen."));
  EXPECT_EQ(messages.Shown()[0].icon, MessageIcon::Stop);
  // The refusal offers "Zpět" as its only button.
  EXPECT_EQ(messages.Shown()[0].buttons, std::vector<std::string>{U("Zpět")});
}

TEST_F(NewYearWindowTest, DinersWithoutClassPricesAreNamedInOneNoteAfterTheYearIsFounded) {
  FillModel(6, 1);
  {
    TDsDatabase db;
    db.SetDatabaseName(kModel);
    TDsDbfTable zaci;
    zaci.SetDatabase(&db);
    zaci.SetTableName("ZACI.DBF");
    zaci.Open();
    // Records 2 and 4 are moved to class ZZ, which has no prices.
    for (int recNo : {2, 4}) {
      zaci.SetRecNo(recNo);
      zaci.Edit();
      zaci.FieldByName("TRIDA").SetAsString("ZZ");
      zaci.Post();
    }
  }
  EXPECT_TRUE(Found("2009-2010", 1));
  ASSERT_EQ(messages.Shown().size(), 1u);
  // After a successful creation, the note is an information message, not an error.
  EXPECT_EQ(messages.Shown()[0].icon, MessageIcon::Information);
  EXPECT_EQ(std::count(messages.Shown()[0].text.begin(), messages.Shown()[0].text.end(), '\n'), 3);
  EXPECT_TRUE(SchoolYearDirectoryExists("2009-2010"));
}

// Looks at the window each time the run lets window messages be processed, and tries to disturb it.
class RunWatcher : public Pauser {
 public:
  // Installs itself as the pauser and keeps the previous one, which the destructor puts back.
  RunWatcher() : previous_(SetPauser(this)) {}
  ~RunWatcher() override { SetPauser(previous_); }
  // Pause does nothing, so a run never waits.
  void Pause(int) override {}
  void ProcessMessages() override {
    // Counts every time the run yields to window messages, even while no window is watched.
    ++processed;
    if (!window) return;
    steps.insert(window->suiProgressBar1->value());
    // Bar 2 positions are grouped by the bar's maximum. The same bar counts the 10 files and then
    // the diners, each with its own maximum.
    if (window->suiProgressBar2->isVisible()) items[window->suiProgressBar2->maximum()].insert(window->suiProgressBar2->value());
    // Either button being enabled during the run counts as a failure of the test.
    if (window->suiButton1->isEnabled() || window->suiButton2->isEnabled()) controlsEnabled = true;
    // A second "Založit" or closing the window while the year is being built changes nothing.
    window->suiButton1Click();
    window->reject();
    // Records the window being hidden after the reject attempt.
    if (!window->isVisible()) closedDuringRun = true;
  }

  TFnovyrok* window = nullptr;
  int processed = 0;
  std::set<int> steps;
  std::map<int, std::set<int>> items;  // bar maximum -> positions shown
  bool controlsEnabled = false;
  bool closedDuringRun = false;

 private:
  Pauser* previous_;
};

TEST_F(YearWindowTest, BarsMoveAndMessagesAreProcessedPerDinerOnALargeSchool) {
  constexpr int kDiners = 2000;
  FillModel(kDiners, 1);
  Start();
  RunWatcher watcher;
  ChooseYear([&](TFrok& rok) {
    rok.suiComboBox1->setCurrentIndex(6);
    OnNewYearWindow([&](TFnovyrok& novy) {
      novy.SetItemIndex(1);
      watcher.window = &novy;
      novy.suiButton1->click();
      watcher.window = nullptr;
      EXPECT_FALSE(novy.isVisible());
    });
    rok.suiButton1->click();
    rok.suiButton2->click();
  });
  // The run must yield at least once per diner.
  EXPECT_GE(watcher.processed, kDiners);
  EXPECT_FALSE(watcher.controlsEnabled);
  EXPECT_FALSE(watcher.closedDuringRun);
  // Checks that each step position up to 70 was seen while the run yielded.
  for (int step : {10, 20, 30, 50, 70}) EXPECT_TRUE(watcher.steps.count(step)) << step;
  // Each bar starts at 0, then shows every file of the model year and every diner.
  EXPECT_EQ(watcher.items[10].size(), 1u + 10u);
  // Positions 0 to 2000: 2001 distinct values.
  EXPECT_EQ(watcher.items[kDiners].size(), 1u + kDiners);
  // 2000 diners x 1 kind x 12 months = 24000 month rows, and one permanent row per diner.
  EXPECT_EQ(CountRows("data20132014", CanteenTable::Jidlo), kDiners * 12);
  EXPECT_EQ(CountRows("data20132014", CanteenTable::Neprit), kDiners);
}

}  // namespace
}  // namespace jidelna

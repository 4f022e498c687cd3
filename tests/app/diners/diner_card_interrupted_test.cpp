// The diner card's writes stopped part way, as a power cut or a kill stops them: a deletion is finished by
// the next start or by deleting again, once; a new diner's save leaves tables that are whole.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>

#include "app/diners/diner_card.h"
#include "dbf/file_io.h"
#include "app/main_window/tform1.h"
#include "platform/clock.h"
#include "platform/qt/scripted_messages.h"
#include "tests/app/diners/diner_card_fixture.h"
#include "tests/app/diners/pending_diner.h"
#include "tests/fixtures/killed_at_change.h"

namespace jidelna {
namespace {

namespace fs = std::filesystem;
using Row = test::CardTables::Row;
using test::KilledAtChange;
using test::RunKilledAtChange;

// Every file of the data folder with its bytes.
using Files = std::map<std::string, std::string>;
Files FolderBytes(const fs::path& folder) {
  std::map<std::string, std::string> files;
  for (const auto& entry : fs::directory_iterator(folder)) {
    std::ifstream in(entry.path(), std::ios::binary);
    files[entry.path().filename().string()] = std::string(std::istreambuf_iterator<char>(in), {});
  }
  return files;
}

// The same files with the same bytes; names the files that differ.
void ExpectSameFiles(const Files& now, const Files& expected) {
  for (const auto& [name, bytes] : expected) {
    auto it = now.find(name);
    EXPECT_TRUE(it != now.end() && it->second == bytes) << name << " differs";
  }
  for (const auto& [name, bytes] : now) EXPECT_TRUE(expected.count(name)) << name << " is left over";
}

class InterruptedCardTest : public testing::Test {
 protected:
  DinerCard MakeCard() { return DinerCard(tables.database, tables.dbfZa, 1, 2008, 2009); }
  static Row Diner(const std::string& jmeno, const std::string& cislo, const std::string& karta) {
    return {{"JMENO", jmeno}, {"TRIDA", "1A"}, {"SKUPINA", "A"}, {"CISLO_ZAKA", cislo}, {"KARTA", karta}};
  }
  fs::path Data() const { return folder.folder / "data20082009"; }

  // Runs `work` in a child process killed just before each of its file changes in turn, each time on the
  // data folder as it was; after each kill `after` runs in the test. Returns the number of kills.
  int KillAtEveryChange(const std::function<void()>& work, const std::function<void()>& after) {
    const fs::path pristine = folder.folder / "pristine";
    fs::remove_all(pristine);
    fs::copy(Data(), pristine, fs::copy_options::recursive);
    int kills = 0;
    for (int n = 1;; ++n) {
      if (n > 2000) {
        ADD_FAILURE() << "no end";
        break;
      }
      fs::remove_all(Data());
      fs::copy(pristine, Data(), fs::copy_options::recursive);
      tables.dbfZa.Close();  // the child takes the tables; a lock inherited from here would stay shared with it
      const std::optional<int> exit = RunKilledAtChange(n, work);
      EXPECT_TRUE(exit.has_value());
      if (exit != KilledAtChange::kKilled) break;
      ++kills;
      SCOPED_TRACE(n);
      after();
    }
    fs::remove_all(Data());
    fs::copy(pristine, Data(), fs::copy_options::recursive);
    return kills;
  }

  test::CardFolder folder;
  test::CardTables tables;
  ScriptedMessages messages;
  FixedClock clock{EncodeDateTime(2009, 3, 17, 7, 5, 9)};
};

// A deletion killed before any of its file changes, then the program started again (or the deletion run
// again): the data folder ends exactly as after one deletion that nobody stopped, with one card-history row
// and no row of the diner, so every later billing is that of a clean deletion.
TEST_F(InterruptedCardTest, ADeletionStoppedAnywhereIsFinishedOnceByTheNextStartOrByDeletingAgain) {
  tables.NewDiner(Diner("Stays", "1", "KEEP0001"), 1);
  const int id = tables.NewDiner(Diner("Leaving", "2", "GONE0001"), 1);
  tables.NewDiner(Diner("Stays too", "3", ""), 1);
  auto deleteDiner = [&] {
    if (!tables.dbfZa.Active()) tables.dbfZa.Open();
    DinerCard card = MakeCard();
    card.Load(id);
    card.Delete();
    card.Close();
  };
  auto dinerLeft = [&] { return !tables.Rows(CanteenTable::Zaci, {"ID"}, id).empty(); };

  const fs::path pristine = folder.folder / "clean";
  fs::copy(Data(), pristine, fs::copy_options::recursive);
  deleteDiner();
  const auto clean = FolderBytes(Data());
  ASSERT_FALSE(dinerLeft());
  fs::remove_all(Data());
  fs::copy(pristine, Data(), fs::copy_options::recursive);

  {
    int n = 0;
    const int kills = KillAtEveryChange(deleteDiner, [&] {
      auto startAgain = [&] {
        const bool pending = fs::exists(Data() / "smazani.jnl");
        messages.Clear();
        {
          TForm1 program;
          program.FormShow();
        }
        // A start that finishes the deletion says so.
        if (pending)
          EXPECT_EQ(messages.Texts(),
                    (std::vector<std::string>{test::U("Přerušené mazání strávníka Leaving (č. 2) je dokončeno.")}));
        else
          EXPECT_TRUE(messages.Texts().empty());
      };
      // Every other kill the program starts again, which finishes a deletion once it was recorded; otherwise
      // the office, which sees the diner still there until the deletion reached the diner row, deletes again.
      const bool recorded = fs::exists(Data() / "smazani.jnl");
      if (++n % 2 == 1) {
        startAgain();
        if (recorded) ExpectSameFiles(FolderBytes(Data()), clean);
      }
      if (dinerLeft()) deleteDiner();
      else if (recorded) startAgain();
      ExpectSameFiles(FolderBytes(Data()), clean);
      EXPECT_TRUE(tables.Rows(CanteenTable::Jidlo, {"ID"}, id).empty());
      EXPECT_EQ(tables.Rows(CanteenTable::Karty, {"KARTA"}).size(), 1u);
    });
    EXPECT_GT(kills, 10);
  }
}

// A new diner's save killed before any of its file changes leaves the diner, month and weekday tables
// whole, each ending in its end-of-file mark; the next start takes back what it wrote, so that saving the
// diner again as new leaves what one save that nobody stopped leaves, and the diner stays through the
// next start.
TEST_F(InterruptedCardTest, ANewDinersSaveStoppedAnywhereIsTakenBackAtTheNextStartAndSavingAgainGivesOneDiner) {
  const int stays = tables.NewDiner(Diner("Stays", "1", "KEEP0001"), 2);
  MealKindPages pages{};
  pages[0].sazba.fill(Money::FromHellers(2550));
  pages[1].zrusen[2] = true;
  pages[1].neprit[0] = true;
  auto save = [&] {
    if (!tables.dbfZa.Active()) tables.dbfZa.Open();
    DinerCard card(tables.database, tables.dbfZa, 2, 2008, 2009);
    card.Load(0);
    test::CardTables::Fill(card, Diner("New", "2", "NEW00001"));
    card.SaveLocal(pages);
    card.Close();
  };
  auto tablesOf = [&] {
    Files all = FolderBytes(Data()), kept;
    for (const char* name : {"ZACI.dbf", "JIDLO.dbf", "NEPRIT.dbf"}) kept[name] = all[name];
    return kept;
  };
  auto startAgain = [&] {
    TForm1 program;
    program.FormShow();
  };
  const fs::path pristine = folder.folder / "before";
  fs::copy(Data(), pristine, fs::copy_options::recursive);
  save();
  const Files clean = tablesOf();
  fs::remove_all(Data());
  fs::copy(pristine, Data(), fs::copy_options::recursive);

  const int kills = KillAtEveryChange(save, [&] {
    for (const auto& [name, bytes] : tablesOf()) EXPECT_EQ(bytes.back(), '\x1A') << name << " ends in its mark";
    messages.Clear();
    startAgain();
    EXPECT_EQ(tables.Rows(CanteenTable::Zaci, {"ID"}).size(), 1u);
    save();
    ExpectSameFiles(tablesOf(), clean);
    startAgain();
    ExpectSameFiles(tablesOf(), clean);
    EXPECT_FALSE(fs::exists(Data() / "smazani.jnl"));
    // The next deletion takes another diner and leaves him whole.
    tables.dbfZa.Open();
    DinerCard card(tables.database, tables.dbfZa, 2, 2008, 2009);
    card.Load(stays);
    card.Delete();
    card.Close();
    EXPECT_EQ(tables.Rows(CanteenTable::Zaci, {"JMENO"}), (std::vector<Row>{{{"JMENO", "New"}}}));
    EXPECT_EQ(tables.Rows(CanteenTable::Jidlo, {"ID"}, stays + 1).size(), 24u);
  });
  EXPECT_GT(kills, 10);
}

// The diner with the largest ID deleted, the deletion killed at any of its file changes, and the office
// goes on: a new diner never takes the ID the stopped deletion names, so he and his rows stay through the
// next start and the next deletion, and the diner that was being deleted goes whole.
TEST_F(InterruptedCardTest, AStoppedDeletionNeverTakesTheNewDinerWhoCameAfterIt) {
  const int stays = tables.NewDiner(Diner("Stays", "1", ""), 2);
  const int leaving = tables.NewDiner(Diner("Leaving", "2", "GONE0001"), 2);
  auto deleteDiner = [&](int id) {
    if (!tables.dbfZa.Active()) tables.dbfZa.Open();
    DinerCard card = MakeCard();
    card.Load(id);
    card.Delete();
    card.Close();
  };
  auto rowsOf = [&](int id) {
    return std::make_pair(tables.Rows(CanteenTable::Jidlo, {"ID"}, id).size(),
                          tables.Rows(CanteenTable::Neprit, {"ID"}, id).size());
  };
  auto expectNewcomerWhole = [&](int id) {
    EXPECT_EQ(tables.Rows(CanteenTable::Zaci, {"JMENO"}, id), (std::vector<Row>{{{"JMENO", "Newcomer"}}}));
    EXPECT_EQ(rowsOf(id), std::make_pair(size_t{24}, size_t{2}));
  };

  const int kills = KillAtEveryChange([&] { deleteDiner(leaving); }, [&] {
    tables.dbfZa.Open();
    const int newcomer = tables.NewDiner(Diner("Newcomer", "3", "NEW00001"), 2);
    EXPECT_EQ(newcomer, leaving + 1);
    {
      TForm1 program;
      program.FormShow();
    }
    expectNewcomerWhole(newcomer);
    tables.dbfZa.Open();
    // The office deletes again a diner it still sees; otherwise it deletes another one.
    deleteDiner(tables.Rows(CanteenTable::Zaci, {"ID"}, leaving).empty() ? stays : leaving);
    tables.dbfZa.Open();
    expectNewcomerWhole(newcomer);
    EXPECT_TRUE(tables.Rows(CanteenTable::Zaci, {"ID"}, leaving).empty());
    EXPECT_EQ(rowsOf(leaving), std::make_pair(size_t{0}, size_t{0}));
    EXPECT_EQ(tables.Rows(CanteenTable::Karty, {"KARTA"}), (std::vector<Row>{{{"KARTA", "GONE0001"}}}));
  });
  EXPECT_GT(kills, 10);
}

// A new diner's save that a full disk stops at any of its writes takes back what it wrote: the tables are
// as before it, and saving again gives one diner, who stays through the next start and the next deletion.
TEST_F(InterruptedCardTest, ANewDinersSaveThatFailsAnywhereIsTakenBackAndSavingAgainGivesOneDiner) {
  const int stays = tables.NewDiner(Diner("Stays", "1", "KEEP0001"), 2);
  MealKindPages pages{};
  pages[0].sazba.fill(Money::FromHellers(2550));
  auto tablesOf = [&] {
    Files all = FolderBytes(Data()), kept;
    for (const char* name : {"ZACI.dbf", "JIDLO.dbf", "NEPRIT.dbf"}) kept[name] = all[name];
    return kept;
  };
  const fs::path pristine = folder.folder / "before";
  fs::copy(Data(), pristine, fs::copy_options::recursive);
  FailingFileSystem disk(PosixFileSystem());
  ScopedFileSystem scope(disk);
  int writes = 0;
  auto save = [&](int failAt) {
    DinerCard card(tables.database, tables.dbfZa, 2, 2008, 2009);
    card.Load(0);
    test::CardTables::Fill(card, Diner("New", "2", "NEW00001"));
    disk.FailWrite(failAt);
    bool saved = true;
    try {
      card.SaveLocal(pages);
    } catch (const std::exception&) {
      saved = false;
      // Taken back, or stopped before the first row of the diner.
      EXPECT_TRUE(card.TakenBack() || card.WhatStayed().empty()) << card.WhatStayed();
    }
    writes = disk.Writes();
    disk.FailWrite(0);
    card.Close();
    return saved;
  };
  ASSERT_TRUE(save(0));
  const int all = writes;
  const Files clean = tablesOf();
  ASSERT_GT(all, 10);
  for (int n = 1; n <= all; ++n) {
    SCOPED_TRACE(n);
    tables.dbfZa.Close();
    fs::remove_all(Data());
    fs::copy(pristine, Data(), fs::copy_options::recursive);
    tables.dbfZa.Open();
    if (save(n)) continue;
    EXPECT_EQ(tables.Rows(CanteenTable::Zaci, {"ID"}).size(), 1u);
    EXPECT_TRUE(tables.Rows(CanteenTable::Jidlo, {"ID"}, stays + 1).empty());
    ASSERT_TRUE(save(0));
    ExpectSameFiles(tablesOf(), clean);
    EXPECT_FALSE(fs::exists(Data() / "smazani.jnl"));
    {
      TForm1 program;
      program.FormShow();
    }
    tables.dbfZa.Open();
    DinerCard card = MakeCard();
    card.Load(stays);
    card.Delete();
    card.Close();
    EXPECT_EQ(tables.Rows(CanteenTable::Zaci, {"JMENO"}), (std::vector<Row>{{{"JMENO", "New"}}}));
    EXPECT_EQ(tables.Rows(CanteenTable::Jidlo, {"ID"}, stays + 1).size(), 24u);
    tables.dbfZa.Open();
  }
}

// A start that cannot finish a stopped deletion, another program holding a table, says besides the storage
// layer's words which diner waits and when he will be finished; the next start finishes him and says so.
TEST_F(InterruptedCardTest, AStartThatCannotFinishADeletionSaysWhichDinerWaits) {
  const int id = tables.NewDiner(Diner("Leaving", "1", ""), 1);
  tables.dbfZa.Close();
  test::LeaveDeletionPending(tables.database, id);
  TDsDbfTable held;
  tables.Configure(held, CanteenTable::Neprit);
  held.SetExclusive(true);
  held.Open();
  messages.Clear();
  {
    TForm1 program;
    program.FormShow();
  }
  const std::string waits = test::U(
      "\nStrávník Leaving (č. 1) není smazán celý; mazání se dokončí při příštím spuštění programu nebo při "
      "smazání kteréhokoli strávníka.");
  ASSERT_EQ(messages.Texts().size(), 1u);
  const std::string text = messages.Texts()[0];
  EXPECT_TRUE(text.size() > waits.size() && text.substr(text.size() - waits.size()) == waits) << text;
  EXPECT_EQ(tables.Rows(CanteenTable::Zaci, {"ID"}, id).size(), 1u);

  held.Close();
  messages.Clear();
  {
    TForm1 program;
    program.FormShow();
  }
  EXPECT_EQ(messages.Texts(),
            (std::vector<std::string>{test::U("Přerušené mazání strávníka Leaving (č. 1) je dokončeno.")}));
  EXPECT_TRUE(tables.Rows(CanteenTable::Zaci, {"ID"}, id).empty());
}

// A record written before records named the diner holds his ID and card only: it is finished as before,
// except when the diner under the ID holds another card than the record names, who is then someone else.
TEST_F(InterruptedCardTest, AnOlderRecordOfADeletionIsFinishedOnlyForTheDinerItNames) {
  struct Case {
    const char* recordCard;
    const char* dinerCard;
    bool deleted;
  };
  const Case cases[] = {{"GONE0001", "GONE0001", true}, {"", "", true}, {"", "OTHER001", true},
                        {"GONE0001", "OTHER001", false}};
  int cislo = 1;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.recordCard + std::string("/") + c.dinerCard);
    const int id = tables.NewDiner(Diner("Named", std::to_string(cislo++), c.dinerCard), 1);
    std::ofstream(Data() / "smazani.jnl", std::ios::binary)
        << "mazani stravnika\r\n" << id << "\r\n" << c.recordCard << "\r\n" << tables.RecordCount(CanteenTable::Karty)
        << "\r\n";
    tables.dbfZa.Close();
    messages.Clear();
    {
      TForm1 program;
      program.FormShow();
    }
    tables.dbfZa.Open();
    EXPECT_EQ(tables.Rows(CanteenTable::Zaci, {"ID"}, id).empty(), c.deleted);
    EXPECT_EQ(tables.Rows(CanteenTable::Jidlo, {"ID"}, id).empty(), c.deleted);
    EXPECT_FALSE(fs::exists(Data() / "smazani.jnl"));
    ASSERT_EQ(messages.Texts().size(), 1u);
    EXPECT_EQ(messages.Texts()[0], test::U("Přerušené mazání strávníka (č. ") + std::to_string(id) +
                                       test::U(") je dokončeno."));
  }
}

}  // namespace
}  // namespace jidelna

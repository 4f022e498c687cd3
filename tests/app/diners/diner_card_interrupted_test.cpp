// The diner card's writes stopped part way, as a power cut or a kill stops them: a deletion is finished by
// the next start or by deleting again, once; a new diner's save leaves tables that are whole.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>

#include "app/diners/diner_card.h"
#include "app/main_window/tform1.h"
#include "platform/clock.h"
#include "platform/qt/scripted_messages.h"
#include "tests/app/diners/diner_card_fixture.h"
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
        TForm1 program;
        program.FormShow();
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
// whole, each ending in its end-of-file mark; saving the diner again (as new when the register lacks it,
// over the diner when it holds it) leaves what one save that nobody stopped leaves.
TEST_F(InterruptedCardTest, ANewDinersSaveStoppedAnywhereLeavesWholeTablesAndSavingAgainCompletesIt) {
  tables.NewDiner(Diner("Stays", "1", "KEEP0001"), 2);
  MealKindPages pages{};
  pages[0].sazba.fill(Money::FromHellers(2550));
  pages[1].zrusen[2] = true;
  pages[1].neprit[0] = true;
  auto save = [&](int tag) {
    if (!tables.dbfZa.Active()) tables.dbfZa.Open();
    DinerCard card(tables.database, tables.dbfZa, 2, 2008, 2009);
    card.Load(tag);
    if (tag == 0) test::CardTables::Fill(card, Diner("New", "2", "NEW00001"));
    card.SaveLocal(pages);
    card.Close();
  };
  auto tablesOf = [&] {
    Files all = FolderBytes(Data()), kept;
    for (const char* name : {"ZACI.dbf", "JIDLO.dbf", "NEPRIT.dbf"}) kept[name] = all[name];
    return kept;
  };
  const fs::path pristine = folder.folder / "before";
  fs::copy(Data(), pristine, fs::copy_options::recursive);
  save(0);
  const Files clean = tablesOf();
  fs::remove_all(Data());
  fs::copy(pristine, Data(), fs::copy_options::recursive);

  const int kills = KillAtEveryChange([&] { save(0); }, [&] {
    for (const auto& [name, bytes] : tablesOf()) EXPECT_EQ(bytes.back(), '\x1A') << name << " ends in its mark";
    const std::vector<Row> saved = tables.Rows(CanteenTable::Zaci, {"ID", "JMENO"});
    save(saved.size() == 2 ? std::stoi(saved[1].at("ID")) : 0);
    ExpectSameFiles(tablesOf(), clean);
  });
  EXPECT_GT(kills, 10);
}

}  // namespace
}  // namespace jidelna

// What the search dialog's list is made of, without a window: the Czech order of the pick list and the
// narrowing and prefix search over the values.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <string>
#include <vector>

#include "app/search/search_values.h"
#include "dbf/czech_collation.h"
#include "platform/codec.h"
#include "platform/sql_memtable.h"

namespace jidelna {
namespace {

std::string U(const char* utf8) { return Utf8ToCp1250(utf8); }

TEST(CzechOrder, LettersFollowTheCzechAlphabet) {
  // Each pair in ascending order.
  const std::vector<std::pair<const char*, const char*>> ordered = {
      {"Cibulka", "Čapek"},     {"Čapek", "Dvořák"},   {"Hrubý", "Chalupa"},   {"Chalupa", "Ivan"},
      {"Rybář", "Řehoř"},       {"Řehoř", "Sova"},     {"Sova", "Šťastná"},    {"Šťastná", "Tichý"},
      {"Zeman", "Žák"},         {"Novák", "Nováková"}, {"Novák Jan", "Novák\\"}, {"Nova", "Nová"},
      {"nová", "Nová"},         {"Dana", "Dána"},      {"Ďuriš", "Dušan"},     {"Ďuriš", "Dvořák"},
      {"Nováková Jana", "Novotná Eva"}, {"1A", "1B"},  {"9B", "UC"},           {"O'Neill", "Ondra"},
  };
  for (auto [a, b] : ordered) {
    EXPECT_LT(CompareCzech(U(a), U(b)), 0) << a << " < " << b;
    EXPECT_GT(CompareCzech(U(b), U(a)), 0) << b << " > " << a;
  }
  EXPECT_EQ(CompareCzech(U("Šťastná"), U("Šťastná   ")), 0);
}

TEST(CzechOrder, SqliteSortsByTheRegisteredCollation) {
  SqlMemTable table;
  table.Create({{"JMENO", ftString}});
  for (const char* name : {"Žák", "Chalupa", "Čapek", "Hrubý", "Cibulka", "Šťastná", "Sova"})
    table.Insert({Variant(U(name))});
  RegisterCzechCollation(table.Database());
  SqlMemQuery query(table);
  query.SQL = "select jmeno from pom order by jmeno collate czech";
  query.Open();
  std::vector<std::string> names;
  for (query.First(); !query.Eof(); query.Next()) names.push_back(Cp1250ToUtf8(query.AsString("jmeno")));
  EXPECT_EQ(names, (std::vector<std::string>{"Cibulka", "Čapek", "Hrubý", "Chalupa", "Sova", "Šťastná", "Žák"}));
}

class SearchValuesTest : public testing::Test {
 protected:
  void SetUp() override {
    // As the pick list lists them: by class, so not in the order of their own text.
    for (const char* text : {"Zeman Petr # 1A", "Adam Jan # 1B", "Nový Tomáš # 2A", "NOVÁKOVÁ EVA # 2A",
                             "Bártová Šárka # 2B", "O'Neill Patrick # 3A", "Novák\\ # 3B"})
      values.Add(U(text), 100 + values.Count());
  }
  std::vector<std::string> Texts(const std::vector<int>& indices) {
    std::vector<std::string> texts;
    for (int i : indices) texts.push_back(Cp1250ToUtf8(values.Text(i)));
    return texts;
  }
  SearchValues values;
};

TEST_F(SearchValuesTest, PartSearchKeepsTheValuesContainingTheTextInAnyCase) {
  struct Case {
    const char* typed;
    std::vector<std::string> kept;
  };
  const std::vector<Case> cases = {
      {"nov", {"Nový Tomáš # 2A", "NOVÁKOVÁ EVA # 2A", "Novák\\ # 3B"}},
      {"ová", {"NOVÁKOVÁ EVA # 2A", "Bártová Šárka # 2B", "Novák\\ # 3B"}},
      {"ŠÁR", {"Bártová Šárka # 2B"}},
      {"novak", {}},  // letters with diacritics match only themselves
      {"'nei", {"O'Neill Patrick # 3A"}},
      {"k\\", {"Novák\\ # 3B"}},
      {"# 2a", {"Nový Tomáš # 2A", "NOVÁKOVÁ EVA # 2A"}},
  };
  for (const Case& c : cases) EXPECT_EQ(Texts(values.Containing(U(c.typed))), c.kept) << c.typed;
  EXPECT_EQ(values.Containing("").size(), 7u);
  EXPECT_EQ(values.Bookmark(values.Containing(U("o'n")).at(0)), 105);
}

TEST(SearchPrefix, BisectionGivesTheLowerBoundAlsoWhenNothingStartsSo) {
  SearchValues sorted;
  for (const char* text : {"Adam Jan # 1B", "Bártová Šárka # 2B", "Čapek Petr # 1A", "Nováková Eva # 2A",
                           "Nový Tomáš # 2A", "Zeman Petr # 1A", "Žák Ivo # 3B"})
    sorted.Add(U(text), 0);
  struct Case {
    const char* typed;
    int position;
  };
  const Case cases[] = {
      {"nov", 3},   {"NOVÝ", 4}, {"čap", 2}, {"ž", 6},
      {"d", 3},     // nothing starts with it: the first value after it
      {"zz", 6},    // "Ž" comes after "Z"
      {"žz", -1},   // every value comes before it
      {"", -1},
  };
  for (const Case& c : cases) EXPECT_EQ(sorted.FindPrefix(sorted.All(), U(c.typed)), c.position) << c.typed;
  EXPECT_EQ(sorted.FindPrefix({0, 2, 4, 6}, U("nov")), 2);  // a position in the list as shown
}

TEST_F(SearchValuesTest, BisectionOverAListInClassOrderEndsWhereItEnds) {
  // The pick list is in class order, not in the order of its text: the bisection probes "NOVÁKOVÁ" first.
  const std::vector<int> all = values.All();
  EXPECT_EQ(values.FindPrefix(all, U("no")), 2);
  EXPECT_EQ(values.FindPrefix(all, U("b")), 2);     // no value starts so
  EXPECT_EQ(values.FindPrefix(all, U("ZEM")), -1);  // "Zeman" stands first, where it does not look
}

}  // namespace
}  // namespace jidelna

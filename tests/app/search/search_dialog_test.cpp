// The diner picker and the search dialog on a sample school, played from the keyboard and the mouse on
// Qt's offscreen platform with the scripted message service.
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <functional>

#include "app/search/diner_picker.h"
#include "app/search/search.h"
#include "app/search/search_values.h"
#include "app/settings/tables.h"
#include "dbf/czech_collation.h"
#include "dbf/dataset/dataset_dbf.h"
#include "platform/codec.h"
#include "platform/codec_qt.h"
#include "platform/qt/scripted_messages.h"
#include "platform/sql_memtable.h"
#include "tools/lib/installation.h"
#include "tools/lib/sample_school.h"

namespace jidelna {
namespace {

namespace fs = std::filesystem;

std::string U(const char* utf8) { return Utf8ToCp1250(utf8); }

void Key(QWidget* widget, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier, const QString& text = {}) {
  QKeyEvent press(QEvent::KeyPress, key, modifiers, text);
  QApplication::sendEvent(widget, &press);
  QKeyEvent release(QEvent::KeyRelease, key, modifiers, text);
  QApplication::sendEvent(widget, &release);
}

void Type(QWidget* widget, const char* utf8) {
  for (QChar c : QString::fromUtf8(utf8)) Key(widget, Qt::Key_unknown, Qt::NoModifier, QString(c));
}

// Special names beside the sample school's; "O" stands first to catch a look-up that cuts a name at its
// apostrophe.
struct Named {
  int id;
  const char* name;
  const char* trida;
};
const Named kSpecial[] = {{904, "O", "1A"},
                          {901, "O'Neill Patrick", "3A"},
                          {902, "Šťastná Zdeňka", "9B"},
                          {903, "Novák\\", "UC"}};

class DinerSearchTest : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    folder = new fs::path(fs::temp_directory_path() / ("search_" + std::to_string(::getpid())));
    fs::remove_all(*folder);
    fs::create_directories(*folder);
    dataDir = new fs::path(MakeDataDirectory(*folder, 2008));
    FillSampleSchool(*dataDir, {.diners = 200});
    TDsDatabase db;
    db.SetDatabaseName(dataDir->string());
    TDsDbfTable zaci;
    zaci.SetDatabase(&db);
    zaci.SetTableName("ZACI.DBF");
    zaci.Open();
    for (const Named& n : kSpecial) {
      zaci.Append();
      zaci.FieldByName("ID").SetAsInteger(n.id);
      zaci.FieldByName("JMENO").SetAsString(U(n.name));
      zaci.FieldByName("TRIDA").SetAsString(n.trida);
      zaci.Post();
    }
  }
  static void TearDownTestSuite() {
    fs::remove_all(*folder);
    delete folder;
    delete dataDir;
  }

  void SetUp() override {
    db.SetDatabaseName(dataDir->string());
    diners.SetDatabase(&db);
    diners.SetTableName("ZACI.DBF");
  }

  // The main window's picker; `user` plays the dialog.
  int Pick(std::function<void(TSearchForm2&)> user) {
    messages.OnModal([user](QDialog& window) { user(*qobject_cast<TSearchForm2*>(&window)); });
    return PickDiner(diners, table, query, DinerSearchDialog(nullptr));
  }
  // A search component over the diner table itself, as a window with a table of its own has it.
  bool SearchTable(TSearchKind kind, const std::string& field, std::function<void(TSearchForm2&)> user) {
    messages.OnModal([user](QDialog& window) { user(*qobject_cast<TSearchForm2*>(&window)); });
    TRaDBSearch search;
    search.SetDataSet(&diners);
    search.SearchKind = kind;
    return search.Execute(field);
  }

  static std::vector<std::string> ListOf(const TSearchForm2& form) {
    std::vector<std::string> list;
    for (int row = 0; row < form.ListCount(); ++row) list.push_back(Cp1250ToUtf8(form.ListText(row)));
    return list;
  }
  // The query's row as the dialog left it.
  std::string CurrentText() const { return Cp1250ToUtf8(query.AsString("tjm")); }

  static fs::path* folder;
  static fs::path* dataDir;
  ScriptedMessages messages;
  TDsDatabase db;
  TDsDbfTable diners;
  SqlMemTable table;
  SqlMemQuery query{table};
};

// A row of the diner pick list: the name and the class padded to the widths of JMENO (30) and TRIDA (3).
std::string Tjm(const std::string& name, const std::string& trida) {
  std::string n = Utf8ToCp1250(name), t = Utf8ToCp1250(trida);
  n.resize(30, ' ');
  t.resize(3, ' ');
  return Cp1250ToUtf8(n + " # " + t);
}

fs::path* DinerSearchTest::folder = nullptr;
fs::path* DinerSearchTest::dataDir = nullptr;

TEST_F(DinerSearchTest, PickListShowsEveryDinerByClassThenCzechName) {
  std::vector<std::string> list;
  Pick([&](TSearchForm2& form) {
    EXPECT_TRUE(form.PartSearch());
    EXPECT_EQ(Cp1250ToUtf8(form.CurrentField()->name), "tjm");
    list = ListOf(form);
    form.btcancel->click();
  });
  ASSERT_EQ(list.size(), 204u);
  // Name and class padded to their fields' widths, as in the per-diner grid's pick list.
  EXPECT_NE(std::find(list.begin(), list.end(), Tjm("O", "1A")), list.end());
  EXPECT_NE(std::find(list.begin(), list.end(), Tjm("O'Neill Patrick", "3A")), list.end());
  for (size_t i = 1; i < list.size(); ++i) {
    const std::string a = U(list[i - 1].c_str()), b = U(list[i].c_str());
    const std::string classA = a.substr(a.rfind(" # ") + 3), classB = b.substr(b.rfind(" # ") + 3);
    ASSERT_LE(CompareCzech(classA, classB), 0) << list[i - 1] << " / " << list[i];
    if (classA == classB) {
      ASSERT_LE(CompareCzech(a, b), 0) << list[i - 1] << " / " << list[i];
    }
    ASSERT_EQ(b.find(" # "), 30u) << "the # out of its column in " << list[i];
  }
  EXPECT_FALSE(diners.Active());
}

TEST_F(DinerSearchTest, PartSearchNarrowsToNamesContainingTheTextAndTakesTheFirst) {
  for (const char* typed : {"nov", "NOV", "Nová", "ová", "ŠŤ"}) {
    SCOPED_TRACE(typed);
    std::vector<std::string> all, narrowed, expected;
    std::string current;
    int expectedId = -1;
    const int id = Pick([&](TSearchForm2& form) {
      all = ListOf(form);
      Type(form.edtemplate, typed);
      narrowed = ListOf(form);
      EXPECT_EQ(form.SelectedRow(), 0);
      EXPECT_TRUE(form.btok->isDefault());
      current = CurrentText();
      expectedId = static_cast<int>(query.AsInteger("id"));
      form.btok->click();
    });
    for (const std::string& text : all)
      if (QString::fromStdString(text).toUpper().contains(QString::fromUtf8(typed).toUpper()))
        expected.push_back(text);
    ASSERT_FALSE(expected.empty());
    EXPECT_EQ(narrowed, expected);
    EXPECT_EQ(current, narrowed.front());
    EXPECT_EQ(id, expectedId);
    EXPECT_GT(id, 0);
  }
}

TEST_F(DinerSearchTest, TextThatNoNameContainsEmptiesTheListAndPicksNobody) {
  // Letters with diacritics match only themselves: "novak" is not in "Novák".
  const int id = Pick([&](TSearchForm2& form) {
    Type(form.edtemplate, "novak");
    EXPECT_EQ(form.ListCount(), 0);
    EXPECT_FALSE(form.btok->isDefault());
    form.btok->click();
  });
  EXPECT_EQ(id, 0);
  EXPECT_TRUE(messages.Shown().empty());
}

TEST_F(DinerSearchTest, EmptyDinerTableGivesZeroWithoutAnError) {
  const fs::path empty = *folder / "empty";
  fs::create_directories(empty);
  TDsDatabase emptyDb;
  emptyDb.SetDatabaseName(empty.string());
  CreateCanteenTable(emptyDb, CanteenTable::Zaci);
  diners.SetDatabase(&emptyDb);
  const int id = Pick([](TSearchForm2& form) {
    EXPECT_EQ(form.ListCount(), 0);
    EXPECT_FALSE(form.btok->isDefault());
    Type(form.edtemplate, "x");  // any key passes while nothing is listed
    EXPECT_EQ(form.edtemplate->text(), "x");
    form.btok->click();
  });
  EXPECT_EQ(id, 0);
  EXPECT_TRUE(messages.Shown().empty());
}

TEST_F(DinerSearchTest, CancellingGivesZeroAndPutsTheDataBack) {
  const std::vector<std::pair<const char*, std::function<void(TSearchForm2&)>>> ways = {
      {"storno", [](TSearchForm2& form) { form.btcancel->click(); }},
      {"Esc", [](TSearchForm2& form) { Key(form.edtemplate, Qt::Key_Escape); }},
      {"frame", [](TSearchForm2& form) { form.close(); }},
  };
  for (const auto& [name, cancel] : ways) {
    SCOPED_TRACE(name);
    int movedTo = -1, afterwards = -1;
    bool open = true;
    const int id = Pick([&](TSearchForm2& form) {
      for (int i = 0; i < 3; ++i) Key(form.edtemplate, Qt::Key_Down);
      movedTo = query.RecNo();
      cancel(form);
      open = form.isVisible();
      afterwards = query.RecNo();
    });
    EXPECT_EQ(id, 0);
    EXPECT_EQ(movedTo, 3);
    EXPECT_FALSE(open);
    EXPECT_EQ(afterwards, 0);
  }

  // Over a table: back on the record it stood on before the dialog.
  diners.Open();
  ASSERT_TRUE(diners.Locate("id", Variant(int64_t{150})));
  const bool picked = SearchTable(skContext, "JMENO", [&](TSearchForm2& form) {
    Key(form.edtemplate, Qt::Key_Down);
    EXPECT_NE(diners.FieldByName("ID").AsInteger(), 150);
    Key(form.edtemplate, Qt::Key_Escape);
  });
  EXPECT_FALSE(picked);
  EXPECT_EQ(diners.FieldByName("ID").AsInteger(), 150);
  diners.Close();
}

TEST_F(DinerSearchTest, KeyboardMovesThroughTheListAndEnterConfirms) {
  std::vector<std::string> rows;
  int secondId = -1;
  const int id = Pick([&](TSearchForm2& form) {
    Type(form.edtemplate, "nov");
    rows = ListOf(form);
    ASSERT_GT(rows.size(), 2u);
    Key(form.edtemplate, Qt::Key_Down);
    EXPECT_EQ(form.SelectedRow(), 1);
    EXPECT_EQ(CurrentText(), rows[1]);
    Key(form.edtemplate, Qt::Key_PageDown, Qt::ControlModifier);
    EXPECT_EQ(form.SelectedRow(), form.ListCount() - 1);
    EXPECT_EQ(CurrentText(), rows.back());
    Key(form.edtemplate, Qt::Key_PageUp, Qt::ControlModifier);
    EXPECT_EQ(form.SelectedRow(), 0);
    Key(form.edtemplate, Qt::Key_Up);
    EXPECT_EQ(form.SelectedRow(), 0);
    Key(form.edtemplate, Qt::Key_Down);
    EXPECT_EQ(form.edtemplate->text(), "nov");  // part search keeps the typed text
    secondId = static_cast<int>(query.AsInteger("id"));
    Key(form.edtemplate, Qt::Key_Return);
    EXPECT_FALSE(form.isVisible());
  });
  EXPECT_EQ(id, secondId);
}

TEST_F(DinerSearchTest, WithoutPartSearchTypingSelectsTheBisectionsLowerBound) {
  const int id = Pick([&](TSearchForm2& form) {
    form.ckContext->click();
    EXPECT_FALSE(form.PartSearch());
    EXPECT_EQ(form.ListCount(), 204);
    // The list in its present order, class by class, as the bisection sees it.
    SearchValues shown;
    for (int row = 0; row < form.ListCount(); ++row) shown.Add(form.ListText(row), row);
    auto startsWith = [&](int row, const char* utf8) {
      return QString::fromStdString(Cp1250ToUtf8(form.ListText(row))).startsWith(QString::fromUtf8(utf8), Qt::CaseInsensitive);
    };
    // "Novák\" stands last, in class UC; no name of the list starts with "Novák\x".
    for (const char* typed : {"nov", "novák\\", "novák\\x"}) {
      SCOPED_TRACE(typed);
      form.edtemplate->selectAll();
      Type(form.edtemplate, typed);
      const int expected = shown.FindPrefix(shown.All(), U(typed));
      ASSERT_GE(expected, 0);
      EXPECT_EQ(form.SelectedRow(), expected);
    }
    int startingSo = 0;
    for (int row = 0; row < form.ListCount(); ++row) startingSo += startsWith(row, "novák\\x") ? 1 : 0;
    EXPECT_EQ(startingSo, 0);
    // Not the whole text of the item: Enter does not take it.
    EXPECT_FALSE(form.btok->isDefault());

    // An arrow key puts the item's text into the edit, and then Enter takes it.
    const int row = form.SelectedRow();
    Key(form.edtemplate, Qt::Key_Up);
    EXPECT_EQ(FromQString(form.edtemplate->text()), form.ListText(row - 1));
    EXPECT_TRUE(form.btok->isDefault());
    Key(form.edtemplate, Qt::Key_Return);
  });
  EXPECT_GT(id, 0);
}

TEST_F(DinerSearchTest, SimpleModeSaysRecordNotFoundAndStaysOpen) {
  diners.Open();
  bool stayedOpen = false;
  const bool picked = SearchTable(skNormal, "JMENO", [&](TSearchForm2& form) {
    EXPECT_FALSE(form.ListMode());
    EXPECT_TRUE(form.btok->isDefault());
    Type(form.edtemplate, "Nikdo Takový");
    Key(form.edtemplate, Qt::Key_Return);
    stayedOpen = form.isVisible();
    form.edtemplate->clear();
    Type(form.edtemplate, "ŠŤASTNÁ zdeňka");  // found in any case
    Key(form.edtemplate, Qt::Key_Return);
  });
  EXPECT_TRUE(stayedOpen);
  ASSERT_EQ(messages.Shown().size(), 1u);
  EXPECT_EQ(messages.Shown()[0].text, "Record not found");
  EXPECT_EQ(messages.Shown()[0].buttons, std::vector<std::string>{"OK"});
  EXPECT_EQ(messages.Shown()[0].icon, MessageIcon::Stop);
  EXPECT_TRUE(picked);
  EXPECT_EQ(diners.FieldByName("ID").AsInteger(), 902);
  diners.Close();
}

TEST_F(DinerSearchTest, NumberFieldRefusesLetters) {
  // Over the table (an N field) and over the pick list (a column of numbers).
  diners.Open();
  const bool picked = SearchTable(skNormal, "ID", [&](TSearchForm2& form) {
    Type(form.edtemplate, "x1y2");
    EXPECT_EQ(form.edtemplate->text(), "12");
    Key(form.edtemplate, Qt::Key_Return);
  });
  EXPECT_TRUE(picked);
  EXPECT_EQ(diners.FieldByName("ID").AsInteger(), 12);
  diners.Close();

  const int id = Pick([](TSearchForm2& form) {
    form.ckExtendedSearch->click();
    form.cbFields->setCurrentIndex(form.cbFields->findText("id", Qt::MatchFixedString));
    Type(form.edtemplate, "9a0b3");
    EXPECT_EQ(form.edtemplate->text(), "903");
    form.btok->click();
  });
  EXPECT_EQ(id, 903);
}

TEST_F(DinerSearchTest, CalculatedFieldIsSearchedInListModeAndDoubleClickConfirms) {
  diners.AddCalculatedField("TJM", ftString, 40);
  diners.OnCalcFields = [](TDataSet& d) {
    d.FieldByName("TJM").SetAsString(d.FieldByName("JMENO").AsString() + " # " + d.FieldByName("TRIDA").AsString());
  };
  diners.Open();
  messages.OnModal([](QDialog& window) {
    auto& form = *qobject_cast<TSearchForm2*>(&window);
    // Only the named fields the table has, in their order; a calculated field cannot be looked up directly.
    ASSERT_EQ(form.cbFields->count(), 2);
    EXPECT_EQ(form.cbFields->itemText(0), "TJM");
    EXPECT_TRUE(form.ListMode());
    EXPECT_FALSE(form.ckExtendedSearch->isEnabled());
    form.cbFields->setCurrentIndex(1);
    EXPECT_TRUE(form.ckExtendedSearch->isEnabled());
    form.cbFields->setCurrentIndex(0);
    // The list is in the table's order: the row is found by looking, and double-clicked.
    const std::vector<std::string> list = ListOf(form);
    const auto found = std::find(list.begin(), list.end(), "Šťastná Zdeňka # 9B");
    ASSERT_NE(found, list.end());
    const QModelIndex row = form.lbfindvalues->model()->index(static_cast<int>(found - list.begin()), 0);
    form.lbfindvalues->setCurrentIndex(row);
    emit form.lbfindvalues->doubleClicked(row);
  });
  TRaDBSearch search;
  search.SetDataSet(&diners);
  search.SearchKind = skNormal;
  search.Fields = {"TJM", "NEEXISTUJE", "JMENO"};
  EXPECT_TRUE(search.Execute("TJM"));
  EXPECT_EQ(diners.FieldByName("ID").AsInteger(), 902);
  diners.Close();
}

TEST_F(DinerSearchTest, ComponentForgetsADataSetThatIsGone) {
  TRaDBSearch search;
  {
    TDsDbfTable gone;
    search.SetDataSet(&gone);
    EXPECT_TRUE(search.HasDataSet());
  }
  EXPECT_FALSE(search.HasDataSet());
  EXPECT_FALSE(search.Execute("JMENO"));
  EXPECT_TRUE(messages.ModalWindows().empty());
}

class SpecialNameTest : public DinerSearchTest, public testing::WithParamInterface<Named> {};

TEST_P(SpecialNameTest, IsFoundInEveryMode) {
  const Named n = GetParam();
  // Simple mode over the table: the text is a value, whatever characters it holds.
  diners.Open();
  const bool picked = SearchTable(skNormal, "JMENO", [&](TSearchForm2& form) {
    Type(form.edtemplate, n.name);
    form.btok->click();
  });
  EXPECT_TRUE(picked);
  EXPECT_EQ(diners.FieldByName("ID").AsInteger(), n.id);
  diners.Close();

  // Simple mode over the pick list's name column.
  EXPECT_EQ(Pick([&](TSearchForm2& form) {
              form.ckExtendedSearch->click();
              form.cbFields->setCurrentIndex(form.cbFields->findText("jmeno", Qt::MatchFixedString));
              Type(form.edtemplate, n.name);
              Key(form.edtemplate, Qt::Key_Return);
            }),
            n.id);

  // Part search in the picker.
  EXPECT_EQ(Pick([&](TSearchForm2& form) {
              Type(form.edtemplate, n.name);
              EXPECT_EQ(ListOf(form).front(), Tjm(n.name, n.trida));
              Key(form.edtemplate, Qt::Key_Return);
            }),
            n.id);
  EXPECT_TRUE(messages.Shown().empty());
}

void PrintTo(const Named& n, std::ostream* out) {
  *out << n.id << " " << n.name << " " << n.trida;
}

// What is special about each of the names below.
std::string SpecialNameCase(const testing::TestParamInfo<Named>& info) {
  const char* special[] = {"Apostrophe", "Diacritics", "Backslash"};
  return special[info.index];
}

INSTANTIATE_TEST_SUITE_P(Names, SpecialNameTest, testing::Values(kSpecial[1], kSpecial[2], kSpecial[3]),
                         SpecialNameCase);

}  // namespace
}  // namespace jidelna

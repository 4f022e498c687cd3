// An installation folder as the working directory with the school year 2008-2009, the diner table open as
// the main window keeps it for the card, classes 1A (group A) and 2B (group B), and helpers that make
// diners through the card and read the tables back.
#pragma once
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "app/diners/diner_card.h"
#include "app/settings/tables.h"
#include "dbf/dataset/dataset_dbf.h"
#include "platform/codec.h"
#include "tools/lib/installation.h"

namespace jidelna::test {

inline std::string U(const char* utf8) { return Utf8ToCp1250(utf8); }

// Makes a folder the working directory for a test's life.
class CardFolder {
 public:
  CardFolder() : previous(std::filesystem::current_path()) {
    folder = std::filesystem::temp_directory_path() /
             ("diner_card_" + std::to_string(::getpid()) + "_" +
              testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(folder);
    MakeInstallation(folder);
    std::filesystem::current_path(folder);
  }
  ~CardFolder() {
    std::filesystem::current_path(previous);
    std::filesystem::remove_all(folder);
  }
  std::filesystem::path previous;
  std::filesystem::path folder;
};

class CardTables {
 public:
  using Row = std::map<std::string, std::string>;

  CardTables() {
    database.SetDatabaseName("data20082009\\");
    Configure(dbfZa, CanteenTable::Zaci);
    dbfZa.SetName("DbfZa");
    TDsDbfTable ceny;
    Configure(ceny, CanteenTable::Ceny);
    ceny.Open();
    AddClass(ceny, "1A", "A", {"25.50", "12.00", "3.00", "4.00", "5.00"});
    AddClass(ceny, "2B", "B", {"30.00", "14.50", "3.00", "4.00", "5.00"});
    dbfZa.Open();
  }

  void Configure(TDsDbfTable& table, CanteenTable which) {
    table.SetDatabase(&database);
    table.SetTableName(TableFileName(which));
  }

  static void AddClass(TDsDbfTable& ceny, const std::string& trida, const std::string& skupina,
                       const std::vector<std::string>& sazby) {
    ceny.Append();
    ceny.FieldByName("TRIDA").SetAsString(trida);
    ceny.FieldByName("SKUPINA").SetAsString(skupina);
    ceny.FieldByName("DPH").SetAsInteger(10);
    for (int k = 1; k <= 5; ++k)
      ceny.FieldByName(k == 1 ? "SAZBA" : "SAZBA" + std::to_string(k)).SetAsString(sazby[k - 1]);
    for (int c = 1; c <= 7; ++c) ceny.FieldByName("CENA" + std::to_string(c)).SetAsString(std::to_string(c) + ".50");
    ceny.Post();
  }

  // Writes the scratch record's fields (texts cp1250).
  static void Fill(DinerCard& card, const Row& values) {
    if (card.Dbf2.State() == dsBrowse) card.Dbf2.Edit();
    for (const auto& [field, value] : values) card.Dbf2.FieldByName(field).SetAsString(value);
  }

  // A new diner saved locally (no terminals, no web); returns the ID.
  int NewDiner(const Row& values, int pocetJidel = 2, MealKindPages pages = {}) {
    DinerCard card(database, dbfZa, pocetJidel, 2008, 2009);
    card.Load(0);
    Fill(card, values);
    const int id = card.SaveLocal(pages).id;
    card.Close();
    return id;
  }

  // The rows of a table in stored order, with the named fields as text.
  std::vector<Row> Rows(CanteenTable which, const std::vector<std::string>& fields, int id = 0) {
    TDsDbfTable t;
    Configure(t, which);
    t.Open();
    std::vector<Row> rows;
    for (t.First(); !t.Eof(); t.Next()) {
      if (id != 0 && t.FieldByName("ID").AsInteger() != id) continue;
      Row row;
      for (const std::string& f : fields) row[f] = t.FieldByName(f).AsString();
      rows.push_back(row);
    }
    return rows;
  }
  int RecordCount(CanteenTable which) {
    TDsDbfTable t;
    Configure(t, which);
    t.Open();
    return t.RecordCount();
  }

  TDsDatabase database;
  TDsDbfTable dbfZa;  // ZACI.DBF, shared and open, as the main window hands it to the card
};

}  // namespace jidelna::test

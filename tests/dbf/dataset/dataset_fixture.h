#pragma once
// A data directory with one connection, and a diner-like table built through the components.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "dbf/dataset/dataset_dbf.h"
#include "tests/dbf/fixtures/dbf_fixtures.h"

namespace jidelna::test {

class DatasetTest : public ::testing::Test {
 protected:
  DatasetTest() {
    db.SetName("DsDatabase1");
    db.SetDatabaseName(dir.Path());
  }

  std::unique_ptr<TDsDbfTable> Table(const std::string& tableName, const std::string& name = "DbfZa") {
    auto t = std::make_unique<TDsDbfTable>();
    t->SetName(name);
    t->SetDatabase(&db);
    t->SetTableName(tableName);
    return t;
  }

  // ID N5.0, JMENO C30, TRIDA C3, SAZBA N8.2; row i has ID i, JMENO "Jmeno i", TRIDA "1A", SAZBA i + 0.5.
  void CreateZaci(const std::string& tableName, int rows) {
    auto t = Table(tableName, "");
    t->FieldDefs().AddNumeric("ID", 5, 0);
    t->FieldDefs().Add("JMENO", ftString, 30);
    t->FieldDefs().Add("TRIDA", ftString, 3);
    t->FieldDefs().AddNumeric("SAZBA", 8, 2);
    t->CreateTable();
    t->Open();
    for (int i = 1; i <= rows; ++i) {
      t->AppendRecord({Variant(i), Variant("Jmeno " + std::to_string(i)), Variant("1A"), Variant(i + 0.5)});
    }
    t->Close();
  }

  // IDs of the visible records, first to last.
  static std::vector<int> Ids(TDsDbfTable& t) {
    std::vector<int> ids;
    for (t.First(); !t.Eof(); t.Next()) ids.push_back(t.FieldByName("ID").AsInteger());
    return ids;
  }

  TempDir dir;
  TDsDatabase db;
};

// The message of the database error `f` raises; "" when it raises none.
template <typename F>
std::string ErrorOf(F&& f) {
  try {
    f();
  } catch (const Exception& e) {
    return e.what();
  }
  return "";
}

}  // namespace jidelna::test

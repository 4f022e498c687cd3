// An installation folder as the working directory, with the school year 2008-2009's data directory, a
// connection on it and the main window's in-memory table and query, for the master-data windows.
#pragma once
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "app/settings/tables.h"
#include "dbf/dataset/dataset_dbf.h"
#include "platform/codec.h"
#include "platform/qt/scripted_messages.h"
#include "platform/sql_memtable.h"
#include "tools/lib/installation.h"

namespace jidelna {

inline std::string U(const char* utf8) { return Utf8ToCp1250(utf8); }

class MasterDataTest : public testing::Test {
 protected:
  void SetUp() override {
    previous = std::filesystem::current_path();
    folder = std::filesystem::temp_directory_path() /
             ("masterdata_" + std::to_string(::getpid()) + "_" +
              testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(folder);
    MakeInstallation(folder);
    std::filesystem::current_path(folder);
    database.SetDatabaseName("data20082009\\");
  }
  void TearDown() override {
    std::filesystem::current_path(previous);
    std::filesystem::remove_all(folder);
  }

  // A table of the data directory, configured and closed.
  void Configure(TDsDbfTable& table, CanteenTable which) {
    table.SetDatabase(&database);
    table.SetTableName(TableFileName(which));
  }
  // The values of one field over the table's rows in stored order.
  std::vector<std::string> Column(CanteenTable which, const std::string& field) {
    TDsDbfTable t;
    Configure(t, which);
    t.Open();
    std::vector<std::string> values;
    for (t.First(); !t.Eof(); t.Next()) values.push_back(t.FieldByName(field).AsString());
    return values;
  }
  void AddClasses(const std::vector<std::string>& classes) {
    TDsDbfTable t;
    Configure(t, CanteenTable::Ceny);
    t.Open();
    for (const std::string& trida : classes) {
      t.Append();
      t.FieldByName("TRIDA").SetAsString(trida);
      t.FieldByName("SAZBA").SetAsString("23.45");
      t.Post();
    }
  }
  void AddHolidays(const std::vector<std::pair<int, int>>& holidays) {
    TDsDbfTable t;
    Configure(t, CanteenTable::Svatky);
    t.Open();
    for (auto [day, month] : holidays) t.AppendRecord({int64_t{day}, int64_t{month}});
  }

  std::filesystem::path previous;
  std::filesystem::path folder;
  ScriptedMessages messages;
  TDsDatabase database;
  SqlMemTable scratch;
  SqlMemQuery query{scratch};
};

}  // namespace jidelna

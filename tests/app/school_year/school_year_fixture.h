#pragma once
// A program folder as the working directory: jidelna.ini, zaci0.dbf and the school year 2008-2009, which
// the tests fill with a sample school and use as the model of a new year.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>

#include "app/settings/tables.h"
#include "dbf/dataset/database.h"
#include "dbf/dataset/dataset_dbf.h"
#include "dbf/paths.h"
#include "platform/codec.h"
#include "tools/lib/installation.h"
#include "tools/lib/sample_school.h"

namespace jidelna::testing_school_year {

namespace fs = std::filesystem;

inline std::string U(const char* utf8) { return Utf8ToCp1250(utf8); }

class ProgramFolderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    previous_ = fs::current_path();
    folder_ = fs::temp_directory_path() / ("school_year_" + std::to_string(::getpid()) + "_" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(folder_);
    MakeInstallation(folder_);
    fs::current_path(folder_);
  }
  void TearDown() override {
    fs::current_path(previous_);
    fs::remove_all(folder_);
  }

  static constexpr const char* kModel = "data20082009";
  void FillModel(int diners, int mealKinds) {
    SampleSchoolOptions options;
    options.diners = diners;
    options.mealKinds = mealKinds;
    options.firstYear = 2008;
    FillSampleSchool(kModel, options);
  }

  // Runs `visit` on every record of a table of a data directory, opened read-only.
  static void ForEachRow(const std::string& directory, CanteenTable table,
                         const std::function<void(TDsDbfTable&)>& visit) {
    TDsDatabase db;
    db.SetDatabaseName(directory);
    TDsDbfTable t;
    t.SetDatabase(&db);
    t.SetTableName(TableFileName(table));
    t.SetReadOnly(true);
    t.Open();
    for (t.First(); !t.Eof(); t.Next()) visit(t);
  }
  static int CountRows(const std::string& directory, CanteenTable table) {
    int rows = 0;
    ForEachRow(directory, table, [&](TDsDbfTable&) { ++rows; });
    return rows;
  }
  // True when no folder of the new year, finished or not, is left beside the program.
  static bool NoFolderOf(const std::string& yearDigits) {
    for (const auto& entry : fs::directory_iterator("."))
      if (entry.path().filename().string().find(yearDigits) != std::string::npos) return false;
    return true;
  }

  fs::path previous_;
  fs::path folder_;
};

}  // namespace jidelna::testing_school_year

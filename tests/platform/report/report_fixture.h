#pragma once
// A working directory of its own (the program's folder, where templates lie) with a small report feed:
// four diners in two classes, amounts that a sum of doubles would not keep exact.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "dbf/dataset/database.h"
#include "dbf/dataset/dataset_dbf.h"
#include "platform/codec.h"
#include "platform/report/report.h"
#include "platform/qt/scripted_messages.h"

namespace jidelna {

class ReportTest : public testing::Test {
 protected:
  void SetUp() override {
    previous_ = std::filesystem::current_path();
    folder_ = std::filesystem::temp_directory_path() /
              ("report_" + std::to_string(::getpid()) + "_" +
               testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(folder_);
    std::filesystem::create_directories(folder_);
    std::filesystem::current_path(folder_);

    db.SetDatabaseName(folder_.string());
    feed.SetName("Dbf1");
    feed.SetDatabase(&db);
    feed.SetTableName("DISKETA.DBF");
    feed.FieldDefs().Add("TRIDA", ftString, 3);
    feed.FieldDefs().Add("JMENO", ftString, 30);
    feed.FieldDefs().AddNumeric("POCET", 4, 0);
    feed.FieldDefs().AddNumeric("KC", 10, 2);
    feed.FieldDefs().Add("DATUM", ftDate);
    feed.CreateTable();
    feed.SetExclusive(true);
    feed.Open();
    struct Row { const char* trida; const char* jmeno; int pocet; const char* kc; int day; };
    const Row rows[] = {{"1A", "Čížek Jan", 20, "1197.64", 1},
                        {"1A", "Šťastná Eva", 3, "0.10", 2},
                        {"2B", "Řezník Petr", 1, "0.20", 3},
                        {"2B", "Žák Ondřej", 19, "999999.99", 4}};
    for (const Row& r : rows) {
      feed.Append();
      feed.FieldByName("TRIDA").SetAsString(r.trida);
      feed.FieldByName("JMENO").SetAsString(Utf8ToCp1250(r.jmeno));
      feed.FieldByName("POCET").SetAsInteger(r.pocet);
      feed.FieldByName("KC").SetAsMoney(Money::Parse(r.kc));
      feed.FieldByName("DATUM").SetAsDateTime(EncodeDate(2013, 9, r.day));
      feed.Post();
    }
    feed.First();
    report.SetName("Sestava1");
    report.SetDataSet(&feed);
  }

  void TearDown() override {
    SetReportValueSource(nullptr);
    feed.Close();
    std::filesystem::current_path(previous_);
    std::filesystem::remove_all(folder_);
  }

  // Writes a template file in the program's folder; `utf8` is converted to cp1250 and gets CR LF line ends.
  static void WriteTemplate(const std::string& name, const std::string& utf8) {
    std::string text;
    for (char c : Utf8ToCp1250(utf8)) {
      if (c == '\n') text += '\r';
      text += c;
    }
    std::ofstream(name, std::ios::binary) << text;
  }

  static std::string ReadFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

  // The rendered text in UTF-8, for readable expectations.
  std::string Rendered() { return Cp1250ToUtf8(report.RenderText()); }

  const std::filesystem::path& Folder() const { return folder_; }

  ScriptedMessages messages;
  TDsDatabase db;
  TDsDbfTable feed;
  TSestava report;

 private:
  std::filesystem::path previous_;
  std::filesystem::path folder_;
};

}  // namespace jidelna

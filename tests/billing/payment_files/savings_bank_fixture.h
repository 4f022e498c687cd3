#pragma once
// The savings-bank file tests: a school year in a temporary folder that is also the working directory
// (jidelna.ini, spori.txt), a folder "out" to write the order file into, and the feed of a savings-bank run.
#include <fstream>

#include "app/settings/ini_file.h"
#include "tests/billing/billing_fixture.h"
#include "payment_file_fixture.h"

namespace jidelna::billing_test {

// One row of the feed as a savings-bank run leaves it: one diner and meal kind.
struct SavingsFeedSpec {
  int id = 0;
  Money kc;
  std::string jmeno;  // UTF-8
  std::string trida = "1A";
  std::string ucet = "1234567890";
  std::string specSymb;
  std::string vs;  // default: 12101010 + the ID's last digit
};

class SavingsBankTest : public BillingTest {
 protected:
  void SetUp() override {
    BillingTest::SetUp();
    previous_ = fs::current_path();
    fs::current_path(folder_);
    fs::create_directory("out");
  }
  void TearDown() override {
    fs::current_path(previous_);
    BillingTest::TearDown();
  }

  static std::string U(const char* utf8) { return Utf8ToCp1250(utf8); }

  void AddFeed(const SavingsFeedSpec& s) {
    TDsDbfTable t;
    t.SetDatabase(&db_);
    t.SetTableName("DISKETA.DBF");
    t.Open();
    t.Append();
    t.FieldByName("ID").SetAsInteger(s.id);
    t.FieldByName("JMENO").SetAsString(s.jmeno.empty() ? "Diner " + std::to_string(s.id) : U(s.jmeno.c_str()));
    t.FieldByName("TRIDA").SetAsString(s.trida);
    t.FieldByName("UCET").SetAsString(s.ucet);
    t.FieldByName("KOD_BANKY").SetAsString("0800");
    t.FieldByName("SPEC_SYMB").SetAsString(s.specSymb);
    t.FieldByName("TYPPLATBY").SetAsString("S");
    t.FieldByName("MESIC").SetAsInteger(10);
    t.FieldByName("ROK").SetAsString("2012");
    t.FieldByName("VS").SetAsString(s.vs.empty() ? "12101010" + std::to_string(s.id % 10) : s.vs);
    t.FieldByName("KC").SetAsMoney(s.kc);
    t.Post();
  }

  // The feed's rows as ID and KC.
  std::vector<std::pair<int, Money>> Feed() {
    TDsDbfTable t;
    t.SetDatabase(&db_);
    t.SetTableName("DISKETA.DBF");
    t.Open();
    std::vector<std::pair<int, Money>> rows;
    for (t.First(); !t.Eof(); t.Next())
      rows.emplace_back(t.FieldByName("ID").AsInteger(), t.FieldByName("KC").AsMoney());
    return rows;
  }

  static void WriteSettings(const std::string& utf8) {
    std::ofstream("jidelna.ini", std::ios::binary) << Utf8ToCp1250(utf8);
  }
  static std::string StoredFileNumber() {
    return IniFile("jidelna.ini").ReadString("TFskola", "suiNumberEdit2_Text", "(none)");
  }

  fs::path previous_;
};

}  // namespace jidelna::billing_test

#pragma once
// The private MariaDB server of the test run (tests/mariadb/server.sh): its connection values come from
// the environment, and each test works on rows of a school key of its own, so that test programs running
// side by side never meet. Without the environment the tests fail: the web tests never skip.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "app/web/web_connection.h"
#include "app/web/web_school_key.h"
#include "app/web/web_tables.h"

namespace jidelna::testing_web {

inline std::optional<WebDbSettings> TestServerSettings() {
  const char* host = std::getenv("JIDELNA_TEST_DB_HOST");
  const char* port = std::getenv("JIDELNA_TEST_DB_PORT");
  const char* name = std::getenv("JIDELNA_TEST_DB_NAME");
  const char* user = std::getenv("JIDELNA_TEST_DB_USER");
  const char* password = std::getenv("JIDELNA_TEST_DB_PASSWORD");
  if (!host || !port || !name || !user || !password) return std::nullopt;
  WebDbSettings s;
  s.host = host;
  s.port = static_cast<unsigned>(std::stoul(port));
  s.database = name;
  s.user = user;
  s.password = password;
  return s;
}

// The other school that schema.sql puts on the server; no test writes its rows.
inline constexpr const char* kOtherSchool = "87654321";

class WebServerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    auto settings = TestServerSettings();
    ASSERT_TRUE(settings) << "No test database: start tests/mariadb/server.sh start DIR and source DIR/env "
                             "(scripts/test.sh does both).";
    settings_ = *settings;
    keyText_ = "7" + std::to_string(getpid());
    key_ = SchoolKey::From(keyText_);
    ASSERT_TRUE(key_);
    admin_.SetSettings(settings_);
    RemoveOwnRows();
    admin_.Execute("INSERT INTO skola (ICO) VALUES ('" + keyText_ + "')");
  }

  void TearDown() override {
    if (key_) RemoveOwnRows();
  }

  void RemoveOwnRows() {
    for (const webdb::ServerTable* table : webdb::kServerTables) {
      admin_.Execute(std::string("DELETE FROM ") + table->name + " WHERE ICO='" + keyText_ + "'");
    }
    admin_.Execute("DROP TABLE IF EXISTS " + key_->ScratchTable());
  }

  // The first column of the first row, "" when there is none or it is null.
  std::string Scalar(const std::string& sql) {
    WebRows rows = admin_.Query(sql);
    if (rows.rows.empty() || !rows.rows[0][0]) return "";
    return *rows.rows[0][0];
  }

  // Rows of the other school, all tables: they must never change.
  std::string OtherSchoolRowCounts() {
    std::string counts;
    for (const webdb::ServerTable* table : webdb::kServerTables) {
      counts += Scalar(std::string("SELECT COUNT(*) FROM ") + table->name + " WHERE ICO='" + kOtherSchool + "'") + " ";
    }
    return counts;
  }

  WebDbSettings settings_;
  std::string keyText_;
  std::optional<SchoolKey> key_;
  WebConnection admin_;  // the tests' own connection for setting up and looking
};

}  // namespace jidelna::testing_web

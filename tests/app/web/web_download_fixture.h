#pragma once
// Changes made on the web for the download's tests, and the Internet window over a school of the terminal
// tests (school year 2026/2027, today Wednesday 27 January 2027) with the main window, timers fired by hand
// and the stand-in terminals' surroundings.
#include <QApplication>
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "app/text/datum_sql.h"
#include "app/web/tfinternet.h"
#include "app/web/web_upload.h"
#include "app/main_window/tform1.h"
#include "platform/shell.h"
#include "platform/timer.h"
#include "tests/app/terminal/fixtures/terminal_fake.h"
#include "tests/app/terminal/fixtures/terminal_school.h"
#include "tests/app/web/web_test_server.h"

namespace jidelna::test {

// A zmeny row as the web side writes it; typ nullptr is an ordinary change.
inline void AddWebChange(WebConnection& admin, const std::string& key, int id, TDateTime day, const std::string& objP,
                         const std::string& objN, const std::string& kind = "1", const std::string& skupina = "1",
                         const char* typ = nullptr, const std::string& datcas = "2013-10-09 18:30:05") {
  admin.Execute("INSERT INTO zmeny (ICO,id,datum,JIDLO,skupina,dentx,OBJ_P,OBJ_N,DATCAS,TYP) VALUES ('" + key + "'," +
                std::to_string(id) + ",'" + DatumSql(day) + "','" + kind + "','" + skupina + "'," +
                admin.Quote(WebDayText(day)) + ",'" + objP + "','" + objN + "','" + datcas + "'," +
                (typ ? "'" + std::string(typ) + "'" : "NULL") + ")");
}

class WebDownloadWindowTest : public testing_web::WebServerTest {
 protected:
  void SetUp() override {
    WebServerTest::SetUp();
    school.emplace(env.root / "data20262027", 2026);
    WriteLinesTo(env.root / "jidelna.ini",
                 {"[TFskola]", "suiEdit9_Text=" + keyText_, "[Lusena]", "cesta=" + env.terminalSetting});
    form.emplace();
    Form1 = &*form;
    form->DsDatabase1().SetDatabaseName(school->database.DatabaseName());
    form->skolniRokOd = 2026;
    form->skolniRokDo = 2027;
    connection.SetSettings(settings_);
    // Made under the manual timers, so Timer1 fires only by hand.
    window.emplace(nullptr, connection);
    window->settingsFile = (env.root / "jidelna.ini").string();
    window->errorLogFile = (env.root / "inter.err").string();
  }
  void TearDown() override {
    window.reset();
    Form1 = nullptr;
    form.reset();
    school.reset();
    QApplication::setApplicationDisplayName(QString());
    WebServerTest::TearDown();
  }

  void AddChange(int id, TDateTime day, const std::string& objP, const std::string& objN) {
    AddWebChange(admin_, keyText_, id, day, objP, objN);
  }
  std::string Unread() {
    return Scalar("SELECT COUNT(*) FROM zmeny WHERE ICO='" + keyText_ + "' AND precteno IS NULL");
  }
  // Shows the Internet window modally and acts in it.
  void InWindow(const std::function<void()>& act) {
    env.messages.OnModal([&](QDialog&) { act(); });
    Messages().ShowModal(*window);
  }
  // What Qt appends to every window title: "Automat" while the exchange runs unattended, else nothing.
  static std::string Title() { return QApplication::applicationDisplayName().toStdString(); }

  ManualTimers timers;
  TerminalSurroundings env{EncodeDateTime(2027, 1, 27, 7, 45, 3)};
  RecordedShell shell;
  std::optional<TerminalSchool> school;
  std::optional<TForm1> form;
  WebConnection connection;
  std::optional<TFinternet> window;
};

}  // namespace jidelna::test

// The button "odeslání" of the Internet window: the upload over the main window's data directory, the
// window's state afterwards, the marker found under the drive root, and a failing statement closing it.
#include <gtest/gtest.h>

#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <filesystem>
#include <fstream>
#include <optional>

#include "app/web/tfinternet.h"
#include "app/web/web_error_log.h"
#include "app/settings/tables.h"
#include "app/main_window/tform1.h"
#include "dbf/dataset/dataset_dbf.h"
#include "dbf/paths.h"
#include "platform/clock.h"
#include "platform/codec.h"
#include "platform/qt/scripted_messages.h"
#include "tests/app/terminal/fixtures/terminal_school.h"
#include "tests/app/web/web_test_server.h"

namespace jidelna {
namespace {

namespace fs = std::filesystem;

// Notes whether a button was enabled when each message came up, that is, during the run: no exchange may
// start, and "Zpět", which cannot stop the run, must not look as if it could; nor may the close box or
// Escape hide the window meanwhile.
class ButtonWatch : public ScriptedMessages {
 public:
  explicit ButtonWatch(TFinternet& window) : window_(window) {}
  int Show(const Message& message) override {
    enabledDuringRun.push_back(window_.suiButton1->isEnabled() || window_.suiButton2->isEnabled() ||
                               window_.suiButton4->isEnabled() || window_.suiButton3->isEnabled());
    if (window_.isVisible()) {
      window_.close();
      QTest::keyClick(&window_, Qt::Key_Escape);
      closedDuringRun.push_back(!window_.isVisible());
    }
    return ScriptedMessages::Show(message);
  }
  using ScriptedMessages::Show;
  std::vector<bool> enabledDuringRun;
  std::vector<bool> closedDuringRun;

 private:
  TFinternet& window_;
};

class WebUploadWindowTest : public testing_web::WebServerTest {
 protected:
  void SetUp() override {
    WebServerTest::SetUp();
    dir_ = fs::temp_directory_path() / ("jidelna-webupload-window-" + keyText_);
    fs::remove_all(dir_);
    school_.emplace(dir_ / "data", 2013);
    CreateCanteenTable(school_->database, CanteenTable::Jidelnic);
    school_->AddDiner(1, "A", "00000001");
    std::ofstream(dir_ / "jidelna.ini", std::ios::binary) << "[TFskola]\r\nsuiEdit9_Text=" << keyText_ << "\r\n";

    previousRoot_ = DriveRoot();
    SetDriveRoot(dir_);
    form_.emplace();
    Form1 = &*form_;
    form_->DsDatabase1().SetDatabaseName((dir_ / "data").string());
    form_->skolniRokOd = 2013;
    form_->skolniRokDo = 2014;
    connection_.SetSettings(settings_);
    window_.settingsFile = (dir_ / "jidelna.ini").string();
    window_.errorLogFile = (dir_ / kWebErrorLogName).string();
  }
  void TearDown() override {
    Form1 = nullptr;
    form_.reset();
    SetDriveRoot(previousRoot_);
    school_.reset();
    fs::remove_all(dir_);
    WebServerTest::TearDown();
  }

  // Shows the window, clicks "odeslání" and reports whether the window was still open afterwards.
  bool ClickUpload() {
    bool openAfter = false;
    messages_.OnModal([&](QDialog&) {
      window_.suiButton1->click();
      openAfter = window_.isVisible();
      EXPECT_TRUE(window_.suiButton1->isEnabled());
      EXPECT_TRUE(window_.suiButton3->isEnabled());
      EXPECT_FALSE(window_.Label1->isVisible());
      EXPECT_FALSE(window_.suiProgressBar1->isVisible());
      EXPECT_FALSE(window_.suiProgressBar2->isVisible());
    });
    Messages().ShowModal(window_);
    return openAfter;
  }

  fs::path dir_;
  fs::path previousRoot_;
  FixedClock clock_{EncodeDateTime(2013, 10, 10, 9, 0, 0)};
  std::optional<test::TerminalSchool> school_;
  std::optional<TForm1> form_;
  WebConnection connection_;
  TFinternet window_{nullptr, connection_};
  ButtonWatch messages_{window_};
};

TEST_F(WebUploadWindowTest, TheButtonUploadsTheMainWindowsSchool) {
  EXPECT_TRUE(ClickUpload());
  EXPECT_EQ(messages_.Texts(), (std::vector<std::string>{Utf8ToCp1250("Přenos (odeslání) bez chyby. Odesláno 1")}));
  EXPECT_EQ(messages_.enabledDuringRun, std::vector<bool>{false});
  EXPECT_EQ(messages_.closedDuringRun, std::vector<bool>{false});
  EXPECT_EQ(Scalar("SELECT COUNT(*) FROM objed WHERE ICO='" + keyText_ + "'"), "14");
  // The traces go to the working directory, beside the error log.
  EXPECT_TRUE(fs::exists(dir_ / "a.txt"));
  EXPECT_EQ(school_->GetDay(1, EncodeDate(2013, 10, 11)).jidlo, "1");
}

TEST_F(WebUploadWindowTest, TheTerminalMarkerRefusesIt) {
  fs::create_directories(dir_ / "c" / "lusena");
  std::ofstream(dir_ / "c" / "lusena" / "_kdy.slo") << "20131007\r\n07:00:00\r\n20131007\r\n";
  EXPECT_TRUE(ClickUpload());
  EXPECT_EQ(messages_.Texts(), (std::vector<std::string>{Utf8ToCp1250("Nebyl proveden příjem z terminalu")}));
  EXPECT_FALSE(fs::exists(dir_ / "a.txt"));
}

TEST_F(WebUploadWindowTest, AFailingStatementClosesTheWindow) {
  {
    TDsDbfTable j;
    j.SetDatabase(&school_->database);
    j.SetTableName("JIDLO.DBF");
    j.Open();
    ASSERT_TRUE(j.Locate(keys::kMonthOrder, {Variant(int64_t{1}), Variant(int64_t{9}), Variant("1")}));
    j.Edit();
    j.FieldByName("CASTKA").SetAsString("123456789.00");
    j.Post();
  }
  EXPECT_FALSE(ClickUpload());
  EXPECT_EQ(messages_.Texts(), (std::vector<std::string>{Utf8ToCp1250("Nastala chyba SQL. Opakujte přenos.")}));
  EXPECT_TRUE(fs::exists(dir_ / kWebErrorLogName));
  EXPECT_EQ(Scalar("SELECT COUNT(*) FROM objed WHERE ICO='" + keyText_ + "'"), "0");
}

}  // namespace
}  // namespace jidelna

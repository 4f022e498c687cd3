// The button "příjem" of the Internet window: the download over the main window's data directory, the
// marker found under the drive root, and a failing statement that closes the window.
#include <QProgressBar>
#include <QPushButton>
#include <gtest/gtest.h>

#include "platform/text_files.h"
#include "tests/app/web/web_download_fixture.h"

namespace jidelna {
namespace {

namespace fs = std::filesystem;
using test::Cp;

class WebDownloadButtonTest : public test::WebDownloadWindowTest {
 protected:
  // Clicks "příjem" in the shown window; whether the window was still open afterwards.
  bool ClickDownload() {
    bool openAfter = false;
    InWindow([&] {
      window->suiButton2->click();
      openAfter = window->isVisible();
      EXPECT_TRUE(window->suiButton2->isEnabled());
      EXPECT_FALSE(window->suiProgressBar1->isVisible());
    });
    return openAfter;
  }
};

TEST_F(WebDownloadButtonTest, DownloadsIntoTheYearsDataAndIsRefusedWhileTheTerminalsHoldTheDays) {
  school->AddDiner(1, "A", "CARD0001");
  AddChange(1, EncodeDate(2027, 2, 1), "1", "0");
  env.messages.Answer(2);  // "OK": the protocol stays closed

  EXPECT_TRUE(ClickDownload());

  EXPECT_EQ(school->GetDay(1, EncodeDate(2027, 2, 1)).den, "i");
  EXPECT_EQ(Unread(), "0");
  EXPECT_EQ(env.messages.Texts(), std::vector<std::string>{Cp("Změny zapsány.")});
  EXPECT_TRUE(shell.Opened().empty());
  EXPECT_TRUE(fs::exists(env.root / "izmeny.txt"));

  AddChange(1, EncodeDate(2027, 2, 2), "1", "0");
  test::WriteLinesTo(env.Marker(), {"20270125", "07:00:00", "20270125"});
  env.messages.Clear();
  EXPECT_TRUE(ClickDownload());
  EXPECT_EQ(env.messages.Texts(), std::vector<std::string>{Cp("Nebyl proveden příjem z terminalu")});
  EXPECT_EQ(Unread(), "1");
}

TEST_F(WebDownloadButtonTest, AFailingStatementIsLoggedAndClosesTheWindow) {
  school->AddDiner(1, "A", "CARD0001");
  AddChange(1, EncodeDate(2027, 2, 1), "1", "0");
  // A table that refers to the scratch table keeps it from being dropped.
  const std::string scratch = "tmp" + keyText_;
  admin_.Execute("CREATE TABLE " + scratch + " (k int PRIMARY KEY) ENGINE=InnoDB");
  admin_.Execute("CREATE TABLE " + scratch + "held (k int, FOREIGN KEY (k) REFERENCES " + scratch +
                 "(k)) ENGINE=InnoDB");

  const bool openAfter = ClickDownload();
  admin_.Execute("DROP TABLE " + scratch + "held");

  EXPECT_FALSE(openAfter);
  EXPECT_EQ(env.messages.Texts(), std::vector<std::string>{Cp("Nastala chyba SQL. Opakujte přenos.")});
  EXPECT_FALSE(connection.Connected());
  const auto log = LoadTextLines(env.root / "inter.err");
  ASSERT_TRUE(log && log->size() > 3);
  EXPECT_EQ(log->at(2), "radek 1");
  // Nothing applied, nothing marked read: the next download brings the change again.
  EXPECT_EQ(school->GetDay(1, EncodeDate(2027, 2, 1)).den, "");
  EXPECT_TRUE(school->Changes().empty());
  EXPECT_EQ(Unread(), "1");
}

}  // namespace
}  // namespace jidelna

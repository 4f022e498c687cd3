// The backup window as the office uses it from the menu item "Zálohování", on Qt's offscreen platform
// with the scripted message service.
#include <QFileDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "app/settings/settings.h"
#include "app/maintenance/tfzaloha.h"
#include "app/main_window/tform1.h"
#include "platform/codec.h"
#include "platform/codec_qt.h"
#include "platform/qt/scripted_messages.h"
#include "tests/app/maintenance/backup_fixture.h"

namespace jidelna {
namespace {

using namespace testing_backup;

// Converts UTF-8 test text to CP1250, the encoding in which the scripted message service's
// captions and texts are compared, so the expectations stay readable.
std::string U(const char* utf8) { return Utf8ToCp1250(utf8); }

// Adds a shown main form to the base fixture's program folder. The global Form1 points at it for
// the whole test and is cleared before the form is destroyed, so nothing can reach a dead form.
class BackupWindowTest : public BackupFolderTest {
 protected:
  void SetUp() override {
    BackupFolderTest::SetUp();
    form = std::make_unique<TForm1>();
    Form1 = form.get();
    form->show();
    // Cleared after the form is shown, so each test sees only the windows and messages that its
    // own actions bring.
    messages.Clear();
  }
  void TearDown() override {
    Form1 = nullptr;
    form.reset();
    BackupFolderTest::TearDown();
  }
  // Runs the menu item with the backup window handled by `act`.
  void OpenBackup(const std::function<void(TFzaloha&)>& act) {
    // The handler runs while the window is modal. The dynamic_cast to a reference throws
    // std::bad_cast if some other dialog opens instead, which fails the test.
    messages.OnModal([act](QDialog& window) { act(dynamic_cast<TFzaloha&>(window)); });
    form->MenuItem("Zlohovn1")->trigger();
  }
  // Reads what the window stored in the settings file. The default "-" tells a missing key apart
  // from an empty value.
  static std::string Stored(const char* key) { return OpenSettings().ReadString("TFzaloha", key, "-"); }

  ScriptedMessages messages;
  std::unique_ptr<TForm1> form;
};

TEST_F(BackupWindowTest, BackupFromTheMenuWritesTheArchiveAndRemembersTheFolder) {
  const QString folder = QString::fromStdString(target_.string());
  OpenBackup([&](TFzaloha& window) {
    EXPECT_EQ(window.DirectoryEdit1->text(), QString::fromUtf8("Vyberte cíl"));
    EXPECT_EQ(window.size(), QSize(480, 125));
    window.DirectoryEdit1->setText(folder);
    window.DirectoryEdit1->setInitialDir(QString::fromStdString(root_.string()));
    window.suiButton1->click();
    EXPECT_FALSE(window.isVisible());
  });
  // Only the backup window opened modally; no folder dialog appeared.
  EXPECT_EQ(messages.ModalWindows(), std::vector<std::string>{"TFzaloha"});
  ASSERT_EQ(messages.Shown().size(), 1u);
  EXPECT_EQ(messages.Shown()[0], (Message{U("Záloha dat"), U("Záloha dat byla úspěšně dokončena."),
                                          MessageIcon::Information, {"OK"}}));
  // The archive name comes from the fixed clock: 2013-03-05 gives va130305.zip. It must hold as
  // many entries as ExpectedSources lists, which excludes poznamka.txt and the folder stare.
  EXPECT_EQ(ReadArchive(target_ / "va130305.zip").size(), ExpectedSources().size());
  EXPECT_EQ(Stored("DirectoryEdit1_Text"), target_.string());
  EXPECT_EQ(Stored("DirectoryEdit1_InitialDir"), root_.string());

  // The next time the window starts at the folder chosen before; "Zpět" closes it without a backup.
  fs::remove(target_ / "va130305.zip");
  messages.Clear();
  OpenBackup([&](TFzaloha& window) {
    EXPECT_EQ(window.DirectoryEdit1->text(), folder);
    EXPECT_EQ(window.DirectoryEdit1->initialDir(), QString::fromStdString(root_.string()));
    window.suiButton2->click();
    EXPECT_FALSE(window.isVisible());
  });
  EXPECT_TRUE(messages.Shown().empty());
  EXPECT_TRUE(FolderNames(target_).empty());
}

TEST_F(BackupWindowTest, FolderNotChosenIsToldAndTheWindowStaysOpen) {
  OpenBackup([&](TFzaloha& window) {
    window.suiButton1->click();
    EXPECT_TRUE(window.isVisible());
    window.suiButton2->click();
  });
  ASSERT_EQ(messages.Shown().size(), 1u);
  const Message& shown = messages.Shown()[0];
  EXPECT_EQ(shown.caption, U("Záloha dat"));
  EXPECT_EQ(shown.icon, MessageIcon::Stop);
  EXPECT_EQ(shown.text, U("Vyberte složku pro zálohu."));
  // The working directory is the program folder, so this checks that the placeholder text was not
  // taken as a relative target folder.
  EXPECT_FALSE(fs::exists("Vyberte cíl"));
}

TEST_F(BackupWindowTest, FolderPickedInTheDialogBecomesTextAndStartFolder) {
  OpenBackup([&](TFzaloha& window) {
    window.DirectoryEdit1->setInitialDir(QString::fromStdString(root_.string()));
    // Handles the folder dialog that the edit's button opens inside the backup window. It must
    // start at the initial folder, and accept closes it as if the user confirmed the target.
    messages.OnModal([&](QDialog& dialog) {
      auto& files = dynamic_cast<QFileDialog&>(dialog);
      EXPECT_EQ(files.directory().absolutePath(), QString::fromStdString(root_.string()));
      files.setDirectory(QString::fromStdString(target_.string()));
      QMetaObject::invokeMethod(&files, "accept");
    });
    window.DirectoryEdit1->button->click();
    window.suiButton2->click();
  });
  // Both values are stored even though the window closed with Zpět and no backup was made.
  EXPECT_EQ(Stored("DirectoryEdit1_Text"), target_.string());
  EXPECT_EQ(Stored("DirectoryEdit1_InitialDir"), target_.string());
}

}  // namespace
}  // namespace jidelna

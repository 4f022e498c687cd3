// The windows that write or read payment files in a folder the user chooses keep that folder, their state
// and their place on the screen from one use to the next.
#include <QDialog>
#include <QPushButton>
#include <functional>
#include <memory>

#include "app/settings/ini_file.h"
#include "billing/imports/tfslozen.h"
#include "billing/imports/tfzbanky.h"
#include "billing/payment_files/tfbanka.h"
#include "billing/payment_files/tfsporo.h"
#include "billing_window_fixture.h"
#include "platform/qt/directory_edit.h"

namespace jidelna::billing_test {
namespace {

using FolderWindowsTest = BillingWindowTest;

TEST_F(FolderWindowsTest, KeepTheirFolderStateAndPosition) {
  struct Case {
    const char* section;
    std::function<std::unique_ptr<QDialog>()> make;
  };
  const Case cases[] = {
      {"TFbanka", [this] { return std::make_unique<TFbanka>(db_); }},
      {"TFsporo", [this] { return std::make_unique<TFsporo>(db_); }},
      {"TFzbanky", [this] { return std::make_unique<TFzbanky>(db_, 2012, 2013); }},
      {"TFslozen", [this] { return std::make_unique<TFslozen>(db_, 2012, 2013); }},
  };
  const QString folder = ToQString(folder_.string());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.section);
    QPoint placed;
    {
      std::unique_ptr<QDialog> window = c.make();
      messages_.OnModal([&](QDialog& w) {
        w.findChild<DirectoryEdit*>("DirectoryEdit1")->setText(folder);
        // Shifting the window by (31, 17) puts it somewhere other than where it first opens, so
        // the later position check can tell a restored place from a fresh one.
        w.move(w.pos() + QPoint(31, 17));
        placed = w.geometry().topLeft();
        w.close();
      });
      messages_.ShowModal(*window);
    }
    IniFile ini("jidelna.ini");
    EXPECT_EQ(ini.ReadString(c.section, "ShowCmd", ""), "1");
    EXPECT_NE(ini.ReadString(c.section, "NormPos", ""), "");
    // A new window is built from the same factory, so the folder and position it shows can only
    // come from what the first window left in jidelna.ini.
    std::unique_ptr<QDialog> window = c.make();
    messages_.OnModal([&](QDialog& w) {
      // The geometry is recorded after the move, so this compares the restored place with where
      // the first window was moved to.
      EXPECT_EQ(w.geometry().topLeft(), placed);
      EXPECT_EQ(w.findChild<DirectoryEdit*>("DirectoryEdit1")->text(), folder);
      w.close();
    });
    messages_.ShowModal(*window);
  }
}

}  // namespace
}  // namespace jidelna::billing_test

/*
 * Tests a component that saves chosen properties of a dialog's controls, with the window's
 * placement and state, to an INI file section named after the window class, and restores them when
 * the window is shown. TFtest builds a dialog with four named controls and a TFormStorage over
 * them. The fixture tests show it, change controls, then accept, reject, close or destroy it, and
 * read the file back through IniFile or as raw bytes. The free-function tests cover the conversion
 * helpers: property names, values to stored text, stored text back to typed values, and
 * four-integer placement lists. ScriptedMessages records any message box, so a test can check that
 * none was shown.
 */
#include "app/settings/form_storage.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <QCheckBox>
#include <QColor>
#include <QComboBox>
#include <QDialog>
#include <QGuiApplication>
#include <QLineEdit>
#include <QScreen>
#include <QSpinBox>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>

#include "app/settings/ini_file.h"
#include "dbf/file_io.h"
#include "platform/codec.h"
#include "platform/codec_qt.h"
#include "platform/qt/scripted_messages.h"

namespace jidelna {

// A settings window as the program has them: controls named after their kind and a number.
class TFtest : public QDialog {
  Q_OBJECT

 public:
  // The options default to storing both the window's state and its position; passing 0 leaves only
  // the controls, as the last section-list test shows.
  explicit TFtest(const std::string& iniFile, int options = TFormStorage::fpState | TFormStorage::fpPosition) {
    edit = new QLineEdit("design", this);
    edit->setObjectName("suiEdit1");
    check = new QCheckBox(this);
    check->setObjectName("suiCheckBox1");
    spin = new QSpinBox(this);
    spin->setObjectName("suiSpinEdit1");
    // The design value 1 is what stays when a stored value cannot be read, as in the test with
    // "abc".
    spin->setRange(0, 5);
    spin->setValue(1);
    combo = new QComboBox(this);
    combo->setObjectName("suiComboBox1");
    combo->addItems({"Objednáno", "Vydáno", "Jinak"});
    storage = new TFormStorage(this);
    storage->SetIniFileName(iniFile);
    storage->SetOptions(options);
    // The last two entries name a control and a property that do not exist. The section lists
    // below show that neither key is written and that no message is shown.
    storage->SetStoredProps({"suiEdit1.Text", "suiCheckBox1.Checked", "suiSpinEdit1.Value", "suiComboBox1.ItemIndex",
                             "missingControl.Text", "suiEdit1.NoSuchProperty"});
    // With NormPos=40,50,340,250 the window comes back as QRect(40,50,300,200), so NormPos holds
    // left, top, right and bottom.
    resize(300, 200);
  }

  // The window's own show handler sees the restored values already.
  std::string textAtShow;

  QLineEdit* edit;
  QCheckBox* check;
  QSpinBox* spin;
  QComboBox* combo;
  TFormStorage* storage;

 protected:
  // Records the edit's text at the moment of showing, so a test can tell whether restoring
  // happened before the window's own show handling.
  void showEvent(QShowEvent* event) override {
    textAtShow = FromQString(edit->text());
    QDialog::showEvent(event);
  }
};

namespace {

namespace fs = std::filesystem;

// Each name is the stored name with its first letter lowercased, except ItemIndex, which maps to
// Qt's currentIndex.
TEST(FormStorageValues, PropertyNames) {
  EXPECT_EQ(QtPropertyName("Text"), "text");
  EXPECT_EQ(QtPropertyName("Checked"), "checked");
  EXPECT_EQ(QtPropertyName("Value"), "value");
  EXPECT_EQ(QtPropertyName("ItemIndex"), "currentIndex");
  EXPECT_EQ(QtPropertyName("InitialDir"), "initialDir");
  EXPECT_EQ(QtPropertyName("Selected"), "selected");
}

TEST(FormStorageValues, WrittenAsTheTypeDecides) {
  // Text is trimmed at both ends and converted to CP1250; text of spaces only becomes empty.
  EXPECT_EQ(StoredText(QVariant(QString("  Škola \t"))), Utf8ToCp1250("Škola"));
  EXPECT_EQ(StoredText(QVariant(QString("   "))), "");
  EXPECT_EQ(StoredText(QVariant(true)), "True");
  EXPECT_EQ(StoredText(QVariant(false)), "False");
  EXPECT_EQ(StoredText(QVariant(-2147483643)), "-2147483643");
  // A colour is stored as one integer with red in the low byte: (0,0,255) gives 255 × 65536 =
  // 16711680.
  EXPECT_EQ(StoredText(QVariant(QColor(255, 0, 0))), "255");
  EXPECT_EQ(StoredText(QVariant(QColor(0, 0, 255))), "16711680");
  EXPECT_EQ(StoredText(QVariant(1.5)), std::nullopt);  // not a stored type
  // Control characters, spaces and CR/LF are trimmed, but the trailing \xA0 byte is kept as part
  // of the text.
  EXPECT_EQ(TrimStoredText(std::string("\x01 a b\xA0 \r\n")), "a b\xA0");  // no-break space is text
}

TEST(FormStorageValues, ReadBackOrIgnored) {
  struct Case {
    const char* text;
    QMetaType type;
    QVariant expected;  // invalid = cannot be converted
  };
  // Read back: "True"/"false" match in any case but "1" is refused; "0x10" reads as 16;
  // "99999999999" overflows int and is refused; 65280 = 0x00FF00 is green; a negative colour is
  // refused.
  const Case cases[] = {
      {"  Jídlo 1  ", QMetaType::fromType<QString>(), QVariant(QString("Jídlo 1"))},
      {"True", QMetaType::fromType<bool>(), QVariant(true)},
      {"false", QMetaType::fromType<bool>(), QVariant(false)},
      {"1", QMetaType::fromType<bool>(), QVariant()},
      {"maybe", QMetaType::fromType<bool>(), QVariant()},
      {"3", QMetaType::fromType<int>(), QVariant(3)},
      {" -2147483643 ", QMetaType::fromType<int>(), QVariant(-2147483643)},
      {"0x10", QMetaType::fromType<int>(), QVariant(16)},
      {"abc", QMetaType::fromType<int>(), QVariant()},
      {"", QMetaType::fromType<int>(), QVariant()},
      {"99999999999", QMetaType::fromType<int>(), QVariant()},
      {"65280", QMetaType::fromType<QColor>(), QVariant(QColor(0, 255, 0))},
      {"-2147483643", QMetaType::fromType<QColor>(), QVariant()},  // a system colour
      {"1.5", QMetaType::fromType<double>(), QVariant()},
  };
  for (const Case& c : cases) {
    std::optional<QVariant> value = ValueFromStoredText(Utf8ToCp1250(c.text), c.type);
    // An invalid expected value means the text must give no value at all.
    if (!c.expected.isValid()) {
      EXPECT_FALSE(value.has_value()) << c.text;
    } else {
      ASSERT_TRUE(value.has_value()) << c.text;
      EXPECT_EQ(*value, c.expected) << c.text;
    }
  }
}

// Exactly four comma-separated integers are accepted; the sum check gives 10 − 20 + 300 + 4000 =
// 4290.
TEST(FormStorageValues, FourIntegers) {
  int v[4] = {0, 0, 0, 0};
  EXPECT_TRUE(ParseFourIntegers("10,-20,300,4000", v));
  EXPECT_EQ(v[0] + v[1] + v[2] + v[3], 4290);
  EXPECT_EQ(FormatFourIntegers(10, -20, 300, 4000), "10,-20,300,4000");
  for (const char* bad : {"1,2,3", "1,2,3,4,5", "1,2,x,4", "", ",,,"}) EXPECT_FALSE(ParseFourIntegers(bad, v)) << bad;
}

class FormStorageTest : public testing::Test {
 protected:
  void SetUp() override {
    // The folder name joins the process id and the test's name, so each test starts with an empty
    // folder of its own.
    dir_ = fs::temp_directory_path() /
           ("form_storage_test_" + std::to_string(::getpid()) + "_" +
            testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    path_ = (dir_ / "jidelna.ini").string();
  }
  void TearDown() override { fs::remove_all(dir_); }

  void WriteBytes(const std::string& bytes) { std::ofstream(path_, std::ios::binary) << bytes; }
  std::string ReadBytes() {
    std::ifstream in(path_, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  // Rounded logical density of the primary screen, which is the value compared with the stored
  // PixelsPerInch.
  int ScreenPpi() { return qRound(QGuiApplication::primaryScreen()->logicalDotsPerInch()); }

  fs::path dir_;
  std::string path_;
  ScriptedMessages messages_;
};

TEST_F(FormStorageTest, FirstRunKeepsDesignValuesAndClosingStoresTrimmedValues) {
  {
    TFtest window(path_);
    window.show();
    EXPECT_EQ(window.textAtShow, "design");
    EXPECT_EQ(window.spin->value(), 1);
    window.edit->setText("  Základní škola  ");
    window.check->setChecked(true);
    window.spin->setValue(3);
    window.combo->setCurrentIndex(1);
    window.accept();
  }
  IniFile ini(path_);
  // Accepting the dialog stores the edit's text trimmed, ShowCmd 1 for a normal window and Visible
  // 0.
  EXPECT_EQ(ini.ReadString("TFtest", "FormVersion", ""), "0");
  EXPECT_EQ(Cp1250ToUtf8(ini.ReadString("TFtest", "suiEdit1_Text", "")), "Základní škola");
  EXPECT_EQ(ini.ReadString("TFtest", "suiCheckBox1_Checked", ""), "True");
  EXPECT_EQ(ini.ReadString("TFtest", "suiSpinEdit1_Value", ""), "3");
  EXPECT_EQ(ini.ReadString("TFtest", "suiComboBox1_ItemIndex", ""), "1");
  EXPECT_EQ(ini.ReadString("TFtest", "ShowCmd", ""), "1");
  EXPECT_EQ(ini.ReadInteger("TFtest", "PixelsPerInch", 0), ScreenPpi());
  EXPECT_EQ(ini.ReadString("TFtest", "Visible", ""), "0");
  // Placement keys come first, then the control keys in the order given to SetStoredProps.
  EXPECT_EQ(ini.ReadSection("TFtest"),
            (std::vector<std::string>{"FormVersion", "Flags", "ShowCmd", "PixelsPerInch", "MinMaxPos", "NormPos",
                                      "Visible", "suiEdit1_Text", "suiCheckBox1_Checked", "suiSpinEdit1_Value",
                                      "suiComboBox1_ItemIndex"}));

  TFtest again(path_);
  again.show();
  // The second window gets the stored values before its show handler runs.
  EXPECT_EQ(Cp1250ToUtf8(again.textAtShow), "Základní škola");  // restored before the show handler
  EXPECT_TRUE(again.check->isChecked());
  EXPECT_EQ(again.spin->value(), 3);
  EXPECT_EQ(again.combo->currentIndex(), 1);
  again.reject();
  EXPECT_TRUE(messages_.Shown().empty());
}

TEST_F(FormStorageTest, UnchangedWindowRewritesTheSameBytes) {
  // The file holds other sections, CRLF line ends and raw CP1250 bytes. An unchanged window must
  // write every byte back unchanged.
  const std::string original =
      "[Lusena]\r\ncesta=c:\\lusena\\\r\n\r\n"
      "[TFtest]\r\nFormVersion=0\r\nFlags=0\r\nShowCmd=1\r\nPixelsPerInch=" + std::to_string(ScreenPpi()) +
      "\r\nMinMaxPos=-1,-1,-1,-1\r\nNormPos=40,50,340,250\r\nVisible=0\r\n"
      "suiEdit1_Text=\x8Akola \xE8. 1\r\nsuiCheckBox1_Checked=False\r\nsuiSpinEdit1_Value=2\r\n"
      "suiComboBox1_ItemIndex=0\r\n"
      "[TFdenik]\r\nsuiEdit1_Text=Plat\xED s\xE1m\r\n";
  WriteBytes(original);
  TFtest window(path_);
  window.show();
  EXPECT_EQ(window.geometry(), QRect(40, 50, 300, 200));
  // Raw bytes \x8A and \xE8 decode from CP1250 to "Š" and "č".
  EXPECT_EQ(Cp1250ToUtf8(FromQString(window.edit->text())), "Škola č. 1");
  window.close();
  EXPECT_EQ(ReadBytes(), original);
}

TEST_F(FormStorageTest, ValuesThatCannotBeConvertedAreIgnoredSilently) {
  WriteBytes(
      "[TFtest]\r\nsuiCheckBox1_Checked=maybe\r\nsuiSpinEdit1_Value=abc\r\nsuiComboBox1_ItemIndex=1x\r\n"
      "NormPos=garbage\r\nShowCmd=nonsense\r\n");
  TFtest window(path_);
  // Checked before showing: the unreadable "maybe" must leave it checked, not reset it.
  window.check->setChecked(true);
  window.show();
  EXPECT_TRUE(window.check->isChecked());
  EXPECT_EQ(window.spin->value(), 1);
  // "1x" is refused as an integer, so the combo keeps index 0.
  EXPECT_EQ(window.combo->currentIndex(), 0);
  EXPECT_EQ(window.edit->text(), "design");  // key missing: the design value stays
  EXPECT_FALSE(window.isMinimized());
  EXPECT_TRUE(messages_.Shown().empty());
}

TEST_F(FormStorageTest, PositionOnlyFromTheSameScreenDensityAndFixedWindowsOnlyMove) {
  const std::string placement = "[TFtest]\r\nNormPos=40,50,440,350\r\nPixelsPerInch=";
  // A density 24 above the screen's means NormPos is not applied, so the window does not go to
  // 40,50.
  WriteBytes(placement + std::to_string(ScreenPpi() + 24) + "\r\n");
  {
    TFtest window(path_);
    window.show();
    EXPECT_NE(window.geometry().topLeft(), QPoint(40, 50));
  }
  WriteBytes(placement + std::to_string(ScreenPpi()) + "\r\n");
  {
    TFtest window(path_);
    window.show();
    EXPECT_EQ(window.geometry(), QRect(40, 50, 400, 300));
  }
  WriteBytes(placement + std::to_string(ScreenPpi()) + "\r\n");
  {
    TFtest window(path_);
    window.setFixedSize(250, 120);
    window.show();
    // A fixed-size window takes the stored position but keeps its own 250×120 size.
    EXPECT_EQ(window.geometry(), QRect(40, 50, 250, 120));
  }
}

TEST_F(FormStorageTest, WindowStateRoundTrips) {
  // ShowCmd 3 shows the window maximized; after it is minimized, closing stores 2, and the next
  // window comes back minimized.
  WriteBytes("[TFtest]\r\nShowCmd=3\r\n");
  {
    TFtest window(path_);
    window.show();
    EXPECT_TRUE(window.isMaximized());
    window.setWindowState(Qt::WindowMinimized);
    window.close();
  }
  EXPECT_EQ(IniFile(path_).ReadInteger("TFtest", "ShowCmd", 0), 2);
  TFtest window(path_);
  window.show();
  EXPECT_TRUE(window.isMinimized());
}

TEST_F(FormStorageTest, WindowWithoutPlacementOptionsStoresOnlyItsControls) {
  {
    TFtest window(path_, 0);
    window.show();
    window.close();
  }
  // With options 0, FormVersion is still written, but not Flags, ShowCmd, PixelsPerInch,
  // MinMaxPos, NormPos or Visible.
  EXPECT_EQ(IniFile(path_).ReadSection("TFtest"),
            (std::vector<std::string>{"FormVersion", "suiEdit1_Text", "suiCheckBox1_Checked", "suiSpinEdit1_Value",
                                      "suiComboBox1_ItemIndex"}));
}

TEST_F(FormStorageTest, DestroyedWhileShownStillSaves) {
  auto window = std::make_unique<TFtest>(path_);
  window->show();
  window->edit->setText("left open");
  // Destroying the window while it is shown still saves, and records Visible=1.
  window.reset();
  IniFile ini(path_);
  EXPECT_EQ(ini.ReadString("TFtest", "suiEdit1_Text", ""), "left open");
  EXPECT_EQ(ini.ReadString("TFtest", "Visible", ""), "1");
}

TEST_F(FormStorageTest, NothingIsWrittenWithoutARestore) {
  {
    TFtest window(path_);
    // With the storage inactive, and with a window never shown, nothing is restored, and no file
    // is created.
    window.storage->SetActive(false);
    window.show();
    window.close();
  }
  {
    TFtest window(path_);  // never shown
  }
  EXPECT_FALSE(fs::exists(path_));
}

TEST_F(FormStorageTest, FailedSaveIsReportedAndKeepsTheOldFile) {
  WriteBytes("[TFtest]\r\nsuiEdit1_Text=old\r\n");
  FailingFileSystem failing(PosixFileSystem());
  ScopedFileSystem scope(failing);
  TFtest window(path_);
  window.show();
  window.edit->setText("new");
  // The failing file system is set to fail a write before closing, so the save reports one Stop
  // message and the file keeps its old bytes.
  failing.FailWrite(1);
  window.close();
  ASSERT_EQ(messages_.Shown().size(), 1u);
  EXPECT_EQ(messages_.Shown()[0].icon, MessageIcon::Stop);
  EXPECT_EQ(ReadBytes(), "[TFtest]\r\nsuiEdit1_Text=old\r\n");
}

}  // namespace
}  // namespace jidelna

#include "form_storage_test.moc"

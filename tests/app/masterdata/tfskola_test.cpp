// The school window: every key of [TFskola] goes back to the file as it was loaded, the organisation
// number included, which the window shows but does not let the user change.
#include "app/masterdata/tfskola.h"

#include <QLineEdit>

#include "app/settings/ini_file.h"
#include "platform/codec_qt.h"
#include "platform/qt/number_edit.h"
#include "tests/app/masterdata/masterdata_fixture.h"

namespace jidelna {
namespace {

using TFskolaTest = MasterDataTest;

TEST_F(TFskolaTest, ClosingWithoutChangesWritesBackWhatWasLoaded) {
  const std::vector<std::pair<std::string, std::string>> stored = {
      {"suiEdit1_Text", U("ZŠ Třebíč, Kpt. Jaroše")},
      {"suiEdit2_Text", U("Kpt. Jaroše 836")},
      {"suiEdit3_Text", "674 01"},
      {"suiEdit4_Text", U("Třebíč")},
      {"suiEdit5_Text", "123456789/0100"},
      {"suiEdit6_Text", U("Komerční banka")},
      {"suiEdit7_Text", ""},
      {"suiEdit8_Text", "SLO1234"},
      {"suiEdit9_Text", "00012345678"},  // longer than the ten the box would take when typed
      {"suiNumberEdit1_Text", "05"},
      {"suiNumberEdit2_Text", "07"},
      {"suiNumberEdit3_Text", "01234"},
      {"suiNumberEdit4_Text", "250"},
      {"suiCheckBoxSumarizovatUcty_Checked", "True"},
  };
  {
    IniFile ini("jidelna.ini");
    for (const auto& [key, value] : stored) ini.WriteString("TFskola", key, value);
    ini.UpdateFile();
  }
  TFskola window;
  messages.OnModal([](QDialog& w) {
    auto& form = static_cast<TFskola&>(w);
    EXPECT_TRUE(form.suiEdit9->isReadOnly());
    EXPECT_EQ(form.suiEdit9->text(), "00012345678");
    EXPECT_EQ(form.width(), 390);
    EXPECT_EQ(form.height(), 365);
  });
  Messages().ShowModal(window);
  IniFile ini("jidelna.ini");
  for (const auto& [key, value] : stored) EXPECT_EQ(ini.ReadString("TFskola", key, "?"), value) << key;
  EXPECT_EQ(ini.ReadSection("TFskola").size(), stored.size() + 7);  // FormVersion and the placement keys
}

TEST_F(TFskolaTest, DesignValuesOfAFreshInstallation) {
  TFskola window;
  Messages().ShowModal(window);
  IniFile ini("jidelna.ini");
  EXPECT_EQ(ini.ReadString("TFskola", "suiNumberEdit1_Text", ""), "15");
  EXPECT_EQ(ini.ReadString("TFskola", "suiNumberEdit4_Text", ""), "180");
  EXPECT_EQ(ini.ReadString("TFskola", "suiNumberEdit3_Text", ""), "00000");
  EXPECT_EQ(ini.ReadString("TFskola", "suiEdit8_Text", ""), "*");
  EXPECT_EQ(ini.ReadString("TFskola", "suiEdit9_Text", "?"), "");
  EXPECT_EQ(ini.ReadString("TFskola", "suiCheckBoxSumarizovatUcty_Checked", ""), "False");
}

// "Den zúčtování" outside 1-31 and "Max. řádků v souboru" below 1 are refused, naming the field; the window
// stays open and nothing is written until they fit.
TEST_F(TFskolaTest, BillingNumbersOutOfRangeAreRefused) {
  struct Case {
    bool dueDay;  // else the batch size
    const char* typed;
    const char* refusal;
  };
  const Case cases[] = {
      {true, "45", "Den zúčtování musí být číslo od 1 do 31."},
      {true, "0", "Den zúčtování musí být číslo od 1 do 31."},
      {false, "0", "Max. řádků v souboru musí být alespoň 1."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    messages.Clear();
    TFskola window;
    messages.OnModal([&](QDialog& w) {
      auto& form = static_cast<TFskola&>(w);
      NumberEdit* edit = c.dueDay ? form.suiNumberEdit1 : form.suiNumberEdit4;
      edit->setText(c.typed);
      form.close();
      EXPECT_TRUE(form.isVisible());
      EXPECT_EQ(messages.Texts(), std::vector<std::string>{U(c.refusal)});
      EXPECT_FALSE(IniFile("jidelna.ini").SectionExists("TFskola"));
      edit->setText("20");
      form.close();
      EXPECT_FALSE(form.isVisible());
    });
    Messages().ShowModal(window);
    EXPECT_EQ(IniFile("jidelna.ini").ReadString("TFskola", c.dueDay ? "suiNumberEdit1_Text" : "suiNumberEdit4_Text", ""),
              "20");
    std::filesystem::remove("jidelna.ini");
  }
}

TEST(NumberEditTest, ShowsAtLeastItsDigits) {
  NumberEdit edit;
  edit.SetMinDigits(2);
  edit.SetValue(5);
  EXPECT_EQ(edit.text(), "05");
  edit.SetValue(123);
  EXPECT_EQ(edit.text(), "123");
  edit.setText("7");
  emit edit.editingFinished();
  EXPECT_EQ(edit.text(), "07");
  EXPECT_EQ(edit.Value(), 7);
}

}  // namespace
}  // namespace jidelna

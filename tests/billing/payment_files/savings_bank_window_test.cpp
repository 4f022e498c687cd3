// The savings-bank file window: the numbers shown, "zvýšit", the file written into the chosen folder with its
// number kept in the settings, the cover sheet previewed, a refusal that keeps the window open, and the
// billing window's button opening it.
#include <gtest/gtest.h>

#include <QLabel>
#include <QPushButton>

#include "app/main_window/tform1.h"
#include "program/billing_wiring.h"
#include "billing/payment_files/tfsporo.h"
#include "billing/reports/tfvyucto.h"
#include "platform/codec_qt.h"
#include "platform/report/report_preview.h"
#include "platform/report/report_layout.h"
#include "savings_bank_fixture.h"

namespace jidelna::billing_test {
namespace {

class SavingsBankWindowTest : public SavingsBankTest {
 protected:
  void SetUp() override {
    SavingsBankTest::SetUp();
    WriteSettings(
        "[TFskola]\r\n"
        "suiEdit1_Text=Školní jídelna Žďár\r\n"
        "suiEdit7_Text=19-2000145399\r\n"
        "suiNumberEdit1_Text=15\r\n"
        "suiNumberEdit2_Text=01\r\n"
        "suiNumberEdit3_Text=01234\r\n");
  }

  // The next modal window is the report preview; its pages as text land in `text`.
  void ExpectPreview(std::string& text) {
    messages_.OnModal([&text](QDialog& w) {
      auto* preview = dynamic_cast<TReportPreview*>(&w);
      ASSERT_NE(preview, nullptr) << "expected the report preview";
      text = ReportText(preview->Document());
    });
  }

  QString OutFolder() const { return ToQString((folder_ / "out").string()); }

  FixedClock clock_{EncodeDateTime(2012, 10, 31, 10, 0, 0, 0)};
};

TEST_F(SavingsBankWindowTest, MakesTheFileWithTheRaisedNumberAndPreviewsTheCoverSheet) {
  AddFeed({.id = 2, .kc = Kc(125050), .jmeno = "Říha Jan"});
  AddFeed({.id = 3, .kc = Kc(-6000), .jmeno = "Zeman Petr", .trida = "2B"});
  TFsporo window(db_);
  EXPECT_EQ(window.windowTitle(), QString::fromUtf8("Soubor do spořitelny"));
  std::string coverSheet;
  messages_.OnModal([&](QDialog&) {
    EXPECT_EQ(window.LabelCisloS->text(), "1");
    EXPECT_EQ(window.LabelNcisloS->text(), "1");
    window.suiButton3->click();
    window.suiButton3->click();  // pressing again gives the same number
    EXPECT_EQ(window.LabelNcisloS->text(), "2");
    EXPECT_EQ(window.LabelCisloS->text(), "1");
    window.DirectoryEdit1->setText(OutFolder());
    ExpectPreview(coverSheet);
    window.suiButton1->click();
  });
  EXPECT_EQ(messages_.ShowModal(window), QDialog::Accepted);

  const std::string file = Bytes("out/20001453.99a");
  EXPECT_TRUE(file.starts_with("UZ:N192000145399" "01" "02" "121031" "1210" "01234" "0001\r\n"
                               "NP:Skolni jidelna Zdar\r\n"))
      << file;
  EXPECT_EQ(StoredFileNumber(), "2");
  EXPECT_EQ(IniFile("jidelna.ini").ReadString("TFsporo", "DirectoryEdit1_Text", ""),
            FromQString(OutFolder()));
  ASSERT_EQ(messages_.Shown().size(), 1u);
  EXPECT_EQ(messages_.Shown()[0].text, U("Soubor vytvořen."));
  EXPECT_EQ(messages_.Shown()[0].caption, U("Sporožiro"));
  EXPECT_EQ(messages_.Shown()[0].icon, MessageIcon::Information);
  EXPECT_EQ(window.Sestava1.TemplateName(), "pruvo.pts");
  // Under the template's name: school, file, account, collections and their total, refunds and theirs,
  // the file number.
  const std::string parameters = U("pruvo.pts\nŠkolní jídelna Žďár\n20001453.99a\n192000145399\n1\n1\u00A0250,50\n"
                                   "1\n60,00\n2\n");
  EXPECT_NE(coverSheet.find(parameters), std::string::npos) << Cp1250ToUtf8(coverSheet);
  EXPECT_FALSE(window.Dbf1.Active());
}

TEST_F(SavingsBankWindowTest, BadDinerAccountStopsWithTheWindowOpenAndTheNumberKept) {
  AddFeed({.id = 2, .kc = Kc(100), .jmeno = "Říha Jan", .trida = "3C", .ucet = "12345"});
  TFsporo window(db_);
  messages_.OnModal([&](QDialog&) {
    window.DirectoryEdit1->setText(OutFolder());
    window.suiButton1->click();
    EXPECT_TRUE(window.isVisible());
    window.suiButton2->click();
  });
  EXPECT_EQ(messages_.ShowModal(window), QDialog::Rejected);
  ASSERT_EQ(messages_.Shown().size(), 1u);
  EXPECT_EQ(messages_.Shown()[0].text.rfind(U("Špatný účet u 3C#Říha Jan\n"), 0), 0u);
  EXPECT_EQ(messages_.Shown()[0].icon, MessageIcon::Stop);
  EXPECT_TRUE(FilesIn("out").empty());
  EXPECT_EQ(StoredFileNumber(), "01");
  EXPECT_EQ(messages_.ModalWindows(), std::vector<std::string>{"TFsporo"});  // no cover sheet
}

// Without a chosen folder the box shows its prompt; the message asks for a folder and does not take the
// prompt for one.
TEST_F(SavingsBankWindowTest, WithoutAChosenFolderItAsksForOne) {
  AddFeed({.id = 2, .kc = Kc(100), .jmeno = "Říha Jan"});
  TFsporo window(db_);
  messages_.OnModal([&](QDialog&) {
    EXPECT_EQ(window.DirectoryEdit1->text(), QString::fromUtf8("Vyberte cíl"));
    window.suiButton1->click();
    window.suiButton2->click();
  });
  messages_.ShowModal(window);
  ASSERT_EQ(messages_.Shown().size(), 1u);
  EXPECT_EQ(messages_.Shown()[0].text.rfind(U("Nebyla vybrána složka pro soubor do spořitelny."), 0), 0u)
      << Cp1250ToUtf8(messages_.Shown()[0].text);
  EXPECT_EQ(messages_.Shown()[0].text.find(U("Vyberte cíl")), std::string::npos);
  EXPECT_EQ(StoredFileNumber(), "01");
}

TEST_F(SavingsBankWindowTest, BillingWindowButtonOpensTheWindow) {
  TForm1 form;
  Form1 = &form;  // as the program entry does
  form.DsDatabase1().SetDatabaseName(dir_.string());
  WireBillingWindows(form);
  ASSERT_TRUE(FollowOnWindows().sporo);
  AddFeed({.id = 1, .kc = Kc(100)});
  messages_.OnModal([&](QDialog& w) { EXPECT_NE(dynamic_cast<TFsporo*>(&w), nullptr); });
  FollowOnWindows().sporo(form, "10", "2012", FeedRun::Month, RunScope{});
  EXPECT_EQ(messages_.ModalWindows(), std::vector<std::string>{"TFsporo"});
  FollowOnWindows() = {};
  Form1 = nullptr;
}

}  // namespace
}  // namespace jidelna::billing_test

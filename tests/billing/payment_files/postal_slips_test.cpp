// The postal slips: a slip billing run regrouped to one slip per diner with the amount in words, the
// month's slip reference table, the printer's template, the filter of the zero rows and the prints.
#include <QApplication>
#include <QCheckBox>
#include <QFont>
#include <QComboBox>
#include <QPushButton>
#include <QScrollBar>

#include "app/settings/ini_file.h"
#include "app/settings/settings.h"
#include "app/main_window/tform1.h"
#include "program/billing_wiring.h"
#include "billing/calculation/amount_words.h"
#include "billing/payment_files/postal_slips.h"
#include "billing/payment_files/tftisksl.h"
#include "billing/reports/tfvyucto.h"
#include "platform/qt/fit.h"
#include "tests/billing/billing_window_fixture.h"

namespace jidelna::billing_test {
namespace {

std::string U(const char* utf8) { return Utf8ToCp1250(utf8); }

class PostalSlipsTest : public BillingWindowTest {
 protected:
  void SetUp() override {
    BillingWindowTest::SetUp();
    fs::create_directory("slo");
    SetServingDays(10, 20);
    // Two meal kinds (300 + 220), a diner with every day cancelled (0), one whose deposit is settled this
    // month (-1000), and a bank payer who gets no slip.
    AddDiner({.id = 1, .jmeno = U("Novák Adam"), .trida = "1A", .cislo = 1, .ucet = "*"});
    SetAddress(1, U("Dlouhá 5"), U("Třebíč"), "67401");
    AddMonth({.id = 1, .kind = 1, .sazba = Kc(1500)});
    AddMonth({.id = 1, .kind = 2, .sazba = Kc(1100)});
    AddDiner({.id = 2, .jmeno = U("Bílá Eva"), .trida = "1A", .cislo = 2, .ucet = "*"});
    AddMonth({.id = 2, .kind = 1, .states = std::string(31, 'X')});
    AddDiner({.id = 3, .jmeno = "Cibulka", .trida = "2B", .cislo = 1, .ucet = "*", .jrZaloha = Kc(100000),
              .jrzMesic = 10});
    AddMonth({.id = 3, .kind = 1, .states = std::string(31, 'X')});
    AddDiner({.id = 4, .jmeno = "Banka", .trida = "1A", .cislo = 3, .ucet = "123", .kodBanky = "0100"});
    AddMonth({.id = 4, .kind = 1});
    CalculationEnvironment env;
    env.pocetJidel = 2;
    CalculationRequest request;
    request.Rezim = rzSlozenky;
    request.VypMesic = 10;
    request.VypRok = 2012;
    Run(request, env);
  }

  void SetAddress(int id, const std::string& ulice, const std::string& mesto, const std::string& psc) {
    TDsDbfTable t;
    Open(t, CanteenTable::Zaci);
    ASSERT_TRUE(t.Locate(keys::kDiner, {Variant(int64_t{id})}));
    t.Edit();
    t.FieldByName("ULICE").SetAsString(ulice);
    t.FieldByName("MESTO").SetAsString(mesto);
    t.FieldByName("PSC").SetAsString(psc);
    t.Post();
  }

  static void WriteSlipTemplate(const std::string& name) {
    std::ofstream out(name, std::ios::binary);
    out << "[report]\n[title]\nline=" << name << "\n";
    out << "[column]\nfield=JMENO\nwidth=12\n[column]\nfield=VS\nwidth=10\n";
    out << "[column]\nfield=KC\nformat=money\nwidth=10\n[column]\nfield=SLOVY\nwidth=40\n";
  }

  // The rows of slo\<name>.
  std::vector<FeedRecord> ReadReference(const std::string& name) {
    TDsDatabase slo;
    slo.SetDatabaseName((folder_ / "slo").string());
    TDsDbfTable t;
    t.SetDatabase(&slo);
    t.SetTableName(name);
    t.Open();
    std::vector<FeedRecord> rows;
    for (t.First(); !t.Eof(); t.Next()) {
      FeedRecord r;
      for (const char* f : {"ID", "VS", "KC", "SLOVY"}) r.text[f] = t.FieldByName(f).AsString();
      r.money["KC"] = t.FieldByName("KC").AsMoney();
      rows.push_back(std::move(r));
    }
    return rows;
  }

  std::vector<std::string> PrintedNames() const {
    std::vector<std::string> names;
    for (const std::string& row : PrintedRows()) names.push_back(row.substr(0, 12));
    return names;
  }
};

TEST_F(PostalSlipsTest, OneSlipPerDinerWithTheAmountInWordsAndTheReferenceTable) {
  messages_.OnModal([this](QDialog& w) {
    auto& window = static_cast<TFtisksl&>(w);
    EXPECT_EQ(window.windowTitle(), QString::fromUtf8("Tisk složenek"));
    EXPECT_EQ(window.Mesic, "10");
    EXPECT_EQ(window.Rok, "2012");
    window.DBGrid1->Model().Sync();
    EXPECT_EQ(window.DBGrid1->Model().rowCount(), 3);
    EXPECT_TRUE(window.suiButton3->isEnabled());

    // Without the zero and negative slips; the second printer's template.
    WriteSlipTemplate("tisl2.pts");
    window.suiCheckBox1->click();
    window.DBGrid1->Model().Sync();
    EXPECT_EQ(window.DBGrid1->Model().rowCount(), 1);
    window.suiComboBox1->setCurrentIndex(1);
    TakePreview();
    window.suiButton3->click();
    EXPECT_EQ(window.Sestava1.TemplateName(), "tisl2.pts");
    EXPECT_EQ(FirstPrintedLine(), "tisl2.pts");
    ASSERT_EQ(PrintedRows().size(), 1u);
    EXPECT_EQ(Cp1250ToUtf8(PrintedRows()[0]), "Novák Adam   121010101      520,00 pětsetdvacet");

    // Every slip again; "Tisk jedné" prints the chosen row only, through the first printer's template.
    window.suiCheckBox1->click();
    window.DBGrid1->Model().Sync();
    window.DBGrid1->setCurrentIndex(window.DBGrid1->Model().index(2, 0));
    window.suiComboBox1->setCurrentIndex(0);
    TakePreview();
    window.suiButton2->click();
    EXPECT_EQ(window.Sestava1.TemplateName(), "tisl.pts");
    EXPECT_NE(printed_.find("Cibulka"), std::string::npos);
    EXPECT_EQ(printed_.find("Nov"), std::string::npos);
    window.suiComboBox1->setCurrentIndex(2);
    window.suiButton4->click();
  });
  ShowSlipsWindow(db_, nullptr, "10", "2012", FeedRun::Month);
  EXPECT_EQ(messages_.ModalWindows(),
            (std::vector<std::string>{"TFtisksl", "TReportPreview", "TReportPreview"}));
  EXPECT_TRUE(messages_.Texts().empty());

  // One row per diner in order of class and name; the two meal kinds summed; nothing else carried over.
  const std::vector<FeedRecord> rows = ReadFeed();
  ASSERT_EQ(rows.size(), 3u);
  const struct {
    int64_t id;
    std::string vs;
    int64_t hellers;
  } expected[] = {{2, "121010102", 0}, {1, "121010101", 52000}, {3, "121020201", -100000}};
  for (size_t i = 0; i < rows.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(rows[i].I("ID"), expected[i].id);
    EXPECT_EQ(rows[i].S("VS"), expected[i].vs);
    EXPECT_EQ(rows[i].M("KC"), Kc(expected[i].hellers));
    EXPECT_EQ(rows[i].S("SLOVY"), CastkaSlovy(Kc(expected[i].hellers)));
    EXPECT_EQ(rows[i].I("MESIC"), 10);
    EXPECT_EQ(rows[i].S("ROK"), "2012");
    EXPECT_TRUE(rows[i].Blank("JIDLO"));
    EXPECT_TRUE(rows[i].Blank("SAZBA"));
    EXPECT_TRUE(rows[i].Blank("POCET"));
  }
  EXPECT_EQ(rows[1].S("SLOVY"), U("pětsetdvacet"));
  EXPECT_EQ(rows[1].S("ULICE"), U("Dlouhá 5"));
  EXPECT_EQ(rows[1].S("MESTO"), U("Třebíč"));
  EXPECT_EQ(rows[1].S("PSC"), "67401");
  EXPECT_EQ(rows[1].I("CISLO_ZAKA"), 1);
  EXPECT_EQ(rows[1].S("TRIDA"), "1A");

  // The reference table holds every slip, the hidden ones too.
  const std::vector<FeedRecord> reference = ReadReference("SLO1210.dbf");
  ASSERT_EQ(reference.size(), 3u);
  for (size_t i = 0; i < reference.size(); ++i) {
    EXPECT_EQ(reference[i].S("VS"), rows[i].S("VS"));
    EXPECT_EQ(reference[i].M("KC"), rows[i].M("KC"));
  }

  // The printer choice is kept for the next time.
  EXPECT_EQ(IniFile(SettingsFilePath()).ReadString("TFtisksl", "suiComboBox1_ItemIndex", ""), "2");
  messages_.OnModal([](QDialog& w) { EXPECT_EQ(static_cast<TFtisksl&>(w).suiComboBox1->currentIndex(), 2); });
  ShowSlipsWindow(db_, nullptr, "10", "2012", FeedRun::Month);

  // Shown again (as after a deposit run of the month) the table is replaced; the slips stay the same.
  EXPECT_EQ(ReadReference("SLO1210.dbf").size(), 3u);
  EXPECT_EQ(ReadFeed().size(), 3u);
}

TEST_F(PostalSlipsTest, TheWindowGrowsToShowEveryColumnOfItsRows) {
  // A small font lets the test platform's narrow screen hold every column.
  const QFont previous = QApplication::font();
  QFont small = previous;
  small.setPointSize(5);
  QApplication::setFont(small);
  {
    TFtisksl window(db_);
    window.Mesic = "10";
    window.Rok = "2012";
    // Narrower than its rows ask, as a window laid out before its table is open may be.
    window.resize(400, window.height());
    messages_.OnModal([](QDialog& w) {
      auto& slips = static_cast<TFtisksl&>(w);
      QApplication::processEvents();
      EXPECT_LT(slips.width(), ScreenRoom(slips).width());
      EXPECT_EQ(slips.DBGrid1->horizontalScrollBar()->maximum(), 0);  // KC too
      slips.suiButton4->click();
    });
    messages_.ShowModal(window);
  }
  QApplication::setFont(previous);
}

TEST_F(PostalSlipsTest, AMissingSloFolderIsMadeAndOneThatCannotBeMadeStopsTheSlips) {
  fs::remove_all("slo");
  messages_.OnModal([](QDialog& w) {
    auto& window = static_cast<TFtisksl&>(w);
    EXPECT_TRUE(window.suiButton2->isEnabled());
    EXPECT_TRUE(window.suiButton3->isEnabled());
  });
  ShowSlipsWindow(db_, nullptr, "10", "2012", FeedRun::Month);
  EXPECT_TRUE(messages_.Texts().empty());
  EXPECT_EQ(ReadReference("SLO1210.dbf").size(), 3u);

  // A file where the folder should be: nothing changes and nothing prints.
  fs::remove_all("slo");
  std::ofstream("slo") << "not a folder";
  {
    TDsDbfTable t;
    Open(t, CanteenTable::Disketa);
    t.AppendRecord({Variant(int64_t{42})});
  }
  const size_t feedRows = ReadFeed().size();
  messages_.OnModal([](QDialog& w) {
    auto& window = static_cast<TFtisksl&>(w);
    EXPECT_FALSE(window.suiButton2->isEnabled());
    EXPECT_FALSE(window.suiButton3->isEnabled());
  });
  ShowSlipsWindow(db_, nullptr, "10", "2012", FeedRun::Month);
  ASSERT_EQ(messages_.Texts().size(), 1u);
  EXPECT_EQ(messages_.Texts()[0].rfind(U("Ve složce programu nelze založit složku slo"), 0), 0u)
      << Cp1250ToUtf8(messages_.Texts()[0]);
  EXPECT_EQ(ReadFeed().size(), feedRows);
}

TEST_F(PostalSlipsTest, BillingWindowOpensTheSlipsWithItsMonthAndTheMenuThePaymentImport) {
  TForm1 form;
  Form1 = &form;  // as the program entry does
  form.DsDatabase1().SetDatabaseName(dir_.string());
  WireBillingWindows(form);
  EXPECT_TRUE(form.IsWired("Uhradaslozenky1"));
  ASSERT_TRUE(FollowOnWindows().tisksl);
  messages_.OnModal([](QDialog& w) {
    auto* slips = dynamic_cast<TFtisksl*>(&w);
    ASSERT_NE(slips, nullptr);
    EXPECT_EQ(slips->Mesic, "10");
    EXPECT_EQ(slips->Rok, "2012");
    EXPECT_EQ(slips->DBGrid1->Model().rowCount(), 3);
  });
  FollowOnWindows().tisksl(form, "10", "2012", FeedRun::Month, RunScope{});
  EXPECT_EQ(messages_.ModalWindows(), (std::vector<std::string>{"TFtisksl"}));
  EXPECT_TRUE(fs::exists("slo/SLO1210.dbf"));
  FollowOnWindows() = {};
  Form1 = nullptr;
}

TEST(PostalSlipNames, TemplatesAndReferenceTables) {
  EXPECT_EQ(SlipTemplate(0), "tisl.pts");
  EXPECT_EQ(SlipTemplate(1), "tisl2.pts");
  EXPECT_EQ(SlipTemplate(2), "tisl3.pts");
  EXPECT_EQ(SlipTemplate(-1), "tisl.pts");
  EXPECT_EQ(SlipReferenceTableName(2, 2009, FeedRun::Month), "SLO0902.dbf");
  EXPECT_EQ(SlipReferenceTableName(10, 2012, FeedRun::Month), "SLO1210.dbf");
  EXPECT_EQ(SlipReferenceTableName(10, 2012, FeedRun::Deposit), "SLOJ1210.dbf");
}

}  // namespace
}  // namespace jidelna::billing_test

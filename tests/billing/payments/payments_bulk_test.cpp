// "Zápis zaplacení faktury" and "Zápis zaplacení sporožiro": the payments of a class's invoice payers and
// of the savings-bank payers, each diner paid exactly what that diner owes.
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>

#include "app/diners/diner_card.h"
#include "app/masterdata/tftridy.h"
#include "app/main_window/tform1.h"
#include "program/billing_wiring.h"
#include "billing/payments/tfzapla.h"
#include "billing/payments/tfzaplafa.h"
#include "billing/payments/tfzaplaspo.h"
#include "payments_fixture.h"
#include "platform/progress.h"
#include "platform/data_controls/db_grid.h"
#include "platform/qt/month_spinner.h"
#include "platform/sql_memtable.h"
#include "tests/app/class_picker_answers.h"
#include "tests/app/diners/pending_diner.h"

namespace jidelna::billing_test {
namespace {

// The invoice window picks its class from a TFtridy built over an in-memory scratch table. Each
// window is created afresh, and shown, whenever a test asks for it.
class BulkPaymentsTest : public PaymentsTest {
 protected:
  void SetUp() override {
    PaymentsTest::SetUp();
    // The class list is built after the base SetUp, so db_ is already prepared when TFtridy
    // receives it.
    classList_ = std::make_unique<TFtridy>(db_, scratch_, query_, pocetJidel_);
  }
  // The windows are released first, then the class list the invoice window was given, and only
  // then the base fixture.
  void TearDown() override {
    fa_.reset();
    spo_.reset();
    classList_.reset();
    PaymentsTest::TearDown();
  }
  TFzaplaFa& Fa() {
    // Each call replaces any earlier invoice window. 2012 and 2013 are the school year's bounds,
    // as in the fixture.
    fa_ = std::make_unique<TFzaplaFa>(db_, dbfZa_, *classList_, pocetJidel_, 2012, 2013);
    fa_->show();
    return *fa_;
  }
  TFzaplaSpo& Spo() {
    spo_ = std::make_unique<TFzaplaSpo>(db_, dbfZa_, pocetJidel_, 2012, 2013);
    spo_->show();
    return *spo_;
  }
  // Picks the class in the invoice window's class picker.
  void PickClass(const std::string& trida) {
    // The answer is queued before the fourth button opens the picker, so the picker finds it
    // waiting.
    test::AnswerOneClass(messages_, trida);
    fa_->suiButton4->click();
  }
  // Both windows share TFzaplaBulk, so one helper types the paid amount and date and presses the
  // first button, which writes.
  static void Write(TFzaplaBulk& w, const char* amount, const char* date) {
    w.suiNumberEditUhrazeno->setText(QString::fromUtf8(amount));
    w.DateEdit1->setText(QString::fromUtf8(date));
    w.suiButton1->click();
  }

  // scratch_ is declared before query_ because query_ is initialised from it.
  SqlMemTable scratch_;
  SqlMemQuery query_{scratch_};
  std::unique_ptr<TFtridy> classList_;
  std::unique_ptr<TFzaplaFa> fa_;
  std::unique_ptr<TFzaplaSpo> spo_;
};

// Loading 1A finds Bára at 300,10 and Cyril at 200,00 + 50,05, which totals 550,15. The date box
// defaults to today, 31.10.2012.
TEST_F(BulkPaymentsTest, AClassInvoicePayersArePaidWhatEachOwes) {
  TFzaplaFa& w = Fa();
  EXPECT_EQ(w.windowTitle(), QString::fromUtf8("Zápis zaplacení faktury"));
  EXPECT_EQ(w.suiSpinEdit1->Month(), 10);
  PickClass("1A");
  EXPECT_EQ(Text(w.EditTRIDA), "1A");
  w.suiButton3->click();
  // Bára and Cyril; Adam pays in cash and Filip by the savings bank.
  EXPECT_EQ(Text(w.suiNumberEditPocet), "2");
  EXPECT_EQ(Text(w.suiNumberEditCastka), "550,15");
  EXPECT_EQ(Text(w.DateEdit1), "31.10.2012");
  EXPECT_FALSE(w.suiProgressBar1->isVisible());
  EXPECT_FALSE(dbfZa_.Active());
  EXPECT_FALSE(w.DbfJ.Active());

  // Snapshot takes every field of every month row, so the expected change list also proves that
  // nothing else moved.
  const auto before = Snapshot();
  Write(w, "550,15", "02.11.2012");
  EXPECT_TRUE(messages_.Shown().empty());
  EXPECT_EQ(Changes(before, Snapshot()),
            (std::vector<std::string>{"2/10/1 DAT_UHRADY", "2/10/1 UHRAZENO", "3/10/1 DAT_UHRADY", "3/10/1 UHRAZENO"}));
  EXPECT_EQ(PaidOn(2, 10, 1).amount, Kc(30010));
  EXPECT_EQ(PaidOn(3, 10, 1).amount, Kc(25005));  // both meal kinds, on the kind-1 row
  EXPECT_EQ(PaidOn(3, 10, 1).date, "02.11.2012");
  EXPECT_EQ(PaidOn(3, 10, 2).amount, Kc(0));

  // Cleared for the next class.
  EXPECT_EQ(Text(w.EditTRIDA), "");
  EXPECT_EQ(Text(w.suiNumberEditPocet), "0");
  EXPECT_EQ(Text(w.suiNumberEditCastka), "0,00");
  EXPECT_EQ(Text(w.suiNumberEditUhrazeno), "0,00");
  EXPECT_EQ(Text(w.DateEdit1), "");

  // Recorded again, the payment is replaced, not added to.
  PickClass("1A");
  w.suiButton3->click();
  Write(w, "550.15", "09.11.2012");
  EXPECT_EQ(PaidOn(3, 10, 1).amount, Kc(25005));
  EXPECT_EQ(PaidOn(3, 10, 1).date, "09.11.2012");
  EXPECT_TRUE(messages_.Shown().empty());
}

// The loaded total is Ema's 410,00 + 15,00 plus Filip's 100,01, which is 525,01. Both have bank
// code 0800, though their accounts are "H" and "*".
TEST_F(BulkPaymentsTest, TheSavingsBankPayersArePaidWhateverTheirPaymentType) {
  TFzaplaSpo& w = Spo();
  EXPECT_EQ(w.windowTitle(), QString::fromUtf8("Zápis zaplacení sporožiro"));
  w.suiButton3->click();
  EXPECT_EQ(Text(w.suiNumberEditPocet), "2");  // Ema ("H") and Filip ("*")
  EXPECT_EQ(Text(w.suiNumberEditCastka), "525,01");
  const auto before = Snapshot();
  Write(w, "525.01", "03.11.2012");
  EXPECT_TRUE(messages_.Shown().empty());
  EXPECT_EQ(Changes(before, Snapshot()),
            (std::vector<std::string>{"5/10/1 DAT_UHRADY", "5/10/1 UHRAZENO", "6/10/1 DAT_UHRADY", "6/10/1 UHRAZENO"}));
  // Ema's whole 425,00 is put on her kind-1 row.
  EXPECT_EQ(PaidOn(5, 10, 1).amount, Kc(42500));
  EXPECT_EQ(PaidOn(6, 10, 1).amount, Kc(10001));
}

// A payer whose deletion is still to be finished gets no payment, and neither does anyone of the run: the
// window says why and writes nothing.
TEST_F(BulkPaymentsTest, PayersWithADinerWhoseDeletionIsPendingAreNotPaid) {
  TFzaplaSpo& w = Spo();
  w.suiButton3->click();
  ASSERT_EQ(Text(w.suiNumberEditCastka), "525,01");
  // The deletion is left pending only after loading, so the refusal comes at writing time rather
  // than at loading.
  test::LeaveDeletionPending(db_, 5);
  const auto before = Snapshot();
  messages_.Clear();
  Write(w, "525.01", "03.11.2012");
  EXPECT_EQ(messages_.Texts(),
            (std::vector<std::string>{PendingDinerRefusal(db_, 5) + C("\nÚhrady nebyly zapsány.")}));
  EXPECT_NE(messages_.Texts()[0].find(C("Strávník Ema (č. 5) není smazán celý")), std::string::npos);
  EXPECT_TRUE(Changes(before, Snapshot()).empty());
  // A selection without him is paid as before.
  TFzaplaFa& fa = Fa();
  PickClass("2B");
  fa.suiButton3->click();
  Write(fa, "333.33", "03.11.2012");
  EXPECT_EQ(PaidOn(4, 10, 1).amount, Kc(33333));
}

TEST_F(BulkPaymentsTest, ATypedTotalThatDiffersWritesNothing) {
  TFzaplaSpo& w = Spo();
  w.suiButton3->click();
  const auto before = Snapshot();
  struct Case {
    const char* typed;
    const char* message;
  };
  // Two cases are refused, each with a stop box offering only OK: a total one heller short, and a
  // text with three decimals that is not read as an amount at all.
  for (const Case& c : {Case{"525,00", "Částka není shodná!"},
                        Case{"525,010", "Zaplaceno: \"525,010\" není částka.\nZapište ji s nejvýše dvěma desetinnými místy, např. 1250,50."}}) {
    SCOPED_TRACE(c.typed);
    messages_.Clear();
    Write(w, c.typed, "03.11.2012");
    ASSERT_EQ(messages_.Shown().size(), 1u);
    EXPECT_EQ(messages_.Shown()[0].text, C(c.message));
    EXPECT_EQ(messages_.Shown()[0].icon, MessageIcon::Stop);
    EXPECT_EQ(messages_.Shown()[0].buttons, std::vector<std::string>{"OK"});
  }
  messages_.Clear();
  // A bad date is refused after the amount matched, and the loaded payers stay for a corrected
  // retry.
  Write(w, "525,01", "3.13.2012");
  EXPECT_EQ(messages_.Texts(), std::vector<std::string>{C("Dne: „3.13.2012“ není platné datum (dd.mm.rrrr).")});
  EXPECT_EQ(Text(w.suiNumberEditPocet), "2");  // still loaded
  EXPECT_TRUE(Changes(before, Snapshot()).empty());
}

// Writing counts and totals the payers again and compares them with what was loaded. On any
// difference nothing is written and a message names each figure that differs.
TEST_F(BulkPaymentsTest, ASelectionChangedSinceLoadingWritesNothing) {
  const std::string amountDiffers = C("Chyba při zápisu!\nČástka není shodná.\nNic nebylo zapsáno, načtěte znovu.");
  const std::string countDiffers = C("Chyba při zápisu!\nPočet není shodný.\nNic nebylo zapsáno, načtěte znovu.");
  const auto before = Snapshot();

  // Another class picked after loading 1A: Dana of 2B would be recorded as paying 1A's total.
  TFzaplaFa& fa = Fa();
  PickClass("1A");
  fa.suiButton3->click();
  // Picking 2B after loading 1A makes the writing run find Dana alone at 333,33 against 2 payers
  // at 550,15, so both messages appear.
  PickClass("2B");
  Write(fa, "550,15", "02.11.2012");
  EXPECT_EQ(messages_.Texts(), (std::vector<std::string>{amountDiffers, countDiffers}));

  // Another month after loading: the same payers, who owe nothing for November.
  messages_.Clear();
  PickClass("1A");
  fa.suiButton3->click();
  // The count stays at 2 in November, but the total no longer matches, so only the amount message
  // appears.
  fa.suiSpinEdit1->setValue(11);
  Write(fa, "550,15", "02.11.2012");
  EXPECT_EQ(messages_.Texts(), std::vector<std::string>{amountDiffers});

  // "Zapsat" without "Načíst", nothing typed.
  messages_.Clear();
  TFzaplaSpo& spo = Spo();
  // Nothing was loaded, yet the writing run finds Ema and Filip owing 525,01, so both the count
  // and the total differ.
  Write(spo, "0", "02.11.2012");
  EXPECT_EQ(messages_.Texts(), (std::vector<std::string>{amountDiffers, countDiffers}));

  // Billed again since loading.
  messages_.Clear();
  spo.suiButton3->click();
  {
    // Filip's billed amount drops from 100,01 to 100,00 after loading. The run then totals 525,00
    // against the loaded 525,01.
    TDsDbfTable t;
    Open(t, CanteenTable::Jidlo);
    ASSERT_TRUE(t.Locate(keys::kMonthOrder, {Variant(int64_t{6}), Variant(int64_t{10}), Variant("1")}));
    t.Edit();
    t.FieldByName("CASTKA").SetAsMoney(Kc(10000));
    t.Post();
  }
  const auto billed = Snapshot();
  Write(spo, "525,01", "02.11.2012");
  EXPECT_EQ(messages_.Texts(), std::vector<std::string>{amountDiffers});
  EXPECT_TRUE(Changes(billed, Snapshot()).empty());
  // The only change left in the table is the direct edit above.
  EXPECT_EQ(Changes(before, billed), std::vector<std::string>{"6/10/1 CASTKA"});
}

// Class A has no invoice payers, so the load gives 0 and 0,00. Writing 0 then passes without a
// message and changes nothing.
TEST_F(BulkPaymentsTest, AClassWithoutInvoicePayersLoadsAndWritesNothing) {
  TFzaplaFa& w = Fa();
  PickClass("A");
  w.suiButton3->click();
  EXPECT_EQ(Text(w.suiNumberEditPocet), "0");
  EXPECT_EQ(Text(w.suiNumberEditCastka), "0,00");
  const auto before = Snapshot();
  Write(w, "0", "02.11.2012");
  EXPECT_TRUE(messages_.Shown().empty());
  EXPECT_TRUE(Changes(before, Snapshot()).empty());
}

TEST_F(BulkPaymentsTest, TheRunFollowsTheDinerTableAndClosesItsTables) {
  TDsDbfTable jidlo;
  jidlo.SetDatabase(&db_);
  jidlo.SetTableName("JIDLO.DBF");
  RecordedProgress progress;
  // Loading one meal kind walks every diner row: seven diners give a maximum of 7, positions 1 to
  // 7 and one end. Kind 1 alone totals Ema's 410,00 plus Filip's 100,01, which is 510,01.
  const PayersTotal total = LoadPayers(dbfZa_, jidlo, PayerSelection::SavingsBank(), 10, 1, progress);
  EXPECT_EQ(total, (PayersTotal{2, Kc(51001)}));  // one meal kind: Ema's second kind is not owed
  EXPECT_EQ(progress.Maximum(), 7);
  EXPECT_EQ(progress.Positions(), (std::vector<int>{1, 2, 3, 4, 5, 6, 7}));
  EXPECT_EQ(progress.EndedCount(), 1);
  EXPECT_FALSE(jidlo.Active());
  EXPECT_FALSE(dbfZa_.Active());

  const PayersWrite written =
      RecordPayers(dbfZa_, jidlo, PayerSelection::SavingsBank(), 10, 1, std::nullopt, total, NoProgress());
  EXPECT_TRUE(written.written);
  EXPECT_EQ(PaidOn(5, 10, 1).amount, Kc(41000));
  EXPECT_EQ(PaidOn(5, 10, 1).date, "");
  EXPECT_FALSE(jidlo.Active());
  EXPECT_FALSE(dbfZa_.Active());
}

TEST_F(BulkPaymentsTest, ZpetClosesTheTables) {
  TFzaplaSpo& w = Spo();
  // The diner table is opened first, so the back button is what has to close it.
  dbfZa_.Open();
  w.suiButton2->click();
  EXPECT_FALSE(w.isVisible());
  EXPECT_FALSE(dbfZa_.Active());
  EXPECT_FALSE(w.DbfJ.Active());
}

TEST_F(BulkPaymentsTest, TheMenuOfTheMainWindowOpensThePaymentWindows) {
  // The main window is given two meal kinds and the school year. Each menu item's modal window
  // records its title and is then rejected.
  TForm1 form;
  Form1 = &form;
  form.DsDatabase1().SetDatabaseName(dir_.string());
  form.pocetJidel = 2;
  form.skolniRokOd = 2012;
  form.skolniRokDo = 2013;
  WireBillingWindows(form);
  std::vector<std::string> shown;
  for (const char* item : {"Zpishrady1", "Uhradafaktur1", "Uhradasporoiro1"}) {
    messages_.OnModal([&](QDialog& w) {
      shown.push_back(FromQString(w.windowTitle()));
      // The windows work on the main window's tables: the savings-bank payers load.
      if (auto* spo = dynamic_cast<TFzaplaSpo*>(&w)) {
        spo->suiButton3->click();
        EXPECT_EQ(Text(spo->suiNumberEditPocet), "2");
      }
      w.reject();
    });
    form.MenuItem(item)->trigger();
  }
  EXPECT_EQ(shown, (std::vector<std::string>{C("Zápis zaplacení"), C("Zápis zaplacení faktury"),
                                             C("Zápis zaplacení sporožiro")}));
  EXPECT_TRUE(messages_.Shown().empty());
  // Once every window is gone, the main window's diner table is left closed.
  EXPECT_FALSE(form.DbfZa().Active());
}

}  // namespace
}  // namespace jidelna::billing_test

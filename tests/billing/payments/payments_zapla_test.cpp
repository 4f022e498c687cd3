// "Zápis zaplacení": one diner's payment, the diner found by variable symbol or through the diner picker.
#include <QApplication>
#include <QFocusEvent>
#include <QLineEdit>
#include <QPushButton>

#include "app/diners/diner_card.h"
#include "app/search/diner_picker.h"
#include "billing/payments/payments.h"
#include "billing/payments/tfzapla.h"
#include "payments_fixture.h"
#include "platform/qt/month_spinner.h"
#include "platform/qt/number_edit.h"
#include "platform/sql_memtable.h"
#include "tests/app/diners/pending_diner.h"

namespace jidelna::billing_test {
namespace {

// The single-payment window's picker callback runs PickDiner with search_. search_ is read at each
// pick, so PickNext can change the answer between clicks.
class ZaplaTest : public PaymentsTest {
 protected:
  void SetUp() override {
    PaymentsTest::SetUp();
    window_ = std::make_unique<TFzapla>(
        db_, dbfZa_, [this] { return PickDiner(dbfZa_, scratch_, query_, search_); }, pocetJidel_, 2012, 2013);
    window_->show();
  }
  void TearDown() override {
    window_.reset();
    PaymentsTest::TearDown();
  }
  // The next pick confirms the row "name # class" of the pick list (none: the search is cancelled).
  void PickNext(const std::string& tjm) {
    // The search walks the pick query and confirms the first row whose field equals tjm; returning
    // false cancels the pick.
    search_ = [tjm](SqlMemQuery& query, const std::string& field) {
      for (query.First(); !query.Eof(); query.Next())
        if (query.AsString(field) == tjm) return true;
      return false;
    };
  }
  // Types the symbol and leaves the box.
  void TypeSymbol(const std::string& symbol) {
    // Setting the text alone does not load anyone. The FocusOut event, with its default reason, is
    // what triggers the lookup.
    window_->suiEditVS->setText(ToQString(symbol));
    QFocusEvent leave(QEvent::FocusOut);
    QApplication::sendEvent(window_->suiEditVS, &leave);
  }
  void Pay(const char* amount, const char* date) {
    window_->suiNumberEditUhrazeno->setText(QString::fromUtf8(amount));
    window_->DateEdit1->setText(QString::fromUtf8(date));
    window_->suiButton1->click();
  }

  SqlMemTable scratch_;
  SqlMemQuery query_{scratch_};
  DinerSearch search_;
  std::unique_ptr<TFzapla> window_;
};

// Today is 31.10.2012, so month 10 is shown with 2012. March belongs to the same school year and
// shows 2013.
TEST_F(ZaplaTest, ShowsTheCurrentMonthWithItsSchoolYear) {
  EXPECT_EQ(window_->windowTitle(), QString::fromUtf8("Zápis zaplacení"));
  EXPECT_EQ(window_->suiSpinEdit1->Month(), 10);
  EXPECT_EQ(Text(window_->suiNumberEdit2), "2012");
  window_->suiSpinEdit1->setValue(3);
  EXPECT_EQ(Text(window_->suiNumberEdit2), "2013");
  // Tag is 0 with no diner. Elsewhere it holds the loaded diner's ID: 1 for Adam, 5 for Ema, 2 for
  // Bára.
  EXPECT_EQ(window_->Tag, 0);
}

TEST_F(ZaplaTest, ADinerPickedAndPaidForOnlyChangesTheKindOneRow) {
  // The pick list's row is the name padded to 30 characters, " # ", and the class padded to 3.
  PickNext(C("Adam") + std::string(26, ' ') + " # 1A ");  // the fields' widths: JMENO 30, TRIDA 3
  window_->suiButton4->click();
  EXPECT_EQ(window_->Tag, 1);
  EXPECT_EQ(Text(window_->EditJMENO), "Adam");
  EXPECT_EQ(Text(window_->EditTRIDA), "1A");
  EXPECT_EQ(Text(window_->EditCISLO_ZAKA), "5");
  EXPECT_EQ(Text(window_->EditUCET), "H");
  EXPECT_EQ(Text(window_->EditID), "1");
  // Adam's two kinds total 450,50 + 120,25, which is 570,75.
  EXPECT_EQ(Text(window_->suiNumberEditCastka), "570,75");  // both meal kinds
  EXPECT_EQ(Text(window_->suiNumberEditUhrazeno), "0,00");
  EXPECT_EQ(Text(window_->DateEdit1), "");                  // never paid: no date
  EXPECT_FALSE(dbfZa_.Active());

  const auto before = Snapshot();
  Pay("570,75", "05.11.2012");
  EXPECT_TRUE(messages_.Shown().empty());
  // Only the kind-1 row changes; kind 2 keeps its earlier 99,99.
  EXPECT_EQ(Changes(before, Snapshot()), (std::vector<std::string>{"1/10/1 DAT_UHRADY", "1/10/1 UHRAZENO"}));
  EXPECT_EQ(PaidOn(1, 10, 1).amount, Kc(57075));
  EXPECT_EQ(PaidOn(1, 10, 1).date, "05.11.2012");
  EXPECT_EQ(PaidOn(1, 10, 2).amount, Kc(9999));

  // The window is back without a diner, ready for the next one.
  EXPECT_EQ(window_->Tag, 0);
  EXPECT_EQ(Text(window_->EditJMENO), "");
  EXPECT_EQ(Text(window_->suiNumberEditCastka), "0,00");
  EXPECT_EQ(Text(window_->DateEdit1), "31.10.2012");

  // A cancelled pick loads nobody.
  PickNext("");
  window_->suiButton4->click();
  EXPECT_EQ(window_->Tag, 0);
}

TEST_F(ZaplaTest, ASecondPaymentReplacesTheFirst) {
  // 121010105 is year 12, month 10, class code 101 (1A) and pupil 05, which is Adam. Loading him
  // again shows the payment already written.
  TypeSymbol("121010105");
  ASSERT_EQ(window_->Tag, 1);
  Pay("570,75", "05.11.2012");
  TypeSymbol("121010105");
  EXPECT_EQ(Text(window_->suiNumberEditUhrazeno), "570,75");
  EXPECT_EQ(Text(window_->DateEdit1), "05.11.2012");
  Pay("100.5", "12.11.2012");
  EXPECT_EQ(PaidOn(1, 10, 1).amount, Kc(10050));
  EXPECT_EQ(PaidOn(1, 10, 1).date, "12.11.2012");
  // A payment without a date stores none.
  TypeSymbol("121010105");
  // Grouping spaces are accepted here too: "1 200,00" is 120000 hellers.
  Pay("1 200,00", "");
  EXPECT_EQ(PaidOn(1, 10, 1).amount, Kc(120000));
  EXPECT_EQ(PaidOn(1, 10, 1).date, "");
  EXPECT_TRUE(messages_.Shown().empty());
}

TEST_F(ZaplaTest, TheSymbolNamesMonthClassAndPupil) {
  struct Case {
    const char* symbol;
    int tag;
    const char* trida;
    const char* cislo;
    int month;
  };
  const Case cases[] = {
      {"121110105", 1, "1A", "5", 11},  // November: the month follows the symbol
      {"121020202", 5, "2B", "2", 10},
      {"121010199", 0, "1A", "99", 10},  // no such pupil: cleared, without a message
      {"121099905", 0, "", "05", 10},    // no such class; the pupil no. 5 without a class is not taken
      {"1210*0105", 0, "", "05", 10},    // "*" is no wildcard
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.symbol);
    // The month is reset to 10 before each case, so any other month can only have come from the
    // symbol.
    window_->suiSpinEdit1->setValue(10);
    TypeSymbol(c.symbol);
    EXPECT_EQ(window_->Tag, c.tag);
    EXPECT_EQ(Text(window_->EditTRIDA), c.trida);
    EXPECT_EQ(Text(window_->EditCISLO_ZAKA), c.cislo);
    EXPECT_EQ(window_->suiSpinEdit1->Month(), c.month);
  }
  // The last case cleared the diner, so the amount shows 0,00.
  EXPECT_EQ(Text(window_->suiNumberEditCastka), "0,00");
  EXPECT_TRUE(messages_.Shown().empty());

  TypeSymbol("121110105");
  // Adam owes 470,00 in November. Ema's October is 410,00 + 15,00, which is 425,00.
  EXPECT_EQ(Text(window_->suiNumberEditCastka), "470,00");
  TypeSymbol("121020202");
  EXPECT_EQ(Text(window_->suiNumberEditCastka), "425,00");
}

// A bad symbol is refused as the box is left and clears the diner. A bad amount or date is refused
// at writing and keeps the diner loaded.
TEST_F(ZaplaTest, BadInputIsRefusedWithAMessageAndNothingIsWritten) {
  const auto before = Snapshot();
  struct Case {
    const char* symbol;
    const char* amount;
    const char* date;
    const char* message;
    bool keepsDiner;
  };
  const Case cases[] = {
      {"12xx10105", "", "", "Variabilní symbol \"12xx10105\" není platný.\nMá tvar RRMMKKKCC: rok, měsíc, kód třídy a číslo žáka ve třídě.", false},
      {"121310105", "", "", "Variabilní symbol \"121310105\" není platný.\nMá tvar RRMMKKKCC: rok, měsíc, kód třídy a číslo žáka ve třídě.", false},
      {"121010105", "12,345", "01.11.2012", "Zaplaceno: \"12,345\" není částka.\nZapište ji s nejvýše dvěma desetinnými místy, např. 1250,50.", true},
      {"121010105", "sto", "01.11.2012", "Zaplaceno: \"sto\" není částka.\nZapište ji s nejvýše dvěma desetinnými místy, např. 1250,50.", true},
      {"121010105", "1 000 000 000", "01.11.2012", "Zaplaceno: \"1 000 000 000\" je mimo rozsah částek.\nČástka musí být od -99\u00A0999\u00A0999,99 do 999\u00A0999\u00A0999,99.", true},
      {"121010105", "-100000000", "01.11.2012", "Zaplaceno: \"-100000000\" je mimo rozsah částek.\nČástka musí být od -99\u00A0999\u00A0999,99 do 999\u00A0999\u00A0999,99.", true},
      {"121010105", "100", "31.11.2012", "Dne: „31.11.2012“ není platné datum (dd.mm.rrrr).", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.symbol + std::string(" ") + c.amount + " " + c.date);
    messages_.Clear();
    TypeSymbol(c.symbol);
    // Cases with a bad symbol stop at leaving the box, so nothing is paid for them.
    if (c.keepsDiner) Pay(c.amount, c.date);
    ASSERT_EQ(messages_.Shown().size(), 1u);
    EXPECT_EQ(messages_.Shown()[0].text, C(c.message));
    EXPECT_EQ(messages_.Shown()[0].icon, MessageIcon::Stop);
    EXPECT_EQ(window_->Tag, c.keepsDiner ? 1 : 0);
  }
  EXPECT_TRUE(Changes(before, Snapshot()).empty());
}

// Losing focus to another window or a popup does not check the symbol, so even an invalid one
// raises no message. Only leaving it for another control does.
TEST_F(ZaplaTest, TheSymbolBoxIsLeftOnlyForAnotherControl) {
  window_->suiEditVS->setText("12xx10105");
  for (Qt::FocusReason reason : {Qt::ActiveWindowFocusReason, Qt::PopupFocusReason}) {
    QFocusEvent away(QEvent::FocusOut, reason);  // a message box or another program took the focus
    QApplication::sendEvent(window_->suiEditVS, &away);
  }
  EXPECT_TRUE(messages_.Shown().empty());
  TypeSymbol("121010105");
  EXPECT_EQ(window_->Tag, 1);
}

TEST_F(ZaplaTest, WithoutADinerOrItsMonthRowNothingIsWritten) {
  const auto before = Snapshot();
  Pay("100", "01.11.2012");
  ASSERT_EQ(messages_.Texts(), std::vector<std::string>{C("Není načten žádný strávník.\nÚhrada nebyla zapsána.")});

  // Adam has no December row.
  messages_.Clear();
  // Adam loads for December (Tag 1) with nothing owed, but there is no row to write into. The
  // refusal also clears the diner.
  TypeSymbol("121210105");
  EXPECT_EQ(window_->Tag, 1);
  EXPECT_EQ(Text(window_->suiNumberEditCastka), "0,00");
  Pay("100", "01.11.2012");
  ASSERT_EQ(messages_.Texts(), std::vector<std::string>{C("Strávník nemá záznam za měsíc 12.\nÚhrada nebyla zapsána.")});
  EXPECT_EQ(window_->Tag, 0);
  EXPECT_TRUE(Changes(before, Snapshot()).empty());
}

// A diner whose deletion is still to be finished is not offered for a payment, and a payment for him is
// refused: the window says why and nothing is written.
TEST_F(ZaplaTest, ADinerWhoseDeletionIsPendingIsNotPaidFor) {
  test::LeaveDeletionPending(db_, 1);
  const std::string refusal = PendingDinerRefusal(db_, 1);
  ASSERT_NE(refusal.find(C("Strávník Adam (č. 1) není smazán celý")), std::string::npos);
  const auto before = Snapshot();
  messages_.Clear();
  // The lookup refuses the diner at once and shows the refusal.
  TypeSymbol("121010105");
  EXPECT_EQ(window_->Tag, 0);
  EXPECT_EQ(Text(window_->EditJMENO), "");
  EXPECT_EQ(messages_.Texts(), (std::vector<std::string>{refusal}));

  TDsDbfTable jidlo;
  Open(jidlo, CanteenTable::Jidlo);
  // RecordPayment refuses by itself too, throwing the same refusal plus the not-written note, so
  // this holds without the window.
  try {
    RecordPayment(jidlo, 1, 10, Kc(57075), std::nullopt);
    ADD_FAILURE() << "recorded";
  } catch (const Exception& error) {
    EXPECT_EQ(std::string(error.what()), refusal + C("\nÚhrada nebyla zapsána."));
  }
  jidlo.Close();
  EXPECT_TRUE(Changes(before, Snapshot()).empty());
  // Another diner is paid as before.
  TypeSymbol("121010106");
  ASSERT_EQ(window_->Tag, 2);
  Pay("300,10", "05.11.2012");
  EXPECT_EQ(PaidOn(2, 10, 1).amount, Kc(30010));
}

TEST_F(ZaplaTest, ZpetClosesTheMonthTable) {
  // Loading a diner opens the month table. The back button hides the window and closes that table
  // again.
  TypeSymbol("121010105");
  EXPECT_TRUE(window_->DbfJ.Active());
  window_->suiButton2->click();
  EXPECT_FALSE(window_->isVisible());
  EXPECT_FALSE(window_->DbfJ.Active());
  EXPECT_TRUE(messages_.Shown().empty());
}

}  // namespace
}  // namespace jidelna::billing_test

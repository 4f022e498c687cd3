// One line per menu item, for example
//   form.Wire("Vytovn1", OpenModal<TFvyucto>);
#include "program/billing_wiring.h"

#include "app/diners/card_print.h"
#include "app/orders/class_cancellations.h"
#include "app/main_window/tform1.h"
#include "billing/payment_files/tfbanka.h"
#include "billing/calculation/tfdisketa.h"
#include "billing/reports/tfdph.h"
#include "billing/reports/tfostace.h"
#include "billing/reports/tfpocporci.h"
#include "billing/reports/tfseznamtridy.h"
#include "billing/imports/tfslozen.h"
#include "billing/payment_files/tfsporo.h"
#include "billing/payment_files/tftisksl.h"
#include "billing/reports/tfvypnepla.h"
#include "billing/reports/tfvyucto.h"
#include "billing/payments/tfzapla.h"
#include "billing/payments/tfzaplafa.h"
#include "billing/payments/tfzaplaspo.h"
#include "billing/imports/payment_import.h"
#include "billing/imports/tfzbanky.h"
#include "dbf/dataset/database.h"
#include "platform/messages.h"

namespace jidelna {

namespace {

// An import stopped part way is taken back before a window that bills, records or lists payments or writes
// the payment files reads the month rows; false (after saying why) when it cannot be.
bool ImportsSettled(TDsDatabase& database) {
  try {
    // Any std::exception from the recovery is shown and keeps the window shut; only that type is
    // caught here.
    RecoverInterruptedImport(database);
    return true;
  } catch (const std::exception& error) {
    ShowError(error);
    return false;
  }
}

template <class Window>
void OpenWithPaymentsSettled(TForm1& owner, int tag) {
  // The check runs at each opening, not once. So an import stopped during the run is also taken
  // back before the next such window reads the month rows.
  if (ImportsSettled(owner.DsDatabase1())) OpenModal<Window>(owner, tag);
}

// The payment-file windows follow a billing run of the main window's data folder.
bool FollowOnSettled() { return !Form1 || ImportsSettled(Form1->DsDatabase1()); }

}  // namespace

void WireBillingWindows(TForm1& form) {
  // The same recovery is registered as a startup repair, called with whatever database the main
  // window hands it.
  form.AddStartupRepair([](TDsDatabase& database) { RecoverInterruptedImport(database); });
  form.Wire("Vytovn1", OpenWithPaymentsSettled<TFvyucto>);
  // The class overview (app/orders/tfprehledtr.h) prints over the calculation of mode 300.
  ClassOverviewCalculator() = [](const ClassOverviewRequest& r) {
    // Fdisketa is one form kept for the whole run, so each field this overview needs is set before
    // ShowModal. FiltrId and Setridit are reset to 0 so that values left by a card print do not
    // carry over. Rozdelit is 2 when order codes are asked for and 0 otherwise.
    Fdisketa->FiltrId = 0;
    Fdisketa->FiltrTridy = r.classes;
    Fdisketa->VypMesic = static_cast<int16_t>(r.month);
    Fdisketa->VypRok = static_cast<int16_t>(r.year);
    Fdisketa->Rezim = rzPrehledTridy;
    Fdisketa->Setridit = 0;
    Fdisketa->Rozdelit = r.orderCodes ? 2 : 0;
    Messages().ShowModal(*Fdisketa);
  };
  form.Wire("iskseznamu1", OpenModal<TFseznamTridy>);
  form.Wire("Zpishrady1", OpenWithPaymentsSettled<TFzapla>);
  form.Wire("Uhradafaktur1", OpenWithPaymentsSettled<TFzaplaFa>);
  form.Wire("Uhradasporoiro1", OpenWithPaymentsSettled<TFzaplaSpo>);
  // The bank and postal import windows open without settling. The payment-file windows that follow
  // them are checked through FollowOnSettled instead.
  form.Wire("Uhradazbanky1", OpenModal<TFzbanky>);
  FollowOnWindows().banka = [](QWidget& owner, const std::string& month, const std::string& year, FeedRun run,
                                const RunScope& scope) {
    // FollowOnSettled checks the main window's database, not the owner passed in. While Form1 is
    // unset, the window opens without the check.
    if (FollowOnSettled()) ShowBankFileWindow(&owner, month, year, run, scope);
  };
  FollowOnWindows().sporo = [](QWidget& owner, const std::string& month, const std::string& year, FeedRun run,
                                const RunScope& scope) {
    if (FollowOnSettled()) ShowSavingsBankFileWindow(&owner, month, year, run, scope);
  };
  form.Wire("Uhradaslozenky1", OpenModal<TFslozen>);
  FollowOnWindows().tisksl = [](QWidget& owner, const std::string& month, const std::string& year, FeedRun run,
                                 const RunScope& scope) {
    if (FollowOnSettled()) ShowSlipsWindow(&owner, month, year, run, scope);
  };
  form.Wire("VkazDPH1", OpenModal<TFdph>);
  form.Wire("Ostatnceny1", OpenModal<TFostace>);
  form.Wire("Poetporc1", OpenModal<TFpocporci>);
  form.Wire("Vpisneplati1", OpenWithPaymentsSettled<TFvypnepla>);
  // Unlike the class overview, every filter field here comes from the request, the mode and
  // sorting included, so the caller decides each value.
  CardCalculator() = [](const CardPrintRequest& card) {
    Fdisketa->FiltrId = card.FiltrId;
    Fdisketa->FiltrTridy = card.FiltrTridy;
    Fdisketa->FiltrTypPlatby = card.FiltrTypPlatby;
    Fdisketa->VypMesic = card.VypMesic;
    Fdisketa->VypRok = card.VypRok;
    Fdisketa->Rezim = card.Rezim;
    Fdisketa->Setridit = card.Setridit;
    Messages().ShowModal(*Fdisketa);
  };
}

}  // namespace jidelna

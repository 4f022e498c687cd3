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
#include "billing/imports/tfzbanky.h"
#include "platform/messages.h"

namespace jidelna {

void WireBillingWindows(TForm1& form) {
  form.Wire("Vytovn1", OpenModal<TFvyucto>);
  // The class overview (app/orders/tfprehledtr.h) prints over the calculation of mode 300.
  ClassOverviewCalculator() = [](const ClassOverviewRequest& r) {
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
  form.Wire("Zpishrady1", OpenModal<TFzapla>);
  form.Wire("Uhradafaktur1", OpenModal<TFzaplaFa>);
  form.Wire("Uhradasporoiro1", OpenModal<TFzaplaSpo>);
  form.Wire("Uhradazbanky1", OpenModal<TFzbanky>);
  FollowOnWindows().banka = [](QWidget& owner, const std::string& month, const std::string& year, FeedRun run,
                                const RunScope& scope) { ShowBankFileWindow(&owner, month, year, run, scope); };
  FollowOnWindows().sporo = [](QWidget& owner, const std::string& month, const std::string& year, FeedRun,
                                const RunScope&) { ShowSavingsBankFileWindow(&owner, month, year); };
  form.Wire("Uhradaslozenky1", OpenModal<TFslozen>);
  FollowOnWindows().tisksl = [](QWidget& owner, const std::string& month, const std::string& year, FeedRun run,
                                 const RunScope& scope) { ShowSlipsWindow(&owner, month, year, run, scope); };
  form.Wire("VkazDPH1", OpenModal<TFdph>);
  form.Wire("Ostatnceny1", OpenModal<TFostace>);
  form.Wire("Poetporc1", OpenModal<TFpocporci>);
  form.Wire("Vpisneplati1", OpenModal<TFvypnepla>);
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

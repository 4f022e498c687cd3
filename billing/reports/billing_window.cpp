/*
 * Decides the billing window's behaviour without touching any widgets. It maps a variant to the
 * state of the option groups and to the output buttons enabled after a run, and copies the
 * window's choice into the calculation request. It also picks the print template and the legend
 * lines and builds the export program's arguments. Only AnyRegularPayment reads data, and it moves
 * the feed's cursor.
 */
#include "billing/reports/billing_window.h"

#include "billing/calculation/calculation.h"
#include "dbf/dataset/dataset.h"
#include "dbf/dataset/fields.h"
#include "platform/codec.h"

namespace jidelna {

BillingEnabling EnablingOfVariant(int variant, bool sporozirOn) {
  BillingEnabling e;
  const GroupState none{kNoItem, false};
  // The summary has no selection or order and forces JRZ off; every other variant hides the
  // division group instead.
  if (variant == rzSumarne) {
    e.selection = none;
    e.order = none;
    e.jrzUnticked = true;
    e.jrzEnabled = false;
  } else {
    e.division = none;
  }
  if (variant == rzSlozenky || variant == rzHotove || variant == rzFaktury) {
    e.division = none;
    // These three variants always sort by class, and the user cannot change it.
    e.order = {kOrderByClass, false};
  }
  // Applied last, so for savings without sporozir it overrides the groups set above and also
  // disables "Generuj".
  if (variant == rzSporoziro && !sporozirOn) {
    e.generateEnabled = false;
    e.division = e.selection = e.order = none;
  }
  return e;
}

BillingOutputs OutputsAfterRun(int variant, bool succeeded) {
  BillingOutputs o;
  if (!succeeded) return o;
  o.print = o.xls = true;
  o.bank = variant == rzBanky;
  o.slips = variant == rzSlozenky;
  o.savings = variant == rzSporoziro;
  return o;
}

void SetBillingRequest(CalculationRequest& request, const BillingChoice& choice) {
  request.FiltrId = choice.dinerId;
  request.FiltrTridy = choice.classes;
  request.VypMesic = static_cast<int16_t>(choice.month);
  request.VypRok = static_cast<int16_t>(choice.year);
  request.Rezim = static_cast<int16_t>(choice.variant);
  request.Rozdelit = static_cast<int16_t>(choice.division);
  request.Setridit = static_cast<int16_t>(choice.order);
  // The engine takes JRZ as 1 or 0.
  request.SJrz = choice.jrz ? 1 : 0;
}

// Example: rzBanky with kOrderByAccount and totals gives "vybankyuc2.pts"; the summary ignores
// order and totals.
std::string BillingTemplate(int variant, int division, int order, bool totals, bool regularPayment) {
  if (variant == rzSumarne) {
    if (division == kByGroup) return regularPayment ? "vysumsk2.pts" : "vysumskup.pts";
    return regularPayment ? "vysumty2.pts" : "vysumtypp.pts";
  }
  std::string name;
  switch (variant) {
    case rzSporoziro: name = order == kOrderByClass ? "vysporotr" : "vysporoucet"; break;
    case rzSlozenky: name = "vyslozenky"; break;
    case rzHotove: name = "vyhotove"; break;
    case rzBanky: name = order == kOrderByClass ? "vybankytr" : "vybankyuc"; break;
    default: name = "vyfaktura"; break;
  }
  return name + (totals ? "2" : "") + ".pts";
}

std::vector<std::string> BillingParameters(int variant, FeedRun run) {
  if (variant == rzSumarne) return {};
  // A deposit run collects the deposit itself; the month's bill deducts it in the month of its deduction.
  return {Utf8ToCp1250(run == FeedRun::Deposit ? "jednorázová záloha, vybírá se předem"
                                               : "za porce + záloha - jednorázová záloha")};
}

bool AnyRegularPayment(TDataSet& feed) {
  bool any = false;
  TField& pzal = feed.FieldByName("PZAL");
  // The loop stops at the first non-zero PZAL; the First() afterwards rewinds the cursor whether
  // or not one was found.
  for (feed.First(); !feed.Eof() && !any; feed.Next()) any = pzal.AsMoney() != Money();
  feed.First();
  return any;
}

std::vector<std::string> ExportArguments(const std::string& yearText, int month) {
  return {"/g", yearText + std::to_string(month)};
}

}  // namespace jidelna

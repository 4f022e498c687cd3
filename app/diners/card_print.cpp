/*
 * Builds the request for a diner's card, runs the installed card calculation around the report
 * feed, and sets up the change-log print. PrepareCardPrint closes the feed before the calculation
 * and reopens it afterwards, so the report reads the rebuilt data. ChangeHistory gets its diner
 * filter before Open switches it on.
 */
#include "app/diners/card_print.h"

#include "app/settings/table_setup.h"
#include "app/settings/tables.h"

namespace jidelna {

CardPrintRequest CardPrintRequestFor(int id, int skolniRokDo) {
  CardPrintRequest request;
  request.FiltrId = id;
  request.VypRok = static_cast<int16_t>(skolniRokDo);
  return request;
}

CardCalculation& CardCalculator() {
  // A function-local static: one calculation for the whole program, empty until one is assigned.
  static CardCalculation calculation;
  return calculation;
}

bool PrepareCardPrint(TDsDbfTable& disketa, TSestava& report, const CardPrintRequest& request) {
  // The calculation needs the feed to itself.
  disketa.Close();
  const CardCalculation& calculate = CardCalculator();
  if (!calculate) return false;
  calculate(request);
  report.ClearParameters();
  disketa.Open();
  report.SetDataSet(&disketa);
  report.SetTemplateName(kCardTemplate);
  return true;
}

DinerCaption DinerCaptionOf(TDataSet& zaci, int id) {
  if (!zaci.Locate(keys::kDiner, Variant(static_cast<int64_t>(id)))) return {};
  return {zaci.FieldByName("JMENO").AsString(), zaci.FieldByName("TRIDA").AsString()};
}

ChangeHistory::ChangeHistory(TDsDatabase& database) {
  ConfigureExclusive(DbfH, "DbfH", database, CanteenTable::Zmeny);
}

// The filter text is the expression id=<n>, for example id=42.
void ChangeHistory::SetDiner(int id) { DbfH.SetFilter("id=" + std::to_string(id)); }

void ChangeHistory::Open() {
  DbfH.SetFiltered(true);
  DbfH.Open();
  DbfH.Last();
}

void ChangeHistory::SetUpReport(TSestava& report, const std::string& jmeno, const std::string& trida) {
  report.ClearParameters();
  report.AddParameter(jmeno);
  report.AddParameter(trida);
  report.SetDataSet(&DbfH);
  report.SetTemplateName(kChangeHistoryTemplate);
}

}  // namespace jidelna

/*
 * Turns the choices of the month and portion report windows into fields of the shared
 * CalculationRequest, picks each report's template and parameter lines, and runs the shared
 * sequence of calculating and then printing. The request helpers only write fields. The caller's
 * calculate callback then runs the calculation, so each request must be set before
 * CalculateAndPrint is called. Month reports share MonthRequest, the portion count sets its own
 * date range, and the non-payers report adds a payment-type filter after the month fields.
 */
#include "billing/reports/report_windows.h"

#include "app/settings/settings.h"
#include "dbf/dataset/dataset_dbf.h"
#include "platform/codec.h"
#include "platform/report/report.h"

namespace jidelna {

namespace {

// The fields every month report sets the same way; the rest stay as the last caller left them.
void MonthRequest(CalculationRequest& request, const std::string& classBox, int month, int year, int mode) {
  request.FiltrId = 0;
  request.FiltrTridy = classBox;
  request.VypMesic = static_cast<int16_t>(month);
  request.VypRok = static_cast<int16_t>(year);
  request.Rezim = static_cast<int16_t>(mode);
  request.Setridit = 0;
}

}  // namespace

void VatReportRequest(CalculationRequest& request, const std::string& classBox, int month, int year) {
  MonthRequest(request, classBox, month, year, rzDph);
}

// An empty box selects "dph2.pts"; any non-empty text selects "dph1.pts".
std::string VatReportTemplate(const std::string& classBox) { return classBox.empty() ? "dph2.pts" : "dph1.pts"; }

void OtherPricesRequest(CalculationRequest& request, const std::string& classBox, int month, int year) {
  MonthRequest(request, classBox, month, year, rzOstatniCeny);
}

std::string OtherPricesTemplate(const std::string& classBox) {
  return classBox.empty() ? "ostace2.pts" : "ostace1.pts";
}

std::vector<std::string> OtherPricesParameters(const IniFile& settings) {
  std::vector<std::string> lines;
  // There is one line per component, numbered from 1 up to and including
  // settings::kPriceComponents, in that order.
  for (int n = 1; n <= settings::kPriceComponents; ++n) lines.push_back(settings::PriceComponentCaption(settings, n));
  return lines;
}

void PortionCountRequest(CalculationRequest& request, TDateTime from, TDateTime to, int grouping) {
  request.FiltrId = 0;
  request.FiltrTridy.clear();
  request.DatumOd = from;
  request.DatumDo = to;
  // The grouping is added to the first portion mode, so the order of the radio items must match
  // the order of the modes: grouping 2 ("Sazby") gives rzPorceSkupiny + 2. There is no range check
  // here.
  request.Rezim = static_cast<int16_t>(rzPorceSkupiny + grouping);
}

std::string PortionCountTemplate(int grouping) {
  static const std::array<const char*, kPortionGroupings> templates = {"pocp1.pts", "pocp1t.pts", "pocp2.pts",
                                                                       "pocp3.pts", "pocp4.pts"};
  // An index outside 0 to 4, such as -1 from an unchecked group, falls back to "pocp1.pts".
  return grouping >= 0 && grouping < kPortionGroupings ? templates[grouping] : templates[0];
}

std::optional<std::string> PortionDateWarning(TDateTime date, int skolniRokOd, int skolniRokDo) {
  const DateParts parts = DecodeDate(date);
  // Months 9 to 12 must carry the school year's first calendar year and months 1 to 8 its second:
  // a day in month 8 dated in skolniRokOd draws the warning.
  const int expected = parts.month >= 9 ? skolniRokOd : skolniRokDo;
  if (parts.year == expected) return std::nullopt;
  return "Datum " + FormatDate(date) + Utf8ToCp1250(" neodpovídá období!");
}

std::string PortionRangeRefusal() { return Utf8ToCp1250("Interval datumů není správný!"); }

// Only the day parts are compared, so a one-day range, with from on the same day as to, is valid
// whatever the times.
bool PortionRangeValid(TDateTime from, TDateTime to) { return DateOf(to) >= DateOf(from); }

std::string PaymentTypeLetters(const PaymentTypeTicks& ticks) {
  std::string letters;
  // With all five boxes ticked the result is "S*HBF"; with none it is an empty string.
  if (ticks.sporoziro) letters += 'S';
  if (ticks.slozenky) letters += '*';
  if (ticks.hotove) letters += 'H';
  if (ticks.banky) letters += 'B';
  if (ticks.faktury) letters += 'F';
  return letters;
}

void NonPayersRequest(CalculationRequest& request, const std::string& classBox, int month, int year,
                      bool paymentDate, const PaymentTypeTicks& ticks) {
  MonthRequest(request, classBox, month, year, paymentDate ? rzNeplaticiMesic : rzNeplatici);
  request.FiltrTypPlatby = PaymentTypeLetters(ticks);
}

std::string NonPayersParameter(const std::string& monthText, const std::string& yearText) {
  return monthText + " / " + yearText;
}

void CalculateAndPrint(TDsDbfTable& feed, TSestava& report, const std::function<void()>& calculate,
                       const ReportChoice& choice, FeedAfterPrint after) {
  // The feed is closed first so the calculation can take the file exclusively. It is opened again
  // only after calculate returns, so the report reads the rows just written.
  feed.Close();
  calculate();
  feed.Open();
  report.SetDataSet(&feed);
  report.SetTemplateName(choice.templateName);
  // Cleared so that the lines of an earlier print through the same report object do not carry
  // over.
  report.ClearParameters();
  for (const std::string& line : choice.parameters) report.AddParameter(line);
  try {
    // On a print error the feed is closed only when Close was asked for, and the error is
    // rethrown; with KeepOpen it stays open, as after a good print.
    report.Print();
  } catch (...) {
    if (after == FeedAfterPrint::Close) feed.Close();
    throw;
  }
  if (after == FeedAfterPrint::Close) feed.Close();
}

}  // namespace jidelna

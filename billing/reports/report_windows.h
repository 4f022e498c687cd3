#pragma once
// What the report windows "Výkaz DPH", "Ostatní ceny", "Počet porcí" and "Výpis neplatičů" ask of the
// calculation and what they print: the request each sets, the template it chooses and its parameter
// lines, and the one sequence they all share (close the feed, calculate, reopen it, print).
//
//   VatReportRequest(*Fdisketa, classBox, month, year);
//   CalculateAndPrint(Dbf2, Sestava1, [] { Messages().ShowModal(*Fdisketa); },
//                     {VatReportTemplate(classBox), {}}, FeedAfterPrint::KeepOpen);
#include <array>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "billing/calculation/calculation.h"
#include "dbf/datetime.h"

namespace jidelna {

class IniFile;
class TDsDbfTable;
class TSestava;

// --- "Výkaz DPH" ------------------------------------------------------------------------------------
void VatReportRequest(CalculationRequest& request, const std::string& classBox, int month, int year);
// "dph1.pts" for one class, "dph2.pts" for the whole school.
std::string VatReportTemplate(const std::string& classBox);

// --- "Ostatní ceny" ---------------------------------------------------------------------------------
// `classBox` is one class or several joined by ",".
void OtherPricesRequest(CalculationRequest& request, const std::string& classBox, int month, int year);
std::string OtherPricesTemplate(const std::string& classBox);
// The captions of the seven other prices, as the meal settings name them.
std::vector<std::string> OtherPricesParameters(const IniFile& settings);

// --- "Počet porcí" ----------------------------------------------------------------------------------
// Items of " Součtovat dle ", in order: "Skupin", "Třídy", "Sazby", "Typ platby", "Skupin (za den)".
inline constexpr int kPortionGroupings = 5;
void PortionCountRequest(CalculationRequest& request, TDateTime from, TDateTime to, int grouping);
std::string PortionCountTemplate(int grouping);
// The warning for a date whose year is not the one the school year gives its month; nullopt when it is.
std::optional<std::string> PortionDateWarning(TDateTime date, int skolniRokOd, int skolniRokDo);
// The refusal of a range that ends before it starts.
std::string PortionRangeRefusal();
bool PortionRangeValid(TDateTime from, TDateTime to);

// --- "Výpis neplatičů" ------------------------------------------------------------------------------
struct PaymentTypeTicks {
  bool sporoziro = false;  // "S"
  bool slozenky = false;   // "*"
  bool hotove = false;     // "H"
  bool banky = false;      // "B"
  bool faktury = false;    // "F"
};
// The letters of the ticked types, in the order of the boxes.
std::string PaymentTypeLetters(const PaymentTypeTicks& ticks);
// `paymentDate`: "datum úhrady" ticked (the month's rows with their payment dates).
void NonPayersRequest(CalculationRequest& request, const std::string& classBox, int month, int year,
                      bool paymentDate, const PaymentTypeTicks& ticks);
inline constexpr const char* kNonPayersTemplate = "vypnepla.pts";
// "3 / 2013"
std::string NonPayersParameter(const std::string& monthText, const std::string& yearText);

// --- The print sequence -----------------------------------------------------------------------------
struct ReportChoice {
  std::string templateName;
  std::vector<std::string> parameters;
};
enum class FeedAfterPrint { KeepOpen, Close };
// Closes `feed` (the calculation opens DISKETA.DBF exclusively), runs `calculate`, opens `feed` again
// and prints it through `report` with the template and the parameter lines. Errors of the tables go up.
void CalculateAndPrint(TDsDbfTable& feed, TSestava& report, const std::function<void()>& calculate,
                       const ReportChoice& choice, FeedAfterPrint after);

}  // namespace jidelna

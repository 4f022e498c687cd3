#pragma once
// What the billing window decides: which controls a variant enables, what a run asks of the calculation
// engine, which print template fits the run, and how the external spreadsheet export is started.
#include <string>
#include <vector>

#include "billing/payment_files/billing_month.h"

namespace jidelna {

struct CalculationRequest;
class TDataSet;

// Items of the option groups (the variant group's items are the engine modes rzSumarne .. rzFaktury).
inline constexpr int kByGroup = 0;           // " Rozdělit podle ": "Skupiny"
inline constexpr int kByPaymentType = 1;     //                    "Typu platby"
inline constexpr int kSelectAll = 0;         // " Výběr ": "Vše"
inline constexpr int kSelectClasses = 1;     //            "Třída"
inline constexpr int kSelectDiner = 2;       //            "Žák"
inline constexpr int kOrderByClass = 0;      // " Setřídit podle ": "Třída, Jméno"
inline constexpr int kOrderByAccount = 1;    //                     "Číslo účtu"
inline constexpr int kNoItem = -1;           // a group that shows no item

// A radio group's state after the enabling rules.
struct GroupState {
  int itemIndex = 0;
  bool enabled = true;
};

// The controls that the choice of a variant sets; the output buttons are all disabled by it.
struct BillingEnabling {
  GroupState division;    // " Rozdělit podle "
  GroupState selection;   // " Výběr "
  GroupState order;       // " Setřídit podle "
  bool jrzEnabled = true;
  bool jrzUnticked = false;  // "JRZ" is cleared
  bool generateEnabled = true;
};
BillingEnabling EnablingOfVariant(int variant, bool sporozirOn);

// The output buttons enabled after a run of the variant.
struct BillingOutputs {
  bool print = false;    // "Tisk"
  bool xls = false;      // "xls"
  bool bank = false;     // "Soubor do banky"
  bool slips = false;    // "Tisk složenek"
  bool savings = false;  // "Soubor do spořitelny"
  friend bool operator==(const BillingOutputs&, const BillingOutputs&) = default;
};
// A run that failed (`succeeded` false) offers none: the feed holds an earlier run's rows or a part of its own.
BillingOutputs OutputsAfterRun(int variant, bool succeeded = true);

// The window's choice at "Generuj".
struct BillingChoice {
  int month = 0;
  int year = 0;
  int variant = 0;
  int division = 0;
  int order = 0;
  bool jrz = false;
  int dinerId = 0;          // the picked diner of " Výběr " "Žák"
  std::string classes;      // the picked classes of " Výběr " "Třída" joined by ","; empty for all
};
// Sets the request fields a billing run reads; the others keep what the previous caller left.
void SetBillingRequest(CalculationRequest& request, const BillingChoice& choice);

// The template of "Tisk". `regularPayment`: some row of the feed carries PZAL other than 0 (summary only).
std::string BillingTemplate(int variant, int division, int order, bool totals, bool regularPayment);

// The parameter lines of "Tisk": the bills of the variants other than the summary explain in their legend
// ({#P1}) what "K úhradě" is, which differs between the month's billing and a deposit run.
std::vector<std::string> BillingParameters(int variant, FeedRun run);

// Whether any row of the open feed has PZAL other than 0; leaves the feed on its first row.
bool AnyRegularPayment(TDataSet& feed);

// The external spreadsheet export, a program of its own in the program's folder.
inline constexpr const char* kExportProgram = "project16.exe";
// Its arguments: "/g" and the year text followed by the month without a leading zero ("2012" and 9 give
// "20129").
std::vector<std::string> ExportArguments(const std::string& yearText, int month);

}  // namespace jidelna

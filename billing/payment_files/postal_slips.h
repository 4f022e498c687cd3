#pragma once
// The postal slips of a slip billing run: the report feed regrouped to one slip per diner with the amount
// in words, and the slip reference table slo\SLO<YYMM>.dbf that the postal-payment import matches
// payments against.
//
//   SlipsResult result = PrepareSlips(database, 10, 2012, FeedRun::Month);   // when the slip window is shown
//   if (!result.ok) ShowError(result.error);
//   Sestava1.SetTemplateName(SlipTemplate(printerIndex));
#include <string>

#include "billing/payment_files/billing_month.h"
#include "platform/progress.h"

namespace jidelna {

class TDsDatabase;

// Folder of the slip reference tables, in the program's folder; the slips make it when it is missing.
inline constexpr const char* kSlipReferenceFolder = "slo";
// The slip reference tables of a month's billing (SLO<YYMM>.dbf) and of its deposit run (SLOJ<YYMM>.dbf).
inline constexpr const char* kSlipReferencePrefix = "SLO";
inline constexpr const char* kDepositSlipReferencePrefix = "SLOJ";

// "SLO1210.dbf" for October 2012, "SLOJ1210.dbf" for its deposit run.
std::string SlipReferenceTableName(int month, int year, FeedRun run);

// The slip template of a printer choice: 0 "tisl.pts", 1 "tisl2.pts", 2 "tisl3.pts"; no choice prints
// with the first.
std::string SlipTemplate(int printerIndex);

struct SlipsResult {
  bool ok = false;
  std::string error;  // cp1250, when not ok
  int slips = 0;      // rows of the regrouped feed
};

// Regroups DISKETA.DBF (opened exclusively) to one row per diner: class, name, ID, symbol, month, year,
// pupil number and address, with KC the diner's total over the meal kinds (any sign) and SLOVY that amount
// in words; ordered by class, name and ID. Then copies the feed to the run's reference table in slo,
// replacing an earlier table of the month and run (a run for fewer than all diners, `scope`, only its own
// diners' rows); a missing slo folder is made first. When the folder cannot be made, or the feed holds no row
// of the month, nothing changes. A scope with a run's stamp takes only that run's feed, under the folder's
// CalculationLock; the run's own feed without a slip says so.
// Running it again on its own result changes nothing.
SlipsResult PrepareSlips(TDsDatabase& database, int month, int year, FeedRun run, const RunScope& scope = {},
                         Progress& progress = NoProgress());

}  // namespace jidelna

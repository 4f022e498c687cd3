#pragma once
// Permanent cancellations: the weekday flags of NEPRIT.DBF (Monday .. Sunday, one row per diner and meal
// kind) become day cancellations "S" in the diners' month-order rows of one month, and the report feed
// DISKETA.DBF gets one row per diner and meal kind with the number of days set on each weekday.
#include <string>

#include "dbf/datetime.h"

namespace jidelna {

class Progress;
class SqlMemQuery;
class SqlMemTable;
class TDataSet;
class TDsDbfTable;
class TSestava;
struct MarkerReading;

inline constexpr const char* kPermanentCaption = "Odhl\xE1\x9Aka t\xF8\xED" "dy";
inline constexpr const char* kPermanentTemplate = "trvaleo.pts";

// "leden" .. "prosinec" (cp1250).
std::string CzechMonthName(int month);

// "Opravdu odhlásit na období: listopad 2012 ?" (cp1250).
std::string PermanentQuestion(int month, const std::string& yearText);

// The terminals hold the fourteen days from `monday`: a month is theirs when its number is that of the
// Monday or of the Monday fourteen days later (years are not compared).
bool MonthInTerminalWindow(TDateTime monday, int month);

// Why the month must not be written now (cp1250), empty when it may: the terminals hold it, or the marker
// file exists but cannot be read, so nobody can tell which days they hold.
std::string TerminalRefusal(const MarkerReading& marker, int month);

// The tables of a run, each configured (connection, file) and closed. NEPRIT, JIDLO, SVATKY and DISKETA are
// opened exclusively by the caller's settings; ZACI is the shared diner table.
struct PermanentTables {
  TDsDbfTable& neprit;
  TDsDbfTable& jidlo;
  TDsDbfTable& svatky;
  TDsDbfTable& zaci;
  TDsDbfTable& disketa;
};

struct PermanentResult {
  int reportRows = 0;        // rows written into DISKETA.DBF
  int daysSet = 0;           // day fields set to "S"
  int withoutMonthRow = 0;   // flagged NEPRIT rows whose month-order row does not exist (left alone)
  int unknownDiners = 0;     // report rows of diners missing from ZACI.DBF (name and class blank)
};

// The run for `month` of calendar year `year` (the year the window shows): every flagged weekday of the
// month that is no holiday gets DEN "S" and JIDLO "0" in the diner's registered month-order row of that
// kind, whatever the day held before; unregistered months ("Z" in ZRUSEN) and kinds without a month row are
// left alone and get no report row. DISKETA.DBF is emptied first and ends ordered by class and name; the
// run leaves it closed. `scratch` and `query` serve the ordering. Progress runs over the NEPRIT.DBF records.
// Errors of the tables end the run; what was posted before stays.
PermanentResult ApplyPermanentCancellations(const PermanentTables& tables, int month, int year,
                                            SqlMemTable& scratch, SqlMemQuery& query, Progress& progress);

// The report over the open feed: template trvaleo.pts, parameter lines the month and the year as shown.
void SetUpPermanentReport(TSestava& report, TDataSet& disketa, const std::string& monthText,
                          const std::string& yearText);

}  // namespace jidelna

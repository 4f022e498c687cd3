#pragma once
// The holiday list SVATKY.DBF (day and month, valid in every year): the check of a row before it is
// stored, the re-sort by month and day, and the clearing of a holiday out of the month orders.
#include <string>

namespace jidelna {

class Progress;
class SqlMemQuery;
class SqlMemTable;
class TDataSet;
class TDsDbfTable;

// Why a holiday cannot be stored (Czech, cp1250), or empty when it can: the month must be 1-12 and the
// day one that the month has in some year (29.2. is a holiday of the leap years).
std::string HolidayProblem(int day, int month);
// The field HolidayProblem finds wrong, to be corrected: "MESIC" for a month out of range, else "DEN";
// empty when the holiday can be stored.
std::string HolidayWrongField(int day, int month);
// The same for the holiday row in the dataset's current record (blank fields count as 0).
std::string HolidayRowProblem(const TDataSet& svatky);
std::string HolidayRowWrongField(const TDataSet& svatky);

// Stores SVATKY.DBF sorted by month, then day.
void SortHolidays(TDsDbfTable& svatky, SqlMemTable& scratch, SqlMemQuery& query);

// Blanks the day state DEN<day> and the order code JIDLO<day> in every row of month `month` of JIDLO.DBF
// (`jidlo` configured and closed; it is opened, walked in file order and closed again). The progress runs
// over the record numbers. A day or month out of range raises Exception with HolidayProblem's text
// before anything is touched. Returns the number of rows changed.
int ClearHolidayFromOrders(TDsDbfTable& jidlo, int day, int month, Progress& progress);

}  // namespace jidelna

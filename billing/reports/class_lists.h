#pragma once
// The class lists: four layouts over the report feed (engine modes 100 and 101) and the list of permanent
// cancellations, a join of NEPRIT.DBF with the diner table in the in-memory SQL engine.
#include <string>

namespace jidelna {

struct CalculationRequest;
class SqlMemQuery;
class SqlMemTable;
class TDataSet;

// The items of the layout group: 0..3 the class lists, 4 the permanent cancellations.
inline constexpr int kClassListLayouts = 4;
inline constexpr int kPermanentListItem = 4;
inline constexpr const char* kPermanentListTemplate = "trvaleos.pts";

struct ClassListLayout {
  int mode;
  const char* templateName;
};
// The layout of item 0..3.
ClassListLayout ClassListLayoutOf(int item);

// The request of a class list of item 0..3; the fields the lists do not read keep their values.
void SetClassListRequest(CalculationRequest& request, int item, const std::string& classes, int month, int year);

// One row per diner and meal kind with a weekday Monday..Sunday flagged: the seven flags, the meal kind, the
// diner's number, name and class, by class, name (Czech order) and meal kind. Rows whose diner is missing
// drop out; NEPRIT8 and NEPRIT9 are not looked at.
inline constexpr const char* kPermanentListSql =
    "select pomN.jidlo,pomN.neprit1,pomN.neprit2,pomN.neprit3,pomN.neprit4,"
    "pomN.neprit5,pomN.neprit6,pomN.neprit7,pomN.id,"
    "pomZ.id,pomZ.jmeno,pomZ.trida from pomN"
    "  INNER JOIN pomZ "
    "ON (pomN.id=pomZ.id)"
    " where pomN.neprit1<>'' or pomN.neprit2<>'' or pomN.neprit3<>'' or pomN.neprit4<>''"
    " or pomN.neprit5<>'' or pomN.neprit6<>'' or pomN.neprit7<>''"
    " order by pomZ.trida,pomZ.jmeno collate czech,pomN.jidlo";

// Copies the open diner table into `pomZ` and the open NEPRIT.DBF into `pomN` (a table in pomZ's database)
// and opens the query over both.
void BuildPermanentList(TDataSet& diners, TDataSet& neprit, SqlMemTable& pomZ, SqlMemTable& pomN,
                        SqlMemQuery& query);

}  // namespace jidelna

/*
 * Maps a class-list item to its engine mode and template, fills the request for a class list, and
 * builds the list of permanent cancellations. For that list it copies both open tables into the
 * in-memory engine and opens the join over the copies.
 */
#include "billing/reports/class_lists.h"

#include "billing/calculation/calculation.h"
#include "platform/sql_memtable.h"

namespace jidelna {

ClassListLayout ClassListLayoutOf(int item) {
  static constexpr ClassListLayout kLayouts[kClassListLayouts] = {
      {rzSeznamTridy, "sez1.pts"}, {rzSeznamZaku, "sez2.pts"}, {rzSeznamZaku, "sez3.pts"}, {rzSeznamZaku, "sez4.pts"}};
  // An item out of range, including kPermanentListItem, falls back to item 0's layout.
  return kLayouts[item >= 0 && item < kClassListLayouts ? item : 0];
}

void SetClassListRequest(CalculationRequest& request, int item, const std::string& classes, int month, int year) {
  request.FiltrId = 0;
  request.FiltrTridy = classes;
  request.VypMesic = static_cast<int16_t>(month);
  request.VypRok = static_cast<int16_t>(year);
  request.Rezim = static_cast<int16_t>(ClassListLayoutOf(item).mode);
  request.Setridit = 0;
}

void BuildPermanentList(TDataSet& diners, TDataSet& neprit, SqlMemTable& pomZ, SqlMemTable& pomN,
                        SqlMemQuery& query) {
  // Closed first, so that reopening runs over the fresh copies.
  query.Close();
  pomZ.CopyFrom(diners);
  pomN.CopyFrom(neprit);
  // Registered before Open because the query's ORDER BY uses collate czech.
  RegisterCzechCollation(pomZ.Database());
  query.SQL = kPermanentListSql;
  query.Open();
}

}  // namespace jidelna

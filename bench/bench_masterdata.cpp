// The master-data runs over the school: new prices of a group of classes, and the new school year made from
// the sample school's year in each of its three ways.
#include <filesystem>

#include "app/masterdata/new_prices.h"
#include "app/school_year/school_year_creation.h"
#include "bench/run_bench.h"
#include "dbf/dataset/dataset_dbf.h"
#include "platform/progress.h"

namespace jidelna {
namespace {

using T = CanteenTable;
namespace fs = std::filesystem;

void Configure(TDsDbfTable& table, RunContext& c, T which) {
  table.SetDatabase(&c.school.db);
  table.SetTableName(TableFileName(which));
}

// The classes of group "1" (1A to 4A), from January on.
void ChangeGroupPrices(RunContext& c) {
  TDsDbfTable ceny, zaci, jidlo;
  Configure(ceny, c, T::Ceny);
  Configure(zaci, c, T::Zaci);
  Configure(jidlo, c, T::Jidlo);
  NewPrices change;
  change.target = {PriceTarget::Scope::Group, "", "1"};
  for (int kind = 0; kind < kPortionPrices; ++kind) change.prices.sazba[kind] = Money::FromHellers(2500 + 100 * kind);
  for (int i = 0; i < kOtherPrices; ++i) change.prices.cena[i] = Money::FromHellers(150 * (i + 1));
  change.pzal = Money::FromCrowns(500);
  change.month = 1;
  change.year = kBenchYear + 1;
  const NewPricesResult result = ChangePrices(ceny, zaci, jidlo, change, NoProgress());
  c.Check(result.monthRows > 0, "no month row changed");
}

// The tables of the new year that the run writes record by record.
void RegisterNewYear(const char* name, NewYearKind kind, std::vector<T> written) {
  RegisterRun({.name = std::string("NewYear/") + name,
               .reads = DataDirectoryTables(),
               .outputs = [written](RunContext&) {
                 std::vector<fs::path> files;
                 for (T table : written) files.push_back(fs::path("data20092010") / TableFileName(table));
                 return files;
               },
               .prepare = [](RunContext& c) {
                 for (const char* folder : {"data20092010", "data20092010.tmp"})
                   fs::remove_all(c.school.folder / folder);
               },
               .run = [kind](RunContext& c) {
                 NewYearRequest request;
                 request.newYear = "2009-2010";
                 request.modelYear = "2008-2009";
                 request.kind = kind;
                 request.mealKinds = 3;
                 const NewYearOutcome outcome = CreateSchoolYear(request, NoProgress(), NoProgress());
                 c.Check(outcome.result == NewYearResult::Created, "year not created: " + outcome.message);
               }});
}

const bool registered = [] {
  RegisterRun({.name = "NewPrices",
               .reads = {T::Ceny, T::Zaci, T::Jidlo},
               .writes = {T::Ceny, T::Zaci, T::Jidlo},
               .run = ChangeGroupPrices});
  RegisterNewYear("CleanYear", NewYearKind::CleanYear, {});
  RegisterNewYear("DinersFromModel", NewYearKind::DinersFromModel, {T::Jidlo, T::Neprit});
  RegisterNewYear("FullCopy", NewYearKind::FullCopy, {T::Jidlo});
  return true;
}();

}  // namespace
}  // namespace jidelna

int main(int argc, char** argv) { return jidelna::RunBenchmarks(argc, argv); }

// The calculation engine's runs over a month of the sample school: billing in each variant (and the deposit
// run), the portion counts of a month by group and by day, VAT and the non-payers.
#include "bench/run_bench.h"
#include "billing/calculation/calculation.h"
#include "dbf/dataset/dataset_dbf.h"

namespace jidelna {
namespace {

using T = CanteenTable;

// The month billed: October 2008 of the school year 2008-2009.
CalculationRequest MonthRequest(int mode) {
  CalculationRequest request;
  request.Rezim = static_cast<int16_t>(mode);
  request.VypMesic = 10;
  request.VypRok = kBenchYear;
  return request;
}

void Calculate(RunContext& c, CalculationRequest request, bool sporozirOn = false) {
  CalculationEnvironment env;
  env.pocetJidel = 3;
  env.sporozirOn = sporozirOn;
  Calculation run(c.school.db, request, env);
  run.Run();
  c.Check(!run.Rows().empty(), "no rows");
}

// A billing variant: it reads the month rows, the diners, the class codes and the serving days, and writes
// the amounts due into JIDLO.DBF and the feed.
// The deposit run reads only the diners, every one of whom has a deposit here.
void RegisterBilling(const char* name, int mode, bool sporozirOn = false, bool deposit = false) {
  RegisterRun({.name = std::string("Billing/") + name,
               .reads = deposit ? std::vector<T>{T::Zaci, T::Ceny} : std::vector<T>{T::Jidlo, T::Zaci, T::Ceny, T::Dni},
               .writes = {T::Jidlo, T::Disketa, T::Zaci},
               .outputs = WholeTables({T::Disketa}),
               .prepare = [=](RunContext& c) {
                 if (!deposit) return;
                 TDsDbfTable zaci;
                 zaci.SetDatabase(&c.school.db);
                 zaci.SetTableName(TableFileName(T::Zaci));
                 zaci.Open();
                 for (zaci.First(); !zaci.Eof(); zaci.Next()) {
                   zaci.Edit();
                   zaci.FieldByName("JR_ZALOHA").SetAsMoney(Money::FromCrowns(500));
                   zaci.FieldByName("JRZ_MESIC").SetAsInteger(10);
                   zaci.Post();
                 }
                 zaci.Close();
               },
               .run = [=](RunContext& c) {
                 CalculationRequest request = MonthRequest(mode);
                 request.SJrz = deposit ? 1 : 0;
                 Calculate(c, request, sporozirOn);
               }});
}

void RegisterPortions(const char* name, int mode) {
  RegisterRun({.name = std::string("Portions/") + name,
               .reads = {T::Jidlo, T::Zaci, T::Svatky},
               .writes = {T::Disketa},
               .outputs = WholeTables({T::Disketa}),
               .run = [=](RunContext& c) {
                 CalculationRequest request;
                 request.Rezim = static_cast<int16_t>(mode);
                 request.DatumOd = EncodeDate(kBenchYear, 10, 1);
                 request.DatumDo = EncodeDate(kBenchYear, 10, 31);
                 Calculate(c, request);
               }});
}

const bool registered = [] {
  RegisterBilling("Summary", rzSumarne);
  RegisterBilling("SavingsBank", rzSporoziro, true);
  RegisterBilling("Slips", rzSlozenky);
  RegisterBilling("Cash", rzHotove);
  RegisterBilling("Banks", rzBanky);
  RegisterBilling("Invoices", rzFaktury);
  RegisterBilling("Deposits", rzBanky, false, true);
  RegisterPortions("ByGroup", rzPorceSkupiny);
  RegisterPortions("ByGroupAndDay", rzPorceSkupinyDen);
  RegisterRun({.name = "Vat",
               .reads = {T::Jidlo, T::Zaci, T::Ceny, T::Dni},
               .writes = {T::Disketa},
               .outputs = WholeTables({T::Disketa}),
               .run = [](RunContext& c) { Calculate(c, MonthRequest(rzDph)); }});
  for (const auto& [name, mode] : {std::pair{"NonPayers", rzNeplatici}, {"NonPayersOfMonth", rzNeplaticiMesic}})
    RegisterRun({.name = name,
                 .reads = {T::Jidlo, T::Zaci, T::Ceny},
                 .writes = {T::Disketa},
                 .outputs = WholeTables({T::Disketa}),
                 .run = [mode](RunContext& c) {
                   CalculationRequest request = MonthRequest(mode);
                   request.FiltrTypPlatby = "S*HBF";
                   Calculate(c, request);
                 }});
  return true;
}();

}  // namespace
}  // namespace jidelna

int main(int argc, char** argv) { return jidelna::RunBenchmarks(argc, argv); }

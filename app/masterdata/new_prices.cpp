/*
 * Changes the prices of one class or one group. First, every value is tried on a throw-away record
 * of CENY.DBF, ZACI.DBF and JIDLO.DBF, so a value that does not fit stops the change before
 * anything is written. Then the matching class rows get all portion and other prices, and each
 * selected diner's record gets the diner values once. Each month row from the starting period on
 * gets the portion price of its meal kind. The diners are first read into a map by ID, so the walk
 * of JIDLO.DBF finds each row's diner without searching.
 */
#include "app/masterdata/new_prices.h"

#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "dbf/dataset/dataset_dbf.h"
#include "platform/codec.h"
#include "platform/progress.h"

namespace jidelna {

namespace {

using FieldValues = std::vector<std::pair<std::string, Money>>;

FieldValues ClassValues(const Prices& prices) {
  FieldValues values;
  // Field order: the portion prices SAZBA, SAZBA2, ... come first, then CENA1, ...; sazba[0]
  // belongs to SAZBA.
  for (int kind = 1; kind <= kPortionPrices; ++kind) values.emplace_back(PortionPriceField(kind), prices.sazba[kind - 1]);
  for (int c = 1; c <= kOtherPrices; ++c) values.emplace_back(OtherPriceField(c), prices.cena[c - 1]);
  return values;
}

FieldValues DinerValues(const NewPrices& change) {
  // A diner record holds one portion price, the first kind's. PZAL is written only when the change
  // carries it.
  FieldValues values{{"SAZBA", change.prices.sazba[0]}};
  for (int c = 1; c <= kOtherPrices; ++c) values.emplace_back(OtherPriceField(c), change.prices.cena[c - 1]);
  if (change.pzal) values.emplace_back("PZAL", *change.pzal);
  return values;
}

void Write(TDataSet& table, const FieldValues& values) {
  for (const auto& [field, value] : values) table.FieldByName(field).SetAsMoney(value);
}

// Tries the values on a new record that is never posted: the engine's own rule says what fits.
std::string FitProblem(TDsDbfTable& table, const FieldValues& values) {
  OpenForRun open(table);
  std::vector<TField*> fields;
  for (const auto& entry : values) fields.push_back(&table.FieldByName(entry.first));
  table.Append();
  std::string problem;
  for (size_t i = 0; i < values.size() && problem.empty(); ++i) {
    try {
      // Setting the value is the test: the engine raises EDatabaseError when the amount does not
      // fit the field.
      fields[i]->SetAsMoney(values[i].second);
    } catch (const EDatabaseError&) {
      problem = Utf8ToCp1250("Částka ") + values[i].second.ToString(',') + Utf8ToCp1250(" se nevejde do pole ") +
                values[i].first + " tabulky " + table.TableName() + ".";
    }
  }
  // The appended record is cancelled, so the table gains no row.
  table.Cancel();
  return problem;
}

// The meal kind of a month row, 0 when JIDLO holds none of 1..5.
int MealKind(const TField& jidlo) {
  int64_t kind = 0;
  // A JIDLO that cannot be parsed, or is out of range, gives 0, and the row then keeps its SAZBA.
  if (!TryStrToInt(jidlo.AsString(), kind) || kind < 1 || kind > kPortionPrices) return 0;
  return static_cast<int>(kind);
}

int Period(const TField& rok, const TField& mesic) {
  int64_t year = 0;
  if (!TryStrToInt(rok.AsString(), year)) year = 0;
  // Example: ROK "2013" and MESIC 9 give 201309. A ROK that cannot be parsed counts as year 0,
  // which puts the row before any period with a positive year.
  return static_cast<int>(year) * 100 + mesic.AsInteger();
}

}  // namespace

// Kind 1 is SAZBA without a number; kind 3 gives SAZBA3.
std::string PortionPriceField(int kind) { return kind == 1 ? "SAZBA" : "SAZBA" + std::to_string(kind); }

std::string OtherPriceField(int component) { return "CENA" + std::to_string(component); }

Prices ReadClassPrices(const TDataSet& ceny) {
  Prices prices;
  for (int kind = 1; kind <= kPortionPrices; ++kind)
    prices.sazba[kind - 1] = ceny.FieldByName(PortionPriceField(kind)).AsMoney();
  for (int c = 1; c <= kOtherPrices; ++c) prices.cena[c - 1] = ceny.FieldByName(OtherPriceField(c)).AsMoney();
  return prices;
}

bool PriceTarget::Selects(const std::string& rowTrida, const std::string& rowSkupina) const {
  // A group changes its own classes only: diners without a class are in no group.
  return scope == Scope::Class ? rowTrida == trida : rowSkupina == skupina;
}

std::string NewPricesQuestion(const PriceTarget& target, int month) {
  const std::string who = target.scope == PriceTarget::Scope::Class
                              ? Utf8ToCp1250("Změnit ceny u třídy ") + target.trida
                              : Utf8ToCp1250("Změnit ceny u skupiny ") + target.skupina;
  return who + " ?\n" + Utf8ToCp1250("Od měsíce ") + std::to_string(month) + " ?";
}

std::string NewPricesProblem(TDsDbfTable& ceny, TDsDbfTable& zaci, TDsDbfTable& jidlo, const NewPrices& change) {
  if (std::string problem = FitProblem(ceny, ClassValues(change.prices)); !problem.empty()) return problem;
  if (std::string problem = FitProblem(zaci, DinerValues(change)); !problem.empty()) return problem;
  FieldValues rows;
  // A month row can receive any kind's portion price, so every one of them is tried on the SAZBA
  // field of JIDLO.DBF.
  for (Money sazba : change.prices.sazba) rows.emplace_back("SAZBA", sazba);
  return FitProblem(jidlo, rows);
}

NewPricesResult ChangePrices(TDsDbfTable& ceny, TDsDbfTable& zaci, TDsDbfTable& jidlo, const NewPrices& change,
                             Progress& progress) {
  // Nothing is written until all values are known to fit.
  if (std::string problem = NewPricesProblem(ceny, zaci, jidlo, change); !problem.empty()) throw Exception(problem);
  NewPricesResult result;
  const PriceTarget& target = change.target;

  {
    OpenForRun open(ceny);
    ProgressRun run(progress, ceny.RecordCount());
    const FieldValues values = ClassValues(change.prices);
    TField& trida = ceny.FieldByName("TRIDA");
    TField& skupina = ceny.FieldByName("SKUPINA");
    for (ceny.First(); !ceny.Eof(); ceny.Next()) {
      progress.Step(ceny.RecNo());
      if (!target.Selects(trida.AsString(), skupina.AsString())) continue;
      ceny.Edit();
      Write(ceny, values);
      ceny.Post();
      ++result.classes;
    }
  }

  OpenForRun openZaci(zaci);
  OpenForRun openJidlo(jidlo);
  // Each diner's record by ID, read once (the first record of an ID, as a look-up by key finds it), and
  // whether the class or group is the diner's.
  struct Diner {
    TBookmark record;
    bool selected;
  };
  std::unordered_map<int64_t, Diner> diners;
  {
    TField& id = zaci.FieldByName("ID");
    TField& trida = zaci.FieldByName("TRIDA");
    TField& skupina = zaci.FieldByName("SKUPINA");
    for (zaci.First(); !zaci.Eof(); zaci.Next())
      diners.try_emplace(id.AsInteger(), Diner{zaci.GetBookmark(), target.Selects(trida.AsString(), skupina.AsString())});
  }

  ProgressRun run(progress, jidlo.RecordCount());
  const FieldValues dinerValues = DinerValues(change);
  TField& id = jidlo.FieldByName("ID");
  TField& rok = jidlo.FieldByName("ROK");
  TField& mesic = jidlo.FieldByName("MESIC");
  TField& kindField = jidlo.FieldByName("JIDLO");
  TField& sazba = jidlo.FieldByName("SAZBA");
  // The diner's record gets the same values from every one of its rows: it is written once.
  std::unordered_set<int64_t> written;
  std::vector<std::pair<TField*, Money>> dinerFields;
  for (const auto& [field, value] : dinerValues) dinerFields.emplace_back(&zaci.FieldByName(field), value);
  TDbfRecordWriter monthRows(jidlo), dinerRecords(zaci);
  for (jidlo.First(); !jidlo.Eof(); jidlo.Next()) {
    progress.Step(jidlo.RecNo());
    // Rows of months before the change's starting period keep their prices.
    if (Period(rok, mesic) < change.Period()) continue;
    const int64_t diner = id.AsInteger();
    auto found = diners.find(diner);
    if (found == diners.end() || !found->second.selected) continue;
    // The set ensures a diner's record is written only at the diner's first qualifying month row.
    if (written.insert(diner).second) {
      zaci.GotoBookmark(found->second.record);
      dinerRecords.Rewrite();
      for (const auto& [field, value] : dinerFields) dinerRecords.SetMoney(*field, value);
      ++result.diners;
    }
    // The diner's record is updated even when the month row's meal kind is unknown; only the month
    // row's own price needs a kind.
    if (const int kind = MealKind(kindField); kind > 0) {
      monthRows.Rewrite();
      monthRows.SetMoney(sazba, change.prices.sazba[kind - 1]);
      ++result.monthRows;
    }
  }
  monthRows.Finish();
  dinerRecords.Finish();
  return result;
}

}  // namespace jidelna

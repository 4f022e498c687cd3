#include "billing/calculation/calculation.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <iterator>
#include <optional>

#include "app/settings/settings.h"
#include "app/settings/tables.h"
#include "billing/calculation/amount_words.h"
#include "billing/calculation/feed_identity.h"
#include "dbf/dataset/database.h"
#include "dbf/dataset/dataset_dbf.h"
#include "platform/clock.h"
#include "platform/messages.h"
#include "platform/progress.h"

namespace jidelna {
namespace {

// Reports a walk to a progress bar at most a few hundred times, so a bar that processes window messages
// at every step does not dominate a long run.
class Walk {
 public:
  Walk(Progress& progress, int maximum) : progress_(progress), maximum_(maximum), every_(std::max(1, maximum / 400)) {
    progress_.Begin(maximum);
  }
  void Step(int position) {
    if (position - last_ >= every_ || position >= maximum_) {
      progress_.Step(position);
      last_ = position;
    }
  }

 private:
  Progress& progress_;
  int maximum_;
  int every_;
  int last_ = 0;
};

// The walks read whole tables front to back: blocks of thousands of records take a few reads where blocks of
// the dataset's ten take tens of thousands.
constexpr int kWalkBlockRecords = 2048;

void OpenTable(TDsDbfTable& t, TDsDatabase& db, CanteenTable table, const char* name, bool exclusive = false) {
  t.SetName(name);
  t.SetDatabase(&db);
  t.SetTableName(TableFileName(table));
  t.SetExclusive(exclusive);
  if (table == CanteenTable::Jidlo || table == CanteenTable::Zaci) t.SetBufferRecords(kWalkBlockRecords);
  t.Open();
  t.DisableControls();
}

// The diner table's fields, looked up once for a walk; the values are read from the current record.
struct DinerFields {
  explicit DinerFields(const TDsDbfTable& zaci) : zaci(zaci) {
    for (int i = 0; i < 7; ++i) cena[i] = Field(("CENA" + std::to_string(i + 1)).c_str());
  }
  TField* Field(const char* name) const { return &zaci.FieldByName(name); }
  // A text field's text; "" where it is null or the table lacks the field.
  std::string_view Text(const TField* f) const { return f ? zaci.FieldText(*f).value_or("") : ""; }
  FeedValue Number(const TField* f) const {
    if (zaci.FieldIsNull(*f)) return {};
    return int64_t{zaci.FieldInteger(*f)};
  }

  const TDsDbfTable& zaci;
  TField *id = Field("ID"), *jmeno = Field("JMENO"), *ulice = Field("ULICE"), *psc = Field("PSC"),
         *mesto = Field("MESTO"), *cislo = Field("CISLO_ZAKA"), *trida = Field("TRIDA"),
         *naroz = Field("DATUMNAROZ"), *karta = Field("KARTA"), *skupina = Field("SKUPINA"), *ucet = Field("UCET"),
         *kod = Field("KOD_BANKY"), *spec = Field("SPEC_SYMB"), *pzal = Field("PZAL"), *jrz = Field("JR_ZALOHA"),
         *jrzMesic = Field("JRZ_MESIC"), *dph = Field("DPH");
  // Tables of older years lack these.
  TField *telefon = zaci.FindField("TELEFON"), *email = zaci.FindField("EMAIL"), *heslo = zaci.FindField("HESLO");
  std::array<TField*, 7> cena{};
};

FeedValue AmountOf(const TDsDbfTable& table, const TField& f) {
  const std::optional<Money> amount = table.FieldAmount(f);
  if (!amount) return {};
  return *amount;
}
FeedValue DateOfField(const TField& f) {
  if (f.IsNull()) return {};
  return f.AsDateTime();
}

int64_t ToInt(const std::string& text) {
  int64_t v = 0;
  return TryStrToInt(text, v) ? v : 0;
}

std::string LastTwo(const std::string& s) { return s.size() <= 2 ? s : s.substr(s.size() - 2); }

std::string FourDigits(int year) {
  char buffer[16];
  std::snprintf(buffer, sizeof buffer, "%04d", year);
  return buffer;
}

int64_t DivRoundHalfAway(int64_t numerator, int64_t denominator) {
  const int64_t q = numerator / denominator, r = numerator % denominator;
  if (2 * std::abs(r) >= denominator) return q + (numerator < 0 ? -1 : 1);
  return q;
}

int64_t DivRoundHalfEven(int64_t numerator, int64_t denominator) {
  int64_t q = numerator / denominator, r = numerator % denominator;
  const int64_t twice = 2 * std::abs(r);
  if (twice > denominator || (twice == denominator && q % 2 != 0)) q += numerator < 0 ? -1 : 1;
  return q;
}

constexpr int kAllMonths = 100;

bool IsKnownMode(int mode) {
  switch (mode) {
    case rzSumarne: case rzSporoziro: case rzSlozenky: case rzHotove: case rzBanky: case rzFaktury:
    case rzSeznamTridy: case rzSeznamZaku: case rzDph: case rzNeplatici: case rzNeplaticiMesic:
    case rzOstatniCeny: case rzPrehledTridy: case rzPorceSkupiny: case rzPorceTridy: case rzPorceSazby:
    case rzPorceTypPlatby: case rzPorceSkupinyDen: case rzKarta:
      return true;
    default:
      return false;
  }
}

// Group columns of the day modes.
std::vector<Feed> DayGroupColumns(int mode) {
  switch (mode) {
    case rzPorceSkupiny: return {Feed::JIDLO, Feed::SKUPINA};
    case rzPorceTridy: return {Feed::JIDLO, Feed::TRIDA};
    case rzPorceSazby: return {Feed::JIDLO, Feed::SAZBA};
    case rzPorceTypPlatby: return {Feed::JIDLO, Feed::TYPPLATBY};
    case rzPorceSkupinyDen: return {Feed::DATUM, Feed::JIDLO, Feed::SKUPINA};
    default: return {};
  }
}

// Rows grouped by some columns, in the order of those columns.
struct GroupKey {
  std::vector<FeedValue> values;
  const std::vector<Feed>* columns;
  bool operator<(const GroupKey& other) const {
    for (size_t i = 0; i < values.size(); ++i) {
      const int c = CompareFeedValues(values[i], other.values[i], IsTextFeedField((*columns)[i]));
      if (c != 0) return c < 0;
    }
    return false;
  }
};

GroupKey KeyOf(const FeedRow& row, const std::vector<Feed>& columns) {
  GroupKey key{{}, &columns};
  for (Feed f : columns) key.values.push_back(IsTextFeedField(f) ? FeedValue(row.Text(f)) : row.Value(f));
  return key;
}

// The large vectors of a run keep their memory for the next run in the thread: billing runs follow one
// another, and memory taken from the system afresh costs a page fault every few rows.
template <class T>
std::vector<T>& Spare() {
  thread_local std::vector<T> spare;
  return spare;
}
template <class T>
void TakeSpare(std::vector<T>& v) {
  v = std::move(Spare<T>());
  v.clear();
}
template <class T>
void LeaveSpare(std::vector<T>& v) {
  v.clear();
  if (v.capacity() > Spare<T>().capacity()) Spare<T>() = std::move(v);
}

// A diner and a month, or a diner and a meal kind, as one key of a hash table.
struct PairHash {
  size_t operator()(const std::pair<int64_t, int64_t>& key) const {
    return std::hash<int64_t>()(key.first * 1000003 + key.second);
  }
};

template <class Keep>
void KeepRows(std::vector<FeedRow>& rows, Keep keep) {
  rows.erase(std::remove_if(rows.begin(), rows.end(), [&](const FeedRow& r) { return !keep(r); }), rows.end());
}

}  // namespace

CalculationEnvironment ReadCalculationEnvironment(int pocetJidel, bool sporozirOn, bool jidlaVikend) {
  CalculationEnvironment env;
  env.pocetJidel = pocetJidel;
  env.sporozirOn = sporozirOn;
  env.jidlaVikend = jidlaVikend;
  const IniFile ini = OpenSettings();
  env.vatBasis = settings::VatBasis(ini);
  env.otherPricesMealKind = settings::OtherPricesMealKind(ini);
  return env;
}

VatRates VatRatesOfYear(int year) { return year >= 2013 ? VatRates{15, 21} : VatRates{14, 20}; }

std::string PaymentType(const std::string& kodBanky, const std::string& ucet, bool sporozirOn) {
  if (!kodBanky.empty()) return sporozirOn && kodBanky == "0800" ? "S" : "B";
  return ucet.empty() ? "" : ucet.substr(0, 1);
}

std::string VariableSymbol(const std::string& rok, int64_t mesic, const std::string& vars, int64_t cisloZaka,
                           bool deposit) {
  std::string vs = LastTwo(rok) + LastTwo("0" + std::to_string(mesic)) + vars + LastTwo("0" + std::to_string(cisloZaka));
  return deposit ? "9" + vs : vs;
}

bool IsDepositSymbol(const std::string& vs) { return vs.size() == 10 && vs[0] == '9'; }

VatPart VatOf(int64_t portions, Money price, int rate) {
  const int64_t base = DivRoundHalfAway(portions * price.Hellers() * 100, 100 + rate);
  const int64_t wholeCrowns = DivRoundHalfEven(base, 100);
  return {Money::FromHellers(base), Money::FromHellers(wholeCrowns * rate)};
}

bool DepositShows(int mode, int jrzMesic, int month) {
  if (mode == rzSeznamTridy) return true;
  if (mode != rzSeznamZaku) return jrzMesic == month;
  // The class list of diners shows a deposit that is still to come in the row's month (September first).
  if (jrzMesic == 0) return true;
  if (jrzMesic >= 1 && jrzMesic <= 8) return month >= 9 || month < jrzMesic;
  if (jrzMesic >= 9 && jrzMesic <= 12) return month >= 9 && month < jrzMesic;
  return false;
}

Calculation::Calculation(TDsDatabase& database, CalculationRequest& request, CalculationEnvironment environment,
                         Progress& rows, Progress& days)
    : database_(database), request_(request), env_(std::move(environment)), rowsProgress_(rows), daysProgress_(days) {
  TakeSpare(rows_);
  TakeSpare(records_);
  TakeSpare(diners_);
}

Calculation::~Calculation() {
  LeaveSpare(rows_);
  LeaveSpare(records_);
  LeaveSpare(diners_);
}

Calculation::Calculation(TDsDatabase& database, CalculationRequest& request, CalculationEnvironment environment)
    : Calculation(database, request, std::move(environment), NoProgress(), NoProgress()) {}

void Calculation::Run() {
  // One run at a time on the folder: two would write the feed, and the month's amounts, over each other.
  CalculationLock lock(database_);
  identity_ = NewFeedIdentity(request_);
  today_ = Today();
  rows_.clear();
  dinersLoaded_ = false;
  recordsMonth_ = -1;
  EmptyFeed();
  const int mode = request_.Rezim;
  // Callers only ask for the modes they know; an unknown mode leaves the feed empty and bills nothing.
  if (!IsKnownMode(mode)) {
    WriteFeedIdentity(database_, identity_, FeedFileHash(database_));
    return;
  }
  if (mode == rzKarta) {
    Karta();
    DosadJmeno();
    DosadVS();
    Setrid();
  } else if (mode == rzNeplatici || mode == rzNeplaticiMesic) {
    Neplatici();
    DosadJmeno();
    DosadVS();
    SmazTypPlatby();
    Setrid();
  } else if (mode <= rzPrehledTridy) {
    if (request_.SJrz == 1) {
      VyberJrZ();
    } else {
      PocetPorci();
      DosadJmeno();
      if (mode >= 1 && mode <= 99) DosadCastku();
    }
    DosadVS();
    // The variant's payment type is kept before the sort, which is stable: the same rows in the same order,
    // and fewer to sort.
    switch (mode) {
      case rzSporoziro: Sporoziro(); break;
      case rzSlozenky: Slozenky(); break;
      case rzHotove: Hotove(); break;
      case rzBanky: Banky(); break;
      case rzFaktury: Faktury(); break;
      default: break;
    }
    if (mode > 0) Setrid();
    if (mode == rzPrehledTridy) smazZaNula();
    if (mode == rzSumarne) Sumarne();
  } else {
    PocetPorciDni();
  }
  if (mode == rzOstatniCeny) smazOstaCen();
  // Only a feed written whole gets the run's identity.
  WriteFeedIdentity(database_, identity_, WriteFeed());
}

void Calculation::Warn(const std::string& text) {
  Message m;
  m.caption = "Warning";
  m.text = text;
  m.icon = MessageIcon::Warning;
  Messages().Show(m);
}

void Calculation::EmptyFeed() {
  TDsDbfTable feed;
  OpenTable(feed, database_, CanteenTable::Disketa, "Dbf2", true);
  // Emptying leaves neither records nor deleted ones: nothing to pack.
  feed.EmptyTable();
  feed.Close();
}

std::optional<uint64_t> Calculation::WriteFeed() {
  TDsDbfTable feed;
  OpenTable(feed, database_, CanteenTable::Disketa, "Dbf2", true);
  // Another program may have written the feed since the run emptied it (an import's protocol): the run's rows
  // stand alone in it.
  if (feed.RecordCount() > 0) feed.EmptyTable();
  Walk walk(rowsProgress_, static_cast<int>(rows_.size()));
  AppendFeedRows(feed, rows_, [&](int n) { walk.Step(n); });
  const std::optional<uint64_t> hash = FeedFileHash(database_);  // while nobody else can write the feed
  feed.Close();
  rowsProgress_.End();
  return hash;
}

void Calculation::LoadDiners() {
  if (dinersLoaded_) return;
  diners_.clear();
  dinerIndex_.clear();
  TDsDbfTable zaci;
  OpenTable(zaci, database_, CanteenTable::Zaci, "DbfZa");
  const DinerFields f(zaci);
  Walk walk(rowsProgress_, zaci.RecordCount());
  diners_.reserve(static_cast<size_t>(std::max(0, zaci.RecordCount())));
  for (zaci.First(); !zaci.Eof(); zaci.Next()) {
    walk.Step(zaci.RecNo());
    Diner& d = diners_.emplace_back();
    d.id = f.Number(f.id);
    d.jmeno = f.Text(f.jmeno);
    d.ulice = f.Text(f.ulice);
    d.psc = f.Text(f.psc);
    d.mesto = f.Text(f.mesto);
    d.cisloZaka = f.Number(f.cislo);
    d.trida = f.Text(f.trida);
    d.datumNaroz = DateOfField(*f.naroz);
    d.karta = f.Text(f.karta);
    d.skupina = f.Text(f.skupina);
    d.ucet = f.Text(f.ucet);
    d.kodBanky = f.Text(f.kod);
    d.specSymb = f.Text(f.spec);
    d.telefon = f.Text(f.telefon);
    d.email = f.Text(f.email);
    d.heslo = f.Text(f.heslo);
    d.pzal = AmountOf(zaci, *f.pzal);
    d.jrZaloha = AmountOf(zaci, *f.jrz);
    d.jrzMesic = zaci.FieldInteger(*f.jrzMesic);
    d.dph = f.Number(f.dph);
    for (int i = 0; i < 7; ++i) d.cena[i] = AmountOf(zaci, *f.cena[i]);
    // A Locate finds the first diner with the number.
    dinerIndex_.emplace(d.id.index() == 0 ? int64_t{0} : std::get<int64_t>(d.id), diners_.size() - 1);
  }
  zaci.Close();
  dinersLoaded_ = true;
}

void Calculation::LoadClasses() {
  classCodes_.clear();
  TDsDbfTable ceny;
  OpenTable(ceny, database_, CanteenTable::Ceny, "DbfCeny");
  TField& trida = ceny.FieldByName("TRIDA");
  TField& vars = ceny.FieldByName("VARS");
  for (ceny.First(); !ceny.Eof(); ceny.Next()) classCodes_.emplace(trida.AsString(), vars.AsString());
  ceny.Close();
}

void Calculation::LoadHolidays() {
  holidays_.clear();
  TDsDbfTable svatky;
  OpenTable(svatky, database_, CanteenTable::Svatky, "DbfSv");
  TField& den = svatky.FieldByName("DEN");
  TField& mesic = svatky.FieldByName("MESIC");
  for (svatky.First(); !svatky.Eof(); svatky.Next()) holidays_.emplace(den.AsInteger(), mesic.AsInteger());
  svatky.Close();
}

void Calculation::LoadMonthRecords(int month, const std::function<bool(const MonthRecord&)>& keep) {
  // kAllMonths loads every record (that `keep` keeps), without the days, which only a month's rows count.
  // `keep` sees a record's ID, month, year, meal kind and ZRUSEN; the rest is read only for a kept one.
  if (recordsMonth_ == month) return;
  records_.clear();
  TDsDbfTable jidlo;
  OpenTable(jidlo, database_, CanteenTable::Jidlo, "DbfJ");
  // A month's records are about a twelfth of the table.
  if (month != kAllMonths) records_.reserve(static_cast<size_t>(std::max(0, jidlo.RecordCount())) / 12 + 16);
  TField &id = jidlo.FieldByName("ID"), &mesic = jidlo.FieldByName("MESIC"), &rok = jidlo.FieldByName("ROK"),
         &kind = jidlo.FieldByName("JIDLO"), &zrusen = jidlo.FieldByName("ZRUSEN"),
         &sazba = jidlo.FieldByName("SAZBA"), &castka = jidlo.FieldByName("CASTKA"),
         &uhrazeno = jidlo.FieldByName("UHRAZENO"), &datUhrady = jidlo.FieldByName("DAT_UHRADY");
  std::array<TField*, 31> den{}, code{};
  for (int d = 1; d <= 31; ++d) {
    den[d - 1] = &jidlo.FieldByName(DayStateField(d));
    code[d - 1] = &jidlo.FieldByName(DayOrderField(d));
  }
  Walk walk(rowsProgress_, jidlo.RecordCount());
  for (jidlo.First(); !jidlo.Eof(); jidlo.Next()) {
    walk.Step(jidlo.RecNo());
    const int m = jidlo.FieldInteger(mesic);
    if (month != kAllMonths && m != month) continue;
    MonthRecord r;
    r.recNo = jidlo.RecNo();
    r.id = jidlo.FieldInteger(id);
    r.mesic = m;
    r.rok = rok.AsString();
    int64_t k = 0;
    if (TryStrToInt(kind.AsString(), k)) r.kind = k;
    r.zrusen = zrusen.AsString();
    if (keep && !keep(r)) continue;
    r.sazba = AmountOf(jidlo, sazba);
    r.castka = AmountOf(jidlo, castka);
    r.uhrazeno = AmountOf(jidlo, uhrazeno);
    r.datUhrady = DateOfField(datUhrady);
    if (month != kAllMonths) {
      for (int d = 0; d < 31; ++d) {
        r.den[d] = jidlo.FieldFirstChar(*den[d]);
        r.code[d] = jidlo.FieldFirstChar(*code[d]);
      }
    }
    records_.push_back(std::move(r));
  }
  jidlo.Close();
  recordsMonth_ = month;
}

bool Calculation::IsServingDay(int year, int month, int day) const {
  TDateTime date;
  if (!TryEncodeDate(year, month, day, date)) return false;
  if (holidays_.count({day, month})) return false;
  return env_.jidlaVikend || DayOfTheWeek(date) <= 5;
}

int Calculation::ServingDaysOfMonth() {
  TDsDbfTable dni;
  OpenTable(dni, database_, CanteenTable::Dni, "DbfDni");
  const int c = dni.FieldByName(ServingDaysField(request_.VypMesic)).AsInteger();
  dni.Close();
  return c;
}

void Calculation::AppendMonthRow(const MonthRecord& rec, int servingDays, std::vector<FeedRow>& out) {
  const int mode = request_.Rezim;
  FeedRow& row = out.emplace_back();  // built in place: a row is large
  row.Set(Feed::ID, rec.id);
  row.Set(Feed::MESIC, int64_t{request_.VypMesic});
  row.Set(Feed::ROK, FourDigits(request_.VypRok));
  row.SetValue(Feed::SAZBA, rec.sazba);
  row.SetValue(Feed::JIDLO, rec.kind);
  row.Set(Feed::ZRUSEN, rec.zrusen);
  row.Set(Feed::DATUM, today_);
  row.Set(Feed::CELKEM, 0);
  row.Set(Feed::ODHLASEK, 0);
  row.Set(Feed::POCET, 0);
  int k = 0;
  auto bump = [&row](Feed f) { row.Set(f, row.Int(f) + 1); };
  if (rec.zrusen.empty() && mode <= rzPrehledTridy) {
    std::string dni;
    for (int d = 0; d < 31; ++d) {
      const char state = rec.den[d], code = rec.code[d];
      // A state on a weekend, a holiday or a day the month does not have cancels nothing.
      if (servingDays_[d]) {
        if (state != ' ') ++k;
        if (mode == rzDph) {
          if (code == 'A' || code == 'B' || code == 'C') bump(Feed::DNI19);
          if (code == 'D' || code == 'E' || code == 'F') bump(Feed::DNI9);
        }
      }
      if (mode == rzPrehledTridy)
        dni += state != ' ' ? state : (request_.Rozdelit == 2 && code != ' ' ? code : '-');
    }
    if (mode == rzPrehledTridy) row.Set(Feed::DNI, dni);
    // The office types the month's serving days; more cancelled days than that cancel all of them, and
    // a diner never gets portions below none.
    if (mode < rzPrehledTridy) k = std::clamp(k, 0, std::max(servingDays, 0));
    row.Set(Feed::CELKEM, servingDays);
    row.Set(Feed::ODHLASEK, k);
    row.Set(Feed::POCET, std::max(servingDays - k, 0));
  }
  const Money price = row.Amount(Feed::SAZBA);
  row.Set(Feed::KCCELKEM, price * row.Int(Feed::CELKEM));
  row.Set(Feed::KCODHLASEK, price * row.Int(Feed::ODHLASEK));
  row.Set(Feed::KCPOCET, price * row.Int(Feed::POCET));
}

void Calculation::PocetPorci() {
  const int servingDays = request_.Rezim < rzPrehledTridy ? ServingDaysOfMonth() : 0;
  LoadHolidays();
  for (int d = 0; d < 31; ++d) servingDays_[d] = IsServingDay(request_.VypRok, request_.VypMesic, d + 1);
  LoadMonthRecords(request_.VypMesic);
  rows_.reserve(rows_.size() + records_.size());
  for (const MonthRecord& rec : records_) AppendMonthRow(rec, servingDays, rows_);
}

void Calculation::FillFromDiner(FeedRow& row, const Diner& d) {
  row.Set(Feed::JMENO, d.jmeno);
  row.Set(Feed::ULICE, d.ulice);
  row.Set(Feed::PSC, d.psc);
  row.Set(Feed::MESTO, d.mesto);
  row.SetValue(Feed::CISLO_ZAKA, d.cisloZaka);
  row.Set(Feed::TRIDA, d.trida);
  row.SetValue(Feed::DATUMNAROZ, d.datumNaroz);
  row.Set(Feed::KARTA, d.karta);
  row.Set(Feed::SKUPINA, d.skupina);
  row.Set(Feed::UCET, d.ucet);
  row.Set(Feed::KOD_BANKY, d.kodBanky);
  row.Set(Feed::SPEC_SYMB, d.specSymb);
  row.Set(Feed::TELEFON, d.telefon);
  row.Set(Feed::EMAIL, d.email);
  row.Set(Feed::HESLO, d.heslo);
  for (int i = 0; i < 7; ++i) row.SetValue(CenaField(i + 1), d.cena[i]);
  row.SetValue(Feed::DPH, d.dph);
}

void Calculation::FillDinerRows(std::vector<FeedRow>& rows) {
  LoadDiners();
  const int mode = request_.Rezim;
  const VatRates rates = VatRatesOfYear(request_.VypRok);
  Walk walk(rowsProgress_, static_cast<int>(rows.size()));
  int n = 0;
  for (FeedRow& row : rows) {
    walk.Step(++n);
    const auto found = dinerIndex_.find(row.Int(Feed::ID));
    if (found == dinerIndex_.end()) {
      Warn("neni id " + row.Text(Feed::ID));
      continue;
    }
    const Diner& d = diners_[found->second];
    FillFromDiner(row, d);
    if (row.Has(Feed::JIDLO) && row.Int(Feed::JIDLO) == 1) {
      row.SetValue(Feed::PZAL, d.pzal);
      if (DepositShows(mode, d.jrzMesic, static_cast<int>(row.Int(Feed::MESIC))))
        row.SetValue(Feed::JR_ZALOHA, d.jrZaloha);
    }
    row.Set(Feed::TYPPLATBY, PaymentType(d.kodBanky, d.ucet, env_.sporozirOn));
    const Money kc = row.Amount(Feed::KCPOCET) + row.Amount(Feed::PZAL) - row.Amount(Feed::JR_ZALOHA);
    row.Set(Feed::KC, kc);
    row.Set(Feed::SLOVY, CastkaSlovy(kc).substr(0, 40));

    const int64_t portions = row.Int(Feed::POCET);
    switch (row.Int(Feed::DPH)) {
      case 0:
        row.Set(Feed::DNI0, portions);
        row.Set(Feed::DNI9, 0);
        row.Set(Feed::DNI19, 0);
        break;
      case 9: case 10: case 14: case 15:
        row.Set(Feed::DNI0, 0);
        row.Set(Feed::DNI9, portions);
        row.Set(Feed::DNI19, 0);
        break;
      case 19: case 20: case 21:
        row.Set(Feed::DNI0, 0);
        if (env_.vatBasis != 1) {  // "Vydáno" keeps the issued portions counted by rate
          row.Set(Feed::DNI9, 0);
          row.Set(Feed::DNI19, portions);
        }
        break;
      case 29: case 30:
        row.Set(Feed::DNI0, 0);
        row.Set(Feed::DNI9, 0);
        row.Set(Feed::DNI19, portions);
        break;
      default:
        break;
    }
    const Money price = row.Amount(Feed::SAZBA);
    row.Set(Feed::ZAKL0, price * row.Int(Feed::DNI0));
    const VatPart reduced = VatOf(row.Int(Feed::DNI9), price, rates.reduced);
    const VatPart standard = VatOf(row.Int(Feed::DNI19), price, rates.standard);
    row.Set(Feed::ZAKL9, reduced.base);
    row.Set(Feed::ZAKL19, standard.base);
    row.Set(Feed::DAN9, reduced.tax);
    row.Set(Feed::DAN19, standard.tax);
  }
}

void Calculation::DosadJmeno() {
  if (request_.Rezim == rzSeznamZaku) KeepRows(rows_, [](const FeedRow& r) { return r.Int(Feed::JIDLO) == 1 && r.Has(Feed::JIDLO); });
  FillDinerRows(rows_);
}

void Calculation::DosadCastku() {
  // The first row of each diner and meal kind, as a Locate on "id;jidlo" finds it.
  std::unordered_map<std::pair<int64_t, int64_t>, Money, PairHash> amounts;
  for (const FeedRow& row : rows_)
    if (row.Has(Feed::JIDLO)) amounts.emplace(std::pair(row.Int(Feed::ID), row.Int(Feed::JIDLO)), row.Amount(Feed::KC));

  // The month's records as the count read them, in file order: no second walk over the table. Only CASTKA
  // is written, over each record as the file holds it then.
  LoadMonthRecords(request_.VypMesic);
  TDsDbfTable jidlo;
  OpenTable(jidlo, database_, CanteenTable::Jidlo, "DbfJ");
  TField& castka = jidlo.FieldByName("CASTKA");
  Walk walk(rowsProgress_, jidlo.RecordCount());
  TDbfRecordWriter changed(jidlo);
  for (const MonthRecord& rec : records_) {
    walk.Step(rec.recNo);
    if (rec.kind.index() == 0) continue;
    const auto found = amounts.find({rec.id, std::get<int64_t>(rec.kind)});
    if (found == amounts.end()) continue;
    if (rec.castka.index() != 0 && std::get<Money>(rec.castka) == found->second) continue;  // nothing to change
    changed.Change(rec.recNo);
    changed.SetMoney(castka, found->second);
  }
  changed.Finish();
  jidlo.Close();
}

void Calculation::DosadVS() {
  LoadClasses();
  std::vector<std::string> classes;
  const bool severalClasses = request_.FiltrTridy.find(',') != std::string::npos;
  if (severalClasses) {
    size_t start = 0;
    for (;;) {
      const size_t comma = request_.FiltrTridy.find(',', start);
      classes.push_back(request_.FiltrTridy.substr(start, comma - start));
      if (comma == std::string::npos) break;
      start = comma + 1;
    }
  }
  const bool deposit = request_.SJrz == 1;
  const std::string runYear = FourDigits(request_.VypRok);
  // The card print names its diner only; a class filter left by an earlier report must not empty the card.
  const bool classFilter = !request_.FiltrTridy.empty() && request_.Rezim != rzKarta;
  // Rows are large: the kept ones are marked and closed up once.
  std::vector<bool> kept(rows_.size(), false);
  Walk walk(rowsProgress_, static_cast<int>(rows_.size()));
  int n = 0;
  for (FeedRow& row : rows_) {
    walk.Step(++n);
    if (request_.FiltrId != 0 && row.Int(Feed::ID) != request_.FiltrId) continue;
    const std::string_view trida = row.TextView(Feed::TRIDA);
    if (classFilter) {
      if (!severalClasses && trida != request_.FiltrTridy) continue;
      if (severalClasses && std::find(classes.begin(), classes.end(), trida) == classes.end()) continue;
    }
    kept[static_cast<size_t>(n - 1)] = true;
    const auto found = classCodes_.find(trida);
    if (found == classCodes_.end()) {
      Warn("neni trida " + std::string(trida));
    } else if (deposit) {
      // A deposit's symbol takes the month the run is made for.
      row.Set(Feed::VS, VariableSymbol(runYear, request_.VypMesic, found->second,
                                       row.Int(Feed::CISLO_ZAKA), true));
    } else {
      row.Set(Feed::VS, VariableSymbol(row.Text(Feed::ROK), row.Int(Feed::MESIC), found->second,
                                       row.Int(Feed::CISLO_ZAKA), false));
    }
  }
  size_t to = 0;
  for (size_t from = 0; from < rows_.size(); ++from) {
    if (!kept[from]) continue;
    if (to != from) rows_[to] = std::move(rows_[from]);
    ++to;
  }
  rows_.erase(rows_.begin() + static_cast<std::ptrdiff_t>(to), rows_.end());
}

void Calculation::Neplatici() {
  const int64_t chosen = int64_t{request_.VypRok} * 100 + request_.VypMesic;
  auto keyOf = [](const MonthRecord& r) { return ToInt(r.rok) * 100 + r.mesic; };
  auto kindOf = [](const MonthRecord& r) { return r.kind.index() == 0 ? int64_t{-1} : std::get<int64_t>(r.kind); };
  // Only the records the two passes below take are kept.
  LoadMonthRecords(kAllMonths, [&](const MonthRecord& r) {
    const int64_t kind = kindOf(r);
    if (keyOf(r) > chosen) return false;
    return kind == 1 || (kind >= 2 && kind <= env_.pocetJidel && r.zrusen.empty());
  });
  std::unordered_map<std::pair<int64_t, int64_t>, size_t, PairHash> byDinerMonth;
  for (const MonthRecord& rec : records_) {
    if (kindOf(rec) != 1 || keyOf(rec) > chosen) continue;
    FeedRow row;
    row.Set(Feed::ID, rec.id);
    row.SetValue(Feed::JIDLO, rec.kind);
    row.Set(Feed::MESIC, int64_t{rec.mesic});
    row.Set(Feed::ROK, rec.rok);
    row.SetValue(Feed::SAZBA, rec.sazba);
    row.SetValue(Feed::UHRAZENO, rec.uhrazeno);
    row.SetValue(Feed::DAT_UHRADY, rec.datUhrady);
    row.SetValue(Feed::CASTKA, rec.castka);
    byDinerMonth.emplace(std::pair(rec.id, rec.mesic), rows_.size());
    rows_.push_back(std::move(row));
  }
  // The other meal kinds' amounts due join the meal-kind-1 row of the same diner and month.
  for (const MonthRecord& rec : records_) {
    const int64_t kind = kindOf(rec);
    if (kind < 2 || kind > env_.pocetJidel || keyOf(rec) > chosen || !rec.zrusen.empty()) continue;
    const auto found = byDinerMonth.find({rec.id, rec.mesic});
    if (found == byDinerMonth.end()) continue;
    FeedRow& row = rows_[found->second];
    const Money extra = rec.castka.index() == 0 ? Money() : std::get<Money>(rec.castka);
    row.Set(Feed::CASTKA, row.Amount(Feed::CASTKA) + extra);
  }
  if (request_.Rezim == rzNeplatici)
    KeepRows(rows_, [](const FeedRow& r) { return r.Amount(Feed::CASTKA) != r.Amount(Feed::UHRAZENO); });
  else
    KeepRows(rows_, [&](const FeedRow& r) { return ToInt(r.Text(Feed::ROK)) * 100 + r.Int(Feed::MESIC) == chosen; });
}

void Calculation::VyberJrZ() {
  // Only the diners with a deposit make rows, and only their fields are read.
  TDsDbfTable zaci;
  OpenTable(zaci, database_, CanteenTable::Zaci, "DbfZa");
  const DinerFields f(zaci);
  const std::string year = FourDigits(request_.VypRok);
  Walk walk(rowsProgress_, zaci.RecordCount());
  for (zaci.First(); !zaci.Eof(); zaci.Next()) {
    walk.Step(zaci.RecNo());
    const std::optional<Money> deposit = zaci.FieldAmount(*f.jrz);
    if (!deposit || deposit->IsZero()) continue;
    FeedRow& row = rows_.emplace_back();
    row.SetValue(Feed::ID, f.Number(f.id));
    row.Set(Feed::JMENO, f.Text(f.jmeno));
    row.Set(Feed::ULICE, f.Text(f.ulice));
    row.Set(Feed::PSC, f.Text(f.psc));
    row.Set(Feed::MESTO, f.Text(f.mesto));
    row.SetValue(Feed::CISLO_ZAKA, f.Number(f.cislo));
    row.Set(Feed::TRIDA, f.Text(f.trida));
    row.Set(Feed::KARTA, f.Text(f.karta));
    row.Set(Feed::SKUPINA, f.Text(f.skupina));
    const std::string ucet(f.Text(f.ucet)), kodBanky(f.Text(f.kod));
    row.Set(Feed::UCET, ucet);
    row.Set(Feed::KOD_BANKY, kodBanky);
    row.Set(Feed::SPEC_SYMB, f.Text(f.spec));
    row.Set(Feed::JR_ZALOHA, *deposit);
    // The deposit is collected for the month the run is made for (its symbol and reference tables name
    // that month too); the reports and slips print it as their period.
    row.Set(Feed::MESIC, int64_t{request_.VypMesic});
    row.Set(Feed::ROK, year);
    row.Set(Feed::TYPPLATBY, PaymentType(kodBanky, ucet, env_.sporozirOn));
    row.Set(Feed::KC, *deposit);
    row.Set(Feed::SLOVY, CastkaSlovy(*deposit).substr(0, 40));
  }
  zaci.Close();
}

void Calculation::Karta() {
  LoadMonthRecords(kAllMonths, [&](const MonthRecord& r) { return r.id == request_.FiltrId; });
  for (const MonthRecord& rec : records_) {
    if (rec.id != request_.FiltrId) continue;
    FeedRow row;
    row.Set(Feed::ID, rec.id);
    row.Set(Feed::MESIC, int64_t{rec.mesic});
    row.Set(Feed::ROK, rec.rok);
    row.SetValue(Feed::SAZBA, rec.sazba);
    row.SetValue(Feed::UHRAZENO, rec.uhrazeno);
    row.SetValue(Feed::DAT_UHRADY, rec.datUhrady);
    row.SetValue(Feed::CASTKA, rec.castka);
    row.Set(Feed::ZRUSEN, rec.zrusen);
    row.SetValue(Feed::JIDLO, rec.kind);
    rows_.push_back(std::move(row));
  }
}

void Calculation::Setrid() {
  // The diner comes before the month and meal kind: two pupils of one name in a class keep their rows
  // apart, so that a report's group per diner sums one diner only.
  static const std::vector<Feed> byName = {Feed::TRIDA, Feed::JMENO, Feed::ID, Feed::ROK, Feed::MESIC, Feed::JIDLO};
  static const std::vector<Feed> byAccount = {Feed::KOD_BANKY, Feed::UCET, Feed::SPEC_SYMB, Feed::ID};
  SortFeedRowsInPlace(rows_, request_.Setridit == 0 ? byName : byAccount);
}

void Calculation::Sumarne() {
  const Feed group = request_.Rozdelit != 0 ? Feed::TYPPLATBY : Feed::SKUPINA;
  const std::vector<Feed> columns = {group, Feed::JIDLO};
  struct Sums {
    int64_t celkem = 0, odhlasek = 0, pocet = 0;
    Money kcCelkem, kcOdhlasek, kcPocet, pzal;
  };
  std::map<GroupKey, Sums> groups;
  for (const FeedRow& row : rows_) {
    Sums& s = groups[KeyOf(row, columns)];
    s.celkem += row.Int(Feed::CELKEM);
    s.odhlasek += row.Int(Feed::ODHLASEK);
    s.pocet += row.Int(Feed::POCET);
    s.kcCelkem += row.Amount(Feed::KCCELKEM);
    s.kcOdhlasek += row.Amount(Feed::KCODHLASEK);
    s.kcPocet += row.Amount(Feed::KCPOCET);
    s.pzal += row.Amount(Feed::PZAL);
  }
  std::vector<FeedRow> summary;
  for (const auto& [key, s] : groups) {
    if (s.celkem == 0 && s.pzal.IsZero()) continue;
    FeedRow row;
    row.SetValue(group, key.values[0]);
    row.SetValue(Feed::JIDLO, key.values[1]);
    row.Set(Feed::CELKEM, s.celkem);
    row.Set(Feed::ODHLASEK, s.odhlasek);
    row.Set(Feed::POCET, s.pocet);
    row.Set(Feed::KCCELKEM, s.kcCelkem);
    row.Set(Feed::KCODHLASEK, s.kcOdhlasek);
    row.Set(Feed::KCPOCET, s.kcPocet);
    row.Set(Feed::PZAL, s.pzal);
    row.Set(Feed::KC, s.kcPocet + s.pzal);  // deposits are not deducted in the summary
    row.Set(Feed::MESIC, int64_t{request_.VypMesic});
    row.Set(Feed::ROK, FourDigits(request_.VypRok));
    summary.push_back(std::move(row));
  }
  // The rows' vector keeps its memory for the next run.
  rows_.clear();
  std::move(summary.begin(), summary.end(), std::back_inserter(rows_));
}

void Calculation::PocetPorciDni() {
  const std::vector<Feed> columns = DayGroupColumns(request_.Rezim);
  if (columns.empty()) return;
  LoadHolidays();
  struct Sums {
    int64_t celkem = 0, odhlasek = 0, pocet = 0;
    std::array<int64_t, 3> obj{}, vyd{};
    Money kcCelkem, kcOdhlasek, kcPocet;
  };
  std::map<GroupKey, Sums> groups;

  // A record's row holds in the group columns its kind and price, its diner's class, group and payment type
  // (empty for a diner who is not there), and the day (the run's day for a registered month, else today).
  // Only the day changes from day to day: the rest is found once a month, as one of the month's distinct
  // partial keys, and each day's group of a partial key is looked up once.
  std::vector<Feed> partialColumns;
  for (Feed f : columns)
    if (f != Feed::DATUM) partialColumns.push_back(f);
  const bool byDay = partialColumns.size() != columns.size();
  struct RecordGroup {
    bool dinerFound = false;
    int partial = 0;  // index into partialKeys
  };
  std::vector<RecordGroup> recordGroups;
  std::vector<GroupKey> partialKeys;
  std::vector<Sums*> dayGroups;  // [partial * 2 + (registered ? 0 : 1)]
  int groupsMonth = -1;
  auto columnValue = [&](Feed f, const MonthRecord& rec, const Diner* d) -> FeedValue {
    switch (f) {
      case Feed::JIDLO: return rec.kind;
      case Feed::SAZBA: return rec.sazba;
      case Feed::SKUPINA: return d ? d->skupina : std::string();
      case Feed::TRIDA: return d ? d->trida : std::string();
      case Feed::TYPPLATBY: return d ? PaymentType(d->kodBanky, d->ucet, env_.sporozirOn) : std::string();
      default: return {};
    }
  };

  const int n = static_cast<int>(std::llround(request_.DatumDo.value - request_.DatumOd.value));
  if (n > 0) daysProgress_.Begin(n);
  for (int i = 0; i <= n; ++i) {
    if (n > 0) daysProgress_.Step(i);
    request_.VypDen = TDateTime(request_.DatumOd.value + i);
    request_.VypMesic = static_cast<int16_t>(DecodeDate(request_.VypDen).month);
    LoadMonthRecords(request_.VypMesic);
    LoadDiners();
    if (groupsMonth != recordsMonth_) {
      groupsMonth = recordsMonth_;
      recordGroups.assign(records_.size(), {});
      partialKeys.clear();
      std::map<GroupKey, int> partialIndex;
      for (size_t r = 0; r < records_.size(); ++r) {
        const MonthRecord& rec = records_[r];
        const auto found = dinerIndex_.find(rec.id);
        const Diner* diner = found == dinerIndex_.end() ? nullptr : &diners_[found->second];
        GroupKey key{{}, &partialColumns};
        for (Feed f : partialColumns) key.values.push_back(columnValue(f, rec, diner));
        const auto [it, added] = partialIndex.emplace(key, static_cast<int>(partialKeys.size()));
        if (added) partialKeys.push_back(std::move(key));
        recordGroups[r] = {diner != nullptr, it->second};
      }
      dayGroups.assign(partialKeys.size() * 2, nullptr);
    }
    if (byDay) std::fill(dayGroups.begin(), dayGroups.end(), nullptr);

    const DateParts day = DecodeDate(request_.VypDen);
    const bool counted = IsServingDay(day.year, day.month, day.day);
    Walk walk(rowsProgress_, static_cast<int>(records_.size()));
    int step = 0;
    for (const MonthRecord& rec : records_) {
      walk.Step(++step);
      if (!recordGroups[static_cast<size_t>(step - 1)].dinerFound) Warn("neni id " + std::to_string(rec.id));
    }
    for (size_t r = 0; r < records_.size(); ++r) {
      const MonthRecord& rec = records_[r];
      if (rec.zrusen == "Z") continue;
      const bool registered = rec.zrusen.empty();
      Sums*& group = dayGroups[static_cast<size_t>(recordGroups[r].partial) * 2 + (registered ? 0 : 1)];
      if (!group) {
        const GroupKey& partial = partialKeys[static_cast<size_t>(recordGroups[r].partial)];
        GroupKey key{{}, &columns};
        size_t p = 0;
        for (Feed f : columns) key.values.push_back(f == Feed::DATUM ? FeedValue(registered ? request_.VypDen : today_)
                                                                       : partial.values[p++]);
        group = &groups[key];
      }
      // A day of a registered month counts when it is a working day and no holiday: a cancelled day, or the
      // portions the order code orders and issues.
      if (!registered || !counted) continue;
      Sums& s = *group;
      const Money price = rec.sazba.index() == 0 ? Money() : std::get<Money>(rec.sazba);
      const char state = rec.den[day.day - 1], code = rec.code[day.day - 1];
      const int64_t k = state != ' ' ? 1 : 0;
      if (!k) {
        switch (code) {
          case '1': ++s.obj[0]; break;
          case '2': ++s.obj[1]; break;
          case '3': ++s.obj[2]; break;
          case 'A': case 'D': ++s.vyd[0]; ++s.obj[0]; break;
          case 'B': case 'E': ++s.vyd[1]; ++s.obj[1]; break;
          case 'C': case 'F': ++s.vyd[2]; ++s.obj[2]; break;
          default: break;
        }
      }
      s.celkem += 1;
      s.odhlasek += k;
      s.pocet += 1 - k;
      s.kcCelkem += price;
      s.kcOdhlasek += price * k;
      s.kcPocet += price * (1 - k);
    }
  }
  if (n > 0) daysProgress_.End();
  rows_.clear();
  for (const auto& [key, s] : groups) {
    FeedRow row;
    for (size_t c = 0; c < columns.size(); ++c) row.SetValue(columns[c], key.values[c]);
    row.Set(Feed::CELKEM, s.celkem);
    row.Set(Feed::ODHLASEK, s.odhlasek);
    row.Set(Feed::POCET, s.pocet);
    for (int a = 0; a < 3; ++a) {
      row.Set(static_cast<Feed>(static_cast<int>(Feed::OBJ1) + a), s.obj[a]);
      row.Set(static_cast<Feed>(static_cast<int>(Feed::VYD1) + a), s.vyd[a]);
    }
    row.Set(Feed::KCCELKEM, s.kcCelkem);
    row.Set(Feed::KCODHLASEK, s.kcOdhlasek);
    row.Set(Feed::KCPOCET, s.kcPocet);
    rows_.push_back(std::move(row));
  }
}

void Calculation::Sporoziro() { KeepPaymentType("S"); }
void Calculation::Slozenky() { KeepPaymentType("*"); }
void Calculation::Hotove() { KeepPaymentType("H"); }
void Calculation::Banky() { KeepPaymentType("B"); }
void Calculation::Faktury() { KeepPaymentType("F"); }

void Calculation::KeepPaymentType(const std::string& letter) {
  KeepRows(rows_, [&](const FeedRow& r) { return r.TextView(Feed::TYPPLATBY) == letter; });
}

void Calculation::SmazTypPlatby() {
  KeepRows(rows_, [&](const FeedRow& r) {
    const std::string type = r.Text(Feed::TYPPLATBY);
    return !type.empty() && request_.FiltrTypPlatby.find(type) != std::string::npos;
  });
}

void Calculation::smazZaNula() {
  KeepRows(rows_, [](const FeedRow& r) { return r.Text(Feed::ZRUSEN).empty() || !r.Amount(Feed::SAZBA).IsZero(); });
}

void Calculation::smazOstaCen() {
  std::string kind = env_.otherPricesMealKind;
  while (!kind.empty() && kind.back() == ' ') kind.pop_back();
  while (!kind.empty() && kind.front() == ' ') kind.erase(kind.begin());
  KeepRows(rows_, [&](const FeedRow& r) { return r.Text(Feed::JIDLO) == kind; });
}

}  // namespace jidelna

/*
 * Generates a sample school from a seed: WriteSampleSettings puts the school's name, address,
 * accounts and meal names into jidelna.ini, and FillSampleSchool writes the data directory's
 * tables. FillSampleSchool first writes the class prices, holidays and serving days, then appends
 * each diner together with that diner's month rows and permanent-cancellation rows. Every random
 * value comes from one Random stream, drawn in a fixed order, so reordering or adding draws
 * changes every later diner for the same seed. GiveSavingsDinersTenDigitAccounts is a separate
 * pass that rewrites accounts in a table that is already filled.
 */
#include "tools/lib/sample_school.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "app/settings/ini_file.h"
#include "app/settings/settings_keys.h"
#include "app/settings/tables.h"
#include "dbf/dataset/database.h"
#include "dbf/dataset/dataset_dbf.h"
#include "dbf/datetime.h"
#include "platform/codec.h"

namespace jidelna {
namespace {

// A small linear congruential generator: the same school for the same seed on every machine.
class Random {
 public:
  // The seed is multiplied in 32-bit unsigned arithmetic and then incremented, so seed 0 still
  // starts from state 1 rather than 0.
  explicit Random(unsigned seed) : state_(seed * 2654435761u + 1) {}
  // Steps the 64-bit state and keeps its top 31 bits modulo bound; bound must not be zero.
  unsigned Next(unsigned bound) {
    state_ = state_ * 6364136223846793005ull + 1442695040888963407ull;
    return static_cast<unsigned>((state_ >> 33) % bound);
  }
  // Next(100) gives 0..99, so Chance(85) is true for 85 of the 100 values.
  bool Chance(unsigned percent) { return Next(100) < percent; }

 private:
  uint64_t state_;
};

// priceHellers is the class's daily rate, used for the class price, each diner's SAZBA and twenty
// times over for PZAL and the payments.
struct ClassRow {
  std::string trida;
  std::string vars;  // the class's code in variable symbols: digits only, as banks accept nothing else
  std::string skupina;
  int priceHellers;
};

// The order of this list decides how diners are spread across classes, from 1A to UC.
const std::vector<ClassRow>& Classes() {
  static const std::vector<ClassRow> classes = {
      {"1A", "101", "1", 1800}, {"1B", "102", "1", 1800}, {"2A", "201", "1", 1800}, {"2B", "202", "1", 1800},
      {"3A", "301", "1", 1800}, {"3B", "302", "1", 1800}, {"4A", "401", "1", 1800}, {"5A", "501", "2", 2000},
      {"5B", "502", "2", 2000}, {"6A", "601", "3", 2200}, {"6B", "602", "3", 2200}, {"7A", "701", "3", 2200},
      {"8A", "801", "4", 2400}, {"8B", "802", "4", 2400}, {"9A", "901", "4", 2400}, {"9B", "902", "4", 2400},
      {"UC", "990", "5", 2790}};
  return classes;
}

// Names in UTF-8 here; stored as cp1250.
const std::array<const char*, 12> kMaleSurnames = {"Novák", "Svoboda", "Novotný", "Dvořák", "Černý", "Procházka",
                                                    "Kučera", "Veselý", "Horák", "Němec", "Pokorný", "Šťastný"};
const std::array<const char*, 12> kFemaleSurnames = {"Nováková", "Svobodová", "Novotná", "Dvořáková",
                                                      "Černá",    "Procházková", "Kučerová", "Veselá",
                                                      "Horáková", "Němcová", "Pokorná", "Šťastná"};
const std::array<const char*, 10> kMaleNames = {"Jan", "Petr", "Tomáš", "Jiří", "Ondřej",
                                                 "Lukáš", "Matěj", "Vojtěch", "Čeněk", "Řehoř"};
const std::array<const char*, 10> kFemaleNames = {"Jana", "Eva", "Tereza", "Lucie", "Kateřina",
                                                   "Anežka", "Žofie", "Barbora", "Klára", "Šárka"};
const std::array<const char*, 6> kStreets = {"Husova", "Palackého", "Nádražní", "Školní", "Zahradní", "Komenského"};
const std::array<std::pair<const char*, const char*>, 4> kTowns = {
    {{"Třebíč", "674 01"}, {"Jihlava", "586 01"}, {"Brno", "602 00"}, {"Žďár nad Sázavou", "591 01"}}};

// Czech public holidays that fall within a school year.
const std::vector<std::pair<int, int>> kHolidays = {{28, 9}, {28, 10}, {17, 11}, {24, 12}, {25, 12}, {26, 12},
                                                     {1, 1},  {1, 5},   {8, 5},   {5, 7},   {6, 7}};

// Literals in this file are UTF-8, and the tables hold cp1250 text.
std::string Cp(const char* utf8) { return Utf8ToCp1250(utf8); }

void Open(TDsDbfTable& t, TDsDatabase& db, CanteenTable table) {
  t.SetDatabase(&db);
  t.SetTableName(TableFileName(table));
  t.Open();
}

// Counts the days whose DayOfTheWeek is 1..5 and that are not in kHolidays; a holiday is matched
// by day and month alone, in any year.
int ServingDays(int year, int month) {
  int days = 0;
  for (int d = 1; d <= DaysInMonth(year, month); ++d) {
    const int dow = DayOfTheWeek(EncodeDate(year, month, d));
    bool holiday = false;
    for (const auto& [hd, hm] : kHolidays) holiday = holiday || (hd == d && hm == month);
    if (dow <= 5 && !holiday) ++days;
  }
  return days;
}

// Writes one CENY row per class. CENA1..CENA7 become 1..7 crowns, and SAZBA2..SAZBA5 become
// 800..1100 hellers, the same rates FillSampleSchool gives meal kinds 2..5 (600 + 100 × kind, e.g.
// kind 2 → 800).
void FillClasses(TDsDatabase& db) {
  TDsDbfTable t;
  Open(t, db, CanteenTable::Ceny);
  for (const ClassRow& c : Classes()) {
    t.Append();
    t.FieldByName("TRIDA").SetAsString(c.trida);
    t.FieldByName("OZNACENI").SetAsString(c.trida == "UC" ? Cp("učitelé") : Cp("třída ") + c.trida);
    t.FieldByName("SAZBA").SetAsMoney(Money::FromHellers(c.priceHellers));
    t.FieldByName("SKUPINA").SetAsString(c.skupina);
    for (int i = 1; i <= 7; ++i) t.FieldByName("CENA" + std::to_string(i)).SetAsMoney(Money::FromHellers(i * 100));
    t.FieldByName("VARS").SetAsString(c.vars);
    t.FieldByName("DPH").SetAsInteger(9);
    for (int k = 2; k <= 5; ++k)
      t.FieldByName("SAZBA" + std::to_string(k)).SetAsMoney(Money::FromHellers(600 + 100 * k));
    t.Post();
  }
  t.Close();
}

// The holiday rows store the day and then the month. The serving-day counts go into a single DNI
// record, one field per school-year month.
void FillCalendar(TDsDatabase& db, int firstYear) {
  TDsDbfTable holidays;
  Open(holidays, db, CanteenTable::Svatky);
  // Kept sorted by month, then day.
  std::vector<std::pair<int, int>> sorted = kHolidays;
  // The comparator sorts by (month, day), so (1,1) precedes (1,5), which precedes (28,9).
  std::sort(sorted.begin(), sorted.end(), [](auto a, auto b) { return std::pair(a.second, a.first) < std::pair(b.second, b.first); });
  for (const auto& [day, month] : sorted) holidays.AppendRecord({Variant(int64_t{day}), Variant(int64_t{month})});
  holidays.Close();

  TDsDbfTable days;
  Open(days, db, CanteenTable::Dni);
  // Reuses the existing record when there is one, so a second call overwrites the counts instead
  // of adding a row.
  if (days.IsEmpty()) days.Append(); else days.Edit();
  for (int month : SchoolYearMonths())
    days.FieldByName(ServingDaysField(month)).SetAsInteger(ServingDays(YearOfMonth(month, firstYear), month));
  days.Post();
  days.Close();
}

}  // namespace

void WriteSampleSettings(const std::filesystem::path& folder, const SampleSchoolOptions& options) {
  IniFile ini((folder / "jidelna.ini").string());
  const std::pair<const char*, const char*> school[] = {
      {"suiEdit1_Text", "Základní škola Jihlava"}, {"suiEdit2_Text", "Školní 12"},
      {"suiEdit3_Text", "586 01"},                 {"suiEdit4_Text", "Jihlava"},
      {"suiEdit5_Text", "1234567890/0100"},        {"suiEdit6_Text", "Komerční banka"},
      {"suiEdit7_Text", "19-2000145399"}};
  // Each value is converted to cp1250 before it is written under the school section.
  for (const auto& [key, value] : school) ini.WriteString(settings::kSkola, key, Cp(value));
  ini.WriteString("TFdenik", "suiSpinEditPocetJidel_Value", std::to_string(options.mealKinds));
  // Every meal kind named, so that no name is lost when the serving-days window stores its fields.
  const char* const meals[] = {"Oběd", "Svačina", "Večeře", "Přesnídávka", "Druhá večeře", "Balíček"};
  // All six meal names are written whatever mealKinds is, because the array holds exactly six
  // names.
  for (int kind = 1; kind <= 6; ++kind)
    ini.WriteString("TFdenik", "suiEditJ" + std::to_string(kind) + "_Text", Cp(meals[kind - 1]));
  ini.UpdateFile();
}

void FillSampleSchool(const std::filesystem::path& dataDirectory, const SampleSchoolOptions& options) {
  TDsDatabase db;
  db.SetDatabaseName(dataDirectory.string());
  Random rnd(options.seed);
  FillClasses(db);
  FillCalendar(db, options.firstYear);

  TDsDbfTable zaci, jidlo, neprit;
  Open(zaci, db, CanteenTable::Zaci);
  Open(jidlo, db, CanteenTable::Jidlo);
  Open(neprit, db, CanteenTable::Neprit);
  // Each table paired with DisableControls here has its EnableControls at the end of the function.
  zaci.DisableControls();
  jidlo.DisableControls();

  std::map<std::string, int> pupilsInClass;
  const std::vector<ClassRow>& classes = Classes();
  for (int id = 1; id <= options.diners; ++id) {
    // Diners are assigned to classes in blocks by ID. With 200 diners, IDs 1..12 give
    // (id-1)·17/200 = 0 (1A), and ID 13 gives 204/200 = 1 (1B).
    const ClassRow& c = classes[(id - 1) * classes.size() / std::max(options.diners, 1)];
    const bool female = rnd.Chance(50);
    // One surname index serves both lists, which have the same length and pair male and female
    // forms by position.
    const unsigned surname = rnd.Next(kMaleSurnames.size());
    const std::string name = female ? std::string(kFemaleSurnames[surname]) + " " + kFemaleNames[rnd.Next(kFemaleNames.size())]
                                    : std::string(kMaleSurnames[surname]) + " " + kMaleNames[rnd.Next(kMaleNames.size())];
    const auto& town = kTowns[rnd.Next(kTowns.size())];
    // The pupil number counts from 1 within each class.
    const int pupil = ++pupilsInClass[c.trida];

    zaci.Append();
    zaci.FieldByName("ID").SetAsInteger(id);
    zaci.FieldByName("JMENO").SetAsString(Cp(name.c_str()));
    zaci.FieldByName("ULICE").SetAsString(Cp(kStreets[rnd.Next(kStreets.size())]) + " " + std::to_string(1 + rnd.Next(120)));
    zaci.FieldByName("MESTO").SetAsString(Cp(town.first));
    zaci.FieldByName("PSC").SetAsString(town.second);
    // The birth year is firstYear − 7 minus 0..8 (1993..2001 for 2008). The day is capped at 28 so
    // the date is valid in every month.
    zaci.FieldByName("DATUMNAROZ").SetAsDateTime(EncodeDate(options.firstYear - 7 - static_cast<int>(rnd.Next(9)), 1 + rnd.Next(12), 1 + rnd.Next(28)));
    zaci.FieldByName("CISLO_ZAKA").SetAsInteger(pupil);
    zaci.FieldByName("TRIDA").SetAsString(c.trida);
    zaci.FieldByName("SKUPINA").SetAsString(c.skupina);
    zaci.FieldByName("SAZBA").SetAsMoney(Money::FromHellers(c.priceHellers));
    // For example, 1800 hellers × 20 = 36000 hellers, i.e. 360 crowns.
    zaci.FieldByName("PZAL").SetAsMoney(Money::FromHellers(c.priceHellers * 20));
    // payment 0..2 gives a prefixed account at 0100; 3..5 gives an unprefixed ten-digit account at
    // 0800; 6..7 give "*", 8 gives "H" and 9 gives "F".
    const unsigned payment = rnd.Next(10);
    if (payment < 6) {
      // The prefix is 100000..999999, and the number is 1000000000..1899999999, always ten digits.
      std::string account = std::to_string(100000 + rnd.Next(900000)) + "-" + std::to_string(1000000000 + rnd.Next(900000000));
      // the savings bank takes ten-digit accounts without a prefix
      if (payment >= 3) account = account.substr(account.find('-') + 1);
      zaci.FieldByName("UCET").SetAsString(account);
      zaci.FieldByName("KOD_BANKY").SetAsString(payment < 3 ? "0100" : "0800");
    } else {
      zaci.FieldByName("UCET").SetAsString(payment < 8 ? "*" : payment < 9 ? "H" : "F");
    }
    // About 85% of diners get an eight-digit hexadecimal card number; the others keep KARTA empty.
    if (rnd.Chance(85)) {
      static const char* hex = "0123456789ABCDEF";
      std::string card;
      for (int i = 0; i < 8; ++i) card += hex[rnd.Next(16)];
      zaci.FieldByName("KARTA").SetAsString(card);
    }
    zaci.FieldByName("DPH").SetAsInteger(9);
    zaci.Post();

    // One JIDLO row is written per meal kind per school-year month. Kind 1 uses the class rate;
    // other kinds use 600 + 100 × kind hellers.
    for (int kind = 1; kind <= options.mealKinds; ++kind) {
      for (int month : SchoolYearMonths()) {
        jidlo.Append();
        jidlo.FieldByName("ID").SetAsInteger(id);
        jidlo.FieldByName("MESIC").SetAsInteger(month);
        jidlo.FieldByName("ROK").SetAsString(std::to_string(YearOfMonth(month, options.firstYear)));
        jidlo.FieldByName("JIDLO").SetAsString(std::to_string(kind));
        jidlo.FieldByName("SAZBA").SetAsMoney(Money::FromHellers(kind == 1 ? c.priceHellers : 600 + 100 * kind));
        // Only months 9..12 get data here. Any weekday, including a holiday, is marked "X" with a
        // 4% chance.
        if (options.cancellations && month >= 9) {
          const int year = YearOfMonth(month, options.firstYear);
          for (int d = 1; d <= DaysInMonth(year, month); ++d)
            if (DayOfTheWeek(EncodeDate(year, month, d)) <= 5 && rnd.Chance(4))
              jidlo.FieldByName(DayStateField(d)).SetAsString("X");
          // For kind 1 in months 9..11, 70% of rows are marked paid: twenty daily rates, dated the
          // 15th.
          if (kind == 1 && month < 12 && rnd.Chance(70)) {
            jidlo.FieldByName("UHRAZENO").SetAsMoney(Money::FromHellers(c.priceHellers * 20));
            jidlo.FieldByName("DAT_UHRADY").SetAsDateTime(EncodeDate(year, month, 15));
          }
        }
        jidlo.Post();
      }
      // One permanent-cancellation row is written per diner and meal kind. With a 5% chance one of
      // NEPRIT1..NEPRIT5 is set to "T".
      neprit.Append();
      neprit.FieldByName("ID").SetAsInteger(id);
      neprit.FieldByName("TRIDA").SetAsString(c.trida);
      neprit.FieldByName("JIDLO").SetAsString(std::to_string(kind));
      if (options.cancellations && rnd.Chance(5)) neprit.FieldByName("NEPRIT" + std::to_string(1 + rnd.Next(5))).SetAsString("T");
      neprit.Post();
    }
  }
  zaci.EnableControls();
  jidlo.EnableControls();
}

// Walks every diner and changes only those with bank code 0800; for example, ID 42 gets account
// 1000000042.
void GiveSavingsDinersTenDigitAccounts(TDsDatabase& db) {
  TDsDbfTable zaci;
  Open(zaci, db, CanteenTable::Zaci);
  for (zaci.First(); !zaci.Eof(); zaci.Next()) {
    if (zaci.FieldByName("KOD_BANKY").AsString() != "0800") continue;
    // The record is put into edit mode before the field is set and posted after it.
    zaci.Edit();
    zaci.FieldByName("UCET").SetAsString(std::to_string(1000000000 + zaci.FieldByName("ID").AsInteger()));
    zaci.Post();
  }
  zaci.Close();
}

}  // namespace jidelna

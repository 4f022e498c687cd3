#pragma once
// The calculation engine: rebuilds the report feed DISKETA.DBF for one mode and, in the billing modes,
// writes every diner's amount due of the month into JIDLO.CASTKA.
//
//   CalculationRequest request;  request.Rezim = rzBanky;  request.VypMesic = 10;  request.VypRok = 2008;
//   Calculation run(database, request, ReadCalculationEnvironment(pocetJidel, sporozirOn));
//   run.Run();
//
// The rows are built in memory and written to DISKETA.DBF once at the end; every table the run reads is
// walked once into a per-run index, so the cost grows linearly with the school.
#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "billing/calculation/feed_identity.h"
#include "billing/calculation/feed_row.h"
#include "dbf/datetime.h"
#include "dbf/money.h"

namespace jidelna {

class Progress;
class TDsDatabase;

// Modes (Rezim).
inline constexpr int rzSumarne = 0;
inline constexpr int rzSporoziro = 1;
inline constexpr int rzSlozenky = 2;
inline constexpr int rzHotove = 3;
inline constexpr int rzBanky = 4;
inline constexpr int rzFaktury = 5;
inline constexpr int rzSeznamTridy = 100;
inline constexpr int rzSeznamZaku = 101;
inline constexpr int rzDph = 150;
inline constexpr int rzNeplatici = 200;
inline constexpr int rzNeplaticiMesic = 201;
inline constexpr int rzOstatniCeny = 290;
inline constexpr int rzPrehledTridy = 300;
inline constexpr int rzPorceSkupiny = 301;
inline constexpr int rzPorceTridy = 302;
inline constexpr int rzPorceSazby = 303;
inline constexpr int rzPorceTypPlatby = 304;
inline constexpr int rzPorceSkupinyDen = 305;
inline constexpr int rzKarta = 401;

// What the caller asks for; each mode reads only some of the fields, the others keep what the previous
// caller left.
struct CalculationRequest {
  std::string FiltrTridy;      // "" all classes, "1A", or "1A,2B"
  std::string FiltrTypPlatby;  // payment-type letters kept by modes 200 and 201
  int32_t FiltrId = 0;         // diner ID; 0 = all
  int16_t VypMesic = 0;        // month 1..12 (set for each day in modes 301-305)
  int16_t VypRok = 0;          // calendar year of the month; chooses the VAT rates
  int16_t Rezim = 0;
  int16_t Rozdelit = 0;        // mode 0: 0 by group, else by payment type; mode 300: 2 shows order codes
  int16_t Setridit = 0;        // 0 by class and name, else by bank code and account
  int16_t SJrz = 0;            // 1 = deposit run
  TDateTime DatumOd;           // range of modes 301-305
  TDateTime DatumDo;
  TDateTime VypDen;            // the day being counted in modes 301-305
};

// What the run takes from the main window and the settings file.
struct CalculationEnvironment {
  int pocetJidel = 1;        // meal kinds per day
  bool sporozirOn = false;   // savings-bank payments in use
  bool jidlaVikend = false;  // the canteen cooks at weekends too
  int vatBasis = 0;          // 0 "Objednáno", 1 "Vydáno"
  std::string otherPricesMealKind = "1";
};

// Reads the VAT basis and the meal kind of the other prices from jidelna.ini in the working directory.
CalculationEnvironment ReadCalculationEnvironment(int pocetJidel, bool sporozirOn, bool jidlaVikend);

// The VAT rates of a calendar year, in percent.
struct VatRates {
  int reduced;
  int standard;
};
VatRates VatRatesOfYear(int year);

// Payment type of a diner: "S" savings bank, "B" bank, else the first character of the account.
std::string PaymentType(const std::string& kodBanky, const std::string& ucet, bool sporozirOn);

// The variable symbol: year (2 digits), month (2), class code, number within the class (2); "9" in front
// for a deposit run.
std::string VariableSymbol(const std::string& rok, int64_t mesic, const std::string& vars, int64_t cisloZaka,
                           bool deposit);
// A deposit run's symbol: "9" and a month's nine-character symbol.
bool IsDepositSymbol(const std::string& vs);

// Net base and tax of `portions` at `price` gross and `rate` percent: the base to hellers, the tax from
// the base taken to whole crowns (half to even).
struct VatPart {
  Money base;
  Money tax;
};
VatPart VatOf(int64_t portions, Money price, int rate);

// Whether the one-off deposit shows on a meal-kind-1 row of `month` in `mode`.
bool DepositShows(int mode, int jrzMesic, int month);

class Calculation {
 public:
  // `rows` follows the table being walked, `days` the day within the range of modes 301-305.
  Calculation(TDsDatabase& database, CalculationRequest& request, CalculationEnvironment environment,
              Progress& rows, Progress& days);
  Calculation(TDsDatabase& database, CalculationRequest& request, CalculationEnvironment environment);
  // Leaves the memory of its rows, records and diners to the next run in the thread.
  ~Calculation();
  Calculation(const Calculation&) = delete;
  Calculation& operator=(const Calculation&) = delete;

  // Empties DISKETA.DBF (it must not be open elsewhere), builds the mode's rows and writes them, then the
  // feed's identity. Holds the folder's CalculationLock throughout: another program's run is refused.
  void Run();
  // The run's identity, as written beside the feed once Run has ended.
  const FeedIdentity& Identity() const { return identity_; }

  // The rows as built so far (after Run: as written).
  const std::vector<FeedRow>& Rows() const { return rows_; }

 private:
  // A diner as the run needs it; blank numbers stay empty.
  struct Diner {
    FeedValue id, cisloZaka, datumNaroz, pzal, jrZaloha, dph;
    std::array<FeedValue, 7> cena;
    std::string jmeno, ulice, psc, mesto, trida, karta, skupina, ucet, kodBanky, specSymb, telefon, email,
        heslo;
    int jrzMesic = 0;
  };
  // A month-order record; day states and order codes as single characters, ' ' for none.
  struct MonthRecord {
    int recNo = 0;
    int64_t id = 0;
    int mesic = 0;
    std::string rok;
    FeedValue sazba, kind, castka, uhrazeno, datUhrady;
    std::string zrusen;
    std::array<char, 31> den{};
    std::array<char, 31> code{};
  };

  // Workers of the run.
  void PocetPorci();
  void DosadJmeno();
  void DosadCastku();
  void DosadVS();
  void Neplatici();
  void VyberJrZ();
  void PocetPorciDni();
  void Setrid();
  void Sumarne();
  void Karta();
  // Keep one payment type: "S", "*", "H", "B", "F".
  void Sporoziro();
  void Slozenky();
  void Hotove();
  void Banky();
  void Faktury();
  void KeepPaymentType(const std::string& letter);
  void SmazTypPlatby();
  void smazZaNula();
  void smazOstaCen();

  void EmptyFeed();
  // The hash of the feed's bytes as written.
  std::optional<uint64_t> WriteFeed();
  void LoadDiners();
  void LoadClasses();
  void LoadHolidays();
  // The month-order records of one month, or of all (without their days); `keep` may leave some out, by
  // ID, month, year, meal kind and ZRUSEN.
  void LoadMonthRecords(int month, const std::function<bool(const MonthRecord&)>& keep = {});
  int ServingDaysOfMonth();
  // A day the canteen serves: it exists, is no holiday and, unless the canteen cooks at weekends, no
  // Saturday or Sunday. Only a day state on such a day cancels a portion.
  bool IsServingDay(int year, int month, int day) const;
  void FillFromDiner(FeedRow& row, const Diner& diner);
  void FillDinerRows(std::vector<FeedRow>& rows);
  void AppendMonthRow(const MonthRecord& record, int servingDays, std::vector<FeedRow>& out);
  void Warn(const std::string& text);

  TDsDatabase& database_;
  CalculationRequest& request_;
  CalculationEnvironment env_;
  Progress& rowsProgress_;
  Progress& daysProgress_;

  std::vector<FeedRow> rows_;
  std::vector<Diner> diners_;                      // in file order
  std::unordered_map<int64_t, size_t> dinerIndex_;  // ID -> first diner with it
  bool dinersLoaded_ = false;
  std::map<std::string, std::string, std::less<>> classCodes_;  // TRIDA -> VARS
  std::set<std::pair<int, int>> holidays_;         // (day, month)
  std::array<bool, 31> servingDays_{};             // days 1..31 of the month being billed
  std::vector<MonthRecord> records_;
  int recordsMonth_ = -1;
  TDateTime today_;
  FeedIdentity identity_;
};

}  // namespace jidelna

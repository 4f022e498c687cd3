#pragma once
// New prices of one class, or of every class of one group, from a chosen month of the school year on:
// the class list CENY.DBF, the diner records of the class's (group's) diners in ZACI.DBF and their
// month-order rows in JIDLO.DBF from that month on. Earlier months keep the prices they had.
#include <array>
#include <optional>
#include <string>

#include "dbf/money.h"

namespace jidelna {

class Progress;
class TDataSet;
class TDsDbfTable;

inline constexpr int kPortionPrices = 5;    // SAZBA, SAZBA2..SAZBA5: meal kinds 1..5
inline constexpr int kOtherPrices = 7;      // CENA1..CENA7

struct Prices {
  std::array<Money, kPortionPrices> sazba{};  // [kind - 1]
  std::array<Money, kOtherPrices> cena{};     // [component - 1]

  friend bool operator==(const Prices&, const Prices&) = default;
};

// "SAZBA" for kind 1, "SAZBA2".."SAZBA5" for kinds 2..5.
std::string PortionPriceField(int kind);
// "CENA1".."CENA7".
std::string OtherPriceField(int component);

// The prices of the current CENY.DBF row.
Prices ReadClassPrices(const TDataSet& ceny);

// Whose prices change: the rows of one class, or the rows of every class of one group.
struct PriceTarget {
  enum class Scope { Class, Group };
  Scope scope = Scope::Class;
  std::string trida;    // the class (class scope)
  std::string skupina;  // the group (group scope; shown also for a class)

  // Whether a class-list or diner row with this class and group is changed.
  bool Selects(const std::string& rowTrida, const std::string& rowSkupina) const;
};

struct NewPrices {
  PriceTarget target;
  Prices prices;
  std::optional<Money> pzal;  // the diners' regular payment, when it is to be overwritten ("přepsat")
  int month = 1;              // first month of the new prices, 1..12
  int year = 0;               // its calendar year

  // Month rows of this period (ROK x 100 + MESIC) and later take the new prices.
  int Period() const { return year * 100 + month; }
};

// The question asked before the change (cp1250): "Změnit ceny u třídy 1A ?\nOd měsíce 3 ?".
std::string NewPricesQuestion(const PriceTarget& target, int month);

// Why the prices cannot be written (cp1250), or empty: an amount too large for its field. Checked on the
// tables before anything is written, so a run never stops half-way over a value.
std::string NewPricesProblem(TDsDbfTable& ceny, TDsDbfTable& zaci, TDsDbfTable& jidlo, const NewPrices& change);

struct NewPricesResult {
  int classes = 0;    // class-list rows changed
  int diners = 0;     // diner records changed
  int monthRows = 0;  // month-order rows changed
};

// Writes the new prices. The tables are configured and closed; they are opened, walked in file order and
// closed again. Progress runs first over the class list, then over the month rows. A month row whose
// diner is not in ZACI.DBF is left as it is. Throws Exception with NewPricesProblem's text before
// anything is written.
NewPricesResult ChangePrices(TDsDbfTable& ceny, TDsDbfTable& zaci, TDsDbfTable& jidlo, const NewPrices& change,
                             Progress& progress);

}  // namespace jidelna

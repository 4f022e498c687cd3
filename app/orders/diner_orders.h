#pragma once
// The work of the per-diner order grid over a school year's tables: the pick list sodhl.dbf, loading a
// diner's month rows of JIDLO.DBF into the grid and writing the grid back. In the terminal layout the load
// also stores the normalised order codes and the write logs every changed code in ZMENY.DBF ("x"); in
// terminal mode a diner with a card is read from and sent back to the terminals (app/terminal/
// terminal_single.h).
//
// Refusals and stops are shown here (caption "Jidelna", stop icon, "OK"); what was written before a stop
// stays written.
#include <optional>
#include <string>
#include <vector>

#include "app/orders/diner_orders_grid.h"

namespace jidelna {

class SqlMemQuery;
class SqlMemTable;
class TDsDatabase;
class TDsDbfTable;

inline constexpr const char* kOrderGridCaption = "Jidelna";
inline constexpr const char* kPickListTable = "sodhl.dbf";

// Messages of the grid (cp1250).
inline constexpr const char* kMsgNoFirstMonth = "nena\x9A" "el 1m";
inline constexpr const char* kMsgNoSecondMonth = "nena\x9A" "el 2m";
inline constexpr const char* kMsgNoMonth = "nena\x9A" "el m\xECs\xED" "c";
inline constexpr const char* kMsgNoKindRow = "nena\x9A" "el 1m j";
inline constexpr const char* kMsgNoDiner = "nena\x9A" "el";
inline constexpr const char* kMsgNoMonthCard = "nena\x9A" "el m\xECs\xED" "c, karta";
inline constexpr const char* kMsgNoMonthCardKind = "nena\x9A" "el m\xECs\xED" "c, karta,jidlo";

// What the grid's load and write need of the dialog.
struct DinerOrdersContext {
  TDsDatabase* database = nullptr;
  int skolniRokOd = 0;
  std::string cestaTerminalu;   // [Lusena] cesta, read when the dialog is shown; empty: no terminals
  bool rezimTerminalu = false;  // the terminals hold their fourteen days (the marker exists)
};

// Rebuilds the pick list in the data directory from ZACI.DBF, one row per diner (ID, "name # class",
// class, name) in Czech order of the text, and leaves it open exclusively on its first row. `scratch` and
// `query` are closed at the end.
void BuildPickList(TDsDbfTable& pickList, TDsDatabase& database, SqlMemTable& scratch, SqlMemQuery& query);

HolidayDays ReadHolidayDays(TDsDatabase& database);

struct LoadedDiner {
  OrderGrid grid;
  std::string karta;      // the diner's card, for the card edit
  bool writable = false;  // false after a stop, a refused or a failed terminal read
};

// Terminal layout: the kind-1 rows of the columns' months fill the day states and the order codes, whose
// normalisation is stored at once; then, in terminal mode, a diner with a card is read from the terminals
// and merged into the first fourteen columns.
LoadedDiner ctiTerm(const DinerOrdersContext& context, DayColumns columns, int id);
// Multi-kind layout: one row of day states per meal kind of the month of the columns.
LoadedDiner cti2(const DinerOrdersContext& context, DayColumns columns, int id,
                 const std::vector<std::string>& mealNames);

// Writes a terminal-layout grid into the days it was loaded for: the day states and normalised codes of
// meal kind 1 that differ from what the load read, each changed code logged; a day left alone keeps what
// its row holds now, whoever wrote it since. In terminal mode the diner's record of the first fourteen
// columns, each day as its row holds it after the write, is sent under the card and name shown. True when
// the dialog goes back to the pick state; false after a stop or a failed send.
bool zapisTerm(const DinerOrdersContext& context, const OrderGrid& grid, int id, const std::string& kartaShown,
               const std::string& jmenoShown);
// Writes a multi-kind grid: the day states of every meal kind that differ from what the load read. False
// after a stop.
bool zapis2(const DinerOrdersContext& context, const OrderGrid& grid, int id);

}  // namespace jidelna

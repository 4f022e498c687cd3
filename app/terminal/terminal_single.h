#pragma once
// One diner's record read from the terminals and written back to them while they hold the fourteen days
// (the marker of the last full send exists): by the diner card when a card is given or replaced, by the
// per-diner grid in terminal mode and by the unattended web exchange. Each reads first, so that orders made
// at the terminals since the full send are not lost, and writes the record back afterwards.
//
// The card and the grid show their refusals and failures (stop icon, one "OK") and log to c:\terminal.log;
// the web exchange runs unattended and only logs, to c:\terminal.lin. Waits go through the installed Pauser.
#include <string>
#include <vector>

#include "app/terminal/terminal_handover.h"
#include "dbf/datetime.h"

namespace jidelna {

class TDataSet;
class TDsDatabase;

// The waits: a read of the card or the grid lasts at most 6.4 s, a write 6.5 s; the web exchange's 10.4 s
// and 10.6 s.
inline constexpr HandOverTiming kSingleReadTiming{200, 30, 200, 200};
inline constexpr HandOverTiming kSingleWriteTiming{200, 30, 200, 300};
inline constexpr HandOverTiming kWebSingleReadTiming{200, 50, 200, 200};
inline constexpr HandOverTiming kWebSingleWriteTiming{300, 50, 200, 300};

// Captions of the card's and the grid's messages.
inline constexpr const char* kCardCaption = "Pozor";
inline constexpr const char* kGridCaption = "Jidelna";

enum class SingleExchange {
  NotNeeded,  // the conditions of the exchange do not hold; nothing was asked of the terminals
  Done,
  Refused,    // the terminals hold no window of today (per-diner grid only); shown
  Failed,     // shown (card, grid) or logged (web)
};

// What a diner's record is made of, as ZACI holds it (or the grid shows it).
struct TerminalDiner {
  std::string karta;
  std::string skupina;
  std::string jmeno;
};
TerminalDiner TerminalDinerOf(const TDataSet& zaci);

// --- Diner card (TFkarta). cestaTerminalu is [Lusena] cesta, read by the card at every call. ---

// The terminals' record of the replaced card puvodniKarta, for a diner saved with a card while
// the marker exists. On success zaznamTerminalu holds the record; otherwise it is left as it was (the save
// has emptied it), so the write that follows sends the new card alone.
SingleExchange ctiZTerminalu(const std::string& cestaTerminalu, const TerminalDiner& saved,
                             const std::string& puvodniKarta, std::string& zaznamTerminalu);

// The saved diner's record under its card. With a zaznamTerminalu the replaced card is
// retired first and its 42 day codes go over to the new card unchanged; without one the new card gets
// meal 1 on the working days of both weeks.
SingleExchange zapisDoTerminalu(const std::string& cestaTerminalu, const TerminalDiner& saved,
                                const std::string& zaznamTerminalu);

// --- Per-diner grid (TFodhlzaka), terminal layout. ---

// One of the grid's first fourteen day columns: rows 2 (state) and 3 (order code), and whether the day is
// a holiday. A state "-z-" marks a month in which the diner is not registered.
struct GridDay {
  std::string state;
  std::string code;
  bool holiday = false;
};
inline constexpr const char* kNotRegisteredCell = "-z-";

// The terminal half of the grid's ctiTerm (app/orders/diner_orders.h): merges the terminals' fourteen days
// of the card shown into the columns (at least 14). A day code the exchange does not know leaves its column
// as it was and is reported. The grid opens for writing after NotNeeded and Done, not after Refused and
// Failed.
SingleExchange ReadIntoGrid(const std::string& cestaTerminalu, bool rezimTerminalu, const std::string& karta,
                            std::vector<GridDay>& columns);

// The sending half of the grid's zapisTerm: the record of the card shown with the grid's fourteen record characters
// (kody1, built by the grid), the diner's group and the name shown. After Failed the grid stays in the edit
// state with "Zapsat" disabled.
SingleExchange SendFromGrid(const std::string& cestaTerminalu, bool rezimTerminalu, const TerminalDiner& shown,
                            const std::string& kody1);

// --- Unattended web exchange (TFinternet). skolniRokOd: the first year of the data directory's school
// year, whose month rows serve only its own days. ---

namespace internet {

// Merges the terminals' fourteen days of the diner `id` into the diner's kind-1 month rows, when the
// terminal directory is set, the full send was made today and the diner has a card. A day code the exchange
// does not know is logged and leaves its day as it was.
SingleExchange ctiTerm(TDsDatabase& database, const std::string& cestaTerminalu, int id, int skolniRokOd);

// Sends the diner's record built from the kind-1 month rows (order codes normalised and stored), when the
// terminal directory is set, the marker exists and the diner has a card.
SingleExchange zapisTerm(TDsDatabase& database, const std::string& cestaTerminalu, int id, int skolniRokOd);

}  // namespace internet

}  // namespace jidelna

#pragma once
// The diner's printed card (every month of the school year, built by the calculation into the report feed
// DISKETA.DBF and printed through kartaz.pts) and the diner's change log of order codes (ZMENY.DBF,
// printed through kartazh.pts).
#include <cstdint>
#include <functional>
#include <string>

#include "dbf/dataset/dataset_dbf.h"
#include "platform/report/report.h"

namespace jidelna {

inline constexpr const char* kCardTemplate = "kartaz.pts";
inline constexpr const char* kChangeHistoryTemplate = "kartazh.pts";

// What the calculation is asked for before the card prints: all months of one diner (mode 401).
struct CardPrintRequest {
  int32_t FiltrId = 0;
  std::string FiltrTridy;
  std::string FiltrTypPlatby;
  int16_t VypMesic = 8;
  int16_t VypRok = 0;
  int16_t Rezim = 401;
  int16_t Setridit = 0;

  friend bool operator==(const CardPrintRequest&, const CardPrintRequest&) = default;
};
// The request for diner `id` in the school year ending in `skolniRokDo`.
CardPrintRequest CardPrintRequestFor(int id, int skolniRokDo);

// Rebuilds DISKETA.DBF for the card through the calculation window; the billing library installs it at
// start-up. Empty until then.
using CardCalculation = std::function<void(const CardPrintRequest&)>;
CardCalculation& CardCalculator();

// The card's print up to the preview: closes the feed, has the calculation rebuild it, opens it and sets the
// report up (kartaz.pts, no parameter lines). False, with the feed closed, when no calculation is installed.
// An error of the calculation propagates with the feed closed.
bool PrepareCardPrint(TDsDbfTable& disketa, TSestava& report, const CardPrintRequest& request);

// The diner's name and class as the print window shows them; empty when the diner is not in the table.
struct DinerCaption {
  std::string jmeno;
  std::string trida;
};
DinerCaption DinerCaptionOf(TDataSet& zaci, int id);

// One diner's rows of the change log ZMENY.DBF (opened exclusively), newest last.
class ChangeHistory {
 public:
  explicit ChangeHistory(TDsDatabase& database);
  ChangeHistory(const ChangeHistory&) = delete;
  ChangeHistory& operator=(const ChangeHistory&) = delete;

  // The diner whose rows are shown; set while closed.
  void SetDiner(int id);
  // Switches the filter on, opens the log and goes to its last row.
  void Open();
  void Close() { DbfH.Close(); }

  // The print over the filtered log: kartazh.pts, the name and then the class as its parameter lines.
  void SetUpReport(TSestava& report, const std::string& jmeno, const std::string& trida);

  TDsDbfTable DbfH;  // ZMENY.DBF
};

}  // namespace jidelna

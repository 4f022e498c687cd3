#pragma once
// The web upload ("odeslání" of the Internet window): publishes the school's state for the web site in one
// script. Every diner's orders of the next 14 days and day states of today and the 27 days before, per
// meal kind; the amounts billed and paid of the past months; the menu texts; the first and second serving
// day before each of the next 14 days; the time of the upload. On the way the order codes of the next 14
// days in JIDLO.DBF are brought into line with the day states. The script replaces the school's rows in
// one transaction under table locks, so a failure leaves the server as it was; afterwards the rows are
// counted on the server.
//
// Messages go through the message service with the Internet window's caption. A failing statement goes
// to the script runner's error handler and then throws WebScriptError; an unreachable server or a failing
// query throws WebConnectError / WebSqlError, a table that cannot be read EDatabaseError.
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "dbf/datetime.h"

namespace jidelna {

class Progress;
class TDsDatabase;
class WebConnection;
class WebQuery;
class WebScript;

// What the upload reads besides its tables; the window takes it from the settings and the main window.
struct WebUploadSettings {
  std::string schoolKeyText;  // [TFskola] suiEdit9_Text
  int pocetJidel = 1;         // [TFdenik] suiSpinEditPocetJidel_Value
  bool jidlaVikend = false;   // weekends are ordinary days
  int skolniRokOd = 0;        // first calendar year of the data directory's school year
};

struct WebUploadPlaces {
  std::filesystem::path markerFile;  // the terminal exchange's marker: while it exists, no upload
  std::filesystem::path traceDir;    // a.txt, ao.txt, au.txt, ap.txt (the working directory)
};

// Where the run shows itself: bar 1 over the diners, bar 2 over the days (or payment rows) at hand, and
// the note "Odesílám data na internet..." while the script is on its way.
struct WebUploadView {
  Progress& diners;
  Progress& days;
  std::function<void(bool shown)> sending = [](bool) {};
};

enum class WebUploadOutcome {
  Refused,        // marker file, no or bad school key, changes on the server not yet downloaded
  MonthMissing,   // a diner without his month row: nothing sent
  CountMismatch,  // the server holds other counts than were sent
  Done,
};

// The trace files, overwritten by every upload.
inline constexpr const char* kUploadTraceScript = "a.txt";
inline constexpr const char* kUploadTraceOrders = "ao.txt";
inline constexpr const char* kUploadTraceServingDays = "au.txt";
inline constexpr const char* kUploadTraceOverview = "ap.txt";

class WebUpload {
 public:
  // database: the school year's data directory; script and query run on `connection`.
  WebUpload(TDsDatabase& database, WebConnection& connection, WebScript& script, WebQuery& query, WebUploadView view);

  WebUploadOutcome Run(const WebUploadSettings& settings, const WebUploadPlaces& places);

  // Counters of the last run.
  int Diners() const { return diners_; }
  int OrderRows() const { return orderRows_; }
  int OverviewRows() const { return overviewRows_; }
  int PaymentRows() const { return paymentRows_; }

 private:
  TDsDatabase& database_;
  WebConnection& connection_;
  WebScript& script_;
  WebQuery& query_;
  WebUploadView view_;
  int diners_ = 0;
  int orderRows_ = 0;
  int overviewRows_ = 0;
  int paymentRows_ = 0;
};

// "10.10.2013 čtvrtek": the day text of the server rows (cp1250).
std::string WebDayText(TDateTime day);

}  // namespace jidelna

#pragma once
// The download of the order changes that diners made on the web site ("příjem" of the Internet window) and
// the unattended exchange that repeats it every ten minutes while the program is minimised ("Automat").
//
// The web side writes one zmeny row per change, unread (precteno null) until a download has applied it.
// A download applies every unread row of the school to the diner's month row in JIDLO.DBF (day state "i"
// for a cancellation, blank for an order; the new order code) and logs it in ZMENY.DBF (source "i", or
// "m" when the row has a TYP); then it marks exactly the rows it applied as read, so a change that arrives
// meanwhile comes with the next download. The manual download also writes the protocol izmeny.txt; it is
// refused while the terminals hold their fourteen days (the marker exists). The unattended exchange is not
// refused then: it reads the diners whose changes fall into the terminals' days from the terminals before
// applying the changes and sends them back afterwards.
//
// Messages go through the message service with the Internet window's caption. A failing statement goes to
// the script runner's error handler and then throws WebScriptError; an unreachable server or a failing query
// throws WebConnectError / WebSqlError, a table that cannot be read EDatabaseError.
#include <filesystem>
#include <string>
#include <vector>

namespace jidelna {

class Progress;
class TDsDatabase;
class WebConnection;
class WebQuery;
class WebScript;

struct WebDownloadSettings {
  std::string schoolKeyText;   // [TFskola] suiEdit9_Text
  int skolniRokOd = 0;         // first calendar year of the data directory's school year
  std::string cestaTerminalu;  // [Lusena] cesta: the unattended exchange's terminals
};

struct WebDownloadPlaces {
  std::filesystem::path markerFile;  // the terminal exchange's marker
  std::filesystem::path workDir;     // izmeny.txt, a.txt, ai.txt (the working directory)
};

enum class WebDownloadOutcome {
  Refused,    // marker file (manual download only), no or bad school key, damaged marker (unattended)
  NoChanges,  // no unread change on the server
  Done,
};

// Files in the working directory, overwritten by every run.
inline constexpr const char* kDownloadProtocolFile = "izmeny.txt";
inline constexpr const char* kDownloadScratchScript = "a.txt";
inline constexpr const char* kUnattendedScript = "ai.txt";

class WebDownload {
 public:
  // database: the school year's data directory; script and query run on the web connection. `rows` shows
  // the changes being applied.
  WebDownload(TDsDatabase& database, WebConnection& connection, WebScript& script, WebQuery& query,
              Progress& rows);

  // "příjem": protocol, changes applied, rows marked read, "Změny zapsány." with the choice to open the
  // protocol.
  WebDownloadOutcome Manual(const WebDownloadSettings& settings, const WebDownloadPlaces& places);

  // One tick of the unattended exchange (the caller keeps the timer): the changes applied, the diners with
  // changes up to the horizon read from the terminals first and sent back afterwards, the rows marked read.
  WebDownloadOutcome Unattended(const WebDownloadSettings& settings, const WebDownloadPlaces& places);

  // Of the last run: the change rows read from the server (applied, or refused with a message), and the
  // diners with changes up to the horizon (unattended), read from the terminals when their conditions hold
  // and sent back unless the read failed.
  int ChangesRead() const { return changesRead_; }
  const std::vector<int>& NearDiners() const { return nearDiners_; }
  // The diners whose read failed: their changes in the terminals' days wait, unread, for the next tick.
  const std::vector<int>& WaitingDiners() const { return waitingDiners_; }

 private:
  // Applies the rows of the open query in the server's order; returns their idents, quoted.
  std::vector<std::string> ApplyChanges(int skolniRokOd);
  void WriteProtocol(const std::string& qKey, const std::string& scratch, const std::filesystem::path& workDir);
  // Runs the script (saved to `trace` first when given) and clears it.
  void RunScript(const std::vector<std::string>& lines, const std::filesystem::path* trace = nullptr);

  TDsDatabase& database_;
  WebConnection& connection_;
  WebScript& script_;
  WebQuery& query_;
  Progress& rows_;
  int changesRead_ = 0;
  std::vector<int> nearDiners_;
  std::vector<int> waitingDiners_;
};

}  // namespace jidelna

// The exchanges with the outside: the terminals' full send and full receive against the stand-in terminal
// program (tests/fakes/fake_terminal), which runs on the exchange's pauses instead of the clock; the web upload and download against
// the private MariaDB server (tests/mariadb/server.sh; its connection from JIDELNA_TEST_DB_HOST, _PORT, _NAME,
// _USER and _PASSWORD). Without that environment the web runs are left out.
//
// The times include the peer's share: the stand-in taking the request and writing its answer, the server
// taking the rows. Today is Wednesday 15 October 2008.
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>

#include "app/terminal/terminal_exchange.h"
#include "app/terminal/terminal_marker.h"
#include "app/web/web_connection.h"
#include "app/web/web_download.h"
#include "app/web/web_query.h"
#include "app/web/web_script.h"
#include "app/web/web_sql_values.h"
#include "app/web/web_tables.h"
#include "app/web/web_upload.h"
#include "bench/run_bench.h"
#include "dbf/paths.h"
#include "platform/pause.h"
#include "platform/progress.h"
#include "platform/shell.h"

namespace jidelna {
namespace {

using T = CanteenTable;
namespace fs = std::filesystem;

// ---- Terminals --------------------------------------------------------------------------------------------

// The stand-in on <school>/c/lusena/term, one per school, stopped at exit. It runs on the run's pauses: each
// pause tells it that many milliseconds have passed ("tick MS") and returns once it has done what falls into
// them, so no pause waits for real.
class StandIn {
 public:
  explicit StandIn(const fs::path& dir) {
    fs::create_directories(dir);
    int toChild[2], fromChild[2];
    if (pipe(toChild) != 0 || pipe(fromChild) != 0) std::abort();
    pid_ = fork();
    if (pid_ == 0) {
      dup2(toChild[0], 0);
      dup2(fromChild[1], 1);
      for (int fd : {toChild[0], toChild[1], fromChild[0], fromChild[1]}) close(fd);
      execl(JIDELNA_FAKE_TERMINAL, JIDELNA_FAKE_TERMINAL, "--dir", dir.c_str(), static_cast<char*>(nullptr));
      _exit(127);
    }
    close(toChild[0]);
    close(fromChild[1]);
    to_ = fdopen(toChild[1], "w");
    from_ = fdopen(fromChild[0], "r");
    if (ReadLine() != "ready") std::abort();
  }
  ~StandIn() {
    std::fputs("stop\n", to_);
    std::fclose(to_);
    std::fclose(from_);
    waitpid(pid_, nullptr, 0);
  }

  void Tick(int milliseconds) {
    std::fprintf(to_, "tick %d\n", std::max(milliseconds, 0));
    std::fflush(to_);
    if (ReadLine() != "done") std::abort();
  }

 private:
  std::string ReadLine() {
    char line[64];
    if (!std::fgets(line, sizeof line, from_)) return "";
    std::string text = line;
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
    return text;
  }

  pid_t pid_ = -1;
  FILE* to_ = nullptr;
  FILE* from_ = nullptr;
};

// The drive root is the school's folder: c:\lusena\ is <school>/c/lusena.
StandIn& StandInOf(RunContext& c) {
  static std::map<int, std::unique_ptr<StandIn>> standIns;
  SetDriveRoot(c.school.folder);
  auto& standIn = standIns[c.Diners()];
  if (!standIn) standIn = std::make_unique<StandIn>(c.school.folder / "c" / "lusena" / "term");
  return *standIn;
}

// The pauses of an exchange, each passed on to the school's stand-in.
struct StandInPauses {
  RecordedPauses pauses;
  explicit StandInPauses(RunContext& c) {
    StandIn& standIn = StandInOf(c);
    pauses.OnPause([&standIn](int ms) { standIn.Tick(ms); });
  }
};

// A request the last exchange left (the stop after a receive, which no pause follows) is taken first.
void CatchUp(RunContext& c) { StandInOf(c).Tick(1000); }

bool Send(RunContext& c) {
  StandInPauses pauses(c);
  TerminalExchange exchange(c.school.db, "c:\\lusena\\term\\", kBenchYear, NoProgress());
  return exchange.Odeslani();
}

void RemoveMarker() { DeleteTerminalMarker(LocalPath(kTerminalMarkerFile)); }

// ---- Web --------------------------------------------------------------------------------------------------

std::optional<WebDbSettings> ServerSettings() {
  const char* host = std::getenv("JIDELNA_TEST_DB_HOST");
  const char* port = std::getenv("JIDELNA_TEST_DB_PORT");
  const char* name = std::getenv("JIDELNA_TEST_DB_NAME");
  const char* user = std::getenv("JIDELNA_TEST_DB_USER");
  const char* password = std::getenv("JIDELNA_TEST_DB_PASSWORD");
  if (!host || !port || !name || !user || !password) return std::nullopt;
  return WebDbSettings{host, static_cast<unsigned>(std::atoi(port)), name, user, password};
}

// The school's key on the server, of this process; its rows are removed at exit.
struct WebSchool {
  WebDbSettings settings;
  std::string key = "8" + std::to_string(getpid() % 100000000);
  WebConnection admin;
  explicit WebSchool(WebDbSettings s) : settings(std::move(s)) {
    admin.SetSettings(settings);
    RemoveRows();
    admin.Execute("INSERT INTO skola (ICO) VALUES ('" + key + "')");
  }
  ~WebSchool() { RemoveRows(); }
  void RemoveRows() {
    for (const webdb::ServerTable* table : webdb::kServerTables)
      admin.Execute(std::string("DELETE FROM ") + table->name + " WHERE ICO='" + key + "'");
    admin.Execute("DROP TABLE IF EXISTS tmp" + key);
  }
};

WebSchool& Web() {
  static WebSchool school(*ServerSettings());
  return school;
}

// One change per diner made on the web for Monday 20 October: every other one cancels, the rest order "2".
void AddWebChanges(RunContext& c) {
  WebSchool& web = Web();
  web.admin.Execute("DELETE FROM zmeny WHERE ICO='" + web.key + "'");
  const TDateTime day = EncodeDate(kBenchYear, 10, 20);
  const std::string dayText = web.admin.Quote(WebDayText(day));
  std::string values;
  for (int id = 1; id <= c.Diners(); ++id) {
    if (!values.empty()) values += ",";
    values += "('" + web.key + "'," + std::to_string(id) + ",'2008-10-20','1','1'," + dayText + ",'1','" +
              (id % 2 ? "0" : "2") + "','2008-10-14 18:30:05')";
    if (id % 1000 == 0 || id == c.Diners()) {
      web.admin.Execute("INSERT INTO zmeny (ICO,id,datum,JIDLO,skupina,dentx,OBJ_P,OBJ_N,DATCAS) VALUES " + values);
      values.clear();
    }
  }
  web.admin.Execute("UPDATE skola SET precteno=NULL,poslzmena=NOW() WHERE ICO='" + web.key + "'");
}

const bool registered = [] {
  RegisterRun({.name = "Terminal/Send",
               .reads = {T::Svatky, T::Zaci, T::Jidlo},
               .writes = {T::Jidlo},
               .prepare = [](RunContext& c) {
                 CatchUp(c);
                 RemoveMarker();
               },
               .run = [](RunContext& c) { c.Check(Send(c), "send failed"); }});

  RegisterRun({.name = "Terminal/Receive",
               .reads = {T::Zmeny, T::Zaci, T::Jidlo, T::Svatky},
               .writes = {T::Jidlo, T::Zmeny},
               .prepare = [](RunContext& c) {
                 CatchUp(c);
                 RemoveMarker();
                 c.Check(Send(c), "send before the receive failed");
               },
               .run = [](RunContext& c) {
                 StandInPauses pauses(c);
                 TerminalExchange exchange(c.school.db, "c:\\lusena\\term\\", kBenchYear, NoProgress());
                 c.Check(exchange.Prijem(TerminalExchange::kFullReceive), "receive failed");
               }});

  if (!ServerSettings()) {
    std::fprintf(stderr, "bench_exchange: no test database in the environment, the web runs are left out\n");
    return true;
  }
  RegisterRun({.name = "Web/Upload",
               .reads = {T::Jidelnic, T::Svatky, T::Zaci, T::Jidlo},
               .writes = {T::Jidlo},
               .prepare = [](RunContext& c) {
                 SetDriveRoot(c.school.folder);
                 RemoveMarker();
                 Web().admin.Execute("UPDATE skola SET precteno=NOW(),poslzmena=NULL WHERE ICO='" + Web().key + "'");
               },
               .run = [](RunContext& c) {
                 WebConnection connection;
                 connection.SetSettings(Web().settings);
                 WebScript script(connection);
                 WebQuery query(connection);
                 WebUpload upload(c.school.db, connection, script, query, {NoProgress(), NoProgress()});
                 WebUploadSettings settings;
                 settings.schoolKeyText = Web().key;
                 settings.pocetJidel = 3;
                 settings.skolniRokOd = kBenchYear;
                 const WebUploadOutcome outcome =
                     upload.Run(settings, {LocalPath(kTerminalMarkerFile), c.school.folder});
                 c.Check(outcome == WebUploadOutcome::Done, "upload not done");
               }});

  RegisterRun({.name = "Web/Download",
               .reads = {T::Zaci, T::Jidlo, T::Zmeny},
               .writes = {T::Jidlo, T::Zmeny},
               .prepare = [](RunContext& c) {
                 SetDriveRoot(c.school.folder);
                 RemoveMarker();
                 AddWebChanges(c);
               },
               .run = [](RunContext& c) {
                 RecordedShell shell;
                 WebConnection connection;
                 connection.SetSettings(Web().settings);
                 WebScript script(connection);
                 WebQuery query(connection);
                 WebDownload download(c.school.db, connection, script, query, NoProgress());
                 WebDownloadSettings settings;
                 settings.schoolKeyText = Web().key;
                 settings.skolniRokOd = kBenchYear;
                 const WebDownloadOutcome outcome =
                     download.Manual(settings, {LocalPath(kTerminalMarkerFile), c.school.folder});
                 c.Check(outcome == WebDownloadOutcome::Done && download.ChangesRead() == c.Diners(),
                         "download not done");
               }});
  return true;
}();

}  // namespace
}  // namespace jidelna

int main(int argc, char** argv) { return jidelna::RunBenchmarks(argc, argv); }

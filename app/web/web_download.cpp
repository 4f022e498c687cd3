#include "app/web/web_download.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <stdexcept>
#include <tuple>
#include <unordered_map>
#include <utility>

#include "app/terminal/terminal_exchange.h"
#include "platform/text_files.h"
#include "app/terminal/terminal_log.h"
#include "app/terminal/terminal_marker.h"
#include "app/terminal/terminal_messages.h"
#include "app/terminal/terminal_single.h"
#include "app/web/web_connection.h"
#include "app/web/web_error_log.h"
#include "app/web/web_query.h"
#include "app/web/web_school_key.h"
#include "app/web/web_script.h"
#include "app/web/web_sql_values.h"
#include "app/settings/table_setup.h"
#include "app/settings/tables.h"
#include "dbf/dataset/dataset_dbf.h"
#include "platform/clock.h"
#include "platform/codec.h"
#include "platform/messages.h"
#include "platform/progress.h"
#include "platform/shell.h"

namespace jidelna {
namespace {

namespace fs = std::filesystem;

void Refuse(const std::string& text) { ShowError(text, kWebMessageCaption); }

std::optional<SchoolKey> KeyOrRefuse(const std::string& text) {
  std::optional<SchoolKey> key = SchoolKey::From(text);
  if (!key) {
    Refuse(SchoolKey::Check(text) == SchoolKeyStatus::Off
               ? Utf8ToCp1250("Není zadáno IČO školy (číslo organizace v nastavení školy). Bez něj nelze změny "
                              "z internetu přijmout.")
               : InvalidSchoolKeyMessage(text));
  }
  return key;
}

// Left-aligned in `width`, a longer text not cut.
std::string PadRight(const std::string& text, size_t width) {
  return text.size() >= width ? text : text + std::string(width - text.size(), ' ');
}
std::string PadLeft(const std::string& text, size_t width) {
  return text.size() >= width ? text : std::string(width - text.size(), ' ') + text;
}

std::string JoinedByComma(const std::vector<std::string>& items) {
  std::string joined;
  for (const std::string& item : items) joined += (joined.empty() ? "" : ",") + item;
  return joined;
}

void WriteFile(const fs::path& file, const std::vector<std::string>& lines) {
  if (!WriteTextLines(file, lines)) throw std::runtime_error(Utf8ToCp1250("Nelze zapsat soubor ") + file.string());
}

// ZACI, JIDLO and ZMENY open for applying changes. The diners and the month rows are found through an
// index made in one pass, so a long list of changes costs no scan of the tables per change; the first row
// of a key wins, as a locate from the top of the table finds it.
class ChangeTables {
 public:
  explicit ChangeTables(TDsDatabase& database)
      : za_(database, "DbfZa", CanteenTable::Zaci, ScopedTable::Open::Shared),
        j_(database, "DbfJ", CanteenTable::Jidlo, ScopedTable::Open::Shared),
        zmeny_(database, "DbfZmeny", CanteenTable::Zmeny, ScopedTable::Open::Shared) {
    for (za_->First(); !za_->Eof(); za_->Next()) diners_.emplace(za_->FieldByName("ID").AsInteger(), za_->RecNo());
    for (j_->First(); !j_->Eof(); j_->Next())
      months_.emplace(MonthKey{j_->FieldByName("ID").AsInteger(), j_->FieldByName("MESIC").AsInteger(),
                               j_.Text("JIDLO")},
                      j_->RecNo());
  }

  // zapisZmeny: the current row of the query, a zmeny row.
  void Apply(const WebQuery& change, int skolniRokOd) {
    const int64_t id = change.GetAsInteger("id");
    if (!diners_.count(id)) {
      Refuse(Utf8ToCp1250("nenašel strávníka, ID ") + std::to_string(id));
      return;
    }
    const TDateTime datum = DateOf(change.GetAsDateTime("datum"));
    const std::string jidlo = change.GetAsString("JIDLO");
    const std::string objN = change.GetAsString("OBJ_N");
    zmeny_->Append();
    zmeny_->FieldByName("ID").SetAsInteger(id);
    zmeny_->FieldByName("DATUM").SetAsDateTime(datum);
    zmeny_->FieldByName("JIDLO").SetAsString(jidlo);
    zmeny_->FieldByName("OBJ_P").SetAsString(change.GetAsString("OBJ_P"));
    zmeny_->FieldByName("OBJ_N").SetAsString(objN);
    // In the form of the change log's other rows.
    const bool noTime = change.IsNull("DATCAS");
    zmeny_->FieldByName("DATCAS").SetAsString(noTime ? "" : FormatChangeStamp(change.GetAsDateTime("DATCAS")));
    zmeny_->FieldByName("ODKUD").SetAsString(change.IsNull("TYP") ? "i" : "m");
    zmeny_->Post();

    const DateParts day = DecodeDate(datum);
    // A day of another school year has no row here; the row of its month number belongs to this year.
    const auto row = InSchoolYear(datum, skolniRokOd) ? months_.find(MonthKey{id, day.month, jidlo}) : months_.end();
    if (row == months_.end()) {
      Refuse(MonthMissingText(day.month, static_cast<int>(id)));
      return;
    }
    j_->SetRecNo(row->second);
    j_->Edit();
    j_->FieldByName(DayStateField(day.day)).SetAsString(objN == "0" ? "i" : "");
    j_->FieldByName(DayOrderField(day.day)).SetAsString(objN);
    j_->Post();
  }

 private:
  using MonthKey = std::tuple<int64_t, int64_t, std::string>;
  ScopedTable za_, j_, zmeny_;
  std::unordered_map<int64_t, int> diners_;
  std::map<MonthKey, int> months_;
};

// The last day whose changes go through the terminals: the end of their fourteen days while the marker
// exists, else 33 days back.
TDateTime UnattendedHorizon(const MarkerReading& marker, TDateTime today) {
  if (marker.status == MarkerStatus::Valid) return IncDay(marker.marker.monday, 13);
  return IncDay(today, -33);
}

// Lines of izmeny.txt: a group of cancellations or new orders, and a summary line with the counts of the
// order codes "1" to "4" in the columns A to D.
std::string ProtocolGroupLine(const std::string& dentx, const std::string& jidlo, const std::string& skupina,
                              int64_t kolik) {
  return PadRight(dentx, 25) + PadRight(jidlo, 10) + PadRight(skupina, 10) + PadRight(std::to_string(kolik), 5);
}

std::string ProtocolSummaryLine(const std::string& dentx, const std::string& jidlo, const std::string& skupina,
                                const std::array<int64_t, 4>& counts) {
  std::string line = PadRight(dentx, 25) + PadRight(jidlo, 10) + PadRight(skupina, 5);
  for (int64_t count : counts) line += PadLeft(std::to_string(count), 5);
  return line;
}

}  // namespace

WebDownload::WebDownload(TDsDatabase& database, WebConnection& connection, WebScript& script, WebQuery& query,
                         Progress& rows)
    : database_(database), connection_(connection), script_(script), query_(query), rows_(rows) {}

void WebDownload::RunScript(const std::vector<std::string>& lines, const fs::path* trace) {
  if (trace) WriteFile(*trace, lines);
  script_.Clear();
  for (const std::string& line : lines) script_.Add(line);
  try {
    script_.Execute();
  } catch (...) {
    script_.Clear();
    throw;
  }
  script_.Clear();
}

std::vector<std::string> WebDownload::ApplyChanges(int skolniRokOd) {
  std::vector<std::string> idents;
  SqlValues v(connection_);
  ChangeTables tables(database_);
  rows_.Begin(static_cast<int>(query_.RecordCount()));
  for (; !query_.Eof(); query_.Next()) {
    tables.Apply(query_, skolniRokOd);
    idents.push_back(v.Text(query_.GetAsString("ident")));
    ++changesRead_;
    rows_.Step(changesRead_);
  }
  rows_.End();
  return idents;
}

void WebDownload::WriteProtocol(const std::string& qKey, const std::string& scratch, const fs::path& workDir) {
  const std::string grouped = "select *,count(*) as kolik from zmeny WHERE precteno is null and ICO=" + qKey;
  const std::string heading = Utf8ToCp1250("   datum               jídlo    skupina    počet");
  const std::string dashes48(48, '-');
  const std::string dashes30(30, '-');
  std::vector<std::string> lines{Utf8ToCp1250("odhlášky na den po skupinách"), std::string(28, '-'), heading,
                                 dashes48, ""};

  auto groupLines = [&](const std::string& condition) {
    query_.Close();
    query_.Clear();
    query_.Add(grouped);
    query_.Add(condition);
    query_.Open();
    for (; !query_.Eof(); query_.Next())
      lines.push_back(ProtocolGroupLine(query_.GetAsString("dentx"), query_.GetAsString("JIDLO"),
                                        query_.GetAsString("skupina"), query_.GetAsInteger("kolik")));
    query_.Close();
  };
  groupLines(" and OBJ_N='0' group by datum,jidlo,skupina order by datum,jidlo,skupina;");
  lines.insert(lines.end(),
               {"", "", Utf8ToCp1250("přihlášení na den po skupinách"), dashes30, heading, dashes48, ""});
  groupLines(" and OBJ_P='0' group by datum,jidlo,skupina,obj_n order by datum,jidlo,skupina,obj_n;");
  lines.insert(lines.end(), {"", "", "sumarizace na den ", dashes30,
                             Utf8ToCp1250("   datum               jídlo    skupina     A    B    C    D"),
                             std::string(60, '-'), ""});

  // Every change of the summary's day, meal kind and group counts with the alternative it left and the one
  // it took, so cancellations of different alternatives and changes between alternatives are counted where
  // they belong.
  const fs::path scratchScript = workDir / kDownloadScratchScript;
  RunScript({"START TRANSACTION;", "DROP table IF EXISTS " + scratch + ";", "CREATE table " + scratch, grouped,
             " group by datum,jidlo,skupina,obj_p,obj_n;", "commit;"},
            &scratchScript);

  query_.Close();
  query_.Clear();
  query_.Add("select * from " + scratch + " order by datum, jidlo, skupina, obj_p, obj_n;");
  query_.Open();
  // One line per day, meal kind and group whose counts are not all zero.
  struct Group {
    std::string datum, jidlo, skupina, dentx;
    std::array<int64_t, 4> counts{};
  };
  std::optional<Group> group;
  auto flush = [&] {
    if (group && group->counts != std::array<int64_t, 4>{})
      lines.push_back(ProtocolSummaryLine(group->dentx, group->jidlo, group->skupina, group->counts));
  };
  auto count = [&](const std::string& code, int64_t amount) {
    if (code.size() == 1 && code[0] >= '1' && code[0] <= '4') group->counts[code[0] - '1'] += amount;
  };
  for (; !query_.Eof(); query_.Next()) {
    const std::string datum = query_.GetAsString("datum");
    const std::string jidlo = query_.GetAsString("JIDLO");
    const std::string skupina = query_.GetAsString("skupina");
    if (!group || group->datum != datum || group->jidlo != jidlo || group->skupina != skupina) {
      flush();
      group = Group{datum, jidlo, skupina, query_.GetAsString("dentx")};
    }
    const int64_t kolik = query_.GetAsInteger("kolik");
    count(query_.GetAsString("OBJ_N"), kolik);
    count(query_.GetAsString("OBJ_P"), -kolik);
  }
  flush();
  query_.Close();

  lines.insert(lines.end(), {"", "", FormatShortDateTime(Now())});
  WriteFile(workDir / kDownloadProtocolFile, lines);
}

WebDownloadOutcome WebDownload::Manual(const WebDownloadSettings& settings, const WebDownloadPlaces& places) {
  changesRead_ = 0;
  nearDiners_.clear();
  if (TerminalMarkerExists(places.markerFile)) {
    Refuse(kMsgNotReceived);
    return WebDownloadOutcome::Refused;
  }
  const std::optional<SchoolKey> key = KeyOrRefuse(settings.schoolKeyText);
  if (!key) return WebDownloadOutcome::Refused;
  SqlValues v(connection_);
  const std::string qKey = v.Key(*key);
  const std::string unread = "from zmeny WHERE precteno is null and ICO=" + qKey;

  query_.Close();
  query_.Clear();
  query_.Add("select count(*) as pocet " + unread + ";");
  query_.Open();
  const int64_t pocet = query_.GetAsInteger("pocet");
  query_.Close();
  if (pocet == 0) {
    ShowInfo(Utf8ToCp1250("Na serveru nejsou změny."), kWebMessageCaption);
    return WebDownloadOutcome::NoChanges;
  }

  WriteProtocol(qKey, key->ScratchTable(), places.workDir);

  query_.Close();
  query_.Clear();
  query_.Add("select * " + unread + ";");
  query_.Open();
  const std::vector<std::string> idents = ApplyChanges(settings.skolniRokOd);
  query_.Close();

  std::vector<std::string> script{"START TRANSACTION;", "SET @ted=NOW();"};
  if (!idents.empty())
    script.push_back("UPDATE zmeny SET precteno=@ted WHERE ident IN (" + JoinedByComma(idents) + ");");
  script.insert(script.end(), {"UPDATE skola SET precteno=@ted WHERE ICO=" + qKey + ";", "commit;"});
  RunScript(script);

  const fs::path protocol = places.workDir / kDownloadProtocolFile;
  if (Messages().Show(kWebMessageCaption, Utf8ToCp1250("Změny zapsány."), MessageIcon::Information,
                      {"Protokol", "OK"}) == 1)
    OpenDocument(protocol.string());
  return WebDownloadOutcome::Done;
}

WebDownloadOutcome WebDownload::Unattended(const WebDownloadSettings& settings, const WebDownloadPlaces& places) {
  changesRead_ = 0;
  nearDiners_.clear();
  waitingDiners_.clear();
  const std::optional<SchoolKey> key = KeyOrRefuse(settings.schoolKeyText);
  if (!key) return WebDownloadOutcome::Refused;
  const MarkerReading marker = ReadTerminalMarker(places.markerFile);
  if (marker.status == MarkerStatus::Damaged) {
    // The terminals hold days that cannot be told: sending diners to them could undo their orders.
    Refuse(kMsgMarkerDamaged);
    return WebDownloadOutcome::Refused;
  }
  const TDateTime horizon = UnattendedHorizon(marker, Today());
  SqlValues v(connection_);
  const std::string qKey = v.Key(*key);

  query_.Close();
  query_.Clear();
  query_.Add("select ident,datum,id from zmeny WHERE precteno is null and ICO=" + qKey + ";");
  query_.Open();
  if (query_.Eof()) {
    query_.Close();
    return WebDownloadOutcome::NoChanges;
  }
  struct NearRow {
    std::string ident;
    int id;
  };
  std::vector<std::string> all;
  std::vector<NearRow> near;
  for (; !query_.Eof(); query_.Next()) {
    const std::string ident = v.Text(query_.GetAsString("ident"));
    all.push_back(ident);
    if (query_.GetAsDateTime("datum") <= horizon)
      near.push_back({ident, static_cast<int>(query_.GetAsInteger("id"))});
  }
  query_.Close();

  if (!near.empty()) {
    std::vector<std::string> nearIdents;
    for (const NearRow& row : near) nearIdents.push_back(row.ident);
    query_.Clear();
    query_.Add("select id from zmeny WHERE ident IN (" + JoinedByComma(nearIdents) + ")");
    query_.Add(" group by id");
    query_.Open();
    for (; !query_.Eof(); query_.Next()) nearDiners_.push_back(static_cast<int>(query_.GetAsInteger("id")));
    query_.Close();
  }
  // Orders made at the terminals since the full send come in before the web's changes go over them. A diner
  // whose read failed is not sent back: his record would wipe out what the terminals took since the send.
  // His changes in the terminals' days stay unread on the server, so the next tick reads, applies and sends
  // them; applied now they would never reach the terminals, and their next full receive would undo them.
  std::vector<int> sendBack;
  for (int id : nearDiners_) {
    if (internet::ctiTerm(database_, settings.cestaTerminalu, id, settings.skolniRokOd) != SingleExchange::Failed)
      sendBack.push_back(id);
    else
      waitingDiners_.push_back(id);
  }
  std::vector<std::string> applied = all;
  for (const NearRow& row : near) {
    if (std::find(waitingDiners_.begin(), waitingDiners_.end(), row.id) != waitingDiners_.end())
      applied.erase(std::find(applied.begin(), applied.end(), row.ident));
  }
  if (applied.empty()) return WebDownloadOutcome::Done;

  query_.Clear();
  query_.Add("select * from zmeny WHERE ident IN (" + JoinedByComma(applied) + ")");
  query_.Open();
  ApplyChanges(settings.skolniRokOd);
  query_.Close();

  for (int id : sendBack) internet::zapisTerm(database_, settings.cestaTerminalu, id, settings.skolniRokOd);

  const fs::path trace = places.workDir / kUnattendedScript;
  std::vector<std::string> lines{"BEGIN;", "SET @ted=NOW();",
                                 "UPDATE zmeny SET precteno=@ted WHERE ident IN (" + JoinedByComma(applied) + ");"};
  // The school counts as read only when no change of it waits.
  if (waitingDiners_.empty()) lines.push_back("UPDATE skola SET precteno=@ted WHERE ICO=" + qKey + ";");
  lines.push_back("commit;");
  RunScript(lines, &trace);
  return WebDownloadOutcome::Done;
}

}  // namespace jidelna

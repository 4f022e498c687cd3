#include "app/web/web_upload.h"

#include "app/text/czech_calendar.h"

#include <map>
#include <optional>
#include <set>
#include <stdexcept>
#include <tuple>
#include <utility>

#include "platform/text_files.h"
#include "app/terminal/terminal_marker.h"
#include "app/terminal/terminal_messages.h"
#include "app/terminal/terminal_protocol.h"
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

namespace jidelna {
namespace {

constexpr int kOrderDays = 14;
constexpr int kOverviewDays = 28;
// A payment older than this (in days) is sent without its date.
constexpr double kPaymentDateDays = 1000;
// The terminal rule for a day that is never a terminal weekend: the upload marks weekends itself.
constexpr int kWeekdayPosition = 1;
// Rows of one INSERT statement, about 70 bytes each: the server takes a statement only up to its packet
// size (16 MB by default), which a single statement of a large school would pass.
constexpr int kRowsPerStatement = 1000;

void Refuse(const std::string& text) { ShowError(text, kWebMessageCaption); }

// Day classes that hold for every diner: "S" holiday, "N" weekend without weekend meals, "" a serving day.
class Calendar {
 public:
  Calendar(ScopedTable& svatky, bool jidlaVikend, int skolniRokOd) : jidlaVikend_(jidlaVikend), skolniRokOd_(skolniRokOd) {
    for (svatky->First(); !svatky->Eof(); svatky->Next())
      holidays_.emplace(svatky->FieldByName("DEN").AsInteger(), svatky->FieldByName("MESIC").AsInteger());
  }

  std::string CommonClass(TDateTime day) const {
    std::string jine;
    const DateParts p = DecodeDate(day);
    if (holidays_.count({p.day, p.month})) jine = "S";
    if (!jidlaVikend_ && DayOfTheWeek(day) >= 6) jine = "N";
    return jine;
  }
  bool Serving(TDateTime day) const { return CommonClass(day).empty(); }

  // The nth serving day before `day`; nullopt when a whole year back holds none.
  std::optional<TDateTime> ServingDayBefore(TDateTime day, int nth) const {
    for (int back = 1; back <= 366 * nth; ++back) {
      const TDateTime earlier = IncDay(day, -back);
      if (Serving(earlier) && --nth == 0) return earlier;
    }
    return std::nullopt;
  }

  // The month rows of a data directory serve only the days of its own school year.
  bool InSchoolYear(TDateTime day) const {
    return day >= EncodeDate(skolniRokOd_, 9, 1) && day <= EncodeDate(skolniRokOd_ + 1, 8, 31);
  }

 private:
  std::set<std::pair<int, int>> holidays_;  // day, month
  bool jidlaVikend_;
  int skolniRokOd_;
};

// The month rows by diner, month and meal kind, read in one pass; the first row of a key wins, as a locate
// from the top of the table finds it.
class MonthRows {
 public:
  explicit MonthRows(ScopedTable& jidlo) : jidlo_(jidlo) {
    for (jidlo_->First(); !jidlo_->Eof(); jidlo_->Next())
      rows_.emplace(
          Key{jidlo_->FieldByName("ID").AsInteger(), jidlo_->FieldByName("MESIC").AsInteger(), jidlo_.Text("JIDLO")},
          jidlo_->RecNo());
  }
  bool Go(int id, int month, const std::string& kind) {
    const auto it = rows_.find(Key{id, month, kind});
    if (it == rows_.end()) return false;
    jidlo_->SetRecNo(it->second);
    return true;
  }

 private:
  using Key = std::tuple<int, int, std::string>;
  ScopedTable& jidlo_;
  std::map<Key, int> rows_;
};

// One day of a diner's month row as the server rows carry it.
struct DinerDay {
  std::string jine;   // day class
  std::string state;  // DEN<day>
  std::string code;   // JIDLO<day>
};

// An INSERT of many rows, written as blocks of rows (a diner and meal kind, or one payment) separated by commas; a
// full statement ends and the next block starts a new one.
class InsertRows {
 public:
  explicit InsertRows(std::string head) : head_(std::move(head)) {}

  void BeginBlock() {
    if (rows_ == 0) {
      lines_.push_back(head_);
    } else if (inStatement_ >= kRowsPerStatement) {
      lines_.insert(lines_.end(), {";", head_});
      inStatement_ = 0;
    } else {
      lines_.push_back(",");
    }
  }
  void Add(std::string line) {
    lines_.push_back(std::move(line));
    ++rows_;
    ++inStatement_;
  }
  int Rows() const { return rows_; }
  // The statements, ended by ";"; none without rows. Taken out: a large school's rows are held once.
  std::vector<std::string> TakeLines() {
    std::vector<std::string> lines = std::move(lines_);
    lines_.clear();
    if (rows_ > 0) lines.push_back(";");
    return lines;
  }

 private:
  std::string head_;
  std::vector<std::string> lines_;
  int rows_ = 0;
  int inStatement_ = 0;
};

void WriteTrace(const std::filesystem::path& file, const std::vector<std::string>& lines) {
  if (!WriteTextLines(file, lines)) throw std::runtime_error(Utf8ToCp1250("Nelze zapsat soubor ") + file.string());
}

void Append(std::vector<std::string>& to, std::vector<std::string>&& lines) {
  to.insert(to.end(), std::make_move_iterator(lines.begin()), std::make_move_iterator(lines.end()));
  lines.clear();
}

}  // namespace

std::string WebDayText(TDateTime day) {
  return FormatDate(day) + " " + CzechWeekdayName(day);
}

WebUpload::WebUpload(TDsDatabase& database, WebConnection& connection, WebScript& script, WebQuery& query,
                     WebUploadView view)
    : database_(database), connection_(connection), script_(script), query_(query), view_(std::move(view)) {}

WebUploadOutcome WebUpload::Run(const WebUploadSettings& settings, const WebUploadPlaces& places) {
  diners_ = orderRows_ = overviewRows_ = paymentRows_ = 0;
  if (TerminalMarkerExists(places.markerFile)) {
    Refuse(kMsgNotReceived);
    return WebUploadOutcome::Refused;
  }
  const std::optional<SchoolKey> key = SchoolKey::From(settings.schoolKeyText);
  if (!key) {
    Refuse(SchoolKey::Check(settings.schoolKeyText) == SchoolKeyStatus::Off
               ? Utf8ToCp1250("Není zadáno IČO školy (číslo organizace v nastavení školy). Bez něj nelze data "
                              "na internet odeslat.")
               : InvalidSchoolKeyMessage(settings.schoolKeyText));
    return WebUploadOutcome::Refused;
  }
  SqlValues v(connection_);
  const std::string qKey = v.Key(*key);

  query_.Close();
  query_.Clear();
  query_.Add("select * from skola WHERE ICO=" + qKey + ";");
  query_.Open();
  const bool changesWaiting = query_.GetAsDateTime("precteno") < query_.GetAsDateTime("poslzmena");
  query_.Close();
  if (changesWaiting) {
    Refuse(Utf8ToCp1250("Na serveru jsou změny, proveďte příjem dat."));
    return WebUploadOutcome::Refused;
  }

  const TDateTime now = Now();
  const TDateTime today = DateOf(now);

  std::vector<std::string> head{
      // A failing statement closes the connection, which rolls the whole upload back.
      "SET autocommit=0;",
      "LOCK TABLES skola WRITE,jidelnicek WRITE,zaci WRITE,objed WRITE,prehled WRITE,uhrady WRITE;",
      "delete from objed WHERE ICO=" + qKey + ";",
      "delete from prehled WHERE ICO=" + qKey + ";",
      "delete from uhrady WHERE ICO=" + qKey + ";",
      "UPDATE skola SET",
      " ZAPSANO = NOW()",
      " where ICO = " + qKey,
      ";"};

  std::vector<std::string> menu;
  {
    ScopedTable jn(database_, "DbfJNicek", CanteenTable::Jidelnic, ScopedTable::Open::Exclusive);
    for (jn->First(); !jn->Eof(); jn->Next()) {
      menu.insert(menu.end(), {"UPDATE jidelnicek SET", " TEXT_A = " + v.Text(jn.Text("TEXT_A")),
                               ",TEXT_B = " + v.Text(jn.Text("TEXT_B")), ",TEXT_C = " + v.Text(jn.Text("TEXT_C")),
                               ",TEXT_D = " + v.Text(jn.Text("TEXT_D")), " where ICO = " + qKey,
                               " and JIDLO = " + v.Text(jn.Text("JIDLO")),
                               " and DATUM = " + SqlValues::Date(jn->FieldByName("DATUM").AsDateTime()), ";"});
    }
  }

  ScopedTable sv(database_, "DbfSv", CanteenTable::Svatky, ScopedTable::Open::Shared);
  ScopedTable za(database_, "DbfZa", CanteenTable::Zaci, ScopedTable::Open::Shared);
  ScopedTable j(database_, "DbfJ", CanteenTable::Jidlo, ScopedTable::Open::Shared);
  const Calendar calendar(sv, settings.jidlaVikend, settings.skolniRokOd);
  MonthRows rows(j);

  InsertRows objed("INSERT into objed (ICO,ID,JIDLO,DATUM,DENTX,JINE,OBJ) VALUES ");
  InsertRows prehled("INSERT into prehled (ICO,ID,JIDLO,DATUM,DENTX,JINE,STAV) VALUES ");
  auto rowLine = [&](int id, const std::string& kind, TDateTime day, const std::string& jine, const std::string& code,
                     bool last) {
    return "(" + qKey + "," + SqlValues::Number(id) + "," + v.Text(kind) + "," + SqlValues::Date(day) + "," +
           v.Text(WebDayText(day)) + "," + v.Text(jine) + "," + v.Text(code) + (last ? ")" : "),");
  };

  view_.diners.Begin(za->RecordCount());
  for (za->First(); !za->Eof(); za->Next()) {
    view_.diners.Step(za->RecNo());
    ++diners_;
    const int id = za->FieldByName("ID").AsInteger();
    for (int k = 1; k <= settings.pocetJidel; ++k) {
      const std::string kind = std::to_string(k);
      int locatedMonth = 0;
      // Makes the day's month row current and reads the day; false when the row is missing.
      auto readDay = [&](TDateTime day, DinerDay& out) {
        out = {calendar.CommonClass(day), "", ""};
        if (!calendar.InSchoolYear(day)) {
          // Another school year's days have no row here: not orderable from this directory.
          out.jine = "Z";
          return true;
        }
        const DateParts p = DecodeDate(day);
        if (p.month != locatedMonth) {
          if (!rows.Go(id, p.month, kind)) {
            Refuse(MonthMissingText(p.month, id));
            return false;
          }
          locatedMonth = p.month;
        }
        if (!IsBlankCode(j.Text("ZRUSEN"))) out.jine = "Z";
        out.state = j.Text(DayStateField(p.day));
        out.code = j.Text(DayOrderField(p.day));
        return true;
      };

      objed.BeginBlock();
      view_.days.Begin(kOrderDays);
      for (int i = 1; i <= kOrderDays; ++i) {
        view_.days.Step(i);
        const TDateTime day = IncDay(today, i);
        DinerDay d;
        if (!readDay(day, d)) return WebUploadOutcome::MonthMissing;
        std::string obj;
        if (d.jine.empty()) {
          obj = NormalizedOrderCode(d.state, d.code, kWeekdayPosition);
          if (obj != d.code) {
            j->Edit();
            j->FieldByName(DayOrderField(DecodeDate(day).day)).SetAsString(obj);
            j->Post();
          }
        }
        objed.Add(rowLine(id, kind, day, d.jine, obj, i == kOrderDays));
      }

      prehled.BeginBlock();
      view_.days.Begin(kOverviewDays);
      for (int i = 1; i <= kOverviewDays; ++i) {
        view_.days.Step(i);
        const TDateTime day = IncDay(today, -(i - 1));
        DinerDay d;
        if (!readDay(day, d)) return WebUploadOutcome::MonthMissing;
        std::string stav;
        if (d.jine.empty()) stav = !IsBlankCode(d.state) ? "0" : IsBlankCode(d.code) ? "1" : d.code;
        prehled.Add(rowLine(id, kind, day, d.jine, stav, i == kOverviewDays));
      }
    }
  }
  orderRows_ = objed.Rows();
  overviewRows_ = prehled.Rows();
  // A school without diners (or meal kinds) has no rows and no insert statements.
  std::vector<std::string> orderLines = objed.TakeLines();
  std::vector<std::string> overviewLines = prehled.TakeLines();

  std::vector<std::string> servingDays;
  for (int nth = 1; nth <= 2; ++nth) {
    TDateTime before = IncDay(today, 1 - nth);
    const char* column = nth == 1 ? "DATUM_UZ" : "DATUM_UZ2";
    for (int i = 1; i <= kOrderDays; ++i) {
      const TDateTime day = IncDay(today, i);
      if (calendar.Serving(day)) before = calendar.ServingDayBefore(day, nth).value_or(before);
      servingDays.push_back(std::string("UPDATE objed SET ") + column + "=" + SqlValues::Date(before) +
                            " where DATUM=" + SqlValues::Date(day) + " and ICO = " + qKey + ";");
    }
  }

  InsertRows uhrady("INSERT into uhrady (ICO,ID,MESIC,ROK,CASTKA,UHRAZENO,DAT_UHRADY) values");
  const DateParts current = DecodeDate(today);
  view_.days.Begin(j->RecordCount());
  for (j->First(); !j->Eof(); j->Next()) {
    view_.days.Step(j->RecNo());
    if (j.Text("JIDLO") != "1") continue;
    int64_t rok = 0;
    if (!TryStrToInt(j.Text("ROK"), rok)) rok = 0;
    const int mesic = j->FieldByName("MESIC").AsInteger();
    if (rok * 100 + mesic >= current.year * 100 + current.month) continue;
    const TDateTime paid = j->FieldByName("DAT_UHRADY").AsDateTime();
    uhrady.BeginBlock();
    uhrady.Add("(" + qKey + "," + SqlValues::Number(j->FieldByName("ID").AsInteger()) + "," +
               v.NumberText(j->FieldByName("MESIC").AsString()) + "," + v.NumberText(j->FieldByName("ROK").AsString()) +
               "," + v.NumberText(j->FieldByName("CASTKA").AsString()) + "," +
               v.NumberText(j->FieldByName("UHRAZENO").AsString()) +
               (now.value - paid.value > kPaymentDateDays ? ", null)" : "," + SqlValues::Date(paid) + ")"));
  }
  paymentRows_ = uhrady.Rows();

  WriteTrace(places.traceDir / kUploadTraceOrders, orderLines);
  WriteTrace(places.traceDir / kUploadTraceServingDays, servingDays);
  WriteTrace(places.traceDir / kUploadTraceOverview, overviewLines);

  // The lines move into the script, and from it into the runner: a large school's rows are held once.
  std::vector<std::string> script = head;
  Append(script, std::move(menu));
  Append(script, uhrady.TakeLines());
  Append(script, std::move(orderLines));
  Append(script, std::move(servingDays));
  Append(script, std::move(overviewLines));
  Append(script, {"UPDATE prehled ,jidelnicek SET prehled.TEXT_A=jidelnicek.TEXT_A,prehled.TEXT_B=jidelnicek.TEXT_B,"
                  "prehled.TEXT_C=jidelnicek.TEXT_C,prehled.TEXT_D=jidelnicek.TEXT_D",
                  " WHERE prehled.ICO=jidelnicek.ICO and prehled.DATUM=jidelnicek.DATUM and "
                  "prehled.JIDLO=jidelnicek.JIDLO and prehled.ICO=" +
                      qKey + ";",
                  "UPDATE objed ,jidelnicek SET objed.TEXT_A=jidelnicek.TEXT_A,objed.TEXT_B=jidelnicek.TEXT_B,"
                  "objed.TEXT_C=jidelnicek.TEXT_C,objed.TEXT_D=jidelnicek.TEXT_D",
                  " WHERE objed.ICO=jidelnicek.ICO and objed.DATUM=jidelnicek.DATUM and objed.JIDLO=jidelnicek.JIDLO "
                  "and objed.ICO=" +
                      qKey + ";",
                  "COMMIT;", "UNLOCK TABLES;", "SET autocommit=1;"});

  WriteTrace(places.traceDir / kUploadTraceScript, script);

  view_.diners.End();
  view_.days.End();
  view_.sending(true);
  // The script runs as built, the very text of a.txt.
  script_.Clear();
  for (std::string& line : script) script_.Add(std::move(line));
  script = {};
  try {
    script_.Execute();
  } catch (...) {
    script_.Clear();
    view_.sending(false);
    throw;
  }
  script_.Clear();
  view_.sending(false);

  struct Check {
    const char* table;
    int sent;
    const char* message;
  };
  const Check checks[] = {{"objed", orderRows_, "Přenos je chybný (obj).  Opakujte!"},
                          {"prehled", overviewRows_, "Přenos je chybný (prehl).  Opakujte!"},
                          {"uhrady", paymentRows_, "Přenos je chybný (uhr).  Opakujte!"}};
  for (const Check& check : checks) {
    query_.Close();
    query_.Clear();
    query_.Add(std::string("select count(*) as pocet from ") + check.table + " WHERE ICO=" + qKey + ";");
    query_.Open();
    const int64_t pocet = query_.GetAsInteger("pocet");
    query_.Close();
    if (pocet != check.sent) {
      Refuse(Utf8ToCp1250(check.message));
      return WebUploadOutcome::CountMismatch;
    }
  }
  ShowInfo(Utf8ToCp1250("Přenos (odeslání) bez chyby. Odesláno ") + std::to_string(diners_), kWebMessageCaption);
  return WebUploadOutcome::Done;
}

}  // namespace jidelna

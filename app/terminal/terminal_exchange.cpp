/*
 * Exchanges meal orders with the canteen terminals through a hand-over folder. Odeslani builds a
 * load of command lines and one encoded record per card-holding diner for a window of days, hands
 * it over, checks the returned count and writes a marker file. Prijem needs that marker: it
 * rebuilds the same window from the marker's Monday, requests all records and reads the output
 * file. It writes each day's state and code back into the kind-1 month rows of JIDLO and logs
 * changed orders to ZMENY. Only a full receive deletes the marker, which allows the next send.
 */
#include "app/terminal/terminal_exchange.h"

#include <map>
#include <set>
#include <utility>
#include <vector>

#include "platform/text_files.h"
#include "app/terminal/terminal_handover.h"
#include "app/terminal/terminal_log.h"
#include "app/terminal/terminal_marker.h"
#include "app/terminal/terminal_messages.h"
#include "app/terminal/terminal_protocol.h"
#include "app/settings/table_setup.h"
#include "app/settings/tables.h"
#include "dbf/dataset/dataset_dbf.h"
#include "dbf/paths.h"
#include "dbf/text.h"
#include "platform/clock.h"
#include "platform/codec.h"
#include "platform/messages.h"
#include "platform/progress.h"

namespace jidelna {
namespace {

namespace fs = std::filesystem;

void Refuse(const std::string& text) { ShowError(text, kTerminalCaption); }

// Reports a hand-over that never reached the terminal program; false when the request was handed over.
bool HandOverRefused(const HandOverResult& result, const fs::path& dir) {
  // An empty refusal text means the request was handed over; otherwise the text is shown.
  const std::string refusal = HandOverRefusal(result, dir);
  if (refusal.empty()) return false;
  Refuse(refusal);
  return true;
}

// Meal kind 1 only, as the terminals carry it.
void OpenKindOneRows(ScopedTable& jidlo) {
  // The filter compares the JIDLO field with the text "1". Rows of other meal kinds are hidden
  // from MonthRows and from every edit below.
  jidlo->SetFilter("jidlo=\"1\"");
  jidlo->SetFiltered(true);
  jidlo->Open();
}

using Holidays = std::set<std::pair<int, int>>;  // day, month

Holidays ReadHolidays(ScopedTable& svatky) {
  Holidays holidays;
  for (svatky->First(); !svatky->Eof(); svatky->Next())
    holidays.emplace(svatky->FieldByName("DEN").AsInteger(), svatky->FieldByName("MESIC").AsInteger());
  return holidays;
}

bool IsHoliday(const Holidays& holidays, TDateTime day) {
  const DateParts p = DecodeDate(day);
  return holidays.count({p.day, p.month}) > 0;
}

// The kind-1 month rows by diner and month, read in one pass: the first row of a key wins, as a locate
// from the top of the table would find it.
class MonthRows {
 public:
  // Record numbers are taken under the active filter. emplace never overwrites, so for a
  // duplicated diner and month the first row read stays.
  explicit MonthRows(ScopedTable& jidlo) : jidlo_(jidlo) {
    for (jidlo_->First(); !jidlo_->Eof(); jidlo_->Next())
      rows_.emplace(std::make_pair(jidlo_->FieldByName("ID").AsInteger(), jidlo_->FieldByName("MESIC").AsInteger()),
                    jidlo_->RecNo());
  }
  // Makes the diner's row of the month current; false when there is none.
  bool Go(int id, int month) {
    const auto it = rows_.find({id, month});
    if (it == rows_.end()) return false;
    // Jumping by stored record number works because this run only edits JIDLO rows and never
    // appends to it.
    jidlo_->SetRecNo(it->second);
    return true;
  }

 private:
  ScopedTable& jidlo_;
  std::map<std::pair<int, int>, int> rows_;
};

void SetField(ScopedTable& table, const std::string& field, const std::string& value) {
  table->Edit();
  table->FieldByName(field).SetAsString(value);
  table->Post();
}

}  // namespace

void UnknownDayCodes::Add(const std::string& karta, TDateTime day, char code) {
  entries_.push_back(kMsgUnknownCodeCard + TrimRight(karta) + ", " + FormatDate(day) + kMsgUnknownCodeCode +
                     DayCodeText(code));
}

std::string UnknownDayCodes::Message() const {
  // With 14 entries, the first 10 are listed and a closing line gives the total of 14.
  constexpr size_t kListed = 10;
  std::string text = kMsgUnknownCodes;
  for (size_t i = 0; i < entries_.size() && i < kListed; ++i) text += "\n" + entries_[i];
  if (entries_.size() > kListed) text += "\n" + std::string(kMsgMoreUnknownCodes) + std::to_string(entries_.size()) + ")";
  return text;
}

TerminalExchange::TerminalExchange(TDsDatabase& database, std::string cestaTerminalu, int skolniRokOd,
                                   Progress& progress)
    : database_(database), cestaTerminalu_(std::move(cestaTerminalu)), skolniRokOd_(skolniRokOd),
      progress_(progress) {}

bool InSchoolYear(TDateTime day, int skolniRokOd) {
  // For skolniRokOd 2012, days from 1 Sep 2012 through 31 Aug 2013 inclusive count.
  return day >= EncodeDate(skolniRokOd, 9, 1) && day <= EncodeDate(skolniRokOd + 1, 8, 31);
}

bool TerminalExchange::InSchoolYear(TDateTime day) const { return jidelna::InSchoolYear(day, skolniRokOd_); }

bool TerminalExchange::Odeslani() {
  const fs::path markerFile = LocalPath(kTerminalMarkerFile);
  // Something the marker's folder holds under its name that is no marker of the program's is named as such.
  if (const FileProblem problem = ProblemOf(markerFile.string(), LinkRule::Trusted); problem != FileProblem::None) {
    Refuse(UnusableFileText(kTerminalMarkerFile, problem) + kMsgSendNotDone);
    return false;
  }
  // An existing marker means the previous load has not been received yet, so no new load may
  // replace it.
  if (TerminalMarkerExists(markerFile)) {
    Refuse(kMsgNotReceived);
    return false;
  }
  if (IsBlankCode(cestaTerminalu_)) {
    Refuse(kMsgNoTerminalDir);
    return false;
  }
  // A load the terminals took must never be left without its marker.
  if (const std::string problem = TerminalMarkerWriteProblem(markerFile); !problem.empty()) {
    Refuse(problem);
    return false;
  }

  const TDateTime today = Today();
  const oknoTerminalu window = oknoTerminalu::OfWeek(today);
  // Four command lines come before the records and the start line follows them, so the load holds
  // records + 5 lines.
  std::vector<std::string> lines{prikazTerminalu::kStop, prikazTerminalu::kClear,
                                 prikazTerminalu::FirstWeek(window.pondeli),
                                 prikazTerminalu::SecondWeek(window.pondeli)};
  int records = 0;
  {
    // The tables close when this block ends, before the hand-over, and also on the early return
    // for a missing month row.
    ScopedTable sv(database_, "DbfSv", CanteenTable::Svatky);
    ScopedTable za(database_, "DbfZa", CanteenTable::Zaci);
    ScopedTable j(database_, "DbfJ", CanteenTable::Jidlo);
    sv->Open();
    za->Open();
    OpenKindOneRows(j);
    const Holidays holidays = ReadHolidays(sv);
    MonthRows rows(j);

    progress_.Begin(za->RecordCount());
    for (za->First(); !za->Eof(); za->Next()) {
      progress_.Step(za->RecNo());
      const std::string karta = za->FieldByName("KARTA").AsString();
      // Diners without a card are neither sent nor counted in records.
      if (IsBlankCode(karta)) continue;
      const int id = za->FieldByName("ID").AsInteger();
      vetaTerminalu v;
      v.karta = karta;
      v.skupina = GroupForTerminal(za->FieldByName("SKUPINA").AsString());
      v.jmeno = NameForTerminal(za->FieldByName("JMENO").AsString());
      // Month 0 forces a row look-up on the first day in the school year and again after any day
      // outside it.
      int month = 0;
      for (int p = 1; p <= oknoTerminalu::kDays; ++p) {
        const TDateTime day = window.Day(p);
        const DateParts date = DecodeDate(day);
        // Days of another school year have no row in this directory.
        if (!InSchoolYear(day)) {
          // One '*' per day outside the school year keeps kody1 at one character per window day.
          v.kody1 += '*';
          month = 0;
          continue;
        }
        if (date.month != month) {
          month = date.month;
          if (!rows.Go(id, month)) {
            Refuse(MonthMissingText(month, id));
            // A missing month row stops the send before anything is handed over. Codes already
            // corrected by SetField stay in the table.
            return false;
          }
        }
        const std::string jidlo = j->FieldByName(DayOrderField(date.day)).AsString();
        const std::string stored =
            NormalizedOrderCode(j->FieldByName(DayStateField(date.day)).AsString(), jidlo, p);
        // The stored code is rewritten only when normalising changes it, so the table holds what
        // the terminals are sent.
        if (stored != jidlo) SetField(j, DayOrderField(date.day), stored);
        v.kody1 += DayCodeOut(stored, p, IsHoliday(holidays, day), !IsBlankCode(j->FieldByName("ZRUSEN").AsString()));
      }
      lines.push_back(v.Encode());
      ++records;
    }
  }
  lines.push_back(prikazTerminalu::kStart);

  const fs::path dir = LocalPath(cestaTerminalu_);
  TerminalLog log(LocalPath(kTerminalLogFile));
  HandOverRequest request{dir, kFullSendRequest, lines, false, kFullSendTiming, &log, &progress_};
  const HandOverResult result = predaniPozadavku(request);
  if (HandOverRefused(result, dir)) return false;
  if (result.outcome == HandOverOutcome::NoStatus) {
    log.Add(Now(), kLogNoStatus);
    Refuse(kMsgSendNoStatus);
    return false;
  }
  // Field 0 of the status must count every line of the load: 120 card-holding diners give 125.
  if (result.status.NumberField(0) != records + 5) {
    log.Add(Now(), kLogWriteCountError);
    Refuse(kMsgSendCountError);
    return false;
  }
  const TDateTime now = Now();
  // The marker keeps the send date, the time and the window's Monday; Prijem rebuilds the same
  // window from that Monday.
  if (!WriteTerminalMarker(markerFile, {today, FormatTimeOfDay(now), window.pondeli})) {
    // A name planted while the terminals took the load is named.
    const std::string why = UnusableFileText(kTerminalMarkerFile, ProblemOf(markerFile.string(), LinkRule::Trusted));
    // When a cause can be found, it is added on a new line under the general failure message.
    Refuse(why.empty() ? std::string(kMsgMarkerWriteFailed) : kMsgMarkerWriteFailed + ("\n" + why));
    return false;
  }
  ShowInfo(kMsgSendOk + std::to_string(records), kTerminalCaption);
  return true;
}

bool TerminalExchange::Prijem(int16_t mode) {
  const fs::path markerFile = LocalPath(kTerminalMarkerFile);
  const MarkerReading marker = ReadTerminalMarker(markerFile);
  // The update's caller has checked the marker; a missing one is refused the same way in both modes.
  if (const std::string refusal = ReceiveRefusal(marker); !refusal.empty()) {
    Refuse(refusal);
    return false;
  }
  if (IsBlankCode(cestaTerminalu_)) {
    Refuse(kMsgNoTerminalDir);
    return false;
  }
  // The window comes from the marker, not from today, so received codes line up with the days that
  // were sent even on a later date.
  const oknoTerminalu window{marker.marker.monday};

  const fs::path dir = LocalPath(cestaTerminalu_);
  TerminalLog log(LocalPath(kTerminalLogFile));
  HandOverRequest request{dir, kReceiveRequest, {prikazTerminalu::kAllRecords}, true, kReceiveTiming, &log,
                          &progress_};
  const HandOverResult result = predaniPozadavku(request);
  if (HandOverRefused(result, dir)) return false;
  if (result.outcome == HandOverOutcome::NoStatus) {
    log.Add(Now(), kLogNoStatus);
    Refuse(kMsgReceiveNoStatus);
    return false;
  }
  const std::optional<long> returned = result.status.NumberField(1);
  // Field 1 of the status is optional. A missing or non-positive count is refused before the
  // output file is read.
  if (!returned || *returned < 1) {
    log.Add(Now(), kLogReadCountError);
    Refuse(kMsgReceiveCountError);
    return false;
  }

  const fs::path outputFile = dir / kOutputFile;
  const TextFileReading reading = ReadTextFile(outputFile, true, false);
  // A missing file holds no records, which the count check below reports; one that cannot be used changes
  // nothing.
  if (reading.status != TextFileStatus::Read && reading.status != TextFileStatus::Missing) {
    const std::string problem = ReadProblemText(reading, Utf8ToCp1250(outputFile.string()));
    log.Add(Now(), kLogUnreadable, {problem});
    Refuse(problem);
    return false;
  }
  const std::vector<std::string>& output = reading.lines;
  log.Add(Now(), kLogOutput, output);
  long damaged = 0;
  UnknownDayCodes unknown;
  {
    ScopedTable zmeny(database_, "DbfZmeny", CanteenTable::Zmeny);
    ScopedTable za(database_, "DbfZa", CanteenTable::Zaci);
    ScopedTable j(database_, "DbfJ", CanteenTable::Jidlo);
    ScopedTable sv(database_, "DbfSv", CanteenTable::Svatky);
    zmeny->Open();
    za->Open();
    OpenKindOneRows(j);
    sv->Open();
    const Holidays holidays = ReadHolidays(sv);
    MonthRows rows(j);
    // Cards are keyed trimmed, and emplace keeps the first diner of a duplicated card. Diners
    // without a card share a blank key, which the blank check below refuses.
    std::map<std::string, int> cardOwners;
    for (za->First(); !za->Eof(); za->Next())
      cardOwners.emplace(TrimRight(za->FieldByName("KARTA").AsString()), za->FieldByName("ID").AsInteger());

    progress_.Begin(static_cast<int>(output.size()));
    for (size_t i = 0; i < output.size(); ++i) {
      progress_.Step(static_cast<int>(i));
      const std::string& line = output[i];
      // Lines not starting with 'Q' are skipped without being counted as damaged, but every line
      // of the file still counts in the final count check.
      if (line.empty() || line[0] != 'Q') continue;
      const std::optional<vetaTerminalu> v = vetaTerminalu::Decode(line);
      if (!v) {
        // Too short to hold its card and codes: nothing is taken from it, but it was returned and counts.
        ++damaged;
        log.Add(Now(), kLogDamagedRecord, {line});
        continue;
      }
      const auto owner = cardOwners.find(TrimRight(v->karta));
      if (owner == cardOwners.end() || IsBlankCode(v->karta)) {
        // An unknown card is refused for its line only; the remaining lines are still processed.
        Refuse(kMsgUnknownCard + v->karta);
        continue;
      }
      const int id = owner->second;
      int month = 0;
      for (int p = 1; p <= oknoTerminalu::kDays; ++p) {
        const TDateTime day = window.Day(p);
        const DateParts date = DecodeDate(day);
        if (!InSchoolYear(day)) {
          month = 0;
          continue;
        }
        const char code = v->kody1[p - 1];
        const bool holiday = IsHoliday(holidays, day);
        const DayFromTerminal in = DayCodeIn(code, p, holiday);
        if (date.month != month) {
          month = date.month;
          if (!rows.Go(id, month)) {
            Refuse(MonthMissingText(month, id));
            return false;
          }
        }
        // Holidays and weekends are stored blank whatever came; on other days only a code the exchange
        // knows reaches the table.
        if (!holiday && !oknoTerminalu::IsWeekend(p) && !IsKnownDayCode(code)) {
          // The day is left as stored, and the entry is logged and collected for one message after
          // the run.
          unknown.Add(v->karta, day, code);
          log.Add(Now(), kLogUnknownCode, {unknown.Entries().back()});
          continue;
        }
        const std::string stateField = DayStateField(date.day);
        const std::string codeField = DayOrderField(date.day);
        const std::string oldCode = j->FieldByName(codeField).AsString();
        // The received state is merged with the stored one rather than replacing it.
        const std::string state = MergeReceivedState(in.state, j->FieldByName(stateField).AsString());
        // A change is logged only for a code IsLoggedOrderCode accepts that differs from the
        // stored one, with "t" as its source.
        if (IsLoggedOrderCode(in.code) && TrimRight(in.code) != oldCode) {
          zmeny->Append();
          zmeny->FieldByName("ID").SetAsInteger(id);
          zmeny->FieldByName("DATUM").SetAsDateTime(day);
          zmeny->FieldByName("JIDLO").SetAsString("1");
          zmeny->FieldByName("OBJ_P").SetAsString(oldCode);
          zmeny->FieldByName("OBJ_N").SetAsString(in.code);
          zmeny->FieldByName("DATCAS").SetAsString(FormatChangeStamp(Now()));
          zmeny->FieldByName("ODKUD").SetAsString("t");
          zmeny->Post();
        }
        // Every in-year day of the window that passed the code check is written, whether or not it
        // changed.
        j->Edit();
        j->FieldByName(stateField).SetAsString(state);
        j->FieldByName(codeField).SetAsString(in.code);
        j->Post();
      }
    }
    // Every line has been read: the bar ends full, not on the last line's index.
    progress_.Step(static_cast<int>(output.size()));
  }

  // These messages come after the tables are closed, so every accepted line has already been
  // written.
  if (damaged > 0) Refuse(kMsgDamagedRecords + std::to_string(damaged) + kMsgSeeTerminalLog);
  if (!unknown.Empty()) Refuse(unknown.Message());
  // The count is compared with all lines of the file, after the writes. A mismatch is refused with
  // the received changes kept.
  if (*returned != static_cast<long>(output.size())) {
    log.Add(Now(), kLogReadCountError);
    Refuse(kMsgReceiveCountError);
    return false;
  }
  // Only a full receive deletes the marker and sends the stop. An update keeps the marker, so a
  // full receive can still follow.
  if (mode == kFullReceive) {
    if (!DeleteTerminalMarker(markerFile)) {
      Refuse(kMsgMarkerNotDeleted);
      return false;
    }
    const HandOverResult stop =
        predaniPozadavku({dir, kReceiveRequest, {prikazTerminalu::kStop}, true, kEndOfReceiveTiming, nullptr, nullptr});
    ShowInfo(kMsgReceiveOk + std::to_string(output.size()), kTerminalCaption);
    // The stop evaluates no status.
    if (stop.outcome != HandOverOutcome::StatusUnusable) HandOverRefused(stop, dir);
    return true;
  }
  ShowInfo(kMsgReceiveOk + std::to_string(output.size()), kTerminalCaption);
  return true;
}

bool TerminalExchange::aktuPC() {
  // The marker and today's date decide whether a same-day update may run; if so, it receives in
  // update mode.
  const std::string refusal = SameDayReceiveRefusal(ReadTerminalMarker(LocalPath(kTerminalMarkerFile)), Today());
  if (!refusal.empty()) {
    Refuse(refusal);
    return false;
  }
  return Prijem(kUpdate);
}

bool TerminalExchange::StopTerminalu() { return StopOrStart(prikazTerminalu::kStop); }
bool TerminalExchange::StartTerminalu() { return StopOrStart(prikazTerminalu::kStart); }

bool TerminalExchange::StopOrStart(const std::string& line) {
  if (IsBlankCode(cestaTerminalu_)) {
    Refuse(kMsgNoTerminalDir);
    return false;
  }
  const fs::path dir = LocalPath(cestaTerminalu_);
  // No status is looked at and nothing is logged.
  const HandOverResult result =
      predaniPozadavku({dir, kReceiveRequest, {line}, true, kStopStartTiming, nullptr, nullptr});
  // Since no status is evaluated, StatusUnusable counts as success; any other outcome succeeds
  // only when nothing was refused.
  return result.outcome == HandOverOutcome::StatusUnusable || !HandOverRefused(result, dir);
}

}  // namespace jidelna

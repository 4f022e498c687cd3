/*
 * Runs the one-diner exchanges with the terminal program for the diner card, the per-diner grid
 * and the web exchange. Each entry point checks its conditions first and returns NotNeeded without
 * handing anything over. It then goes through predaniPozadavku: ReadRecord asks for one card and
 * checks the status count and the first line of Output.txt, while WriteLines sends encoded records
 * and checks the count the status reports. Failures return as an Outcome, which the card and grid
 * turn into a shown message and the web functions only log.
 */
#include "app/terminal/terminal_single.h"

#include <filesystem>
#include <optional>

#include "app/terminal/terminal_exchange.h"
#include "platform/text_files.h"
#include "app/terminal/terminal_log.h"
#include "app/terminal/terminal_marker.h"
#include "app/terminal/terminal_messages.h"
#include "app/terminal/terminal_protocol.h"
#include "app/settings/table_setup.h"
#include "app/settings/tables.h"
#include "dbf/dataset/dataset_dbf.h"
#include "dbf/paths.h"
#include "platform/clock.h"
#include "platform/codec.h"
#include "platform/messages.h"

namespace jidelna {
namespace {

namespace fs = std::filesystem;

// The terminals' days of a new card that has no record to take over: meal 1 on every working day.
constexpr const char* kNewCardDays = "11111**11111**";

// NotHandedOver means the request or an answer file failed before any check. NoStatus means no
// status came back, Count means the status count differs, and NotQ (reads only) means the output
// held no usable record.
enum class Failure { None, NotHandedOver, NoStatus, Count, NotQ };

struct Outcome {
  Failure failure = Failure::None;
  std::string refusal;  // with NotHandedOver: the request never reached the terminal program, or an answer
                        // file could not be used
  std::string record;   // a read's record
};

Outcome Fail(Failure failure) {
  Outcome o;
  o.failure = failure;
  return o;
}

Outcome NotHandedOver(const HandOverResult& result, const fs::path& dir, TerminalLog& log) {
  // A request still waiting in Request.cfg, and a status file that cannot be used, have been logged by the
  // hand-over.
  if (result.outcome == HandOverOutcome::NotWritten) log.Add(Now(), kLogRequestNotWritten);
  // The message text comes from HandOverRefusal for the outcome and terminal directory.
  return {Failure::NotHandedOver, HandOverRefusal(result, dir), {}};
}

// Asks for the record of one card; its result is the first line of Output.txt.
Outcome ReadRecord(const fs::path& dir, const std::string& card, const HandOverTiming& timing, TerminalLog& log) {
  const HandOverResult result = predaniPozadavku(
      {dir, kSingleReadRequest, {prikazTerminalu::RecordOfCard(card)}, true, timing, &log, nullptr});
  // Any outcome other than Status or NoStatus means no answer was obtained.
  if (result.outcome != HandOverOutcome::Status && result.outcome != HandOverOutcome::NoStatus)
    return NotHandedOver(result, dir, log);
  if (result.outcome == HandOverOutcome::NoStatus) {
    log.Add(Now(), kLogNoStatus);
    return Fail(Failure::NoStatus);
  }
  // A missing field is nullopt, which never equals "1", so a status line without a comma counts as
  // a count error.
  if (result.status.Field(1) != "1") {
    log.Add(Now(), kLogReadCountError);
    return Fail(Failure::Count);
  }
  const fs::path outputFile = dir / kOutputFile;
  const TextFileReading reading = ReadTextFile(outputFile, true, false);
  // A missing Output.txt is not reported here; it is passed on to the record check below. Any
  // other failed read is reported with its path converted to cp1250.
  if (reading.status != TextFileStatus::Read && reading.status != TextFileStatus::Missing) {
    const std::string problem = ReadProblemText(reading, Utf8ToCp1250(outputFile.string()));
    log.Add(Now(), kLogUnreadable, {problem});
    return {Failure::NotHandedOver, problem, {}};
  }
  const std::vector<std::string>& output = reading.lines;
  // The whole output is logged before it is judged, so a rejected answer can still be seen in the
  // log.
  log.Add(Now(), kLogOutput, output);
  // A record too short for its card and meal-1 codes is no better than none.
  if (output.empty() || !vetaTerminalu::Decode(output.front())) {
    log.Add(Now(), kLogNotQ);
    return Fail(Failure::NotQ);
  }
  // Only the first line is returned. Callers rely on Decode having succeeded on it when they
  // dereference Decode of the record.
  return {Failure::None, {}, output.front()};
}

// Hands the lines over as a write; the terminal program must report that it took `expected` of them.
Outcome WriteLines(const fs::path& dir, const std::vector<std::string>& lines, const std::string& expected,
                   const HandOverTiming& timing, TerminalLog& log) {
  const HandOverResult result = predaniPozadavku({dir, kSingleWriteRequest, lines, false, timing, &log, nullptr});
  if (result.outcome != HandOverOutcome::Status && result.outcome != HandOverOutcome::NoStatus)
    return NotHandedOver(result, dir, log);
  if (result.outcome == HandOverOutcome::NoStatus) {
    log.Add(Now(), kLogNoStatus);
    return Fail(Failure::NoStatus);
  }
  // Compared as text and not trimmed. The card write expects "2" when it retires an old card, so a
  // status of "1" or " 2" there is a count error.
  if (result.status.Field(0) != expected) {
    log.Add(Now(), kLogWriteCountError);
    return Fail(Failure::Count);
  }
  return {};
}

std::string ReadFailureText(const Outcome& o) {
  switch (o.failure) {
    case Failure::NotHandedOver: return o.refusal;
    case Failure::NoStatus: return kMsgReceiveNoStatus;
    case Failure::Count: return kMsgReceiveCountError;
    case Failure::NotQ: return kMsgSingleReadNotQ;
    case Failure::None: break;
  }
  return {};
}

// WriteLines never yields NotQ, so NotQ shares the empty result with None.
std::string WriteFailureText(const Outcome& o) {
  switch (o.failure) {
    case Failure::NotHandedOver: return o.refusal;
    case Failure::NoStatus: return kMsgSingleWriteNoStatus;
    case Failure::Count: return kMsgSingleWriteCountError;
    case Failure::NotQ:
    case Failure::None: break;
  }
  return {};
}

SingleExchange Shown(const std::string& text, const char* caption) {
  ShowError(text, caption);
  return SingleExchange::Failed;
}

// The full send's marker; the card exchanges and the web write run only while it exists.
bool MarkerExists() { return TerminalMarkerExists(LocalPath(kTerminalMarkerFile)); }

// Only card, group and name are set. kody1 stays empty and kody2 and kody3 keep their '*'
// defaults, so an unset kody1 would be encoded as fourteen '*'.
vetaTerminalu RecordOf(const TerminalDiner& diner) {
  vetaTerminalu v;
  v.karta = diner.karta;
  v.skupina = GroupForTerminal(diner.skupina);
  v.jmeno = NameForTerminal(diner.jmeno);
  return v;
}

// The grid keeps every cancellation it shows; a served day that the terminals report without a meal was
// cancelled there.
std::string MergeIntoGrid(const std::string& newState, const std::string& oldState) {
  if (newState != "X") return " ";
  // Any meal clears the state to blank. An old "T" stays "T", a blank becomes "T" and an old "X"
  // stays "X".
  if (oldState == "i" || oldState == "T" || oldState == "S") return oldState;
  if (IsBlankCode(oldState)) return "T";
  return "X";
}

// The web exchange keeps permanent and terminal cancellations; a web cancellation that the terminals still
// report without a meal becomes an ordinary one, since the web change applied next decides it.
std::string MergeIntoMonthRow(const std::string& newState, const std::string& oldState) {
  if (newState != "X") return " ";
  // Unlike MergeIntoGrid, an old "i" falls to the last case and becomes "X".
  if (oldState == "S" || oldState == "T") return oldState;
  if (IsBlankCode(oldState)) return "T";
  return "X";
}

// The web exchange's tables: the diner, the diner's kind-1 month rows and the holidays.
struct DinerTables {
  explicit DinerTables(TDsDatabase& database)
      : za(database, "DbfZa", CanteenTable::Zaci), j(database, "DbfJ", CanteenTable::Jidlo),
        sv(database, "DbfSv", CanteenTable::Svatky) {}

  // Opens the diner table on the diner; false when no such diner is there.
  bool FindDiner(int id) {
    za->Open();
    return za->Locate(keys::kDiner, Variant(int64_t{id}));
  }
  void OpenDays() {
    // Meal kind 1 only, as the terminals carry it.
    j->SetFilter("jidlo=\"1\"");
    j->SetFiltered(true);
    j->Open();
    sv->Open();
  }
  bool GoToMonth(int id, int month) {
    // The current row stays on the located month, and the day fields that follow are read and
    // written there.
    return j->Locate(keys::kMonthOrder, {Variant(int64_t{id}), Variant(int64_t{month}), Variant(std::string("1"))});
  }
  bool IsHoliday(TDateTime day) {
    const DateParts p = DecodeDate(day);
    // Holidays match by day and month only, so the year of the day plays no part.
    return sv->Locate(keys::kHoliday, {Variant(int64_t{p.day}), Variant(int64_t{p.month})});
  }

  ScopedTable za, j, sv;
};

}  // namespace

TerminalDiner TerminalDinerOf(const TDataSet& zaci) {
  return {zaci.FieldByName("KARTA").AsString(), zaci.FieldByName("SKUPINA").AsString(),
          zaci.FieldByName("JMENO").AsString()};
}

SingleExchange ctiZTerminalu(const std::string& cestaTerminalu, const TerminalDiner& saved,
                                const std::string& puvodniKarta, std::string& zaznamTerminalu) {
  // A blank terminal path, a blank saved or replaced card, or no marker all mean nothing is read,
  // and zaznamTerminalu is left untouched.
  if (IsBlankCode(cestaTerminalu) || IsBlankCode(saved.karta) || IsBlankCode(puvodniKarta) || !MarkerExists())
    return SingleExchange::NotNeeded;
  TerminalLog log(LocalPath(kTerminalLogFile));
  // Asks under puvodniKarta, the card the terminals still hold, not under the saved one.
  const Outcome o = ReadRecord(LocalPath(cestaTerminalu), puvodniKarta, kSingleReadTiming, log);
  if (o.failure != Failure::None) return Shown(ReadFailureText(o), kCardCaption);
  zaznamTerminalu = o.record;
  return SingleExchange::Done;
}

SingleExchange zapisDoTerminalu(const std::string& cestaTerminalu, const TerminalDiner& saved,
                               const std::string& zaznamTerminalu) {
  if (IsBlankCode(cestaTerminalu) || IsBlankCode(saved.karta) || !MarkerExists()) return SingleExchange::NotNeeded;
  std::vector<std::string> lines;
  vetaTerminalu v = RecordOf(saved);
  std::string expected = "1";
  // The stored record is used only if it starts with 'Q' and has at least 28 characters. Then the
  // retiring line goes first, the new card with the old 42 codes follows, and the status must
  // report 2.
  if (const std::optional<vetaTerminalu> old = vetaTerminalu::Decode(zaznamTerminalu)) {
    lines.push_back(RetiringLine(zaznamTerminalu));
    v.kody1 = old->kody1;
    v.kody2 = old->kody2;
    v.kody3 = old->kody3;
    expected = "2";
  } else {
    // A new card gets meal 1 on working days of kind 1 only; kody2 and kody3 stay '*'.
    v.kody1 = kNewCardDays;
  }
  lines.push_back(v.Encode());
  TerminalLog log(LocalPath(kTerminalLogFile));
  const Outcome o = WriteLines(LocalPath(cestaTerminalu), lines, expected, kSingleWriteTiming, log);
  if (o.failure != Failure::None) return Shown(WriteFailureText(o), kCardCaption);
  return SingleExchange::Done;
}

SingleExchange ReadIntoGrid(const std::string& cestaTerminalu, bool rezimTerminalu, const std::string& karta,
                            std::vector<GridDay>& columns) {
  if (!rezimTerminalu || IsBlankCode(karta) || IsBlankCode(cestaTerminalu)) return SingleExchange::NotNeeded;
  // Orders made at the terminals on a later day than the send could be lost by a write from the grid.
  const std::string refusal = SameDayReceiveRefusal(ReadTerminalMarker(LocalPath(kTerminalMarkerFile)), Today());
  if (!refusal.empty()) {
    ShowError(refusal, kGridCaption);
    return SingleExchange::Refused;
  }

  TerminalLog log(LocalPath(kTerminalLogFile));
  const Outcome o = ReadRecord(LocalPath(cestaTerminalu), karta, kSingleReadTiming, log);
  if (o.failure != Failure::None) return Shown(ReadFailureText(o), kGridCaption);
  // Decode cannot fail here, because ReadRecord returned the record only after Decode succeeded on
  // it.
  const std::string codes = vetaTerminalu::Decode(o.record)->kody1;
  const oknoTerminalu window = oknoTerminalu::OfWeek(Today());
  UnknownDayCodes unknown;
  // Stops at 14 or at the column count, whichever is smaller.
  for (int p = 1; p <= oknoTerminalu::kDays && p <= static_cast<int>(columns.size()); ++p) {
    GridDay& column = columns[p - 1];
    // Columns of months without registration keep "-z-" and are never merged, even with a known
    // code.
    if (column.state == kNotRegisteredCell) continue;
    const char code = codes[p - 1];
    // A code the exchange does not know leaves the column as the tables hold it.
    if (!column.holiday && !oknoTerminalu::IsWeekend(p) && !IsKnownDayCode(code)) {
      unknown.Add(karta, window.Day(p), code);
      // back() is the entry just added, so each unknown code is logged once, while the message
      // gathers them all.
      log.Add(Now(), kLogUnknownCode, {unknown.Entries().back()});
      continue;
    }
    const DayFromTerminal in = DayCodeIn(code, p, column.holiday);
    column.state = MergeIntoGrid(in.state, column.state);
    column.code = in.code;
  }
  // One message lists every unknown code after all columns are merged; the result is still Done.
  if (!unknown.Empty()) ShowError(unknown.Message(), kGridCaption);
  return SingleExchange::Done;
}

SingleExchange SendFromGrid(const std::string& cestaTerminalu, bool rezimTerminalu, const TerminalDiner& shown,
                            const std::string& kody1) {
  // Unlike the card write, no marker check. kody1 is sent as the grid built it, and Encode cuts or
  // pads it to 14 with '*'.
  if (!rezimTerminalu || IsBlankCode(shown.karta) || IsBlankCode(cestaTerminalu)) return SingleExchange::NotNeeded;
  vetaTerminalu v = RecordOf(shown);
  v.kody1 = kody1;
  TerminalLog log(LocalPath(kTerminalLogFile));
  const Outcome o = WriteLines(LocalPath(cestaTerminalu), {v.Encode()}, "1", kSingleWriteTiming, log);
  if (o.failure != Failure::None) return Shown(WriteFailureText(o), kGridCaption);
  return SingleExchange::Done;
}

namespace internet {

SingleExchange ctiTerm(TDsDatabase& database, const std::string& cestaTerminalu, int id, int skolniRokOd) {
  if (IsBlankCode(cestaTerminalu)) return SingleExchange::NotNeeded;
  const MarkerReading marker = ReadTerminalMarker(LocalPath(kTerminalMarkerFile));
  // A missing, damaged or earlier marker gives NotNeeded, not Failed.
  if (marker.status != MarkerStatus::Valid || marker.marker.sendDate != Today()) return SingleExchange::NotNeeded;
  DinerTables tables(database);
  if (!tables.FindDiner(id)) return SingleExchange::NotNeeded;
  const std::string karta = tables.za->FieldByName("KARTA").AsString();
  if (IsBlankCode(karta)) return SingleExchange::NotNeeded;

  TerminalLog log(LocalPath(kTerminalWebLogFile));
  const Outcome o = ReadRecord(LocalPath(cestaTerminalu), karta, kWebSingleReadTiming, log);
  // Not shown; ReadRecord or the hand-over has already written the details to the web log.
  if (o.failure != Failure::None) return SingleExchange::Failed;
  const std::string codes = vetaTerminalu::Decode(o.record)->kody1;

  tables.OpenDays();
  const oknoTerminalu window = oknoTerminalu::OfWeek(Today());
  int month = 0;
  for (int p = 1; p <= oknoTerminalu::kDays; ++p) {
    const TDateTime day = window.Day(p);
    // Days of another school year have no row in this directory.
    if (!InSchoolYear(day, skolniRokOd)) {
      // Resetting month forces GoToMonth again when days of the school year resume.
      month = 0;
      continue;
    }
    const DateParts date = DecodeDate(day);
    const char code = codes[p - 1];
    const bool holiday = tables.IsHoliday(day);
    const DayFromTerminal in = DayCodeIn(code, p, holiday);
    if (date.month != month) {
      month = date.month;
      // Located once per month change, so a window spanning two months locates twice. A missing
      // row ends the read with Failed, and days already posted stay stored.
      if (!tables.GoToMonth(id, month)) {
        log.Add(Now(), MonthMissingText(month, id));
        return SingleExchange::Failed;
      }
    }
    // The month row is located before this check, so a missing month fails even on a day whose
    // code is unknown.
    if (!holiday && !oknoTerminalu::IsWeekend(p) && !IsKnownDayCode(code)) {
      UnknownDayCodes unknown;
      unknown.Add(karta, day, code);
      log.Add(Now(), kLogUnknownCode, unknown.Entries());
      continue;
    }
    TDsDbfTable& j = tables.j.t;
    // Each day is edited and posted on its own. The merge reads the row's current state before it
    // is overwritten.
    j.Edit();
    j.FieldByName(DayStateField(date.day))
        .SetAsString(MergeIntoMonthRow(in.state, j.FieldByName(DayStateField(date.day)).AsString()));
    j.FieldByName(DayOrderField(date.day)).SetAsString(in.code);
    j.Post();
  }
  return SingleExchange::Done;
}

SingleExchange zapisTerm(TDsDatabase& database, const std::string& cestaTerminalu, int id, int skolniRokOd) {
  // Needs only that the marker exists, not that the send was made today, unlike ctiTerm.
  if (IsBlankCode(cestaTerminalu) || !MarkerExists()) return SingleExchange::NotNeeded;
  DinerTables tables(database);
  if (!tables.FindDiner(id)) return SingleExchange::NotNeeded;
  vetaTerminalu v = RecordOf(TerminalDinerOf(tables.za.t));
  if (IsBlankCode(v.karta)) return SingleExchange::NotNeeded;

  tables.OpenDays();
  TDsDbfTable& j = tables.j.t;
  const oknoTerminalu window = oknoTerminalu::OfWeek(Today());
  int month = 0;
  for (int p = 1; p <= oknoTerminalu::kDays; ++p) {
    const TDateTime day = window.Day(p);
    if (!InSchoolYear(day, skolniRokOd)) {
      // The '*' keeps kody1 growing by one character per position, so the record still carries
      // fourteen days.
      v.kody1 += '*';
      month = 0;
      continue;
    }
    const DateParts date = DecodeDate(day);
    if (date.month != month) {
      month = date.month;
      // Nothing half-built is sent; the read of the same diner logs the missing month.
      if (!tables.GoToMonth(id, month)) return SingleExchange::Failed;
    }
    const std::string jidlo = j.FieldByName(DayOrderField(date.day)).AsString();
    const std::string stored = NormalizedOrderCode(j.FieldByName(DayStateField(date.day)).AsString(), jidlo, p);
    // Written back only when it differs. A working day with a blank state and code "0" is stored
    // and sent as "1".
    if (stored != jidlo) {
      j.Edit();
      j.FieldByName(DayOrderField(date.day)).SetAsString(stored);
      j.Post();
    }
    // A non-blank ZRUSEN on the month row sends every day of that month as '*'.
    v.kody1 += DayCodeOut(stored, p, tables.IsHoliday(day), !IsBlankCode(j.FieldByName("ZRUSEN").AsString()));
  }

  TerminalLog log(LocalPath(kTerminalWebLogFile));
  // One record, so the status must report "1"; a failure is only logged.
  const Outcome o = WriteLines(LocalPath(cestaTerminalu), {v.Encode()}, "1", kWebSingleWriteTiming, log);
  return o.failure == Failure::None ? SingleExchange::Done : SingleExchange::Failed;
}

}  // namespace internet
}  // namespace jidelna

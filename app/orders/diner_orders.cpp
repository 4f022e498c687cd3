/*
 * Loads one diner's month rows of JIDLO into an OrderGrid, writes the grid back, and builds the
 * pick list of diners. ctiTerm and cti2 refuse pending diners and look the diner up in ZACI. They
 * then read the rows month by month and remember each field as read in the grid's LoadedDays.
 * zapisTerm and zapis2 write only the cells that differ from those remembered fields. The terminal
 * path adds an exchange with the terminals: a read merged into the first columns after the load,
 * and a record of one character per terminal day sent after the write.
 */
#include "app/orders/diner_orders.h"

#include <algorithm>

#include "app/diners/diner_card.h"
#include "app/settings/table_setup.h"
#include "app/settings/tables.h"
#include "app/terminal/terminal_log.h"
#include "app/terminal/terminal_protocol.h"
#include "app/terminal/terminal_single.h"
#include "dbf/czech_collation.h"
#include "dbf/dataset/dataset_dbf.h"
#include "platform/clock.h"
#include "platform/messages.h"
#include "platform/sql_memtable.h"

namespace jidelna {
namespace {

// The pick list's diners; the class and the name keep one blank after them, as the edits of the dialog
// showed them.
constexpr const char* kPickListSql =
    "select id,rtrim(ifnull(jmeno,'')) as jmeno,rtrim(ifnull(trida,'')) as trida,"
    "(rtrim(ifnull(trida,''))||' ') as tridab,(rtrim(ifnull(jmeno,''))||' ') as jmenob "
    "from pom group by id order by id";

// The text padded with blanks to the width of its field (or cut to it).
std::string FieldWide(std::string text, int width) {
  // Negative widths count as zero; at width 5, "abc" becomes "abc  " and "abcdefg" becomes
  // "abcde".
  text.resize(static_cast<size_t>(std::max(width, 0)), ' ');
  return text;
}

void Stop(const std::string& text) { ShowError(text, kOrderGridCaption); }

// A code IsBlankCode counts as blank shows as a single blank, which is the grid's form of an empty
// cell; any other code shows as stored.
std::string Shown(const std::string& stored) { return IsBlankCode(stored) ? " " : stored; }

bool FindDiner(ScopedTable& za, int id) { return za->Locate(keys::kDiner, Variant(int64_t{id})); }

// A diner whose deletion or first save is still to be finished is neither loaded (the load stores codes)
// nor written; true after saying so.
bool StoppedAsPending(TDsDatabase& database, int id) {
  const std::string refusal = PendingDinerRefusal(database, id);
  if (!refusal.empty()) Stop(refusal);
  return !refusal.empty();
}

// Locates the JIDLO row keyed by diner, month and meal kind (the kind passed as text). The cursor
// stays on that row for the field reads and writes that follow.
bool GoToMonth(ScopedTable& j, int id, int month, int kind) {
  return j->Locate(keys::kMonthOrder,
                   {Variant(int64_t{id}), Variant(int64_t{month}), Variant(std::to_string(kind))});
}

// A row whose ZRUSEN field is not blank marks the diner as not registered for that whole month.
bool NotRegistered(ScopedTable& j) { return !IsBlankCode(j->FieldByName("ZRUSEN").AsString()); }

void StoreField(ScopedTable& j, const std::string& field, const std::string& value) {
  j->Edit();
  j->FieldByName(field).SetAsString(value);
  j->Post();
}

// Logs one code change for meal kind "1": the code before and after, and a stamp of the current
// time.
void AppendChange(ScopedTable& zmeny, int id, TDateTime day, const std::string& before, const std::string& after) {
  zmeny->Append();
  zmeny->FieldByName("ID").SetAsInteger(id);
  zmeny->FieldByName("DATUM").SetAsDateTime(day);
  zmeny->FieldByName("JIDLO").SetAsString("1");
  zmeny->FieldByName("OBJ_P").SetAsString(before);
  zmeny->FieldByName("OBJ_N").SetAsString(after);
  zmeny->FieldByName("DATCAS").SetAsString(FormatChangeStamp(Now()));
  zmeny->FieldByName("ODKUD").SetAsString("x");
  zmeny->Post();
}

bool LoadTerminalRows(TDsDatabase& database, OrderGrid& grid, int id) {
  ScopedTable j(database, "DbfJ", CanteenTable::Jidlo, ScopedTable::Open::Shared);
  const DayColumns& columns = grid.Columns();
  // Both months of the fourteen days must be there before anything is stored.
  if (columns.Column(1).inSchoolYear && !GoToMonth(j, id, columns.mesicOd, 1)) {
    Stop(kMsgNoFirstMonth);
    return false;
  }
  if (columns.mesicDo != columns.mesicOd && columns.Column(14).inSchoolYear && !GoToMonth(j, id, columns.mesicDo, 1)) {
    Stop(kMsgNoSecondMonth);
    return false;
  }
  // Month 0 matches no date. The first school-year column, and the first one after any out-of-year
  // column, therefore locates its month row afresh.
  int month = 0;
  for (int c = 1; c <= columns.Count(); ++c) {
    const DayColumn& column = columns.Column(c);
    if (!column.inSchoolYear) {
      // An out-of-year day has no row. It shows "-z-" unless its column is locked, and nothing is
      // remembered for it.
      grid.SetCell(OrderGrid::kFirstMealRow, c, grid.Locked(c) ? " " : kNotRegistered);
      grid.SetCell(OrderGrid::kCodeRow, c, " ");
      month = 0;
      continue;
    }
    const DateParts date = DecodeDate(column.day);
    if (date.month != month) {
      month = date.month;
      if (!GoToMonth(j, id, month, 1)) {
        Stop(kMsgNoMonth);
        return false;
      }
    }
    // Both fields are kept as read, for LoadedDays below, before a not-registered month or a
    // locked day overrides what the grid shows.
    const std::string storedState = j->FieldByName(DayStateField(date.day)).AsString();
    std::string storedCode = j->FieldByName(DayOrderField(date.day)).AsString();
    std::string state = storedState;
    std::string code = storedCode;
    if (NotRegistered(j)) {
      state = kNotRegistered;
      code = " ";
    }
    // A locked day shows blanks. An unlocked day gets its code normalised against the shown state,
    // and a changed code is stored at once so the table and the grid agree.
    if (grid.Locked(c)) {
      state = " ";
      code = " ";
    } else {
      state = Shown(state);
      const std::string stored = code;
      code = NormalizedOrderCode(state, Shown(code), 1);
      if (code != stored) {
        StoreField(j, DayOrderField(date.day), code);
        storedCode = code;
      }
    }
    grid.SetCell(OrderGrid::kFirstMealRow, c, state);
    grid.SetCell(OrderGrid::kCodeRow, c, code);
    // storedCode follows that store, so the remembered code is the table's current content, and a
    // later write sees no change for a code normalised here.
    grid.Loaded().Remember(OrderGrid::kFirstMealRow, c, storedState);
    grid.Loaded().Remember(OrderGrid::kCodeRow, c, storedCode);
  }
  return true;
}

}  // namespace

void BuildPickList(TDsDbfTable& pickList, TDsDatabase& database, SqlMemTable& scratch, SqlMemQuery& query) {
  // Its destructor closes query and scratch at every exit from the function, including an
  // exception.
  struct CloseScratch {
    SqlMemTable& scratch;
    SqlMemQuery& query;
    ~CloseScratch() {
      query.Close();
      scratch.Close();
    }
  } closeScratch{scratch, query};

  if (pickList.Active()) pickList.Close();
  query.Close();
  int nameWidth = 0, classWidth = 0;
  {
    // ZACI is open only in this block: its field sizes give the padding widths, and ID, TRIDA and
    // JMENO are copied into scratch before the table closes.
    ScopedTable za(database, "DbfZa", CanteenTable::Zaci, ScopedTable::Open::Shared);
    nameWidth = za->FieldByName("JMENO").Size();
    classWidth = za->FieldByName("TRIDA").Size();
    scratch.CopyFrom(za.t, {"ID", "TRIDA", "JMENO"});
  }
  query.SQL = kPickListSql;
  query.Open();
  // tjm joins the name and the class as their fields hold them, blanks included (36 characters for C30 and
  // C3), so the "#" stands in one column; the list is in the Czech order of tjm, namesakes by ID.
  struct Row {
    int64_t id;
    std::string tjm, trida, jmeno;
  };
  std::vector<Row> rows;
  // With fields of 30 and 3 characters, name "abc" and class "1A" give "abc" plus 27 blanks, then
  // " # ", then "1A ": 36 characters in all.
  for (query.First(); !query.Eof(); query.Next())
    rows.push_back({query.AsInteger("id"),
                    FieldWide(query.AsString("jmeno"), nameWidth) + " # " + FieldWide(query.AsString("trida"), classWidth),
                    query.AsString("tridab"), query.AsString("jmenob")});
  std::stable_sort(rows.begin(), rows.end(), [](const Row& a, const Row& b) { return CompareCzech(a.tjm, b.tjm) < 0; });

  pickList.SetName("Dbf1");
  pickList.SetDatabase(&database);
  pickList.SetTableName(kPickListTable);
  pickList.FieldDefs().Clear();
  // The widths fit the 36-character TJM and a trimmed class or name plus its one trailing blank
  // (3+1 and 30+1).
  pickList.FieldDefs().AddNumeric("ID", 6, 0);
  pickList.FieldDefs().Add("TJM", ftString, 36);
  pickList.FieldDefs().Add("TRIDA", ftString, 4);
  pickList.FieldDefs().Add("JMENO", ftString, 31);
  pickList.CreateTable();
  // The table is opened exclusively only after it is created; it is then filled in sorted order
  // and left on its first row.
  pickList.SetExclusive(true);
  pickList.Open();
  for (const Row& row : rows)
    pickList.AppendRecord({Variant(row.id), Variant(row.tjm), Variant(row.trida), Variant(row.jmeno)});
  pickList.First();
}

HolidayDays ReadHolidayDays(TDsDatabase& database) {
  ScopedTable sv(database, "DbfSv", CanteenTable::Svatky, ScopedTable::Open::Shared);
  HolidayDays holidays;
  // Each holiday is kept as (DEN, MESIC) with no year; a day listed twice collapses into one entry
  // of the set.
  for (sv->First(); !sv->Eof(); sv->Next())
    holidays.emplace(sv->FieldByName("DEN").AsInteger(), sv->FieldByName("MESIC").AsInteger());
  return holidays;
}

LoadedDiner ctiTerm(const DinerOrdersContext& context, DayColumns columns, int id) {
  // Every early return hands back this grid with writable false, which marks it as not to be
  // written.
  LoadedDiner loaded{OrderGrid(GridLayout::Terminal, std::move(columns)), {}, false};
  if (StoppedAsPending(*context.database, id)) return loaded;
  {
    ScopedTable za(*context.database, "DbfZa", CanteenTable::Zaci, ScopedTable::Open::Shared);
    if (!FindDiner(za, id)) {
      Stop(kMsgNoDiner);
      return loaded;
    }
    loaded.karta = za->FieldByName("KARTA").AsString();
  }
  if (!LoadTerminalRows(*context.database, loaded.grid, id)) return loaded;

  std::vector<GridDay> days;
  // Only the columns up to the terminals' day count take part in the exchange, each with its
  // state, code and holiday flag.
  for (int c = 1; c <= loaded.grid.Columns().Count() && c <= oknoTerminalu::kDays; ++c)
    days.push_back({loaded.grid.Cell(OrderGrid::kFirstMealRow, c), loaded.grid.Cell(OrderGrid::kCodeRow, c),
                    loaded.grid.Columns().Holiday(c)});
  const SingleExchange read = ReadIntoGrid(context.cestaTerminalu, context.rezimTerminalu, loaded.karta, days);
  // A refused or failed read keeps the grid as loaded from the table but leaves it unwritable. Any
  // other result copies each day's state and code back over the first columns.
  if (read == SingleExchange::Refused || read == SingleExchange::Failed) return loaded;
  for (size_t i = 0; i < days.size(); ++i) {
    loaded.grid.SetCell(OrderGrid::kFirstMealRow, static_cast<int>(i) + 1, days[i].state);
    loaded.grid.SetCell(OrderGrid::kCodeRow, static_cast<int>(i) + 1, days[i].code);
  }
  loaded.writable = true;
  return loaded;
}

LoadedDiner cti2(const DinerOrdersContext& context, DayColumns columns, int id,
                 const std::vector<std::string>& mealNames) {
  // Meal kinds are numbered from 1 in the order of mealNames; kind k fills grid row k + 1.
  LoadedDiner loaded{OrderGrid(GridLayout::MultiKind, std::move(columns), mealNames), {}, false};
  if (StoppedAsPending(*context.database, id)) return loaded;
  {
    ScopedTable za(*context.database, "DbfZa", CanteenTable::Zaci, ScopedTable::Open::Shared);
    if (!FindDiner(za, id)) {
      Stop(kMsgNoDiner);
      return loaded;
    }
    loaded.karta = za->FieldByName("KARTA").AsString();
  }
  ScopedTable j(*context.database, "DbfJ", CanteenTable::Jidlo, ScopedTable::Open::Shared);
  OrderGrid& grid = loaded.grid;
  for (int kind = 1; kind <= static_cast<int>(mealNames.size()); ++kind) {
    // For each kind only the row of the first column's month is located, and every column's day
    // field is read from that one row.
    if (!GoToMonth(j, id, grid.Columns().mesicOd, kind)) {
      Stop(kMsgNoKindRow + std::to_string(kind));
      return loaded;
    }
    const bool notRegistered = NotRegistered(j);
    for (int c = 1; c <= grid.Columns().Count(); ++c) {
      const std::string stored = j->FieldByName(DayStateField(DecodeDate(grid.Columns().Column(c).day).day)).AsString();
      std::string cell = " ";
      // A not-registered month shows "-z-" even on locked days. Otherwise a locked day shows a
      // blank. The raw field is remembered in either case.
      if (notRegistered) cell = kNotRegistered;
      else if (!grid.Locked(c)) cell = Shown(stored);
      grid.SetCell(kind + 1, c, cell);
      grid.Loaded().Remember(kind + 1, c, stored);
    }
  }
  loaded.writable = true;
  return loaded;
}

namespace {

// The stored days of zapisTerm, and the record's fourteen characters for the terminals in kody1. Only the
// state and code cells that differ from what the load read are stored; the terminals get each day as its
// row holds it then. False after a stop.
bool WriteTerminalRows(TDsDatabase& database, const OrderGrid& grid, int id, std::string& kody1) {
  ScopedTable j(database, "DbfJ", CanteenTable::Jidlo, ScopedTable::Open::Shared);
  ScopedTable zmeny(database, "DbfZmeny", CanteenTable::Zmeny, ScopedTable::Open::Shared);
  const DayColumns& columns = grid.Columns();
  int month = 0;
  for (int c = 1; c <= columns.Count(); ++c) {
    const DayColumn& column = columns.Column(c);
    // A day of another school year has no row here; the terminals get no meal for it.
    if (!column.inSchoolYear) {
      if (c <= oknoTerminalu::kDays) kody1 += '*';
      month = 0;
      continue;
    }
    const DateParts date = DecodeDate(column.day);
    if (date.month != month) {
      month = date.month;
      if (!GoToMonth(j, id, month, 1)) {
        Stop(kMsgNoMonthCard);
        return false;
      }
    }
    std::string state = grid.Cell(OrderGrid::kFirstMealRow, c);
    // The code is normalised against the grid's state before it is compared, and a locked day is
    // compared as blanks.
    std::string code = NormalizedOrderCode(state, grid.Cell(OrderGrid::kCodeRow, c), 1);
    if (grid.Locked(c)) {
      state = " ";
      code = " ";
    }
    // The record character is '*' for a locked day and '0' for a not-registered day. Otherwise it
    // is the first character of the code the row holds after the write, or ' ' for an empty code.
    char sent = grid.Locked(c) ? '*' : '0';
    // A not-registered day is neither written nor logged.
    if (state != kNotRegistered) {
      const bool newState = grid.Loaded().Changes(OrderGrid::kFirstMealRow, c, state);
      const bool newCode = grid.Loaded().Changes(OrderGrid::kCodeRow, c, code);
      const std::string stored = j->FieldByName(DayOrderField(date.day)).AsString();
      // The table gives a blank field as "", the grid as " ".
      if (newCode && stored != (IsBlankCode(code) ? "" : code)) AppendChange(zmeny, id, column.day, stored, code);
      // Both changed fields of a day go into a single Edit/Post.
      if (newState || newCode) {
        j->Edit();
        if (newState) j->FieldByName(DayStateField(date.day)).SetAsString(state);
        if (newCode) j->FieldByName(DayOrderField(date.day)).SetAsString(code);
        j->Post();
      }
      if (!grid.Locked(c)) {
        // The fields are re-read after the post, so the sent code reflects the row as it stands
        // now, including a field this grid left alone.
        const std::string held = NormalizedOrderCode(Shown(j->FieldByName(DayStateField(date.day)).AsString()),
                                                     Shown(j->FieldByName(DayOrderField(date.day)).AsString()), 1);
        sent = held.empty() ? ' ' : held[0];
      }
    }
    if (c <= oknoTerminalu::kDays) kody1 += sent;
  }
  return true;
}

bool WriteMultiKindRows(TDsDatabase& database, const OrderGrid& grid, int id) {
  ScopedTable j(database, "DbfJ", CanteenTable::Jidlo, ScopedTable::Open::Shared);
  const DayColumns& columns = grid.Columns();
  // Kinds run over the rows below the headers. month restarts for each kind so that each kind
  // locates its own rows.
  for (int kind = 1; kind <= grid.RowCount() - OrderGrid::kFirstMealRow; ++kind) {
    int month = 0;
    for (int c = 1; c <= columns.Count(); ++c) {
      const std::string& cell = grid.Cell(kind + 1, c);
      // A "-z-" cell is skipped before any locate, so it is never written.
      if (cell == kNotRegistered) continue;
      const DateParts date = DecodeDate(columns.Column(c).day);
      if (date.month != month) {
        month = date.month;
        if (!GoToMonth(j, id, month, kind)) {
          Stop(kMsgNoMonthCardKind);
          return false;
        }
      }
      // A locked day is compared and stored as a blank.
      const std::string state = grid.Locked(c) ? " " : cell;
      // A day left alone keeps what the table holds now.
      if (grid.Loaded().Changes(kind + 1, c, state)) StoreField(j, DayStateField(date.day), state);
    }
  }
  return true;
}

// The diner's group, for the record; false (with the message) when the diner is gone or pending.
bool FindDinerGroup(TDsDatabase& database, int id, std::string& skupina) {
  // The pending check and the lookup come before any write, so a missing or pending diner leaves
  // the tables untouched.
  if (StoppedAsPending(database, id)) return false;
  ScopedTable za(database, "DbfZa", CanteenTable::Zaci, ScopedTable::Open::Shared);
  if (!FindDiner(za, id)) {
    Stop(kMsgNoDiner);
    return false;
  }
  skupina = za->FieldByName("SKUPINA").AsString();
  return true;
}

}  // namespace

bool zapisTerm(const DinerOrdersContext& context, const OrderGrid& grid, int id, const std::string& kartaShown,
               const std::string& jmenoShown) {
  std::string skupina;
  // skupina goes into the sent record with the card and name shown in the dialog.
  if (!FindDinerGroup(*context.database, id, skupina)) return false;
  std::string kody1;
  if (!WriteTerminalRows(*context.database, grid, id, kody1)) return false;
  const SingleExchange sent =
      SendFromGrid(context.cestaTerminalu, context.rezimTerminalu, {kartaShown, skupina, jmenoShown}, kody1);
  // Any send result other than Failed or Refused counts as success. Table writes made before a
  // failed send stay written.
  return sent != SingleExchange::Failed && sent != SingleExchange::Refused;
}

bool zapis2(const DinerOrdersContext& context, const OrderGrid& grid, int id) {
  std::string skupina;
  if (!FindDinerGroup(*context.database, id, skupina)) return false;
  return WriteMultiKindRows(*context.database, grid, id);
}

}  // namespace jidelna

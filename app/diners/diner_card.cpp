#include "app/diners/diner_card.h"

#include <algorithm>
#include <map>
#include <set>
#include <utility>

#include "app/terminal/terminal_marker.h"
#include "app/masterdata/new_prices.h"
#include "app/settings/tables.h"
#include "dbf/file_io.h"
#include "dbf/text.h"
#include "platform/clock.h"
#include "platform/codec.h"
#include "platform/text_files.h"

namespace jidelna {

namespace {

std::string Flag(bool set, const char* mark) { return set ? mark : " "; }

std::string WeekdayField(int weekday) { return "NEPRIT" + std::to_string(weekday); }

void Configure(TDsDbfTable& table, const char* name, TDsDatabase& database, const std::string& file, bool exclusive) {
  table.SetName(name);
  table.SetDatabase(&database);
  table.SetTableName(file);
  table.SetExclusive(exclusive);
  table.SetCodePage(ascii_ANSI);
}

// The bookmarks of one diner's rows by (month, kind) or by kind, found in one pass; the first row of a key
// counts, as a look-up from the top would find it.
using MonthRows = std::map<std::pair<int, int>, TBookmark>;
using KindRows = std::map<int, TBookmark>;

MonthRows MonthRowsOf(TDsDbfTable& jidlo, int id) {
  MonthRows rows;
  TField& fid = jidlo.FieldByName("ID");
  TField& mesic = jidlo.FieldByName("MESIC");
  TField& kind = jidlo.FieldByName("JIDLO");
  for (jidlo.First(); !jidlo.Eof(); jidlo.Next()) {
    if (fid.AsInteger() != id) continue;
    int k = 0;
    const std::string text = Trim(kind.AsString());
    if (text.size() == 1 && text[0] >= '1' && text[0] <= '9') k = text[0] - '0';
    rows.emplace(std::make_pair(mesic.AsInteger(), k), jidlo.GetBookmark());
  }
  return rows;
}

KindRows KindRowsOf(TDsDbfTable& neprit, int id) {
  KindRows rows;
  TField& fid = neprit.FieldByName("ID");
  TField& kind = neprit.FieldByName("JIDLO");
  for (neprit.First(); !neprit.Eof(); neprit.Next()) {
    if (fid.AsInteger() != id) continue;
    const std::string text = Trim(kind.AsString());
    if (text.size() == 1 && text[0] >= '1' && text[0] <= '9') rows.emplace(text[0] - '0', neprit.GetBookmark());
  }
  return rows;
}

// Deletes every row of the diner and packs the table.
void DeleteRowsOf(TDsDbfTable& table, int id) {
  TField& fid = table.FieldByName("ID");
  table.First();
  while (!table.Eof()) {
    if (fid.AsInteger() == id) table.Delete();
    else table.Next();
  }
  table.PackTable();
}

bool LocateDiner(TDsDbfTable& zaci, int id) { return zaci.Locate(keys::kDiner, Variant(int64_t{id})); }

// Appends the card-history row of the diner row `zaci` stands on, with the given-up card, dated now.
void AppendCardHistory(TDsDbfTable& karty, const TDsDbfTable& zaci, const std::string& karta, TDateTime now) {
  karty.Open();
  karty.Append();
  for (const char* field : {"ID", "JMENO", "ULICE", "MESTO", "PSC", "TRIDA", "CISLO_ZAKA"})
    karty.FieldByName(field).SetValue(zaci.FieldByName(field).Value());
  karty.FieldByName("DATUM").SetAsDateTime(DateOf(now));
  TField& cas = karty.FieldByName("CAS");
  cas.SetAsString(FormatTimeOfDay(now).substr(0, static_cast<size_t>(cas.Size())));
  karty.FieldByName("KARTA").SetAsString(karta);
  karty.Post();
  karty.Close();
}

// Diners whose deletion, or whose first save, is under way: written into the data folder before the first
// change and removed after the last, so that one stopped part way is finished by whoever finds it (a
// deletion carried out, a new diner's save taken back). Each names the diner by ID, name, class and card as
// stored, so that a finish never takes a diner who got the ID since. Not a table of the year (no ".dbf"): a
// backup leaves it out. Written only while JIDLO.DBF and NEPRIT.DBF are held exclusively, so never by two
// programs at once.
constexpr const char* kDeletionJournal = "smazani.jnl";
constexpr const char* kDeletionHead = "mazani stravnika";     // an older record: the ID and the card only
constexpr const char* kJournalHead = "mazani stravnika 2";    // entries of kEntryLines lines each
constexpr const char* kDeletionKind = "smazat";
constexpr const char* kNewDinerKind = "vratit zalozeni";
constexpr size_t kEntryLines = 7;

bool IsCount(const std::string& text) {
  return !text.empty() && text.size() <= 9 && text.find_first_not_of("0123456789") == std::string::npos;
}

std::filesystem::path DeletionJournalOf(TDsDatabase& database) {
  TDsDbfTable zaci;
  zaci.SetDatabase(&database);
  zaci.SetTableName(TableFileName(CanteenTable::Zaci));
  return zaci.TablePath().parent_path() / kDeletionJournal;
}

[[noreturn]] void JournalUnreadable(const std::filesystem::path& journal) {
  throw Exception(Utf8ToCp1250("Záznam o přerušeném mazání strávníka ") + Utf8ToCp1250(journal.string()) +
                  Utf8ToCp1250(" nelze přečíst."));
}

// The diners the record names, in the order they were recorded; none when there is no record.
std::vector<PendingDiner> ReadDeletionJournal(const std::filesystem::path& journal) {
  if (!CurrentFileSystem().Exists(journal.string())) return {};
  const std::optional<std::vector<std::string>> lines = LoadTextLines(journal);
  if (!lines || lines->empty()) JournalUnreadable(journal);
  std::vector<PendingDiner> pending;
  if ((*lines)[0] == kDeletionHead) {
    if (lines->size() != 4 || !IsCount((*lines)[1]) || !IsCount((*lines)[3])) JournalUnreadable(journal);
    PendingDiner diner;
    diner.id = std::stoi((*lines)[1]);
    diner.historyCard = (*lines)[2];
    diner.kartyCount = std::stoi((*lines)[3]);
    pending.push_back(diner);
    return pending;
  }
  if ((*lines)[0] != kJournalHead || lines->size() < 1 + kEntryLines || (lines->size() - 1) % kEntryLines != 0)
    JournalUnreadable(journal);
  for (size_t at = 1; at < lines->size(); at += kEntryLines) {
    const std::string* entry = &(*lines)[at];
    PendingDiner diner;
    diner.named = true;
    if (entry[0] == kNewDinerKind) diner.kind = PendingDiner::Kind::NewDiner;
    else if (entry[0] != kDeletionKind) JournalUnreadable(journal);
    if (!IsCount(entry[1]) || !IsCount(entry[6])) JournalUnreadable(journal);
    diner.id = std::stoi(entry[1]);
    diner.jmeno = entry[2];
    diner.trida = entry[3];
    diner.karta = entry[4];
    diner.historyCard = entry[5];
    diner.kartyCount = std::stoi(entry[6]);
    pending.push_back(diner);
  }
  return pending;
}

// Replaces the record by one naming `pending`; removes it when none is left.
bool WriteDeletionJournal(const std::filesystem::path& journal, const std::vector<PendingDiner>& pending) {
  FileSystem& files = CurrentFileSystem();
  if (pending.empty()) return files.Remove(journal.string()) || !files.Exists(journal.string());
  std::vector<std::string> lines{kJournalHead};
  for (const PendingDiner& diner : pending) {
    const bool deletion = diner.kind == PendingDiner::Kind::Deletion;
    for (std::string line : {std::string(deletion ? kDeletionKind : kNewDinerKind), std::to_string(diner.id),
                             diner.jmeno, diner.trida, diner.karta, diner.historyCard,
                             std::to_string(diner.kartyCount)}) {
      std::replace(line.begin(), line.end(), '\r', ' ');
      std::replace(line.begin(), line.end(), '\n', ' ');
      lines.push_back(line);
    }
  }
  return RewriteTextLines(journal, lines);
}

// The diner `zaci` stands on, as a record names him.
PendingDiner PendingOf(const TDsDbfTable& zaci, PendingDiner::Kind kind) {
  PendingDiner diner;
  diner.kind = kind;
  diner.named = true;
  diner.id = zaci.FieldByName("ID").AsInteger();
  diner.jmeno = zaci.FieldByName("JMENO").AsString();
  diner.trida = zaci.FieldByName("TRIDA").AsString();
  diner.karta = zaci.FieldByName("KARTA").AsString();
  return diner;
}

// Whether `zaci` holds the diner the record names, and stands on him. An older record names the ID and the
// card the diner held: a diner under the ID with another card is not him.
bool LocateNamedDiner(TDsDbfTable& zaci, const PendingDiner& diner) {
  if (!LocateDiner(zaci, diner.id)) return false;
  const std::string karta = Trim(zaci.FieldByName("KARTA").AsString());
  if (!diner.named) return Trim(diner.historyCard).empty() || karta == Trim(diner.historyCard);
  return Trim(zaci.FieldByName("JMENO").AsString()) == Trim(diner.jmeno) &&
         Trim(zaci.FieldByName("TRIDA").AsString()) == Trim(diner.trida) && karta == Trim(diner.karta);
}

// Whether KARTY.DBF holds, after the records it had before the deletion, the deletion's history row.
bool CardHistoryWritten(TDsDbfTable& karty, const PendingDiner& intent) {
  karty.Open();
  bool written = false;
  TField& id = karty.FieldByName("ID");
  TField& karta = karty.FieldByName("KARTA");
  for (karty.First(); !karty.Eof() && !written; karty.Next())
    written = karty.RecNo() > intent.kartyCount && id.AsInteger() == intent.id &&
              Trim(karta.AsString()) == Trim(intent.historyCard);
  karty.Close();
  return written;
}

// The removal of one named diner, each step of which an interruption may stop and a second run repeats
// without harm: the card-history row once (a deletion of a card holder), the month and weekday rows, the
// diner row last, so that no row is ever left without its diner. `zaci`, `jidlo` and `neprit` are open
// exclusively. The named diner no longer there means the rest was done before his row went; rows under
// his ID then are of whoever holds the ID now, and stay.
void CarryOutDeletion(TDsDbfTable& zaci, TDsDbfTable& jidlo, TDsDbfTable& neprit, TDsDbfTable& karty,
                      const PendingDiner& intent) {
  // A save stopped between writing a row and counting it leaves the row whole after the count, where a pack
  // takes it in: taken in first, it goes with the rest.
  if (intent.kind == PendingDiner::Kind::NewDiner)
    for (TDsDbfTable* table : {&zaci, &jidlo, &neprit}) table->PackTable();
  if (LocateNamedDiner(zaci, intent)) {
    if (intent.kind == PendingDiner::Kind::Deletion && !Trim(intent.historyCard).empty() &&
        !CardHistoryWritten(karty, intent)) {
      LocateDiner(zaci, intent.id);
      AppendCardHistory(karty, zaci, intent.historyCard, Now());
    }
    DeleteRowsOf(jidlo, intent.id);
    DeleteRowsOf(neprit, intent.id);
    DeleteRowsOf(zaci, intent.id);
  } else {
    zaci.PackTable();  // a row marked deleted and not packed away yet
  }
}

// Finishes every diner the record names, then removes it. What was finished, in the record's order.
std::vector<PendingDiner> FinishJournal(TDsDbfTable& zaci, TDsDbfTable& jidlo, TDsDbfTable& neprit,
                                        TDsDbfTable& karty, const std::filesystem::path& journal) {
  std::vector<PendingDiner> pending = ReadDeletionJournal(journal);
  for (const PendingDiner& diner : pending) CarryOutDeletion(zaci, jidlo, neprit, karty, diner);
  // A record left behind names only diners who are gone: finishing it again changes nothing.
  if (!pending.empty()) WriteDeletionJournal(journal, {});
  return pending;
}

[[noreturn]] void DinerMissing(int id) {
  throw CardSaveRefused(Utf8ToCp1250("Strávník č. ") + std::to_string(id) +
                  Utf8ToCp1250(" už v tabulce strávníků není. Nic nebylo zapsáno."));
}

}  // namespace

DinerCard::DinerCard(TDsDatabase& database, TDsDbfTable& dbfZa, int pocetJidel, int skolniRokOd, int skolniRokDo)
    : database_(database),
      dbfZa_(dbfZa),
      pocetJidel_(std::clamp(pocetJidel, 1, kMealKindPages)),
      skolniRokOd_(skolniRokOd),
      skolniRokDo_(skolniRokDo) {
  Configure(Dbf2, "Dbf2", database, kDinerScratchTable, true);
  Configure(DbfJ, "DbfJ", database, TableFileName(CanteenTable::Jidlo), true);
  Configure(DbfNep, "DbfNep", database, TableFileName(CanteenTable::Neprit), true);
  Configure(DbfK, "DbfK", database, TableFileName(CanteenTable::Karty), false);
}

DinerCard::~DinerCard() = default;

void DinerCard::OpenRowTables() {
  if (!DbfJ.Active()) DbfJ.Open();
  if (!DbfNep.Active()) DbfNep.Open();
}

MealKindPages DinerCard::Load(int tag) {
  Tag = tag;
  MealKindPages pages{};
  Dbf2.Close();
  if (!dbfZa_.Active()) dbfZa_.Open();
  if (tag != 0) {
    if (!LocateDiner(dbfZa_, tag)) DinerMissing(tag);
    OpenRowTables();
    const KindRows weekdays = KindRowsOf(DbfNep, tag);
    const MonthRows months = MonthRowsOf(DbfJ, tag);
    for (int k = 1; k <= pocetJidel_; ++k) {
      MealKindPage& page = pages[k - 1];
      if (auto row = weekdays.find(k); row != weekdays.end()) {
        DbfNep.GotoBookmark(row->second);
        for (int d = 1; d <= kWeekdayBoxes; ++d)
          page.neprit[d - 1] = !Trim(DbfNep.FieldByName(WeekdayField(d)).AsString()).empty();
      }
      for (int m = 1; m <= 12; ++m) {
        auto row = months.find({m, k});
        if (row == months.end()) continue;
        DbfJ.GotoBookmark(row->second);
        page.sazba[m - 1] = DbfJ.FieldByName("SAZBA").AsMoney();
        page.zrusen[m - 1] = !Trim(DbfJ.FieldByName("ZRUSEN").AsString()).empty();
      }
    }
    DbfJ.Close();
  }
  Dbf2.FieldDefs() = dbfZa_.FieldDefs();
  Dbf2.CreateTable();
  Dbf2.Open();
  Dbf2.Append();
  if (tag != 0) CopyRecordByFieldName(dbfZa_, Dbf2);
  Dbf2.Post();
  puvodniKarta = Dbf2.FieldByName("KARTA").AsString();
  return pages;
}

std::string DinerCard::ScratchText(const char* field) const { return Trim(Dbf2.FieldByName(field).AsString()); }

RequiredField DinerCard::CheckRequired() const {
  if (ScratchText("TRIDA").empty()) return RequiredField::Trida;
  if (ScratchText("SKUPINA").empty()) return RequiredField::Skupina;
  return RequiredField::None;
}

void DinerCard::CheckPrices(const MealKindPages& pages) const {
  TField& sazba = DbfJ.FieldByName("SAZBA");
  const int width = DbfJ.NativeLength(sazba);
  const int decimals = DbfJ.NativeDecimals(sazba);
  for (int k = 1; k <= pocetJidel_; ++k)
    for (int m = 1; m <= 12; ++m) {
      const Money price = pages[k - 1].sazba[m - 1];
      // Written with the field's decimals, as the table stores it.
      std::string text = price.ToString('.');
      if (decimals == 0) text = text.substr(0, text.find('.'));
      if (static_cast<int>(text.size()) > width || (decimals == 0 && price.Hellers() % 100 != 0))
        throw CardSaveRefused(Utf8ToCp1250("Sazba měsíce ") + std::to_string(m) + Utf8ToCp1250(" (jídlo ") +
                        std::to_string(k) + Utf8ToCp1250(") je příliš velká: ") + price.ToString(',') +
                        Utf8ToCp1250(". Nic nebylo zapsáno."));
    }
}

int DinerCard::NextId(const std::vector<PendingDiner>& pending) {
  int highest = 0;
  TField& id = dbfZa_.FieldByName("ID");
  for (dbfZa_.First(); !dbfZa_.Eof(); dbfZa_.Next()) highest = std::max(highest, id.AsInteger());
  // A diner still to be removed keeps his ID until he is: a finish takes whoever is named by it.
  for (const PendingDiner& diner : pending) highest = std::max(highest, diner.id);
  return highest + 1;
}

LocalSave DinerCard::SaveLocal(const MealKindPages& pages) {
  zaznamTerminalu.clear();
  whatStayed_.clear();
  takenBack_ = false;
  LocalSave saved;
  saved.newDiner = Tag == 0;
  Dbf2.CheckBrowseMode();
  OpenRowTables();
  CheckPrices(pages);

  if (!saved.newDiner) {
    // Editing whatever row the table stands on would overwrite another diner.
    if (!LocateDiner(dbfZa_, Tag)) DinerMissing(Tag);
    if (const std::string refusal = PendingDinerRefusal(database_, Tag); !refusal.empty())
      throw CardSaveRefused(refusal);
    saved.id = Tag;
    dbfZa_.Edit();
    CopyRecordByFieldName(Dbf2, dbfZa_);
    dbfZa_.Post();
    WriteRows(saved.id, dbfZa_.FieldByName("TRIDA").AsString(), pages, false);
  } else {
    SaveNewDiner(pages, saved);
  }
  // The rows' look-ups moved nothing in the diner table: it still stands on the saved diner.

  const std::string karta = Trim(dbfZa_.FieldByName("KARTA").AsString());
  const std::string old = Trim(puvodniKarta);
  if (saved.newDiner) {
    saved.cardToSend = true;  // the terminals' write decides whether there is a card to send
  } else {
    if (!old.empty() && karta != old) {
      RecordGivenUpCard(puvodniKarta, Now());
      saved.cardGivenUp = true;
    }
    saved.cardToSend = !karta.empty() && karta != old;
  }
  return saved;
}

// A new diner is recorded as pending before his first row is written and cleared from the record after his
// last: a save stopped between is taken back, here or by the next start, and saving again gives one diner.
void DinerCard::SaveNewDiner(const MealKindPages& pages, LocalSave& saved) {
  const std::filesystem::path journal = DeletionJournalOf(database_);
  std::vector<PendingDiner> pending = ReadDeletionJournal(journal);
  saved.id = NextId(pending);
  Dbf2.Edit();
  Dbf2.FieldByName("ID").SetAsInteger(saved.id);
  Dbf2.Post();
  const PendingDiner diner = PendingOf(Dbf2, PendingDiner::Kind::NewDiner);
  pending.push_back(diner);
  if (!WriteDeletionJournal(journal, pending))
    throw CardSaveRefused(Utf8ToCp1250("Záznam o zakládání strávníka nelze zapsat do ") +
                          Utf8ToCp1250(journal.string()) + Utf8ToCp1250(". Nic nebylo zapsáno."));
  try {
    dbfZa_.Append();
    CopyRecordByFieldName(Dbf2, dbfZa_);
    dbfZa_.Post();
    WriteRows(saved.id, dbfZa_.FieldByName("TRIDA").AsString(), pages, true);
    pending.pop_back();
    if (!WriteDeletionJournal(journal, pending))
      throw Exception(Utf8ToCp1250("Záznam o zakládání strávníka ") + Utf8ToCp1250(journal.string()) +
                      Utf8ToCp1250(" nelze uzavřít."));
  } catch (...) {
    TakeBack(diner);
    throw;
  }
}

void DinerCard::TakeBack(const PendingDiner& diner) {
  const bool wasOpen = dbfZa_.Active();
  try {
    for (TDsDbfTable* table : {&dbfZa_, &DbfJ, &DbfNep})
      if (table->Active() && table->State() != dsBrowse) table->Cancel();
    dbfZa_.Close();
    dbfZa_.SetExclusive(true);
    dbfZa_.Open();
    OpenRowTables();
    FinishJournal(dbfZa_, DbfJ, DbfNep, DbfK, DeletionJournalOf(database_));
    takenBack_ = true;
    whatStayed_ = Utf8ToCp1250("Nový strávník nebyl zapsán; co se z něj zapsalo, je vráceno zpět.");
  } catch (...) {
    whatStayed_ = PendingDinerText(diner);
  }
  try {
    dbfZa_.Close();
    dbfZa_.SetExclusive(false);
    if (wasOpen) dbfZa_.Open();
  } catch (...) {
  }
}

void DinerCard::WriteRows(int id, const std::string& trida, const MealKindPages& pages, bool newDiner) {
  const MonthRows months = newDiner ? MonthRows{} : MonthRowsOf(DbfJ, id);
  const KindRows weekdays = newDiner ? KindRows{} : KindRowsOf(DbfNep, id);
  for (int k = 1; k <= pocetJidel_; ++k) {
    const MealKindPage& page = pages[k - 1];
    const std::string kind = std::to_string(k);
    for (int m : SchoolYearMonths()) {
      if (auto row = months.find({m, k}); row != months.end()) {
        DbfJ.GotoBookmark(row->second);
        DbfJ.Edit();
      } else {
        DbfJ.Append();
        DbfJ.FieldByName("ID").SetAsInteger(id);
        DbfJ.FieldByName("MESIC").SetAsInteger(m);
        DbfJ.FieldByName("ROK").SetAsString(std::to_string(m >= 9 ? skolniRokOd_ : skolniRokDo_));
        DbfJ.FieldByName("JIDLO").SetAsString(kind);
      }
      DbfJ.FieldByName("SAZBA").SetAsMoney(page.sazba[m - 1]);
      DbfJ.FieldByName("ZRUSEN").SetAsString(Flag(page.zrusen[m - 1], "Z"));
      DbfJ.Post();
    }
    if (auto row = weekdays.find(k); row != weekdays.end()) {
      DbfNep.GotoBookmark(row->second);
      DbfNep.Edit();
    } else {
      DbfNep.Append();
      DbfNep.FieldByName("ID").SetAsInteger(id);
      DbfNep.FieldByName("TRIDA").SetAsString(trida);
      DbfNep.FieldByName("JIDLO").SetAsString(kind);
    }
    for (int d = 1; d <= kWeekdayBoxes; ++d)
      DbfNep.FieldByName(WeekdayField(d)).SetAsString(Flag(page.neprit[d - 1], "T"));
    DbfNep.Post();
  }
}

void DinerCard::RecordGivenUpCard(const std::string& karta, TDateTime now) {
  AppendCardHistory(DbfK, dbfZa_, karta, now);
}

void DinerCard::Delete() {
  const std::filesystem::path journal = DeletionJournalOf(database_);
  whatStayed_.clear();
  const bool wasOpen = dbfZa_.Active();
  dbfZa_.Close();
  dbfZa_.SetExclusive(true);
  try {
    // Every table is taken before anything changes: one held elsewhere stops the deletion untouched.
    dbfZa_.Open();
    OpenRowTables();
    // Diners a stopped run left are finished first; this may have been one of them.
    const std::vector<PendingDiner> finished = FinishJournal(dbfZa_, DbfJ, DbfNep, DbfK, journal);
    const bool done =
        std::any_of(finished.begin(), finished.end(), [&](const PendingDiner& d) { return d.id == Tag; }) &&
        !LocateDiner(dbfZa_, Tag);
    if (!done) {
      if (!LocateDiner(dbfZa_, Tag)) DinerMissing(Tag);
      PendingDiner intent = PendingOf(dbfZa_, PendingDiner::Kind::Deletion);
      // The card the diner holds leaves with the diner; what the field shows unsaved does not count.
      intent.historyCard = Trim(puvodniKarta).empty() ? "" : puvodniKarta;
      DbfK.Open();
      intent.kartyCount = DbfK.RecordCount();
      DbfK.Close();
      if (!WriteDeletionJournal(journal, {intent}))
        throw Exception(Utf8ToCp1250("Záznam o mazání strávníka nelze zapsat do ") + Utf8ToCp1250(journal.string()) +
                        Utf8ToCp1250("; nic nebylo smazáno."));
      CarryOutDeletion(dbfZa_, DbfJ, DbfNep, DbfK, intent);
      WriteDeletionJournal(journal, {});
    }
  } catch (...) {
    // What stayed of a deletion that had begun: the record says whether the diner is pending.
    try {
      for (const PendingDiner& diner : ReadDeletionJournal(journal))
        if (diner.id == Tag) whatStayed_ = PendingDinerText(diner);
    } catch (...) {
    }
    // The main window's table stays shared whatever stopped the deletion, and the card usable.
    dbfZa_.Close();
    dbfZa_.SetExclusive(false);
    if (wasOpen) dbfZa_.Open();
    throw;
  }
  dbfZa_.Close();
  dbfZa_.SetExclusive(false);
}

void DinerCard::TakeClass(const TDataSet& ceny, MealKindPages& pages) {
  if (Dbf2.State() == dsBrowse) Dbf2.Edit();
  for (const char* field : {"TRIDA", "SKUPINA", "SAZBA", "DPH"})
    Dbf2.FieldByName(field).SetValue(ceny.FieldByName(field).Value());
  for (int c = 1; c <= kOtherPrices; ++c)
    Dbf2.FieldByName(OtherPriceField(c)).SetValue(ceny.FieldByName(OtherPriceField(c)).Value());
  const Prices prices = ReadClassPrices(ceny);
  for (int k = 1; k <= pocetJidel_; ++k) pages[k - 1].sazba.fill(prices.sazba[k - 1]);
}

bool DinerCard::PupilNumberTaken(int number) {
  const std::string trida = ScratchText("TRIDA");
  const int ownId = Dbf2.FieldByName("ID").AsInteger();
  const TBookmark at = dbfZa_.IsEmpty() ? 0 : dbfZa_.GetBookmark();
  bool taken = false;
  TField& id = dbfZa_.FieldByName("ID");
  TField& cislo = dbfZa_.FieldByName("CISLO_ZAKA");
  TField& tr = dbfZa_.FieldByName("TRIDA");
  for (dbfZa_.First(); !dbfZa_.Eof() && !taken; dbfZa_.Next())
    taken = cislo.AsInteger() == number && Trim(tr.AsString()) == trida && id.AsInteger() != ownId;
  if (at != 0) dbfZa_.GotoBookmark(at);
  return taken;
}

std::optional<int> DinerCard::FreePupilNumber() {
  const std::string trida = ScratchText("TRIDA");
  std::set<int> taken;
  TField& cislo = dbfZa_.FieldByName("CISLO_ZAKA");
  TField& tr = dbfZa_.FieldByName("TRIDA");
  for (dbfZa_.First(); !dbfZa_.Eof(); dbfZa_.Next())
    if (Trim(tr.AsString()) == trida) taken.insert(cislo.AsInteger());
  for (int i = 1; i <= kHighestPupilNumber; ++i)
    if (!taken.count(i)) return i;
  return std::nullopt;
}

void DinerCard::SetPupilNumber(int number) {
  if (Dbf2.State() == dsBrowse) Dbf2.Edit();
  Dbf2.FieldByName("CISLO_ZAKA").SetAsInteger(number);
}

void DinerCard::Close() {
  DbfJ.Close();
  DbfNep.Close();
  Dbf2.Close();
}

std::vector<PendingDiner> FinishInterruptedDeletion(TDsDatabase& database) {
  const std::filesystem::path journal = DeletionJournalOf(database);
  RemoveStaleRewriteFiles(journal.string());
  if (ReadDeletionJournal(journal).empty()) return {};
  TDsDbfTable zaci, jidlo, neprit, karty;
  Configure(zaci, "DbfZa", database, TableFileName(CanteenTable::Zaci), true);
  Configure(jidlo, "DbfJ", database, TableFileName(CanteenTable::Jidlo), true);
  Configure(neprit, "DbfNep", database, TableFileName(CanteenTable::Neprit), true);
  Configure(karty, "DbfK", database, TableFileName(CanteenTable::Karty), false);
  zaci.Open();
  jidlo.Open();
  neprit.Open();
  return FinishJournal(zaci, jidlo, neprit, karty, journal);
}

std::vector<PendingDiner> PendingDiners(TDsDatabase& database) {
  return ReadDeletionJournal(DeletionJournalOf(database));
}

std::string PendingDinerRefusal(TDsDatabase& database, int id) {
  return PendingDinerRefusal(database, [id](int pending) { return pending == id; });
}

std::string PendingDinerRefusal(TDsDatabase& database, const std::function<bool(int id)>& concerns) {
  for (const PendingDiner& diner : PendingDiners(database))
    if (concerns(diner.id))
      return PendingDinerText(diner) + "\n" + Utf8ToCp1250("Do té doby nelze u strávníka nic měnit.");
  return {};
}

namespace {

std::string DinerNamed(const PendingDiner& diner) {
  const std::string jmeno = Trim(diner.jmeno);
  return (jmeno.empty() ? std::string() : jmeno + " ") + Utf8ToCp1250("(č. ") + std::to_string(diner.id) + ")";
}

}  // namespace

std::string PendingDinerText(const PendingDiner& diner) {
  const std::string when = Utf8ToCp1250(" při příštím spuštění programu nebo při smazání kteréhokoli strávníka.");
  if (diner.kind == PendingDiner::Kind::NewDiner)
    return Utf8ToCp1250("Nový strávník ") + DinerNamed(diner) + Utf8ToCp1250(" není zapsán celý; odstraní se") + when;
  return Utf8ToCp1250("Strávník ") + DinerNamed(diner) + Utf8ToCp1250(" není smazán celý; mazání se dokončí") + when;
}

std::string FinishedDinerText(const PendingDiner& diner) {
  if (diner.kind == PendingDiner::Kind::NewDiner)
    return Utf8ToCp1250("Nový strávník ") + DinerNamed(diner) +
           Utf8ToCp1250(", jehož zápis byl přerušen, je odstraněn; je třeba jej založit znovu.");
  return Utf8ToCp1250("Přerušené mazání strávníka ") + DinerNamed(diner) + Utf8ToCp1250(" je dokončeno.");
}

bool BankCodeValid(const std::string& text) { return text.empty() || text.size() == 4; }

bool SpecificSymbolValid(const std::string& text) {
  // Blanks after the digits are not stored (the field reads without them); a blank before them would be,
  // and the savings bank's file refused for it.
  return TrimRight(text).find_first_not_of("0123456789") == std::string::npos;
}

std::optional<int> TypedPupilNumber(const std::string& text) {
  const std::string digits = Trim(text);
  if (digits.empty() || digits.size() > 6 || digits.find_first_not_of("0123456789") != std::string::npos)
    return std::nullopt;
  return std::stoi(digits);
}

void CopyRecordByFieldName(const TDataSet& from, TDataSet& to) {
  for (int i = 0; i < to.FieldCount(); ++i) {
    TField& target = to.Fields(i);
    if (target.Calculated() || target.ReadOnly()) continue;
    if (const TField* source = from.FindField(target.FieldName())) target.SetValue(source->Value());
  }
}

}  // namespace jidelna

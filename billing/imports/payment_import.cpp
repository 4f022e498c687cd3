/*
 * Records a payment import whole or not at all, and takes back one that was interrupted.
 * PaymentMonthRows indexes the meal-kind-1 rows of JIDLO.DBF once and collects the planned
 * payments in memory. RecordImport then saves DISKETA.DBF as disketa.jnl and writes the journal
 * uhrady.jnl, listing each planned change and the file to move, before it touches any table. Next
 * it writes the month rows and the protocol, marks the journal as moving and moves the file. Last
 * it removes the journal and the copy. RecoverLocked reads a leftover journal: in the writing
 * stage it reverts the rows and restores the protocol, and in the moving stage it deletes the
 * source file. ImportLock holds uhrady.lck around all of this.
 */
#include "billing/imports/payment_import.h"

#include <algorithm>
#include <cctype>
#include <system_error>

#include "platform/text_files.h"
#include "app/settings/tables.h"
#include "dbf/file_io.h"
#include "dbf/text.h"
#include "platform/codec.h"
#include "platform/folder_lock.h"
#include "platform/messages.h"

namespace jidelna {
namespace {

namespace fs = std::filesystem;

// Converts a UTF-8 literal to cp1250, the encoding every user-facing text here is built in.
std::string U(const char* utf8) { return Utf8ToCp1250(utf8); }

// Pads one digit with a zero, so 7 gives "07"; two or more digits are returned unchanged.
std::string TwoDigits(int n) {
  std::string s = std::to_string(n);
  return s.size() < 2 ? "0" + s : s;
}

// The error_code overload makes a folder that cannot be inspected count as missing instead of
// throwing.
bool FolderExists(const fs::path& folder) {
  std::error_code error;
  return fs::is_directory(folder, error);
}

}  // namespace

// Months 9 and later take the first year and the rest take the second, so with 2008/2009 September
// gives "0809" and January gives "0901". The keys follow the order of SchoolYearMonths().
std::vector<std::string> SchoolYearMonthKeys(int skolniRokOd, int skolniRokDo) {
  std::vector<std::string> keys;
  for (int month : SchoolYearMonths())
    keys.push_back(TwoDigits((month >= 9 ? skolniRokOd : skolniRokDo) % 100) + TwoDigits(month));
  return keys;
}

// Only the first missing folder is reported, in the order given.
std::string MissingImportFolder(const std::vector<std::pair<fs::path, const char*>>& folders) {
  for (const auto& [folder, use] : folders) {
    if (!FolderExists(folder))
      return U("Ve složce programu chybí složka ") + folder.filename().string() + U(" pro ") + U(use) +
             U(".\nZaložte ji a soubor zpracujte znovu.");
  }
  return "";
}

// Each reference table gets a connection of its own, pointed at `folder`. The exclusive open keeps
// the table held until the destructor closes it.
ReferenceTableFile::ReferenceTableFile(const fs::path& folder, const std::string& tableName,
                                       const char* componentName) {
  connection_.SetName("DsDatabase2");
  connection_.SetDatabaseName(folder.string());
  table_.SetName(componentName);
  table_.SetDatabase(&connection_);
  table_.SetTableName(tableName);
  table_.SetExclusive(true);
  table_.Open();
  table_.DisableControls();
}

ReferenceTableFile::~ReferenceTableFile() { table_.Close(); }

// Takes the crowns of the field's money value; a null field gives an empty FeedValue, not zero.
FeedValue WholeNumberOf(const TField& field) {
  if (field.IsNull()) return {};
  return static_cast<int64_t>(field.AsMoney().Crowns());
}

// A date whose value is 0 counts as no date, so the text then starts with " uhr.". A payment of
// 520.50 made on 3 April 2009 gives "03.04.09 uhr. 520,5".
std::string AlreadyPaidStatus(Money paid, std::optional<TDateTime> paidOn) {
  std::string date;
  if (paidOn && paidOn->value != 0) {
    const DateParts d = DecodeDate(*paidOn);
    date = TwoDigits(d.day) + "." + TwoDigits(d.month) + "." + TwoDigits(d.year % 100);
  }
  // The amount as the program writes a number into a text: "520", "520,5", "-60,25".
  std::string amount = paid.ToString(',');
  while (amount.back() == '0') amount.pop_back();
  if (amount.back() == ',') amount.pop_back();
  return date + " uhr. " + amount;
}

// Scans the whole table once and keeps a bookmark per (ID, MESIC, trimmed ROK) of the rows whose
// trimmed JIDLO is "1". Each later Find is then a map lookup.
PaymentMonthRows::PaymentMonthRows(TDsDatabase& database) {
  table_.SetName("DbfJ");
  table_.SetDatabase(&database);
  table_.SetTableName(TableFileName(CanteenTable::Jidlo));
  table_.SetExclusive(true);
  table_.Open();
  table_.DisableControls();
  TField &id = table_.FieldByName("ID"), &mesic = table_.FieldByName("MESIC"), &rok = table_.FieldByName("ROK"),
         &jidlo = table_.FieldByName("JIDLO");
  for (table_.First(); !table_.Eof(); table_.Next()) {
    if (Trim(jidlo.AsString(), " \t") != "1") continue;
    // The first such row counts, as a locate finds it.
    rows_.emplace(Key{id.AsMoney().Crowns(), mesic.AsMoney().Crowns(), Trim(rok.AsString(), " \t")}, table_.GetBookmark());
  }
}

PaymentMonthRows::~PaymentMonthRows() { table_.Close(); }

// current_ changes only on success; Paid, PaidOn and Record all act on the row found last.
bool PaymentMonthRows::Find(int64_t id, int64_t mesic, const std::string& rok) {
  auto it = rows_.find(Key{id, mesic, rok});
  if (it == rows_.end()) return false;
  table_.GotoBookmark(it->second);
  current_ = it->first;
  return true;
}

// Reads the record the table currently stands on, so a successful Find must come first.
RecordedPayment PaymentMonthRows::Stored() const {
  const TField& amount = table_.FieldByName("UHRAZENO");
  const TField& date = table_.FieldByName("DAT_UHRADY");
  return {amount.AsMoney(), date.IsNull() ? std::nullopt : std::optional<TDateTime>(date.AsDateTime()),
          amount.IsNull()};
}

// A blank amount clears UHRAZENO instead of writing 0.00, keeping blank and zero apart.
void PaymentMonthRows::Store(const RecordedPayment& payment) {
  table_.Edit();
  if (payment.amountBlank) table_.FieldByName("UHRAZENO").Clear();
  else table_.FieldByName("UHRAZENO").SetAsMoney(payment.amount);
  if (payment.date) table_.FieldByName("DAT_UHRADY").SetAsDateTime(*payment.date);
  else table_.FieldByName("DAT_UHRADY").Clear();
  table_.Post();
}

// A planned payment takes precedence over the table, so a second statement line for the same month
// sees what the first line planned.
Money PaymentMonthRows::Paid() const {
  auto it = plannedIndex_.find(current_);
  return it != plannedIndex_.end() ? planned_[it->second].after.amount : Stored().amount;
}

std::optional<TDateTime> PaymentMonthRows::PaidOn() const {
  auto it = plannedIndex_.find(current_);
  return it != plannedIndex_.end() ? planned_[it->second].after.date : Stored().date;
}

// Only the first Record for a row snapshots Stored() as `before`; later ones overwrite only
// `after`. Each row therefore appears once in planned_, in the order it was first touched, with
// what the table held before the import.
void PaymentMonthRows::Record(Money amount, TDateTime date) {
  auto [it, added] = plannedIndex_.emplace(current_, planned_.size());
  if (added) {
    const auto& [id, mesic, rok] = current_;
    planned_.push_back({id, mesic, rok, Stored(), {}});
  }
  planned_[it->second].after = {amount, date};
}

// Find cannot fail here, because every planned key came from a successful Find. Closing releases
// the exclusive hold, so recovery can open JIDLO.DBF again.
void PaymentMonthRows::Write() {
  for (const PaymentChange& change : planned_) {
    Find(change.id, change.mesic, change.rok);
    Store(change.after);
  }
  table_.Close();
}

// A row is put back only when it still holds the journal's `after`, so a row changed again since
// then is left alone.
void PaymentMonthRows::Revert(const std::vector<PaymentChange>& changes) {
  // Backwards, so that a row changed twice ends as it was first.
  for (auto change = changes.rbegin(); change != changes.rend(); ++change)
    if (Find(change->id, change->mesic, change->rok) && Stored() == change->after) Store(change->before);
  table_.Close();
}

// The exclusive open is what makes an import fail while another window holds DISKETA.DBF.
ProtocolFeed::ProtocolFeed(TDsDatabase& database) {
  feed_.SetName("Dbf1");
  feed_.SetDatabase(&database);
  feed_.SetTableName(TableFileName(CanteenTable::Disketa));
  feed_.SetExclusive(true);
  feed_.Open();
}

// Packing after emptying removes the deleted records for good before the new rows go in. Close
// then releases the table so its file can be copied or restored.
void ProtocolFeed::Replace(const std::vector<FeedRow>& rows) {
  feed_.EmptyTable();
  feed_.PackTable();
  AppendFeedRows(feed_, rows);
  feed_.Close();
}

namespace {

// The journal of an import being recorded and the copy of the protocol table from before it, beside the
// tables. Neither is a table of the year (no ".dbf"), so a backup leaves them out.
constexpr const char* kJournalName = "uhrady.jnl";
// Held locked by the import that runs; never removed, so that everyone locks the same file.
constexpr const char* kLockName = "uhrady.lck";
// The copy of DISKETA.DBF taken before any write; RecoverLocked copies it back when the import did
// not finish writing.
constexpr const char* kProtocolCopyName = "disketa.jnl";
constexpr const char* kJournalHead = "zpracovani uhrad";
// The import's stage: its writes may be under way, or everything is written and the file is being moved.
constexpr const char* kStageWriting = "stav=zapis";
constexpr const char* kStageMoving = "stav=presun";
constexpr const char* kFileKey = "soubor=";
constexpr const char* kPaymentKey = "uhrada=";

// 3 April 2009 gives "20090403"; no date gives "", which ParseDateKey reads back as no date.
std::string DateKey(const std::optional<TDateTime>& date) {
  if (!date) return "";
  const DateParts d = DecodeDate(*date);
  return std::to_string(d.year * 10000 + d.month * 100 + d.day);
}

// Empty text succeeds as "no date". Text that is not exactly eight digits, or that names a day
// that does not exist, fails.
bool ParseDateKey(const std::string& text, std::optional<TDateTime>& date) {
  date.reset();
  if (text.empty()) return true;
  if (text.size() != 8 || !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; }))
    return false;
  const int n = std::stoi(text);
  TDateTime value;
  if (!TryEncodeDate(n / 10000, n / 100 % 100, n % 100, value)) return false;
  date = value;
  return true;
}

// Empty fields are kept, so "a;;b" gives {"a", "", "b"}, and the result always has at least one
// part.
std::vector<std::string> Split(const std::string& text, char separator) {
  std::vector<std::string> parts;
  size_t start = 0;
  for (size_t at; (at = text.find(separator, start)) != std::string::npos; start = at + 1)
    parts.push_back(text.substr(start, at - start));
  parts.push_back(text.substr(start));
  return parts;
}

// A file name kept on one line of the journal: "%", CR and LF as "%" and two hex digits.
std::string EscapeLineBreaks(const std::string& text) {
  // For example, '%' (0x25) becomes "%25" and LF becomes "%0A".
  static const char* const kHex = "0123456789ABCDEF";
  std::string out;
  for (char c : text) {
    if (c == '%' || c == '\r' || c == '\n') {
      const auto byte = static_cast<unsigned char>(c);
      out += {'%', kHex[byte >> 4], kHex[byte & 15]};
    } else {
      out += c;
    }
  }
  return out;
}

// Only a '%' followed by two hex digits is decoded; any other '%' is kept as it is.
std::string UnescapeLineBreaks(const std::string& text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '%' && i + 2 < text.size() && std::isxdigit(static_cast<unsigned char>(text[i + 1])) &&
        std::isxdigit(static_cast<unsigned char>(text[i + 2]))) {
      out += static_cast<char>(std::stoi(text.substr(i + 1, 2), nullptr, 16));
      i += 2;
    } else {
      out += text[i];
    }
  }
  return out;
}

struct Journal {
  bool moving = false;
  std::string file;  // the file to leave its folder (UTF-8, as on disk); "" when it stays
  std::vector<PaymentChange> changes;
};

// A payment line reads, for example, "uhrada=123;4;2009;;;52050;20090403". The amounts are in
// hellers, and an empty before-amount means the field was blank.
std::vector<std::string> JournalLines(const Journal& journal) {
  std::vector<std::string> lines = {kJournalHead, journal.moving ? kStageMoving : kStageWriting};
  for (const PaymentChange& c : journal.changes)
    lines.push_back(kPaymentKey + std::to_string(c.id) + ";" + std::to_string(c.mesic) + ";" + c.rok + ";" +
                    (c.before.amountBlank ? "" : std::to_string(c.before.amount.Hellers())) + ";" +
                    DateKey(c.before.date) + ";" +
                    std::to_string(c.after.amount.Hellers()) + ";" + DateKey(c.after.date));
  if (!journal.file.empty()) lines.push_back(kFileKey + EscapeLineBreaks(journal.file));
  return lines;
}

// Any line other than a payment or file line makes the whole journal unreadable. When several file
// lines appear, the last one wins. `after` is never blank.
bool ParseJournal(const std::vector<std::string>& lines, Journal& journal) {
  if (lines.size() < 2 || lines[0] != kJournalHead) return false;
  if (lines[1] != kStageWriting && lines[1] != kStageMoving) return false;
  journal.moving = lines[1] == kStageMoving;
  const std::string paymentKey = kPaymentKey, fileKey = kFileKey;
  for (size_t i = 2; i < lines.size(); ++i) {
    const std::string& line = lines[i];
    if (line.rfind(fileKey, 0) == 0) {
      journal.file = UnescapeLineBreaks(line.substr(fileKey.size()));
      continue;
    }
    if (line.rfind(paymentKey, 0) != 0) return false;
    const std::vector<std::string> f = Split(line.substr(paymentKey.size()), ';');
    PaymentChange c;
    // stoll throws on text that is not a number; the catch turns that into an unreadable journal.
    try {
      if (f.size() != 7) return false;
      c.id = std::stoll(f[0]);
      c.mesic = std::stoll(f[1]);
      c.rok = f[2];
      c.before.amountBlank = f[3].empty();
      if (!c.before.amountBlank) c.before.amount = Money::FromHellers(std::stoll(f[3]));
      c.after.amount = Money::FromHellers(std::stoll(f[5]));
    } catch (const std::exception&) {
      return false;
    }
    if (!ParseDateKey(f[4], c.before.date) || !ParseDateKey(f[6], c.after.date)) return false;
    journal.changes.push_back(std::move(c));
  }
  return true;
}

bool WriteJournal(const fs::path& path, const Journal& journal) {
  return RewriteTextLines(path, JournalLines(journal));
}

// Unlike the direct Remove calls, this does nothing when the file is absent.
void RemoveFile(const fs::path& path) {
  if (CurrentFileSystem().Exists(path.string())) CurrentFileSystem().Remove(path.string());
}

// The data folder is taken as the folder of DISKETA.DBF's path; no table is opened for it.
fs::path DataFolderOf(TDsDatabase& database) {
  TDsDbfTable disketa;
  disketa.SetDatabase(&database);
  disketa.SetTableName(TableFileName(CanteenTable::Disketa));
  return disketa.TablePath().parent_path();
}

// The take-back itself; the caller holds the import lock.
void RecoverLocked(TDsDatabase& database);

}  // namespace

// The order matters: protocol copy, journal, table writes, move, journal removal. Recovery relies
// on the journal existing before any table write.
std::string RecordImport(TDsDatabase& database, ProtocolFeed& feed, PaymentMonthRows& months,
                         const std::vector<FeedRow>& protocol, const fs::path& file, const fs::path& copy,
                         const std::string& name, const char* processedFolder, const char* sourceFolder) {
  const fs::path table = feed.Path();
  const fs::path journalPath = table.parent_path() / kJournalName;
  const fs::path protocolCopy = table.parent_path() / kProtocolCopyName;
  std::error_code same;
  // With the error_code overload, a failed comparison gives false, so the file is then treated as
  // needing a move.
  const bool move = !fs::equivalent(file.parent_path(), copy.parent_path(), same);

  // Until the file has left its folder, the journal says how to take everything back.
  const std::string nothingWritten = U("; nic nebylo zapsáno.");
  // The copy is taken before the journal exists. An import killed in between leaves only the copy,
  // and RecoverLocked just deletes it.
  if (CopyFileReplacing(table.string(), protocolCopy.string(), false) != CopyStatus::Ok)
    throw Exception(U("Protokol ") + Utf8ToCp1250(table.string()) + U(" nelze zazálohovat") + nothingWritten);
  Journal journal{false, move ? file.string() : "", months.Planned()};
  if (!WriteJournal(journalPath, journal)) {
    RemoveFile(protocolCopy);
    throw Exception(U("Záznam o zpracování úhrad nelze zapsat do ") + Utf8ToCp1250(journalPath.string()) +
                    nothingWritten);
  }
  // Any failure in either write lands here, while the journal still says "writing".
  try {
    months.Write();
    feed.Replace(protocol);
  } catch (const std::exception& error) {
    // Both tables are closed first so that RecoverLocked can open them exclusively again.
    months.Close();
    feed.Close();
    std::string kept = U("Platby byly vzaty zpět, nic nebylo zapsáno; soubor zůstal na svém místě.");
    // When the take-back itself fails, the journal stays and the next import or
    // RecoverInterruptedImport retries it.
    try {
      RecoverLocked(database);
    } catch (...) {
      // The journal stays; the next import takes the payments back.
      kept = U("Zapsané platby vezme zpět příští zpracování úhrad; soubor zůstal na svém místě.");
    }
    throw Exception(ErrorText(error, kept));
  }

  std::string moveError;
  const std::string folderName = U(processedFolder);
  if (move) {
    journal.moving = true;  // from here on the import stands: an interruption only leaves the move to finish
    // The file is copied first, then the journal is switched to moving, and only then is the
    // source removed. An interruption after the switch is finished by deleting the source.
    if (CopyFileReplacing(file.string(), copy.string(), true) != CopyStatus::Ok ||
        !WriteJournal(journalPath, journal))
      moveError = U("Soubor ") + name + U(" se nepodařilo přesunout do složky ") + folderName +
                  U("; zůstal ve složce ") + U(sourceFolder) + ".";
    else if (!CurrentFileSystem().Remove(file.string()))
      moveError = U("Soubor ") + name + U(" je zkopírován do složky ") + folderName + U(", ale ze složky ") +
                  U(sourceFolder) + U(" ho nelze smazat.");
  }
  // Removing the journal is what marks the import as finished; the protocol copy is removed only
  // after it.
  CurrentFileSystem().Remove(journalPath.string());
  RemoveFile(protocolCopy);
  return moveError;
}

namespace {

// Opens the lock file and takes its lock without waiting: nullptr with `busy` when another import holds it.
std::unique_ptr<File> TakeLock(const fs::path& folder, bool& busy) { return TakeFolderLock(folder, kLockName, busy); }

}  // namespace

// Recovery runs while the lock is held. When it throws, the already-built file_ member is
// destroyed, which releases the lock.
ImportLock::ImportLock(TDsDatabase& database) {
  const fs::path folder = DataFolderOf(database);
  bool busy = false;
  file_ = TakeLock(folder, busy);
  if (!file_) {
    if (busy)
      throw Exception(U("Úhrady v této složce dat právě zpracovává jiný program nebo jiný počítač.\n") +
                      U("Počkejte, až skončí, a soubor zpracujte znovu; nic nebylo zapsáno."));
    throw Exception(U("Zámek zpracování úhrad ") + Utf8ToCp1250((folder / kLockName).string()) +
                    U(" nelze vytvořit ani otevřít; nic nebylo zapsáno."));
  }
  RecoverLocked(database);
}

ImportLock::~ImportLock() = default;

// The existence check avoids taking the lock when there is nothing to recover. A lock that is busy
// means the journal belongs to a running import, so it is left alone.
void RecoverInterruptedImport(TDsDatabase& database) {
  const fs::path folder = DataFolderOf(database);
  // Without a journal there is nothing to take back, and nothing to lock for.
  if (!CurrentFileSystem().Exists((folder / kJournalName).string()) &&
      !CurrentFileSystem().Exists((folder / kProtocolCopyName).string()))
    return;
  bool busy = false;
  const std::unique_ptr<File> lock = TakeLock(folder, busy);
  if (busy) return;  // the journal belongs to an import that is running
  if (!lock)
    throw Exception(U("Zámek zpracování úhrad ") + Utf8ToCp1250((folder / kLockName).string()) +
                    U(" nelze vytvořit ani otevřít; přerušené zpracování úhrad nebylo vráceno."));
  RecoverLocked(database);
}

namespace {

// The caller must hold uhrady.lck.
void RecoverLocked(TDsDatabase& database) {
  TDsDbfTable disketa;
  disketa.SetDatabase(&database);
  disketa.SetTableName(TableFileName(CanteenTable::Disketa));
  const fs::path table = disketa.TablePath();
  const fs::path journalPath = table.parent_path() / kJournalName;
  const fs::path protocolCopy = table.parent_path() / kProtocolCopyName;
  if (!CurrentFileSystem().Exists(journalPath.string())) {
    RemoveFile(protocolCopy);  // an import killed before it wrote its journal
    return;
  }
  Journal journal;
  const std::optional<std::vector<std::string>> lines = LoadTextLines(journalPath);
  if (!lines || !ParseJournal(*lines, journal))
    throw Exception(U("Záznam o přerušeném zpracování úhrad ") + Utf8ToCp1250(journalPath.string()) +
                    U(" nelze přečíst."));
  // In the moving stage the payments stand and the copy already exists, so only the source is
  // deleted.
  if (journal.moving) {
    if (!journal.file.empty()) RemoveFile(journal.file);
  } else {
    // The ProtocolFeed holds DISKETA.DBF exclusively while the copy is written over it.
    PaymentMonthRows(database).Revert(journal.changes);
    if (CurrentFileSystem().Exists(protocolCopy.string())) {
      ProtocolFeed held(database);  // nobody else reads the protocol while it is put back
      if (CopyFileReplacing(protocolCopy.string(), table.string(), false) != CopyStatus::Ok)
        throw Exception(U("Protokol ") + Utf8ToCp1250(table.string()) + U(" nelze obnovit ze souboru ") +
                        Utf8ToCp1250(protocolCopy.string()) + ".");
    }
  }
  // The copy is removed before the journal. A run killed between the two leaves a journal without
  // a copy: the next revert then changes only rows still holding `after`, and the protocol restore
  // is skipped.
  RemoveFile(protocolCopy);
  CurrentFileSystem().Remove(journalPath.string());
}

}  // namespace

}  // namespace jidelna

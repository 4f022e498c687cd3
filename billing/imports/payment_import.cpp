#include "billing/imports/payment_import.h"

#include <system_error>

#include "platform/text_files.h"
#include "app/settings/tables.h"
#include "dbf/file_io.h"
#include "dbf/text.h"
#include "platform/codec.h"

namespace jidelna {
namespace {

namespace fs = std::filesystem;

std::string U(const char* utf8) { return Utf8ToCp1250(utf8); }

std::string TwoDigits(int n) {
  std::string s = std::to_string(n);
  return s.size() < 2 ? "0" + s : s;
}

bool FolderExists(const fs::path& folder) {
  std::error_code error;
  return fs::is_directory(folder, error);
}

}  // namespace

std::vector<std::string> SchoolYearMonthKeys(int skolniRokOd, int skolniRokDo) {
  std::vector<std::string> keys;
  for (int month : SchoolYearMonths())
    keys.push_back(TwoDigits((month >= 9 ? skolniRokOd : skolniRokDo) % 100) + TwoDigits(month));
  return keys;
}

std::string MissingImportFolder(const std::vector<std::pair<fs::path, const char*>>& folders) {
  for (const auto& [folder, use] : folders) {
    if (!FolderExists(folder))
      return U("Ve složce programu chybí složka ") + folder.filename().string() + U(" pro ") + U(use) +
             U(".\nZaložte ji a soubor zpracujte znovu.");
  }
  return "";
}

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

FeedValue WholeNumberOf(const TField& field) {
  if (field.IsNull()) return {};
  return static_cast<int64_t>(field.AsMoney().Crowns());
}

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

bool PaymentMonthRows::Find(int64_t id, int64_t mesic, const std::string& rok) {
  auto it = rows_.find(Key{id, mesic, rok});
  if (it == rows_.end()) return false;
  table_.GotoBookmark(it->second);
  return true;
}

Money PaymentMonthRows::Paid() const { return table_.FieldByName("UHRAZENO").AsMoney(); }

std::optional<TDateTime> PaymentMonthRows::PaidOn() const {
  const TField& f = table_.FieldByName("DAT_UHRADY");
  if (f.IsNull()) return std::nullopt;
  return f.AsDateTime();
}

void PaymentMonthRows::Record(Money amount, TDateTime date) {
  table_.Edit();
  table_.FieldByName("UHRAZENO").SetAsMoney(amount);
  table_.FieldByName("DAT_UHRADY").SetAsDateTime(date);
  table_.Post();
}

ProtocolFeed::ProtocolFeed(TDsDatabase& database) {
  feed_.SetName("Dbf1");
  feed_.SetDatabase(&database);
  feed_.SetTableName(TableFileName(CanteenTable::Disketa));
  feed_.SetExclusive(true);
  feed_.Open();
}

void ProtocolFeed::Replace(const std::vector<FeedRow>& rows) {
  feed_.EmptyTable();
  feed_.PackTable();
  AppendFeedRows(feed_, rows);
  feed_.Close();
}

std::string MoveProcessedFile(const fs::path& file, const fs::path& copy, const std::string& name,
                              const char* processedFolder, const char* sourceFolder) {
  const std::string folderName = U(processedFolder);
  std::error_code same;
  if (fs::equivalent(file.parent_path(), copy.parent_path(), same)) return "";
  if (CopyFileReplacing(file.string(), copy.string(), true) != CopyStatus::Ok)
    return U("Soubor ") + name + U(" se nepodařilo přesunout do složky ") + folderName + U("; zůstal ve složce ") +
           U(sourceFolder) + ".";
  std::error_code error;
  if (!fs::remove(file, error))
    return U("Soubor ") + name + U(" je zkopírován do složky ") + folderName + U(", ale ze složky ") +
           U(sourceFolder) + U(" ho nelze smazat.");
  return "";
}

}  // namespace jidelna

#include "app/school_year/school_year_creation.h"

#include <algorithm>
#include <array>
#include <filesystem>
#include <memory>
#include <optional>
#include <string_view>
#include <unordered_map>

#include "app/school_year/school_year.h"
#include "app/main_window/startup.h"
#include "app/settings/table_setup.h"
#include "app/settings/tables.h"
#include "dbf/dataset/dataset_dbf.h"
#include "dbf/file_io.h"
#include "dbf/paths.h"
#include "platform/codec.h"
#include "platform/progress.h"

namespace jidelna {

namespace {

namespace fs = std::filesystem;

// Raised inside the creation with the Czech reason (cp1250) why it cannot go on.
class CreationStopped : public Exception {
 public:
  using Exception::Exception;
};

std::string U(const char* utf8) { return Utf8ToCp1250(utf8); }

// A directory named the Windows way ("data20132014\\") as a path on this system, without the last separator.
fs::path FolderPath(std::string directory) {
  while (!directory.empty() && (directory.back() == '\\' || directory.back() == '/')) directory.pop_back();
  return FromWindowsPath(directory);
}

// The directory as the user knows it: the program's folder and the directory's name.
std::string ShownDirectory(const std::string& directory) {
  std::error_code error;
  fs::path path = fs::absolute(FolderPath(directory), error);
  return Utf8ToCp1250((path / "").string());
}

void CopyFileKeepingDate(const fs::path& from, const fs::path& to, const std::string& name) {
  switch (CopyFileReplacing(from.string(), to.string(), true, FileLock::Shared)) {
    case CopyStatus::Ok: return;
    case CopyStatus::SourceBusy: throw CreationStopped(U("Soubor ") + name + U(" vzorového roku má otevřen jiný program."));
    case CopyStatus::SourceUnavailable: throw CreationStopped(U("Soubor ") + name + U(" vzorového roku nelze otevřít."));
    case CopyStatus::ReadFailed: throw CreationStopped(U("Soubor ") + name + U(" vzorového roku nelze přečíst."));
    case CopyStatus::WriteFailed:
      throw CreationStopped(U("Soubor ") + name + U(" nelze do nového roku zapsat (není plný disk?)."));
  }
}

// A creation holds a lock file beside its work folder ("data20132014.tmp.lock") for as long as it builds the
// year; a work folder whose lock file nobody holds is what a killed creation left.
fs::path WorkLockPath(const fs::path& work) { return fs::path(work.string() + ".lock"); }

// "data<digits>.tmp", the work folders of creations.
bool IsWorkFolderName(const std::string& name) {
  constexpr std::string_view kPrefix = "data", kSuffix = ".tmp";
  if (name.size() <= kPrefix.size() + kSuffix.size() || name.compare(0, kPrefix.size(), kPrefix) != 0 ||
      name.compare(name.size() - kSuffix.size(), kSuffix.size(), kSuffix) != 0)
    return false;
  return std::all_of(name.begin() + kPrefix.size(), name.end() - kSuffix.size(),
                     [](unsigned char c) { return c >= '0' && c <= '9'; });
}

// Removes the work folders (and their lock files) of creations that are not running any more, whatever year
// they were building. A creation running in another program holds its lock file and is left alone.
void RemoveStaleWorkFolders(const fs::path& folder) {
  std::vector<fs::path> works;
  std::error_code error;
  for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
    std::string name = it->path().filename().string();
    if (name.size() > 5 && name.compare(name.size() - 5, 5, ".lock") == 0) name.resize(name.size() - 5);
    std::error_code kindError;
    if (IsWorkFolderName(name) && !it->is_symlink(kindError)) works.push_back(folder / name);
  }
  std::sort(works.begin(), works.end());
  works.erase(std::unique(works.begin(), works.end()), works.end());
  FileSystem& files = CurrentFileSystem();
  for (const fs::path& work : works) {
    const std::string lockPath = WorkLockPath(work).string();
    FileOpenStatus status = FileOpenStatus::Failed;
    // Held while removing, so a creation of that year starting now waits for a clean folder.
    std::unique_ptr<File> probe = files.Open(lockPath, FileAccess::Read, FileLock::Shared, status);
    if (status == FileOpenStatus::Busy) continue;
    std::error_code ignored;
    if (fs::is_directory(fs::symlink_status(work, ignored))) fs::remove_all(work, ignored);
    if (probe) files.Remove(lockPath);
  }
}

// The lock of one creation: taken before its work folder is touched, given back (and its file removed)
// however the creation ends.
class CreationLock {
 public:
  explicit CreationLock(const fs::path& work) : path_(WorkLockPath(work).string()) {
    FileOpenStatus status = FileOpenStatus::Failed;
    file_ = CurrentFileSystem().Open(path_, FileAccess::Create, FileLock::Exclusive, status);
  }
  ~CreationLock() {
    if (file_) CurrentFileSystem().Remove(path_);
  }
  CreationLock(const CreationLock&) = delete;
  CreationLock& operator=(const CreationLock&) = delete;
  // False when another program is founding the same year right now (or the folder takes no file).
  bool Held() const { return file_ != nullptr; }

 private:
  std::string path_;
  std::unique_ptr<File> file_;
};

// The model year's files, in name order; subfolders are not copied.
std::vector<fs::path> ModelFiles(const fs::path& model) {
  std::vector<fs::path> files;
  std::error_code error;
  for (fs::directory_iterator it(model, error), end; !error && it != end; it.increment(error)) {
    std::error_code kindError;
    if (it->is_regular_file(kindError)) files.push_back(it->path());
  }
  if (error) throw CreationStopped(U("Adresář vzorového roku nelze přečíst."));
  std::sort(files.begin(), files.end());
  return files;
}

// A year without one of its tables would fail in every window that opens the table.
void CheckModelTables(const std::string& modelDirectory, const std::string& modelYear) {
  for (CanteenTable table : DataDirectoryTables()) {
    std::error_code error;
    if (!fs::is_regular_file(LocalPath(modelDirectory + TableFileName(table)), error))
      throw CreationStopped(U("Ve vzorovém roce ") + modelYear + U(" chybí tabulka ") + TableFileName(table) + ".");
  }
}

void OpenExclusive(TDsDbfTable& table, const char* name, TDsDatabase& database, CanteenTable file) {
  ConfigureExclusive(table, name, database, file);
  table.Open();
}

void EmptyAndPack(TDsDatabase& database, const char* name, CanteenTable file) {
  TDsDbfTable table;
  OpenExclusive(table, name, database, file);
  table.EmptyTable();
  table.PackTable();
  table.Close();
}

using ClassPrices = std::array<Money, kMaxMealKinds>;

// One pass over the price list: class -> portion prices of kinds 1-5. The first row of a class counts, as
// a search from the top would find it.
std::unordered_map<std::string, ClassPrices> ReadClassPrices(TDsDbfTable& ceny) {
  std::unordered_map<std::string, ClassPrices> prices;
  std::array<TField*, kMaxMealKinds> sazba{};
  for (int kind = 1; kind <= kMaxMealKinds; ++kind)
    sazba[kind - 1] = &ceny.FieldByName(kind == 1 ? std::string("SAZBA") : "SAZBA" + std::to_string(kind));
  TField& trida = ceny.FieldByName("TRIDA");
  for (ceny.First(); !ceny.Eof(); ceny.Next()) {
    ClassPrices row;
    for (int i = 0; i < kMaxMealKinds; ++i) row[i] = sazba[i]->AsMoney();
    prices.emplace(trida.AsString(), row);
  }
  return prices;
}

// Option 1: every diner gets 12 month rows per meal kind and one permanent-cancellation row per kind.
void RebuildDinerRows(TDsDatabase& database, int firstYear, int mealKinds, Progress& steps, Progress& items,
                      std::vector<DinerWithoutPrices>& withoutPrices) {
  EmptyAndPack(database, "DbfJ", CanteenTable::Jidlo);
  steps.Step(50);
  EmptyAndPack(database, "DbfNep", CanteenTable::Neprit);

  TDsDbfTable zaci, jidlo, neprit, ceny;
  OpenExclusive(zaci, "Dbf2", database, CanteenTable::Zaci);
  OpenExclusive(jidlo, "DbfJ", database, CanteenTable::Jidlo);
  OpenExclusive(neprit, "DbfNep", database, CanteenTable::Neprit);
  OpenExclusive(ceny, "DbfTr", database, CanteenTable::Ceny);
  steps.Step(70);

  const std::unordered_map<std::string, ClassPrices> prices = ReadClassPrices(ceny);
  const int kinds = std::clamp(mealKinds, 1, kMaxMealKinds);
  std::array<std::string, 12> years;
  for (int month = 1; month <= 12; ++month) years[month - 1] = std::to_string(YearOfMonth(month, firstYear));

  TField& id = zaci.FieldByName("ID");
  TField& trida = zaci.FieldByName("TRIDA");
  TField& jmeno = zaci.FieldByName("JMENO");
  TField& jId = jidlo.FieldByName("ID");
  TField& jMesic = jidlo.FieldByName("MESIC");
  TField& jRok = jidlo.FieldByName("ROK");
  TField& jJidlo = jidlo.FieldByName("JIDLO");
  TField& jSazba = jidlo.FieldByName("SAZBA");
  TField& nId = neprit.FieldByName("ID");
  TField& nTrida = neprit.FieldByName("TRIDA");
  TField& nJidlo = neprit.FieldByName("JIDLO");

  items.Begin(zaci.RecordCount());
  const ClassPrices noPrices{};
  TDbfRecordWriter jidloRows(jidlo), nepritRows(neprit);
  for (zaci.First(); !zaci.Eof(); zaci.Next()) {
    items.Step(zaci.RecNo());
    const int dinerId = id.AsInteger();
    const std::string dinerClass = trida.AsString();
    auto found = prices.find(dinerClass);
    if (found == prices.end()) withoutPrices.push_back({dinerId, jmeno.AsString(), dinerClass});
    const ClassPrices& price = found != prices.end() ? found->second : noPrices;
    for (int kind = 1; kind <= kinds; ++kind) {
      const std::string kindText = std::to_string(kind);
      for (int month : SchoolYearMonths()) {
        jidloRows.Append();
        jidloRows.Set(jId, Variant(int64_t{dinerId}));
        jidloRows.Set(jMesic, Variant(int64_t{month}));
        jidloRows.Set(jRok, Variant(years[month - 1]));
        jidloRows.Set(jJidlo, Variant(kindText));
        jidloRows.SetMoney(jSazba, price[kind - 1]);
      }
      nepritRows.Append();
      nepritRows.Set(nId, Variant(int64_t{dinerId}));
      nepritRows.Set(nTrida, Variant(dinerClass));
      nepritRows.Set(nJidlo, Variant(kindText));
    }
  }
  jidloRows.Finish();
  nepritRows.Finish();
}

// Option 2: every month row moves to the new year; its days, order codes, payment and amount due are cleared.
void ClearMonthRows(TDsDatabase& database, int firstYear, Progress& steps, Progress& items) {
  steps.Step(50);
  TDsDbfTable jidlo;
  OpenExclusive(jidlo, "DbfJ", database, CanteenTable::Jidlo);
  steps.Step(70);

  TField& mesic = jidlo.FieldByName("MESIC");
  TField& rok = jidlo.FieldByName("ROK");
  TField& datUhrady = jidlo.FieldByName("DAT_UHRADY");
  TField& uhrazeno = jidlo.FieldByName("UHRAZENO");
  TField& castka = jidlo.FieldByName("CASTKA");
  std::vector<TField*> days;
  for (int day = 1; day <= 31; ++day) {
    days.push_back(&jidlo.FieldByName(DayStateField(day)));
    days.push_back(&jidlo.FieldByName(DayOrderField(day)));
  }
  const std::string first = std::to_string(firstYear);
  const std::string second = std::to_string(firstYear + 1);

  items.Begin(jidlo.RecordCount());
  TDbfRecordWriter rows(jidlo);
  const Variant blank(std::string(" ")), none;
  for (jidlo.First(); !jidlo.Eof(); jidlo.Next()) {
    items.Step(jidlo.RecNo());
    rows.Rewrite();
    rows.Set(rok, Variant(mesic.AsInteger() > 8 ? first : second));
    for (TField* day : days) rows.Set(*day, blank);
    rows.Set(datUhrady, none);
    rows.SetMoney(uhrazeno, Money());
    rows.SetMoney(castka, Money());
  }
  rows.Finish();
}

void ClearYear(TDsDatabase& database, Progress& steps) {
  steps.Step(40);
  EmptyAndPack(database, "DbfJ", CanteenTable::Jidlo);
  steps.Step(50);
  EmptyAndPack(database, "DbfNep", CanteenTable::Neprit);
  steps.Step(60);
  EmptyAndPack(database, "Dbf2", CanteenTable::Zaci);
  steps.Step(70);
}

}  // namespace

std::string NewYearWorkDirectory(const std::string& newYear) {
  std::string directory = SchoolYearDirectory(newYear);
  if (directory.empty()) return directory;
  directory.pop_back();
  return directory + ".tmp\\";
}

NewYearOutcome CreateSchoolYear(const NewYearRequest& request, Progress& steps, Progress& items) {
  NewYearOutcome outcome;
  outcome.directory = SchoolYearDirectory(request.newYear);
  const std::string modelDirectory = SchoolYearDirectory(request.modelYear);
  const std::optional<int> firstYear = ParseSchoolYear(request.newYear);
  if (!firstYear || modelDirectory.empty()) {
    outcome.message = U("Školní rok ") + request.newYear + U(" nelze založit podle roku ") + request.modelYear + ".";
    return outcome;
  }

  steps.Begin(100);
  steps.Step(10);
  const fs::path target = FolderPath(outcome.directory);
  const fs::path work = FolderPath(NewYearWorkDirectory(request.newYear));
  const CreationLock lock(work);
  // Work folders that killed creations left are no years; this year's is built anew.
  RemoveStaleWorkFolders(work.has_parent_path() ? work.parent_path() : fs::path("."));
  std::error_code error;
  const bool exists = fs::exists(LocalPath(outcome.directory), error) || error;
  if (lock.Held()) fs::remove_all(work, error);
  if (!lock.Held() || exists || !fs::create_directory(work, error)) {
    steps.End();
    outcome.result = NewYearResult::DirectoryNotCreated;
    outcome.message = U("POZOR! Adresář ") + ShownDirectory(outcome.directory) + U(" nezaložen.");
    return outcome;
  }

  try {
    CheckModelTables(modelDirectory, request.modelYear);
    steps.Step(20);
    const std::vector<fs::path> files = ModelFiles(LocalPath(modelDirectory));
    items.Begin(static_cast<int>(files.size()));
    for (size_t i = 0; i < files.size(); ++i) {
      items.Step(static_cast<int>(i + 1));
      const std::string name = files[i].filename().string();
      CopyFileKeepingDate(files[i], work / name, Utf8ToCp1250(name));
    }
    steps.Step(30);
    items.End();

    {
      TDsDatabase database;
      database.SetName("DsDatabase2");
      database.SetDatabaseName(NewYearWorkDirectory(request.newYear));
      switch (request.kind) {
        case NewYearKind::CleanYear:
          ClearYear(database, steps);
          break;
        case NewYearKind::DinersFromModel:
          RebuildDinerRows(database, *firstYear, request.mealKinds, steps, items, outcome.dinersWithoutPrices);
          break;
        case NewYearKind::FullCopy:
          ClearMonthRows(database, *firstYear, steps, items);
          break;
      }
    }
    items.End();

    // The year appears under its name only now, whole.
    if (fs::exists(LocalPath(outcome.directory), error) || !CurrentFileSystem().Rename(work.string(), target.string())) {
      fs::remove_all(work, error);
      steps.End();
      outcome.result = NewYearResult::DirectoryNotCreated;
      outcome.message = U("POZOR! Adresář ") + ShownDirectory(outcome.directory) + U(" nezaložen.");
      outcome.dinersWithoutPrices.clear();
      return outcome;
    }
    CurrentFileSystem().SyncFolder(target.string());
  } catch (const std::exception& failure) {
    fs::remove_all(work, error);
    items.End();
    steps.End();
    outcome.result = NewYearResult::Failed;
    outcome.message = U("Školní rok ") + request.newYear + U(" nebyl založen.\n") + failure.what();
    outcome.dinersWithoutPrices.clear();
    return outcome;
  }
  steps.Step(100);
  steps.End();
  outcome.result = NewYearResult::Created;
  return outcome;
}

std::string DinersWithoutPricesText(const std::vector<DinerWithoutPrices>& diners) {
  if (diners.empty()) return {};
  constexpr size_t kListed = 20;
  std::string text = U("Tito strávníci mají třídu, která v ceníku tříd chybí;\n"
                       "jejich ceny jídel jsou v novém roce 0 Kč:");
  for (size_t i = 0; i < diners.size() && i < kListed; ++i)
    text += "\n" + diners[i].name + U(" (třída ") + diners[i].trida + ")";
  if (diners.size() > kListed) text += U("\n... a další, celkem ") + std::to_string(diners.size()) + ".";
  return text;
}

}  // namespace jidelna

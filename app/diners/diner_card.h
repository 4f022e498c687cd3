#pragma once
// The diner card's work on the tables: a diner loaded into a one-record scratch copy (pomzaci.dbf) with the
// month prices, registration marks and weekday cancellations of every meal kind; saved as a new diner (the
// next ID, 12 month rows and one weekday row per meal kind) or over an existing one; a given-up chip card
// recorded in KARTY.DBF and handed to the terminals; a diner deleted with all the rows, the tables packed.
// A deletion and a new diner's save are recorded in the data folder while they run, so that one stopped part
// way is finished or taken back (PendingDiner). The window (app/diners/tfkarta.h) only shows and reads these
// values.
//
//   DinerCard card(Form1->DsDatabase1(), Form1->DbfZa(), Form1->pocetJidel, od, do_);
//   MealKindPages pages = card.Load(id);      // card.Dbf2 holds the diner
//   ... the user edits card.Dbf2 and pages ...
//   if (card.CheckRequired() == RequiredField::None) card.SaveLocal(pages);
#include <array>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "dbf/dataset/dataset_dbf.h"
#include "dbf/engine_types.h"
#include "dbf/datetime.h"
#include "dbf/money.h"

namespace jidelna {

inline constexpr int kMealKindPages = 5;  // meal kinds 1..5
inline constexpr int kWeekdayBoxes = 9;   // NEPRIT1..NEPRIT9: Monday..Sunday, "LT", "ST"
inline constexpr int kHighestPupilNumber = 99;
inline constexpr const char* kDinerScratchTable = "pomzaci.dbf";

// A save refused before anything was written (the diner is gone, a price does not fit); the user may correct
// the card and save again.
class CardSaveRefused : public Exception {
 public:
  using Exception::Exception;
};

// What one meal kind's page shows: the price and the "not registered" mark of every month, and the
// weekdays of the permanent cancellation.
struct MealKindPage {
  std::array<Money, 12> sazba{};                 // [month - 1]
  std::array<bool, 12> zrusen{};                 // [month - 1]
  std::array<bool, kWeekdayBoxes> neprit{};      // [weekday - 1]

  friend bool operator==(const MealKindPage&, const MealKindPage&) = default;
};
using MealKindPages = std::array<MealKindPage, kMealKindPages>;  // [kind - 1]

// The field that must be filled before a save.
enum class RequiredField { None, Trida, Skupina };

// A diner whose deletion, or whose first save, did not get to its end: the next start or the next deletion
// of any diner finishes it (deletes him, or takes the save back). Until then nothing of him may change.
struct PendingDiner {
  enum class Kind { Deletion, NewDiner };
  Kind kind = Kind::Deletion;
  int id = 0;
  bool named = false;                // false: an older record, with the ID and the card only
  std::string jmeno, trida, karta;   // as stored
  std::string historyCard;           // the card that goes to the card history; blank: none
  int kartyCount = 0;                // records of KARTY.DBF before the deletion
};

// What the local save did, for the terminals and the web server that follow it.
struct LocalSave {
  int id = 0;
  bool newDiner = false;
  bool cardGivenUp = false;   // the old card went to KARTY.DBF: read its record from the terminals
  bool cardToSend = false;    // the diner holds a new card: send it to the terminals
};

class DinerCard {
 public:
  // dbfZa is the main window's diner table, opened by the caller (shared) for the card's lifetime.
  DinerCard(TDsDatabase& database, TDsDbfTable& dbfZa, int pocetJidel, int skolniRokOd, int skolniRokDo);
  ~DinerCard();
  DinerCard(const DinerCard&) = delete;
  DinerCard& operator=(const DinerCard&) = delete;

  TDsDbfTable Dbf2;    // pomzaci.dbf, exclusive: the one-record scratch copy of the diner
  TDsDbfTable DbfJ;    // JIDLO.DBF, exclusive
  TDsDbfTable DbfNep;  // NEPRIT.DBF, exclusive
  TDsDbfTable DbfK;    // KARTY.DBF, shared, append only

  int Tag = 0;                  // 0 new diner, else the diner's ID
  std::string puvodniKarta;     // the card as loaded
  std::string zaznamTerminalu;  // the terminals' record of the given-up card, from this save's read

  TDsDbfTable& DbfZa() { return dbfZa_; }
  int PocetJidel() const { return pocetJidel_; }

  // Recreates the scratch table with the diner table's fields and one record: the diner `tag` copied into
  // it, or empty for a new diner (tag 0). The pages of kinds 1..pocetJidel come from the diner's rows; a
  // missing row shows 0 and no marks. Throws Exception when the diner `tag` is not in the diner table.
  MealKindPages Load(int tag);

  // The first required field that is empty in the scratch record.
  RequiredField CheckRequired() const;

  // Writes the diner row, the month rows and the weekday rows of kinds 1..pocetJidel and, when the card was
  // given up, its KARTY.DBF row; empties zaznamTerminalu. DbfZa stands on the saved diner afterwards. A row
  // that an existing diner lacks is created as for a new diner. Throws CardSaveRefused, before anything is
  // written, when an existing diner is no longer in the diner table or is pending, or a price does not fit
  // its field. A new diner's save that fails part way is taken back (TakenBack) or left pending for the
  // next start; WhatStayed says which.
  LocalSave SaveLocal(const MealKindPages& pages);

  // Deletes the diner `Tag`: the card history row of a diner who held a card, all the diner's month and
  // weekday rows, then the diner row (DbfZa opened exclusively for it, shared again afterwards and left
  // closed); the three tables are packed. A record in the data folder names the diner while it runs, so
  // that one stopped part way is finished by the next start (FinishInterruptedDeletion) or by the next
  // deletion of any diner, once; what the record names is finished first. Throws Exception, before anything
  // is deleted, when the diner is not found; DbfZa is then open and shared again, and WhatStayed says
  // whether the diner is left pending.
  void Delete();

  // After a failed save or deletion: what stayed of the diner (cp1250), "" when the storage layer's own
  // words say it; whether a new diner's save was taken back whole, so that saving again gives one diner.
  const std::string& WhatStayed() const { return whatStayed_; }
  bool TakenBack() const { return takenBack_; }

  // Class choice: the picked CENY.DBF row's TRIDA, SKUPINA, SAZBA, DPH and CENA1..CENA7 into the scratch
  // record, and the class's portion price of each used kind into all twelve months of its page.
  void TakeClass(const TDataSet& ceny, MealKindPages& pages);

  // Whether another diner of the scratch record's class holds the pupil number.
  bool PupilNumberTaken(int number);
  // The lowest pupil number 1..99 that no diner of the class holds (the diner's own counts as taken).
  std::optional<int> FreePupilNumber();
  void SetPupilNumber(int number);

  // Appends the card-history row of the current DbfZa row with the given-up card, dated now.
  void RecordGivenUpCard(const std::string& karta, TDateTime now);

  // Closes JIDLO.DBF, NEPRIT.DBF and the scratch table.
  void Close();

 private:
  void OpenRowTables();
  int NextId(const std::vector<PendingDiner>& pending);
  void SaveNewDiner(const MealKindPages& pages, LocalSave& saved);
  void TakeBack(const PendingDiner& diner);
  void WriteRows(int id, const std::string& trida, const MealKindPages& pages, bool newDiner);
  void CheckPrices(const MealKindPages& pages) const;
  std::string ScratchText(const char* field) const;

  TDsDatabase& database_;
  TDsDbfTable& dbfZa_;
  int pocetJidel_;
  int skolniRokOd_;
  int skolniRokDo_;
  std::string whatStayed_;
  bool takenBack_ = false;
};

// Finishes what a stopped program left part way in the data folder of `database`: a deleted diner leaves
// no row and the card history gets its row once, a new diner's save is taken back; only the diner the
// record names is taken, never one who holds his ID since. The diners finished, none when nothing was
// left. Throws the storage layer's error when a table is held elsewhere, and Exception when the record
// cannot be read.
std::vector<PendingDiner> FinishInterruptedDeletion(TDsDatabase& database);

// The diners pending in the data folder. Throws Exception when the record cannot be read.
std::vector<PendingDiner> PendingDiners(TDsDatabase& database);
// Why nothing of the diner `id` may change now (cp1250), "" when it may.
std::string PendingDinerRefusal(TDsDatabase& database, int id);
// The same for the first pending diner that `concerns`, for a run over many diners.
std::string PendingDinerRefusal(TDsDatabase& database, const std::function<bool(int id)>& concerns);
// That the diner is pending and when he will be finished; that a start finished him (cp1250).
std::string PendingDinerText(const PendingDiner& diner);
std::string FinishedDinerText(const PendingDiner& diner);

// A bank code is empty or exactly four characters.
bool BankCodeValid(const std::string& text);

// A specific symbol is empty or digits only, without a blank before them: the banks refuse an order whose
// symbol holds anything else.
bool SpecificSymbolValid(const std::string& text);

// The pupil number typed: nullopt for an empty or non-numeric text (nothing to check).
std::optional<int> TypedPupilNumber(const std::string& text);

// Copies every field that both records have, by name.
void CopyRecordByFieldName(const TDataSet& from, TDataSet& to);

}  // namespace jidelna

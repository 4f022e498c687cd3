#pragma once
// The postal-payment import: reads a payment file of the post office, matches each payment (record "2")
// by its variable symbol against the slip reference table of its month (slo\SLO<YYMM>.dbf; a deposit
// symbol "9..." against the deposit run's slo\SLOJ<YYMM>.dbf), records the matched month payments on the
// diners' meal-kind-1 month rows (never over a payment recorded before), leaves one protocol row per
// payment in DISKETA.DBF and moves the file into the folder pslo, all of it or nothing.
//
//   PostalImport result = ImportPostalFile(database, file, 2012, 2013);
//   if (!result.ok) ShowError(result.error);
#include <filesystem>
#include <string>
#include <vector>

#include "billing/calculation/feed_row.h"
#include "billing/imports/payment_import.h"
#include "dbf/datetime.h"
#include "dbf/money.h"

namespace jidelna {

class TDsDatabase;

// Folder of the processed payment files, in the program's folder; the program never creates it.
inline constexpr const char* kProcessedPostalFolder = "pslo";

// Statuses of a payment, kept in SLOVY of its protocol row (with those of payment_import.h).
inline constexpr const char* kStatusNoSlipTable = "neni soubor SLO";
inline constexpr const char* kStatusDiffersFromFirstSlip = "zapsano ale nesouhlasi";
inline constexpr const char* kStatusAlreadyPaid = "jiz UHRAZENO ";  // + the stored payment date

// One payment record "2" of a postal payment file.
struct PostalPayment {
  int lineNumber = 0;  // in the file, from 1
  TDateTime date;
  Money amount;
  std::string symbol;    // blanks trimmed
  std::string specific;  // specific symbol, blanks trimmed
  std::string payer;     // the payer's name, its first 30 characters
  std::string street;    // the payer's street, its first 30 characters
};

struct ParsedPostalFile {
  bool ok = false;
  std::string error;  // cp1250, naming the line
  std::vector<PostalPayment> payments;
};

// The payment records of the file's lines (those starting with "2"); other lines are skipped. A record
// whose date (day.month.year) or amount (crowns, "." before the hellers) cannot be read makes the whole
// file invalid.
ParsedPostalFile ParsePostalFile(const std::vector<std::string>& lines);

struct PostalImport {
  bool ok = false;
  std::string error;              // cp1250: nothing was written
  std::string moveError;          // cp1250: the payments are written but the file was not moved
  std::vector<FeedRow> payments;  // the protocol rows, as written to DISKETA.DBF
};

// Imports one payment file. A file that cannot be read, is malformed or holds no payment at all, a missing
// slo or pslo folder or a table held by another window writes nothing and leaves the file where it is.
// What an interrupted import of either kind left is set right first. The import holds the
// import lock for its whole run (ImportLock): while another import runs on the folder it throws, writing nothing.
PostalImport ImportPostalFile(TDsDatabase& database, const std::filesystem::path& file, int skolniRokOd,
                              int skolniRokDo);

// The files of the folder whose names match `stem` (cp1250, "*" and "?" as wildcards) followed by ".*",
// the way the office's systems match them: a name without an extension matches the stem alone. Names
// as on disk (UTF-8) without the folder, sorted; no subfolders.
std::vector<std::string> PostalFiles(const std::filesystem::path& folder, const std::string& stem);

}  // namespace jidelna

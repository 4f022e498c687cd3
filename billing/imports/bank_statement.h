#pragma once
// The bank statement import: reads a GPC statement, matches each transaction ("075" record) by its
// variable symbol against the bank reference table of its month (kb\KB<YYMM>.dbf; a deposit symbol "9..."
// against the deposit run's kb\KBJ<YYMM>.dbf), records the matched month payments on the diners'
// meal-kind-1 month rows (never over a payment recorded before), leaves one protocol row per transaction in
// DISKETA.DBF (one per diner, under the diner's own ID, when a line pays for diners whose shares were not all
// recorded alike) and moves the statement into the folder gpc, all of it or nothing.
//
//   StatementImport result = ImportStatement(database, file, 2008, 2009);
//   if (!result.ok) ShowError(result.error);
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "billing/calculation/feed_row.h"
#include "billing/imports/payment_import.h"
#include "dbf/datetime.h"
#include "dbf/money.h"

namespace jidelna {

class TDsDatabase;

// Folder of the processed statements, in the program's folder; the program never creates it.
inline constexpr const char* kProcessedStatementsFolder = "gpc";

// Status of a transaction of a month without its reference table, kept in SLOVY of its protocol row (with
// the statuses of payment_import.h).
inline constexpr const char* kStatusNoReferenceTable = "neni soubor KB";

// One transaction record "075" of a statement.
struct StatementLine {
  int lineNumber = 0;      // in the file, from 1
  std::string account;     // counter-account
  Money amount;            // negative for a debit
  std::string accounting;  // "1" debit
  std::string symbol;      // ten characters: "0" and the nine-character variable symbol
  std::string bankCode;    // counter-account's bank
  std::string constant;    // constant symbol
  std::string specific;    // specific symbol
  std::string dateText;    // DDMMYY
  TDateTime date;
};

struct ParsedStatement {
  bool ok = false;
  std::string error;  // cp1250, naming the line
  std::vector<StatementLine> lines;
};

// The "075" records of the statement's lines; other records are skipped. A record too short, with an
// amount that is not a whole number of hellers (up to 2147483647) or with a date that does not exist
// makes the whole statement invalid.
ParsedStatement ParseStatement(const std::vector<std::string>& lines);

struct StatementImport {
  bool ok = false;
  std::string error;                  // cp1250: nothing was written
  std::string moveError;              // cp1250: the payments are written but the file was not moved
  std::vector<FeedRow> transactions;  // the protocol rows, as written to DISKETA.DBF
  int payments = 0;                   // the statement's transactions; a line for several diners may
                                      // have a protocol row for each
};

// Imports one statement file. A statement that cannot be read, is malformed or holds no transaction at all,
// a missing kb or gpc folder or a table held by another window writes nothing and leaves the file where
// it is. What an interrupted import of either kind left is set right first. The import holds the
// import lock for its whole run (ImportLock): while another import runs on the folder it throws, writing nothing.
StatementImport ImportStatement(TDsDatabase& database, const std::filesystem::path& statement, int skolniRokOd,
                                int skolniRokDo);

// The statement files ("*.GPC", any case) of a folder, names without the folder, sorted.
std::vector<std::string> StatementFiles(const std::filesystem::path& folder);

}  // namespace jidelna

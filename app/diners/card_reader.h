#pragma once
// The chip-card reader: the code from what a keyboard-wedge reader typed, the diner holding a card, and the
// history rows of a card that left its diners (KARTY.DBF).
//
//   CardReader reader(database);
//   const std::string code = CardCodeFromInput(typed);
//   if (auto owner = reader.FindOwner(code)) ShowError(CardOwnerText(*owner), "Jidelna");
//
// Texts are cp1250.
#include <optional>
#include <string>

#include "dbf/dataset/dataset_dbf.h"

namespace jidelna {

// The code in the reader's text: ASCII letters upper-cased, characters 4 to 11 taken (the reader's
// three-character prefix dropped), and the keys of the Czech keyboard's digit row ("+ěščřžýáíé", either
// case) turned into the digits 1 to 0 that the reader meant.
std::string CardCodeFromInput(const std::string& typed);

struct CardOwner {
  int id = 0;
  std::string jmeno;
  std::string trida;
};

// "Tuto kartu má <name> # <class>".
std::string CardOwnerText(const CardOwner& owner);
// The card is in nobody's history.
std::string NobodyHasCardText();

// The filter that shows one card's rows of KARTY.DBF, with the options it needs: the code is compared whole,
// so "*" or "?" in it match only themselves.
struct CardHistoryFilter {
  std::string text;
  TFilterOptions options = foNoPartialCompare;
};
CardHistoryFilter CardHistoryFilterFor(const std::string& code);

// The reader's two tables on a connection: the diners (shared) and the card history (shared).
class CardReader {
 public:
  explicit CardReader(TDsDatabase& database);
  CardReader(const CardReader&) = delete;
  CardReader& operator=(const CardReader&) = delete;

  // The diner whose card is `code` (exact match); opens DbfZa, which stays open until CloseDiners.
  // A diner without a card is not the holder of an empty code.
  std::optional<CardOwner> FindOwner(const std::string& code);
  void CloseDiners() { DbfZa.Close(); }

  // Opens DbfK filtered to the card's rows when the card has any; false (table closed) when none.
  bool OpenHistory(const std::string& code);
  // Removes the filter and closes DbfK.
  void CloseHistory();

  TDsDbfTable DbfZa;  // ZACI.DBF
  TDsDbfTable DbfK;   // KARTY.DBF
};

}  // namespace jidelna

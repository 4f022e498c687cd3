/*
 * Turns a reader's typed text into a card code and looks the code up in the diner and card-history
 * tables. CardCodeFromInput cuts the code out of the text and turns the Czech digit-row keys back
 * into digits. FindOwner locates the holder in ZACI.DBF. OpenHistory filters KARTY.DBF to the
 * card's rows, and CloseHistory clears the filter so the table starts unfiltered the next time it
 * is opened.
 */
#include "app/diners/card_reader.h"

#include <algorithm>

#include "app/settings/tables.h"
#include "dbf/filter_parser.h"
#include "platform/codec.h"

namespace jidelna {

namespace {

constexpr size_t kPrefixLength = 3;
constexpr size_t kCodeLength = 8;

// The unshifted digit row of the Czech layout, upper case, and the digits its keys stand for.
const std::string& DigitRowKeys() {
  static const std::string keys = Utf8ToCp1250("+ĚŠČŘŽÝÁÍÉ");
  return keys;
}
constexpr char kDigits[] = "1234567890";

}  // namespace

std::string CardCodeFromInput(const std::string& typed) {
  // A text of three characters or fewer gives an empty code; a longer one gives at most eight
  // characters, so a 14-character text yields characters 4 to 11.
  std::string code = typed.size() > kPrefixLength ? typed.substr(kPrefixLength, kCodeLength) : std::string();
  for (char& c : code) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    // The digit-row keys are stored as cp1250 capitals, so each character is upper-cased before
    // the search; position 0 ('+') maps to '1' and position 9 to '0'.
    const size_t key = DigitRowKeys().find(UpperCp1250(c));
    if (key != std::string::npos) c = kDigits[key];
  }
  return code;
}

std::string CardOwnerText(const CardOwner& owner) {
  return Utf8ToCp1250("Tuto kartu má ") + owner.jmeno + " # " + owner.trida;
}

std::string NobodyHasCardText() { return Utf8ToCp1250("Tuto kartu nemá nikdo."); }

CardHistoryFilter CardHistoryFilterFor(const std::string& code) {
  if (code.find('\'') == std::string::npos) return {"karta='" + code + "'", foNoPartialCompare};
  // A quote cannot stand inside the language's text literal: each quote becomes the one-character wildcard,
  // and so do "*" and "?", which then would be wildcards themselves.
  std::string pattern = code;
  // For example the code A'B* becomes A?B?, and options 0 let those wildcards match any character.
  std::replace_if(pattern.begin(), pattern.end(), [](char c) { return c == '\'' || c == '*' || c == '?'; }, '?');
  return {"karta='" + pattern + "'", 0};
}

CardReader::CardReader(TDsDatabase& database) {
  DbfZa.SetName("DbfZa");
  DbfZa.SetDatabase(&database);
  DbfZa.SetTableName(TableFileName(CanteenTable::Zaci));
  DbfK.SetName("DbfK");
  DbfK.SetDatabase(&database);
  DbfK.SetTableName(TableFileName(CanteenTable::Karty));
}

std::optional<CardOwner> CardReader::FindOwner(const std::string& code) {
  DbfZa.Open();
  if (!DbfZa.Locate(keys::kDinerCard, Variant(code))) return std::nullopt;
  return CardOwner{DbfZa.FieldByName("ID").AsInteger(), DbfZa.FieldByName("JMENO").AsString(),
                   DbfZa.FieldByName("TRIDA").AsString()};
}

bool CardReader::OpenHistory(const std::string& code) {
  DbfK.Open();
  // A card with no history row leaves the table closed and no filter set.
  if (!DbfK.Locate(keys::kDinerCard, Variant(code))) {
    DbfK.Close();
    return false;
  }
  const CardHistoryFilter filter = CardHistoryFilterFor(code);
  try {
    DbfK.SetFilterOptions(filter.options);
    DbfK.SetFilter(filter.text);
    DbfK.SetFiltered(true);
  } catch (...) {
    // A filter that fails to apply is undone and the table closed before the error goes on.
    CloseHistory();
    throw;
  }
  return true;
}

void CardReader::CloseHistory() {
  // Filtering is switched off only on an open table; the filter text and options are reset either
  // way.
  if (DbfK.Active()) DbfK.SetFiltered(false);
  DbfK.Close();
  DbfK.SetFilter(std::string());
  DbfK.SetFilterOptions(0);
}

}  // namespace jidelna

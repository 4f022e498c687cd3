#pragma once
// What the search dialog searches: the fields it offers and a walk over the records with bookmarks, the
// text of a field and the lookup of a typed value. Two kinds of data are searched: a dataset (a .dbf table)
// and the in-memory query of the pick lists.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "dbf/engine_types.h"

namespace jidelna {

class SqlMemQuery;
class TDataSet;

struct SearchField {
  std::string name;   // as the data name it
  std::string label;  // shown in the field drop-down
  TFieldType type = ftString;
  bool locatable = true;  // simple mode can look a typed value up in it (not a calculated field)
  bool suitable = true;   // offered when no fields are named: not a blob or a raw byte field
};

class SearchSource {
 public:
  virtual ~SearchSource() = default;
  virtual std::vector<SearchField> Fields() const = 0;
  virtual void First() = 0;
  virtual void Next() = 0;
  virtual bool Eof() const = 0;
  // The current record; GotoBookmark returns to it.
  virtual int64_t Bookmark() const = 0;
  virtual void GotoBookmark(int64_t bookmark) = 0;
  // The field's text in the current record.
  virtual std::string Text(const SearchField& field) const = 0;
  // Moves to the first record whose field equals the typed text as a whole value, in any case; the text is
  // a value and never part of an expression. False when none does; the position then stays.
  virtual bool Locate(const SearchField& field, const std::string& text) = 0;
  // Around a walk over all records, so that grids on the data do not follow it.
  virtual void DisableControls() {}
  virtual void EnableControls() {}
};

std::unique_ptr<SearchSource> SearchOver(TDataSet& dataSet);
// The column types of a query are taken from its values: a column whose values are all numbers is numeric.
std::unique_ptr<SearchSource> SearchOver(SqlMemQuery& query);

// Whether a field of the type takes the character as typed: numbers take digits, signs, the decimal
// separators and an exponent; other fields take anything.
bool AcceptsChar(TFieldType type, char c);

}  // namespace jidelna

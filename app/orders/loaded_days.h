#pragma once
// What a grid read from the day fields it writes back (DEN<d>, JIDLO<d>), by cell. A grid's write sets a
// field only where its value differs from what was read, so that a day the office left alone keeps what
// another computer wrote there since the load: a class cancellation, the terminals, the web, another
// office's grid.
#include <map>
#include <string>
#include <utility>

namespace jidelna {

class LoadedDays {
 public:
  // The field of the cell as the table held it (or as the grid last wrote it).
  void Remember(int row, int column, const std::string& stored);
  // Whether storing `value` changes the cell's field from what was remembered; blanks at the end do not
  // count, as the field is padded with them. A cell never remembered always changes.
  bool Changes(int row, int column, const std::string& value) const;

 private:
  std::map<std::pair<int, int>, std::string> stored_;
};

}  // namespace jidelna

#pragma once
// Founding a new school year: its data directory is made by copying the model year's directory and then
// clearing it in one of three ways. The new year is built in a work folder beside the data directories and
// takes its "data<years>" name only when every step succeeded, so a failure never leaves a half-made year
// that the year window would accept.
#include <string>
#include <vector>

namespace jidelna {

class Progress;

enum class NewYearKind {
  CleanYear = 0,        // "pouze založit čistý rok": no diners, month rows or permanent cancellations
  DinersFromModel = 1,  // "založit karty žáků podle vzoru": the diners, with month and cancellation rows rebuilt
  FullCopy = 2,         // "úplná kopie dat podle vzoru": every row, moved to the new year and cleared of days
};

struct NewYearRequest {
  std::string newYear;    // "2013-2014"
  std::string modelYear;  // "2012-2013", the year whose data directory is copied
  NewYearKind kind = NewYearKind::CleanYear;
  int mealKinds = 1;      // meal kinds per day (1-5): month rows per diner and month when rebuilding
};

enum class NewYearResult {
  Created,
  DirectoryNotCreated,  // the directory exists already or cannot be made; nothing was copied
  Failed,               // a step failed; everything made so far was removed
};

// A diner whose class has no row in the price list: the rebuilt month rows carry price 0.
struct DinerWithoutPrices {
  int id = 0;
  std::string name;   // cp1250
  std::string trida;
};

struct NewYearOutcome {
  NewYearResult result = NewYearResult::Failed;
  std::string directory;  // the new data directory, "data20132014\"
  std::string message;    // the Czech (cp1250) reason when the year was not created
  std::vector<DinerWithoutPrices> dinersWithoutPrices;
};

// The work folder in which the year is built, "data20132014.tmp\".
std::string NewYearWorkDirectory(const std::string& newYear);

// Founds the year below the working directory (the program's folder). `steps` runs over 10..100 of 100,
// `items` over the files copied and then over the records of the step that rebuilds or clears rows (per
// diner when rebuilding). Neither the new year's tables nor the year in use stay open afterwards.
NewYearOutcome CreateSchoolYear(const NewYearRequest& request, Progress& steps, Progress& items);

// One note (cp1250) listing the diners whose rows got price 0; empty when there are none.
std::string DinersWithoutPricesText(const std::vector<DinerWithoutPrices>& diners);

}  // namespace jidelna

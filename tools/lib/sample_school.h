#pragma once
// A deterministic sample school for tests, benchmarks and the first look at the program: classes and
// prices, holidays, serving days, diners with Czech names, cards and bank data, and month rows with some
// cancellations and payments.
#include <filesystem>

namespace jidelna {

struct SampleSchoolOptions {
  int diners = 200;
  int mealKinds = 1;       // 1..5
  int firstYear = 2008;    // the school year firstYear-firstYear+1
  unsigned seed = 1;
  bool cancellations = true;  // some "X" days and payments in the months before January
};

// Writes the sample school's settings into the folder's jidelna.ini: its name, address and accounts (the
// savings-bank account turns savings-bank payments on) and the number of meal kinds.
void WriteSampleSettings(const std::filesystem::path& folder, const SampleSchoolOptions& options);

// Fills the tables of an existing data directory (made by MakeDataDirectory) with a sample school.
// The tables must be empty.
void FillSampleSchool(const std::filesystem::path& dataDirectory, const SampleSchoolOptions& options);

class TDsDatabase;
// Gives the diners of the savings bank (bank code 0800) an account of ten digits, 1000000000 + ID: the
// savings-bank file takes no other, and the sample school's accounts have a prefix.
void GiveSavingsDinersTenDigitAccounts(TDsDatabase& db);

}  // namespace jidelna

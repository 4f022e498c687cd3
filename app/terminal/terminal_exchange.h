#pragma once
// The exchanges of the "Terminál" dialog over a data directory's tables: the full send of every card
// holder's fourteen days, the full receive that merges the terminals' orders back and ends the cycle, the
// same-day update that merges them and keeps it, and stopping and starting the terminals.
// Messages go through the message service (caption "Jidelna"), waits through the installed Pauser.
#include <cstdint>
#include <string>
#include <vector>

#include "dbf/datetime.h"

namespace jidelna {

class Progress;
class TDsDatabase;

class TerminalExchange {
 public:
  static constexpr int16_t kFullReceive = 0;
  static constexpr int16_t kUpdate = 9;

  // database: the connection of the school year's data directory; cestaTerminalu: the terminal
  // directory as the settings hold it ([Lusena] cesta), with or without a trailing "\"; skolniRokOd: the
  // first calendar year of that school year, whose month rows serve only its own days.
  TerminalExchange(TDsDatabase& database, std::string cestaTerminalu, int skolniRokOd, Progress& progress);

  // Each returns true when it did what it was asked and said so; a refusal or failure has been shown.
  bool Odeslani();
  bool Prijem(int16_t mode);
  bool aktuPC();
  bool StopTerminalu();
  bool StartTerminalu();

  // Whether the day lies in the school year of the data directory (September to August).
  bool InSchoolYear(TDateTime day) const;

 private:
  bool StopOrStart(const std::string& line);

  TDsDatabase& database_;
  std::string cestaTerminalu_;
  int skolniRokOd_;
  Progress& progress_;
};

// Whether the day lies in the school year skolniRokOd/skolniRokOd+1 (September to August), whose month rows
// serve only its own days.
bool InSchoolYear(TDateTime day, int skolniRokOd);

// Day codes of an answer that the exchange does not know: one entry per day, "karta <card>, <date>,
// kód <code>", and the one message that lists the first of them.
class UnknownDayCodes {
 public:
  void Add(const std::string& karta, TDateTime day, char code);
  bool Empty() const { return entries_.empty(); }
  const std::vector<std::string>& Entries() const { return entries_; }
  std::string Message() const;

 private:
  std::vector<std::string> entries_;
};

// The caption of the dialog's messages.
inline constexpr const char* kTerminalCaption = "Jidelna";

}  // namespace jidelna

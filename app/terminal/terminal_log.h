#pragma once
// The exchange's text logs, c:\terminal.log and c:\terminal.lin: one line per entry, the date and time
// followed by a label, then the lines of the file the step handled. Each entry is appended to the file as
// it happens; the log is never truncated, rewritten or read back by the program, so its size costs
// nothing.
#include <filesystem>
#include <string>
#include <vector>

#include "dbf/datetime.h"

namespace jidelna {

inline constexpr const char* kTerminalLogFile = "c:\\terminal.log";
inline constexpr const char* kTerminalWebLogFile = "c:\\terminal.lin";

// Labels of the entries; a request's entry is " " + its temporary name.
inline constexpr const char* kLogStatus = " tavmos.sta";
inline constexpr const char* kLogOutput = " Output.txt";
inline constexpr const char* kLogNoStatus = " neni tavmos.sta";
inline constexpr const char* kLogWriteCountError = " chyba tavmos.sta";
inline constexpr const char* kLogReadCountError = " chyba v tavmos.sta";
// The first output line of a single read is no record.
inline constexpr const char* kLogNotQ = " chyba Q";
// A record of a full receive too short to hold its card and day codes (the line follows).
inline constexpr const char* kLogDamagedRecord = " kratky zaznam Q";
// The previous request was still waiting in Request.cfg, so this one was not handed over.
inline constexpr const char* kLogRequestPending = " Request.cfg neprevzat";
// The request could not be written into the terminal directory.
inline constexpr const char* kLogRequestNotWritten = " pozadavek nelze zapsat";
// A day code the exchange does not know, not stored; "karta <card> <date> kod <code>" follows.
inline constexpr const char* kLogUnknownCode = " neznamy kod";
// An answer file that could not be used; the message follows.
inline constexpr const char* kLogUnreadable = " chyba souboru";

class TerminalLog {
 public:
  explicit TerminalLog(std::filesystem::path file);

  // Appends "<date> <time><label>" and the lines to the file (made with its folder when missing).
  // False when the log could not be written; the exchange goes on without it.
  bool Add(TDateTime now, const std::string& label, const std::vector<std::string>& lines = {});

  const std::filesystem::path& File() const { return file_; }

 private:
  std::filesystem::path file_;
};

// "5.9.2013 7:05:09": the system's short date and long time, the stamp of an entry of the terminal logs
// and of inter.err.
std::string FormatLogStamp(TDateTime now);

// "05.09.2013 07:05:09": the date-time text of a change-log row (ZMENY.DBF DATCAS).
std::string FormatChangeStamp(TDateTime now);

}  // namespace jidelna

#pragma once
// The exchange's text logs, c:\terminal.log and c:\terminal.lin: one line per entry, the date and time
// followed by a label, then the lines of the file the step handled. Loaded whole, extended and saved whole
// at every step; never truncated and never read back by the program.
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
inline constexpr const char* kLogNotQ = " chyba Q";
// The previous request was still waiting in Request.cfg, so this one was not handed over.
inline constexpr const char* kLogRequestPending = " Request.cfg neprevzat";
// The request could not be written into the terminal directory.
inline constexpr const char* kLogRequestNotWritten = " pozadavek nelze zapsat";

class TerminalLog {
 public:
  // Loads the log when it exists.
  explicit TerminalLog(std::filesystem::path file);

  // Appends "<date> <time><label>" and the lines, and saves the whole log.
  void Add(TDateTime now, const std::string& label, const std::vector<std::string>& lines = {});
  bool Save();

  const std::vector<std::string>& Lines() const { return lines_; }
  const std::filesystem::path& File() const { return file_; }

 private:
  std::filesystem::path file_;
  std::vector<std::string> lines_;
};

// "dd.mm.yyyy hh:mm:ss", the stamp of a log entry.
std::string FormatLogStamp(TDateTime now);

}  // namespace jidelna

/*
 * Each entry is one line of stamp and label followed by the lines of the file the step handled,
 * appended through AppendTextLines; the two stamp formatters serve these logs and the change-log
 * rows.
 */
#include "app/terminal/terminal_log.h"

#include <cstdio>
#include <system_error>

#include "app/terminal/terminal_marker.h"
#include "platform/text_files.h"

namespace jidelna {

TerminalLog::TerminalLog(std::filesystem::path file) : file_(std::move(file)) {}

bool TerminalLog::Add(TDateTime now, const std::string& label, const std::vector<std::string>& lines) {
  std::vector<std::string> entry{FormatLogStamp(now) + label};
  entry.insert(entry.end(), lines.begin(), lines.end());
  std::error_code error;
  // A failure to make the folder is ignored here and shows only as the append's false result.
  std::filesystem::create_directories(file_.parent_path(), error);
  return AppendTextLines(file_, entry);
}

std::string FormatLogStamp(TDateTime now) {
  const DateParts d = DecodeDate(now);
  int hour = 0, minute = 0, second = 0, msec = 0;
  DecodeTime(now, hour, minute, second, msec);
  char text[48];
  std::snprintf(text, sizeof text, "%d.%d.%d %d:%02d:%02d", d.day, d.month, d.year, hour, minute, second);
  return text;
}

std::string FormatChangeStamp(TDateTime now) { return FormatDate(now) + " " + FormatTimeOfDay(now); }

}  // namespace jidelna

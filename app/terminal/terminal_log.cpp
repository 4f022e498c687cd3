#include "app/terminal/terminal_log.h"

#include "platform/text_files.h"
#include "app/terminal/terminal_marker.h"

namespace jidelna {

TerminalLog::TerminalLog(std::filesystem::path file) : file_(std::move(file)) {
  if (std::optional<std::vector<std::string>> lines = LoadTextLines(file_)) lines_ = std::move(*lines);
}

void TerminalLog::Add(TDateTime now, const std::string& label, const std::vector<std::string>& lines) {
  lines_.push_back(FormatLogStamp(now) + label);
  lines_.insert(lines_.end(), lines.begin(), lines.end());
  Save();
}

bool TerminalLog::Save() {
  std::error_code error;
  std::filesystem::create_directories(file_.parent_path(), error);
  return RewriteTextLines(file_, lines_);
}

std::string FormatLogStamp(TDateTime now) { return FormatDate(now) + " " + FormatTimeOfDay(now); }

}  // namespace jidelna

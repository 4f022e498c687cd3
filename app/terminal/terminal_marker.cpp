/*
 * Reads, checks, writes and deletes the three-line marker of the last full send, and turns a
 * reading into the refusal a receive shows. A send checks TerminalMarkerWriteProblem before
 * handing over the load and writes the marker afterwards. A receive reads the marker and goes on
 * only when ReceiveRefusal or SameDayReceiveRefusal returns empty.
 */
#include "app/terminal/terminal_marker.h"

#include <cstdio>
#include <system_error>

#include "platform/text_files.h"
#include "app/terminal/terminal_messages.h"
#include "app/terminal/terminal_protocol.h"
#include "dbf/file_io.h"

namespace jidelna {

std::optional<TDateTime> ParseMarkerDate(const std::string& line) {
  if (line.size() < 8) return std::nullopt;
  for (int i = 0; i < 8; ++i)
    if (line[i] < '0' || line[i] > '9') return std::nullopt;
  TDateTime date;
  // The first eight characters must be digits, and anything after them is ignored; "20130905" is
  // rearranged to "05.09.2013" for TryParseDate, which decides whether such a day exists.
  if (!TryParseDate(line.substr(6, 2) + "." + line.substr(4, 2) + "." + line.substr(0, 4), date))
    return std::nullopt;
  return date;
}

MarkerReading ReadTerminalMarker(const std::filesystem::path& file) {
  std::error_code error;
  // With the error_code overload, an error while checking also yields false, so it reads as
  // Absent.
  if (!std::filesystem::exists(file, error)) return {};
  MarkerReading reading;
  // Once the file exists, every failure below reports Damaged rather than Absent.
  reading.status = MarkerStatus::Damaged;
  const std::optional<std::vector<std::string>> lines = LoadTextLines(file);
  // The second line, the send time, is taken as it stands without any check.
  if (!lines || lines->size() < 3) return reading;
  const std::optional<TDateTime> sent = ParseMarkerDate((*lines)[0]);
  const std::optional<TDateTime> monday = ParseMarkerDate((*lines)[2]);
  if (!sent || !monday) return reading;
  reading.status = MarkerStatus::Valid;
  reading.marker = {*sent, (*lines)[1], *monday};
  return reading;
}

bool TerminalMarkerExists(const std::filesystem::path& file) {
  std::error_code error;
  return std::filesystem::exists(file, error);
}

std::string TerminalMarkerWriteProblem(const std::filesystem::path& file) {
  std::error_code error;
  std::filesystem::create_directories(file.parent_path(), error);
  if (error) return kMsgMarkerNotWritable;
  // The folder may be the terminal program's, which another account writes: a link planted under the
  // marker's name is never written through.
  if (const FileProblem problem = ProblemOf(file.string(), LinkRule::Trusted); problem != FileProblem::None)
    return UnusableFileText(kTerminalMarkerFile, problem) + kMsgSendNotDone;
  // A file made new beside it, exclusively and following nothing, and removed at once: the marker itself is
  // written the same way. Whatever stands under the probe's name (a probe a killed send left) is removed
  // first; removing a name never follows it.
  const std::string probe = file.string() + ".probe";
  const std::string shownProbe = std::string(kTerminalMarkerFile) + ".probe";
  FileSystem& files = CurrentFileSystem();
  FileOpenStatus status;
  std::unique_ptr<File> out = files.CreateNew(probe, kNewFileMode, FileLock::None, status);
  // The retry happens only when creation failed and the name is not a folder: a probe left by a
  // killed send is removed, and creation is tried once more.
  if (!out && ProblemOf(probe, LinkRule::None) != FileProblem::Folder && files.Remove(probe))
    out = files.CreateNew(probe, kNewFileMode, FileLock::None, status);
  if (!out) {
    const FileProblem problem = ProblemOf(probe, LinkRule::None);
    return problem != FileProblem::None ? UnusableFileText(shownProbe, problem) + kMsgSendNotDone
                                        : std::string(kMsgMarkerNotWritable);
  }
  // Writing one byte shows that the folder takes data and not only names; the probe is removed
  // whether or not the write succeeded.
  const bool written = out->Write("\n", 1) == 1;
  out.reset();
  files.Remove(probe);
  return written ? "" : kMsgMarkerNotWritable;
}

bool WriteTerminalMarker(const std::filesystem::path& file, const TerminalMarker& marker) {
  return RewriteTextLines(file, {FormatYmd(marker.sendDate), marker.sendTime, FormatYmd(marker.monday)});
}

bool DeleteTerminalMarker(const std::filesystem::path& file) {
  std::error_code error;
  std::filesystem::remove(file, error);
  return !error;
}

std::string FormatTimeOfDay(TDateTime moment) {
  int hour = 0, minute = 0, second = 0, msec = 0;
  DecodeTime(moment, hour, minute, second, msec);
  char text[16];
  std::snprintf(text, sizeof text, "%02d:%02d:%02d", hour, minute, second);
  return text;
}

std::string ReceiveRefusal(const MarkerReading& reading) {
  switch (reading.status) {
    case MarkerStatus::Absent:
      return kMsgNotSent;
    case MarkerStatus::Damaged:
      return kMsgMarkerDamaged;
    case MarkerStatus::Valid:
      break;
  }
  return "";
}

std::string SameDayReceiveRefusal(const MarkerReading& reading, TDateTime today) {
  std::string refusal = ReceiveRefusal(reading);
  // The comparison is of whole TDateTime values, and sendDate is a pure date from ParseMarkerDate,
  // so today must carry no time of day to match; a send made yesterday yields the message with
  // yesterday's date.
  if (refusal.empty() && reading.marker.sendDate != today) refusal = kMsgNotSentLast + FormatDate(reading.marker.sendDate);
  return refusal;
}

}  // namespace jidelna

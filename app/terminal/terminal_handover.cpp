#include "app/terminal/terminal_handover.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <system_error>

#include "dbf/file_io.h"
#include "platform/text_files.h"
#include "app/terminal/terminal_log.h"
#include "app/terminal/terminal_messages.h"
#include "platform/clock.h"
#include "platform/codec.h"
#include "platform/pause.h"
#include "platform/progress.h"

namespace jidelna {
namespace {

// Whatever stands under the name counts, a link (even a dangling one) or a pipe as well: the terminal
// program's folder may be written by another account.
bool Exists(const std::filesystem::path& file) {
  std::error_code error;
  return std::filesystem::exists(std::filesystem::symlink_status(file, error));
}

bool IsRegularFile(const std::filesystem::path& file) {
  std::error_code error;
  return std::filesystem::is_regular_file(std::filesystem::symlink_status(file, error));
}

// Who may read a request: the office's account and group, and other accounts only where the folder lets
// every account write it, as the terminal program's account then needs.
unsigned RequestFileMode(const std::filesystem::path& directory) {
  std::error_code error;
  const std::filesystem::perms folder = std::filesystem::status(directory, error).permissions();
  const bool everyoneWrites = !error && (folder & std::filesystem::perms::others_write) != std::filesystem::perms::none;
  return kNewFileMode | (everyoneWrites ? 0004u : 0u);
}

HandOverResult NotAFile(const std::filesystem::path& file) {
  FileProblem problem = ProblemOf(file.string(), LinkRule::None);
  if (problem == FileProblem::None) problem = FileProblem::NotRegular;  // replaced meanwhile
  return {HandOverOutcome::NotWritten, {}, UnusableFileText(Utf8ToCp1250(file.string()), problem) + kMsgNothingWritten};
}

void Remove(const std::filesystem::path& file) {
  std::error_code ignored;
  std::filesystem::remove(file, ignored);
}

}  // namespace

bool RenameWithoutReplacing(const std::filesystem::path& from, const std::filesystem::path& to) {
  // A plain rename would silently replace a request the terminal program has not taken yet.
  if (renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return true;
  if (errno != EINVAL && errno != ENOSYS) return false;
  // File systems without the flag: a hard link fails on an existing name as well.
  if (link(from.c_str(), to.c_str()) == 0) {
    unlink(from.c_str());
    return true;
  }
  if (errno == EEXIST) return false;
  // Neither is supported (some network and FAT file systems): the check leaves a short race.
  if (Exists(to)) {
    errno = EEXIST;
    return false;
  }
  return std::rename(from.c_str(), to.c_str()) == 0;
}

std::string HandOverRefusal(const HandOverResult& result, const std::filesystem::path& directory) {
  if (!result.problem.empty()) return result.problem;
  if (result.outcome == HandOverOutcome::RequestPending) return kMsgRequestPending;
  if (result.outcome == HandOverOutcome::NotWritten) return kMsgRequestNotWritten + directory.string();
  if (result.outcome == HandOverOutcome::StatusUnusable) return result.problem;
  return {};
}

HandOverResult predaniPozadavku(const HandOverRequest& request) {
  const std::filesystem::path temporary = request.directory / request.temporaryName;
  const std::filesystem::path requestFile = request.directory / kRequestFile;
  const std::filesystem::path statusFile = request.directory / kStatusFile;
  const HandOverTiming& timing = request.timing;

  if (Exists(requestFile)) {
    // A link or a pipe planted under the name is no request of ours: it is left alone and named.
    if (!IsRegularFile(requestFile)) return NotAFile(requestFile);
    if (request.log) request.log->Add(Now(), kLogRequestPending);
    return {HandOverOutcome::RequestPending, {}, {}};
  }
  // A request left by a run that was killed is removed; anything else under the name is refused, and the
  // request is made anew, exclusively, so that nothing planted there is ever followed or written through.
  if (Exists(temporary)) {
    if (!IsRegularFile(temporary)) return NotAFile(temporary);
    Remove(temporary);
  }
  if (!CreateTextLines(temporary, request.lines, RequestFileMode(request.directory))) {
    if (Exists(temporary) && !IsRegularFile(temporary)) return NotAFile(temporary);
    Remove(temporary);
    return {HandOverOutcome::NotWritten, {}, {}};
  }
  if (request.log) request.log->Add(Now(), " " + request.temporaryName, request.lines);

  Remove(statusFile);
  if (request.isRead) Remove(request.directory / kOutputFile);

  Pause(timing.beforeRename);
  if (!RenameWithoutReplacing(temporary, requestFile)) {
    const bool pending = errno == EEXIST;
    Remove(temporary);
    if (pending && request.log) request.log->Add(Now(), kLogRequestPending);
    return {pending ? HandOverOutcome::RequestPending : HandOverOutcome::NotWritten, {}, {}};
  }

  if (request.progress && timing.polls > 0) request.progress->Begin(timing.polls);
  for (int poll = 1; poll <= timing.polls; ++poll) {
    Pause(timing.pollPause);
    if (request.progress) request.progress->Step(poll);
    if (Exists(statusFile)) break;
  }
  if (timing.afterPolls > 0) Pause(timing.afterPolls);

  const TextFileReading status = ReadTextFile(statusFile, true, false);
  if (status.status == TextFileStatus::Missing) return {HandOverOutcome::NoStatus, {}, {}};
  if (status.status != TextFileStatus::Read) {
    HandOverResult unusable{HandOverOutcome::StatusUnusable, {}, ReadProblemText(status, Utf8ToCp1250(statusFile.string()))};
    if (request.log) request.log->Add(Now(), kLogUnreadable, {unusable.problem});
    return unusable;
  }
  if (request.log) request.log->Add(Now(), kLogStatus, status.lines);
  HandOverResult result{HandOverOutcome::Status, {}, {}};
  if (!status.lines.empty()) result.status.text = status.lines.front();
  return result;
}

}  // namespace jidelna

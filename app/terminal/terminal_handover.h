#pragma once
// Handing a request to the terminal program: the lines are written under a temporary name and renamed to
// Request.cfg, so the terminal program never sees half a request; the answer is the status file
// tavmos.sta, and for reads the records in Output.txt, both in the terminal directory.
#include <filesystem>
#include <string>
#include <vector>

#include "app/terminal/terminal_protocol.h"

namespace jidelna {

class Progress;
class TerminalLog;

inline constexpr const char* kRequestFile = "Request.cfg";
inline constexpr const char* kStatusFile = "tavmos.sta";
inline constexpr const char* kOutputFile = "Output.txt";

// Temporary names of the requests.
inline constexpr const char* kFullSendRequest = "toterm.CFG";
inline constexpr const char* kReceiveRequest = "topc.CFG";
inline constexpr const char* kSingleWriteRequest = "toterm1.CFG";
inline constexpr const char* kSingleReadRequest = "topc1.CFG";

// The waits of a hand-over in milliseconds: before the rename, the polls for the status file and after them.
struct HandOverTiming {
  int beforeRename = 0;
  int polls = 0;
  int pollPause = 0;
  int afterPolls = 0;
};

inline constexpr HandOverTiming kFullSendTiming{1000, 500, 1100, 1000};
inline constexpr HandOverTiming kReceiveTiming{500, 150, 500, 500};
inline constexpr HandOverTiming kStopStartTiming{500, 0, 0, 500};
inline constexpr HandOverTiming kEndOfReceiveTiming{500, 0, 0, 0};

struct HandOverRequest {
  std::filesystem::path directory;  // the terminal directory
  std::string temporaryName;
  std::vector<std::string> lines;
  bool isRead = false;  // a read deletes the old Output.txt first
  HandOverTiming timing;
  TerminalLog* log = nullptr;       // nullptr for stop and start, which are not logged
  Progress* progress = nullptr;     // moved by the polls: maximum = polls, position = poll number
};

enum class HandOverOutcome {
  Status,          // tavmos.sta was there after the wait
  NoStatus,        // it was not
  RequestPending,  // Request.cfg still held a request the terminal program had not taken; nothing handed over
  NotWritten,      // the request could not be written or renamed in the terminal directory
  StatusUnusable,  // tavmos.sta was there but could not be read, or is not cp1250 text; logged
};

struct HandOverResult {
  HandOverOutcome outcome = HandOverOutcome::NoStatus;
  stavovyRadek status;  // with Status
  std::string problem;  // with StatusUnusable: the Czech message naming the file (cp1250)
};

// Every pause goes through the installed Pauser, which keeps processing window messages.
HandOverResult predaniPozadavku(const HandOverRequest& request);

// The message for a request that never reached the terminal program (one still waiting in Request.cfg, or a
// request that could not be written) or whose status file could not be used; empty otherwise.
std::string HandOverRefusal(const HandOverResult& result, const std::filesystem::path& directory);

// Moves the finished request file to its final name unless a request is already waiting there.
// Returns false with errno EEXIST when one is.
bool RenameWithoutReplacing(const std::filesystem::path& from, const std::filesystem::path& to);

}  // namespace jidelna

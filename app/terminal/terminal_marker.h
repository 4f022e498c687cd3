#pragma once
// The marker file of the last full send. While it exists the terminals hold the fourteen days from its
// Monday and the program has not received them back yet.
#include <filesystem>
#include <optional>
#include <string>

#include "dbf/datetime.h"

namespace jidelna {

// The marker's fixed place, independent of the terminal directory.
inline constexpr const char* kTerminalMarkerFile = "c:\\lusena\\_kdy.slo";

struct TerminalMarker {
  TDateTime sendDate;    // line 1, "YYYYMMDD"
  std::string sendTime;  // line 2, never read back
  TDateTime monday;      // line 3, "YYYYMMDD": the first day of the window
};

enum class MarkerStatus { Absent, Valid, Damaged };

struct MarkerReading {
  MarkerStatus status = MarkerStatus::Absent;
  TerminalMarker marker;  // only with Valid
};

// A date line: characters 1-4 the year, 5-6 the month, 7-8 the day.
std::optional<TDateTime> ParseMarkerDate(const std::string& line);

// A marker without its third line or with a date that is not one is Damaged.
MarkerReading ReadTerminalMarker(const std::filesystem::path& file);
bool TerminalMarkerExists(const std::filesystem::path& file);

// Why the marker cannot be written, naming the file; "" when it can: its folder exists (it is made when
// missing) and takes a new file, and nothing but a file of ours stands under the marker's name. A send checks
// it before handing over the load, so that a load the terminals took is never left without its marker.
std::string TerminalMarkerWriteProblem(const std::filesystem::path& file);
// The marker's three lines through a rewrite, which follows no link another account made.
bool WriteTerminalMarker(const std::filesystem::path& file, const TerminalMarker& marker);
bool DeleteTerminalMarker(const std::filesystem::path& file);

// Why a receive cannot go on with this marker: nothing was sent, or the marker is damaged; "" when it can.
std::string ReceiveRefusal(const MarkerReading& reading);
// The same, and also a send made on another day than today: the terminals may have taken orders for days
// the program would now overwrite.
std::string SameDayReceiveRefusal(const MarkerReading& reading, TDateTime today);

// The time as the marker and the logs write it, "hh:mm:ss".
std::string FormatTimeOfDay(TDateTime moment);

}  // namespace jidelna

#pragma once
// Text files read and written whole: cp1250 lines ending in CR LF (exchange requests, status and output
// files, logs, bank and postal files).
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace jidelna {

// The lines of a text file (CR LF, LF or CR ends a line; a last line without one counts); nullopt when
// the file cannot be read.
std::optional<std::vector<std::string>> LoadTextLines(const std::filesystem::path& file);

// Writes the lines, each ending in CR LF, straight into the file.
bool WriteTextLines(const std::filesystem::path& file, const std::vector<std::string>& lines);

// Replaces the file through a temporary file beside it and a rename, so an interruption leaves the old
// file whole.
bool RewriteTextLines(const std::filesystem::path& file, const std::vector<std::string>& lines);

}  // namespace jidelna

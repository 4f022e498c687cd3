#pragma once
// Text files read and written whole: cp1250 lines ending in CR LF (exchange requests, status and output
// files, logs, bank and postal files). Files come from outside the program (the terminal program, the
// bank, the post office), so reading one never throws: a file that is missing, is a folder, cannot be read
// or is in another encoding is told apart, and ReadProblemText() names it in Czech.
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "dbf/file_io.h"

namespace jidelna {

enum class TextFileStatus {
  Read,
  Missing,
  Folder,         // a folder stands under the file's name
  Unreadable,     // exists, but reading it failed
  WrongEncoding,  // UTF-8 or UTF-16 text where cp1250 is expected
};

struct TextFileReading {
  TextFileStatus status = TextFileStatus::Missing;
  std::vector<std::string> lines;  // with Read
};

// Reads the file's lines (CR LF, LF or CR ends a line; a last line without one counts). With
// checkEncoding, text that is plainly UTF-8 (a byte order mark, or multi-byte sequences and no byte that
// UTF-8 forbids) or UTF-16 (a byte order mark or NUL bytes) is WrongEncoding; files of the terminal
// program hold plain ASCII records, so cp1250 text never looks like that.
TextFileReading ReadTextFile(const std::filesystem::path& file, bool checkEncoding = false);

// The Czech message (cp1250) for a file that could not be used, naming it as `shownName`; "" with Read.
std::string ReadProblemText(const TextFileReading& reading, const std::string& shownName);

// The lines of a text file; nullopt when it is missing, a folder or cannot be read. Never throws.
std::optional<std::vector<std::string>> LoadTextLines(const std::filesystem::path& file);

// Writes the lines, each ending in CR LF, straight into the file.
bool WriteTextLines(const std::filesystem::path& file, const std::vector<std::string>& lines);

// Replaces the file through a temporary file beside it and a rename, so an interruption leaves the old
// file whole; `modes` as RewriteFile takes them.
bool RewriteTextLines(const std::filesystem::path& file, const std::vector<std::string>& lines,
                      FileModes modes = FileModes::Kept);

// Adds the lines, each ending in CR LF, at the end of the file (created when missing) without touching
// what it holds; a last line that lacks its line end gets one first.
bool AppendTextLines(const std::filesystem::path& file, const std::vector<std::string>& lines);

}  // namespace jidelna

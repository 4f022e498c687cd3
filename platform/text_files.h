#pragma once
// Text files read and written whole: cp1250 lines ending in CR LF (exchange requests, status and output
// files, logs, bank and postal files). Files come from outside the program (the terminal program, the
// bank, the post office), so reading one never throws and never waits: a file that is missing, is a folder,
// a pipe or a device, cannot be read or is in another encoding is told apart, and ReadProblemText() names it
// in Czech.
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
  NotRegular,     // a pipe, device or socket (or a link, where none is followed): refused without waiting
};

struct TextFileReading {
  TextFileStatus status = TextFileStatus::Missing;
  std::vector<std::string> lines;  // with Read
  FileProblem problem = FileProblem::None;  // what stands under the name, with Folder and NotRegular
};

// Reads the file's lines (CR LF, LF or CR ends a line; a last line without one counts). With
// checkEncoding, text that is plainly UTF-8 (a byte order mark, or multi-byte sequences and no byte that
// UTF-8 forbids) or UTF-16 (a byte order mark or NUL bytes) is WrongEncoding; files of the terminal
// program hold plain ASCII records, so cp1250 text never looks like that. Without followLinks a symbolic
// link under the name is refused (NotRegular): the folder is written by another account.
TextFileReading ReadTextFile(const std::filesystem::path& file, bool checkEncoding = false, bool followLinks = true);

// The Czech message (cp1250) for a file that could not be used, naming it as `shownName`; "" with Read.
std::string ReadProblemText(const TextFileReading& reading, const std::string& shownName);

// The file's bytes; nullopt when it is missing, is no regular file (never waited on) or cannot be read.
std::optional<std::string> ReadFileBytes(const std::filesystem::path& file);

// The lines of a text file; nullopt when it is missing, a folder or cannot be read. Never throws.
std::optional<std::vector<std::string>> LoadTextLines(const std::filesystem::path& file);

// Writes the lines, each ending in CR LF, straight into the file (a new one gets kNewFileMode).
bool WriteTextLines(const std::filesystem::path& file, const std::vector<std::string>& lines);

// Writes the lines into a new file made with `mode` at its creation; anything already under the name, a
// symbolic link included, makes it fail without being followed (a folder another account writes).
bool CreateTextLines(const std::filesystem::path& file, const std::vector<std::string>& lines, unsigned mode);

// Replaces the file through a temporary file beside it and a rename, so an interruption leaves the old
// file whole.
bool RewriteTextLines(const std::filesystem::path& file, const std::vector<std::string>& lines,
                      FileSync sync = FileSync::Durable);

// Adds the lines, each ending in CR LF, at the end of the file (created when missing) without touching
// what it holds; a last line that lacks its line end gets one first.
bool AppendTextLines(const std::filesystem::path& file, const std::vector<std::string>& lines);

// The same with text that brings its own line ends.
bool AppendText(const std::filesystem::path& file, const std::string& text);

}  // namespace jidelna

/*
 * Reads and writes whole text files through the file system that CurrentFileSystem() returns.
 * ReadTextFile first sorts the name with std::filesystem, opens it (which checks again) and reads
 * every byte with ReadAll. It can refuse text that looks like Unicode, then splits the bytes into
 * lines, and ReadProblemText turns the resulting status into a cp1250 message. Every writer goes
 * through JoinLines, so each line written ends in CR LF, and SplitLines reads that form back: the
 * lines "a" and "" become a CR LF CR LF and split back into the same two lines.
 */
#include "platform/text_files.h"

#include <system_error>

#include "dbf/file_io.h"
#include "platform/codec.h"

namespace jidelna {
namespace {

// Empty lines in the middle are kept, but a final line end adds no empty line. So a LF b LF and a
// CR LF b both give two lines, while a CR CR b gives three, because the second CR ends an empty
// line.
std::vector<std::string> SplitLines(const std::string& bytes) {
  std::vector<std::string> lines;
  std::string line;
  for (size_t i = 0; i < bytes.size(); ++i) {
    const char c = bytes[i];
    if (c == '\r' || c == '\n') {
      lines.push_back(line);
      line.clear();
      // Skipping the LF after a CR keeps a CR LF pair from ending a second, empty line.
      if (c == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') ++i;
    } else {
      line += c;
    }
  }
  if (!line.empty()) lines.push_back(line);
  return lines;
}

bool StartsWith(const std::string& bytes, const char* prefix, size_t length) {
  return bytes.size() >= length && bytes.compare(0, length, prefix, length) == 0;
}

// UTF-16 (a byte order mark or NUL bytes) or UTF-8 (its byte order mark, or at least one multi-byte
// sequence and no byte that UTF-8 does not allow).
bool LooksLikeUnicode(const std::string& bytes) {
  // A byte order mark decides on its own, whatever follows it.
  if (StartsWith(bytes, "\xEF\xBB\xBF", 3) || StartsWith(bytes, "\xFF\xFE", 2) || StartsWith(bytes, "\xFE\xFF", 2))
    return true;
  if (bytes.find('\0') != std::string::npos) return true;
  int sequences = 0;
  for (size_t i = 0; i < bytes.size();) {
    const auto lead = static_cast<unsigned char>(bytes[i]);
    if (lead < 0x80) {
      ++i;
      continue;
    }
    size_t length = 0;
    // Lead bytes 0x80 to 0xC1 and 0xF5 to 0xFF never start a UTF-8 sequence, so one of them makes
    // the text not UTF-8. A cp1250 byte in the lead range followed by an ASCII letter fails the
    // continuation check below in the same way.
    if (lead >= 0xC2 && lead <= 0xDF) length = 2;
    else if (lead >= 0xE0 && lead <= 0xEF) length = 3;
    else if (lead >= 0xF0 && lead <= 0xF4) length = 4;
    else return false;
    // A sequence cut off by the end of the data also counts as not UTF-8.
    if (i + length > bytes.size()) return false;
    for (size_t k = 1; k < length; ++k)
      if ((static_cast<unsigned char>(bytes[i + k]) & 0xC0) != 0x80) return false;
    ++sequences;
    i += length;
  }
  // Pure ASCII gives zero sequences and so counts as cp1250.
  return sequences > 0;
}

// Reads in 64 KiB chunks until a read returns fewer bytes than asked for. A negative count fails
// and leaves whatever was already appended in bytes.
bool ReadAll(File& in, std::string& bytes) {
  char buffer[65536];
  for (;;) {
    const int64_t n = in.Read(buffer, sizeof buffer);
    if (n < 0) return false;
    bytes.append(buffer, static_cast<size_t>(n));
    if (n < static_cast<int64_t>(sizeof buffer)) return true;
  }
}

}  // namespace

TextFileReading ReadTextFile(const std::filesystem::path& file, bool checkEncoding, bool followLinks) {
  TextFileReading reading;
  std::error_code error;
  const std::filesystem::file_status status =
      followLinks ? std::filesystem::status(file, error) : std::filesystem::symlink_status(file, error);
  // The type is tested before the error code, so a name that does not exist ends as Missing (the
  // default) and not as Unreadable.
  if (status.type() == std::filesystem::file_type::not_found) return reading;
  if (status.type() == std::filesystem::file_type::directory) {
    reading.status = TextFileStatus::Folder;
    reading.problem = FileProblem::Folder;
    return reading;
  }
  // Every later return that sets nothing more leaves this status.
  reading.status = TextFileStatus::Unreadable;
  if (error) return reading;

  // The open itself checks again: the name may have been replaced since.
  FileOpenStatus openStatus;
  const std::unique_ptr<File> in = CurrentFileSystem().Open(
      file.string(), followLinks ? FileAccess::Read : FileAccess::ReadNoFollow, FileLock::None, openStatus);
  // Only a refused non-regular file gets its own status. ProblemOf then says what stands under the
  // name now, and when that is nothing unusual, NotRegular stays the problem.
  if (!in && openStatus == FileOpenStatus::NotRegular) {
    reading.status = TextFileStatus::NotRegular;
    reading.problem = ProblemOf(file.string(), followLinks ? LinkRule::Follow : LinkRule::None);
    if (reading.problem == FileProblem::None) reading.problem = FileProblem::NotRegular;  // replaced meanwhile
  }
  // Any other open failure stays Unreadable.
  if (!in) return reading;
  std::string bytes;
  if (!ReadAll(*in, bytes)) return reading;
  // The check happens before splitting, so lines stay empty with WrongEncoding.
  if (checkEncoding && LooksLikeUnicode(bytes)) {
    reading.status = TextFileStatus::WrongEncoding;
    return reading;
  }
  reading.status = TextFileStatus::Read;
  reading.lines = SplitLines(bytes);
  return reading;
}

std::string ReadProblemText(const TextFileReading& reading, const std::string& shownName) {
  switch (reading.status) {
    case TextFileStatus::Read:
      return "";
    case TextFileStatus::Missing:
      return Utf8ToCp1250("Soubor ") + shownName + Utf8ToCp1250(" neexistuje.");
    case TextFileStatus::Folder:
      return UnusableFileText(shownName, FileProblem::Folder);
    case TextFileStatus::NotRegular:
      // A NotRegular reading with no problem recorded still names a non-regular file.
      return UnusableFileText(shownName, reading.problem == FileProblem::None ? FileProblem::NotRegular : reading.problem);
    case TextFileStatus::Unreadable:
      return Utf8ToCp1250("Soubor ") + shownName + Utf8ToCp1250(" nelze přečíst.");
    case TextFileStatus::WrongEncoding:
      return Utf8ToCp1250("Soubor ") + shownName +
             Utf8ToCp1250(" není v očekávaném kódování Windows-1250 (je zřejmě v UTF-8 nebo UTF-16). "
                          "Zkontrolujte nastavení programu, který ho zapsal.");
  }
  // Reached only for a status value outside the enumerators.
  return "";
}

// Opens directly, without ReadTextFile's std::filesystem check first. Every failure becomes
// nullopt, while an empty file gives an empty string.
std::optional<std::string> ReadFileBytes(const std::filesystem::path& file) {
  FileOpenStatus status;
  const std::unique_ptr<File> in = CurrentFileSystem().Open(file.string(), FileAccess::Read, FileLock::None, status);
  std::string bytes;
  if (!in || !ReadAll(*in, bytes)) return std::nullopt;
  return bytes;
}

std::optional<std::vector<std::string>> LoadTextLines(const std::filesystem::path& file) {
  // Uses the defaults, so the encoding is not checked and links are followed. Every status but
  // Read is nullopt, and WrongEncoding never occurs here.
  TextFileReading reading = ReadTextFile(file);
  if (reading.status != TextFileStatus::Read) return std::nullopt;
  return std::move(reading.lines);
}

namespace {

// Every line gets CR LF, the last one included; no lines give no bytes.
std::string JoinLines(const std::vector<std::string>& lines) {
  std::string bytes;
  for (const std::string& line : lines) bytes += line + "\r\n";
  return bytes;
}

bool WriteAll(File& out, const std::string& bytes) {
  // A single Write must take every byte; a short write counts as failure.
  return out.Write(bytes.data(), static_cast<int64_t>(bytes.size())) == static_cast<int64_t>(bytes.size());
}

}  // namespace

bool WriteTextLines(const std::filesystem::path& file, const std::vector<std::string>& lines) {
  FileOpenStatus status;
  const std::unique_ptr<File> out = CurrentFileSystem().Open(file.string(), FileAccess::Create, FileLock::None, status);
  return out && WriteAll(*out, JoinLines(lines));
}

bool CreateTextLines(const std::filesystem::path& file, const std::vector<std::string>& lines, unsigned mode) {
  FileOpenStatus status;
  const std::unique_ptr<File> out = CurrentFileSystem().CreateNew(file.string(), mode, FileLock::None, status);
  return out && WriteAll(*out, JoinLines(lines));
}

bool RewriteTextLines(const std::filesystem::path& file, const std::vector<std::string>& lines, FileSync sync) {
  const std::string bytes = JoinLines(lines);
  // The bytes are joined once beforehand, and the lambda refers to them, so it is only usable
  // during this call.
  return RewriteFile(file.string(), [&](File& out) { return WriteAll(out, bytes); }, nullptr, FileModes::Kept, sync);
}

bool AppendTextLines(const std::filesystem::path& file, const std::vector<std::string>& lines) {
  return AppendText(file, JoinLines(lines));
}

// Only the end is written. When the file is not empty its last byte is read, and unless it is CR
// or LF, CR LF goes before text. For example, the 4-byte file a CR LF b ends in b, so CR LF plus
// text is written from offset 4. Even an empty text adds that CR LF.
bool AppendText(const std::filesystem::path& file, const std::string& text) {
  FileSystem& files = CurrentFileSystem();
  const std::string path = file.string();
  FileOpenStatus status;
  const bool existed = files.Exists(path);
  const std::unique_ptr<File> out =
      files.Open(path, existed ? FileAccess::ReadWrite : FileAccess::Create, FileLock::None, status);
  if (!out) return false;
  const int64_t size = out->Size();
  if (size < 0) return false;
  std::string bytes;
  if (size > 0) {
    char last = '\n';
    if (!out->Seek(size - 1) || out->Read(&last, 1) != 1) return false;
    if (last != '\n' && last != '\r') bytes = "\r\n";
  }
  bytes += text;
  // Seeks back to size because the one-byte read moved the position; for an empty or new file this
  // is offset 0.
  if (!out->Seek(size)) return false;
  return WriteAll(*out, bytes);
}

}  // namespace jidelna

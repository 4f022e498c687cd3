#pragma once
// The folder the office types for a payment file (the bank's or the savings bank's), cp1250 as typed.
#include <filesystem>
#include <optional>
#include <string>

namespace jidelna {

// The typed folder with "\" at its end, so that a file name can follow.
std::string FolderTextWithSeparator(const std::string& typed);

// The typed folder on this system; nullopt when the text is blank or names no folder.
std::optional<std::filesystem::path> ExistingTypedFolder(const std::string& typed);

// "Soubor <name> nelze zapsat do složky <typed>", and why, as the file system shows it (FileFailureReason):
// a folder, a pipe or a link another account made under the name, another account's file in a sticky folder.
std::string PaymentFileNotWrittenText(const std::filesystem::path& file, const std::string& typed);

// Why the typed folder cannot take the file (empty when it can): none chosen, or none of that name. `file`
// names the file in the message ("soubor do banky", cp1250).
std::string TargetFolderError(const std::string& typed, const std::string& file);

}  // namespace jidelna

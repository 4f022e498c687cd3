/*
 * Checks the folder text the office typed for a payment file and turns it into a path or a cp1250
 * message; TargetFolderError relies on ExistingTypedFolder, which relies on
 * FolderTextWithSeparator.
 */
#include "billing/payment_files/payment_file_folder.h"

#include <system_error>

#include "dbf/file_io.h"
#include "dbf/paths.h"
#include "platform/codec.h"

namespace jidelna {

std::string FolderTextWithSeparator(const std::string& typed) {
  // Empty text becomes "\" alone; "C:\platby" becomes "C:\platby\", and an ending "/" is kept as
  // it is.
  return !typed.empty() && (typed.back() == '\\' || typed.back() == '/') ? typed : typed + "\\";
}

std::optional<std::filesystem::path> ExistingTypedFolder(const std::string& typed) {
  if (typed.find_first_not_of(' ') == std::string::npos) return std::nullopt;
  const std::filesystem::path folder = LocalPath(Cp1250ToUtf8(FolderTextWithSeparator(typed)));
  std::error_code error;
  // The error_code overload makes an unreadable path count as no folder instead of throwing.
  if (!std::filesystem::is_directory(folder, error)) return std::nullopt;
  return folder;
}

std::string PaymentFileNotWrittenText(const std::filesystem::path& file, const std::string& typed) {
  std::string text = Utf8ToCp1250("Soubor ") + Utf8ToCp1250(file.filename().string()) +
                     Utf8ToCp1250(" nelze zapsat do složky ") + typed;
  const std::string why = FileFailureReason(file.string(), FileUse::Replace, true);
  // The reason is added only when one is found.
  if (!why.empty()) text += ": " + why + ".";
  return text;
}

std::string TargetFolderError(const std::string& typed, const std::string& file) {
  if (typed.find_first_not_of(' ') == std::string::npos)
    return Utf8ToCp1250("Nebyla vybrána složka pro ") + file + Utf8ToCp1250(". Vyberte ji tlačítkem u jejího pole.");
  if (!ExistingTypedFolder(typed)) return Utf8ToCp1250("Složka pro ") + file + Utf8ToCp1250(" nebyla nalezena:\n") + typed;
  return std::string();
}

}  // namespace jidelna

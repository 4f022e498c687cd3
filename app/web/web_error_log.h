#pragma once
// The web exchange's log of failed script statements, inter.err in the working directory: one block per
// failure, appended, the file only grows. Passwords never reach it.
#include <filesystem>
#include <string>

#include "app/web/web_connection.h"
#include "app/web/web_script.h"
#include "app/web/web_tables.h"
#include "dbf/datetime.h"

namespace jidelna {

inline constexpr const char* kWebErrorLogName = "inter.err";

// The script with the value of every password column replaced by '***': in assignments and comparisons
// (HESLO='x', zaci.heslo = 'x') and in the rows of INSERT ... (..., HESLO, ...) VALUES (...).
// `masked`, when given, receives the values as they stood in the text.
std::string MaskPasswords(const std::string& sql, std::vector<std::string>* masked = nullptr);

// The server's message with every value of a password column masked: the statement's own values
// (`values`, as MaskPasswords found them), the statement text the server quotes near a syntax error (cut
// short, perhaps in the middle of a value), and a value the server quotes for a password column in its own
// form ("Incorrect string value: '\x81tajn...' for column `jidelna`.`zaci`.`HESLO` at row 1",
// "Duplicate entry 'x' for key 'HESLO'").
std::string MaskServerMessage(const std::string& message, const std::vector<std::string>& values);

// The system's short date-time form: "5.9.2013 7:05:09"; a whole day without the time.
std::string FormatShortDateTime(TDateTime when);

// Appends the block: 37 dashes, "DL " + when, "radek " + index, "chyba " + message, "--", the script;
// lines in CR LF. Password values are masked in the script and in the message.
void AppendWebErrorBlock(const std::filesystem::path& file, TDateTime when, const WebScriptFailure& failure);

// The caption of the Internet window's messages.
inline constexpr const char* kWebMessageCaption = "Jidelna";

// The error handler's work apart from closing the window: logs the failure, closes the connection (the
// next use opens it again) and shows "Nastala chyba SQL. Opakujte přenos." (warning icon, "OK").
void HandleWebScriptError(WebConnection& connection, const std::filesystem::path& logFile,
                                 TDateTime when, const WebScriptFailure& failure);

}  // namespace jidelna

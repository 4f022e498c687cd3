#pragma once
// The codec at the Qt boundary: windows convert the program's cp1250 text when they fill or read a control.
#include <QString>
#include <string>

namespace jidelna {

QString ToQString(const std::string& cp1250);
// A character that code page 1250 lacks becomes "?" (see platform/codec.h).
std::string FromQString(const QString& text);

}  // namespace jidelna

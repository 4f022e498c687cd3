/*
 * Converts between cp1250 strings and QString one unit at a time, using the codec. Every byte fits
 * in one QChar. On the way back, a surrogate pair becomes one replacement and a lone surrogate
 * becomes another.
 */
#include "platform/codec_qt.h"

#include "platform/codec.h"

namespace jidelna {

QString ToQString(const std::string& cp1250) {
  QString text;
  text.reserve(static_cast<qsizetype>(cp1250.size()));
  for (char c : cp1250) text += QChar(static_cast<char16_t>(Cp1250ToUnicode(static_cast<unsigned char>(c))));
  return text;
}

std::string FromQString(const QString& text) {
  std::string out;
  out.reserve(static_cast<size_t>(text.size()));
  for (qsizetype i = 0; i < text.size(); ++i) {
    QChar ch = text[i];
    if (ch.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
      ++i;  // a pair is one character outside code page 1250
      out += kCp1250Replacement;
      continue;
    }
    int byte = ch.isSurrogate() ? -1 : UnicodeToCp1250(ch.unicode());
    out += byte < 0 ? kCp1250Replacement : static_cast<char>(byte);
  }
  return out;
}

}  // namespace jidelna

#include "platform/codec.h"

#include <gtest/gtest.h>

#include "platform/codec_qt.h"

namespace jidelna {
namespace {

std::string AllBytes() {
  std::string all;
  for (int b = 0; b < 256; ++b) all += static_cast<char>(b);
  return all;
}

TEST(Codec, EveryByteRoundTrips) {
  const std::string all = AllBytes();
  EXPECT_EQ(Utf8ToCp1250(Cp1250ToUtf8(all)), all);
  EXPECT_EQ(FromQString(ToQString(all)), all);
  // The five undefined bytes travel as the C1 controls of the same number.
  for (unsigned char b : {0x81, 0x83, 0x88, 0x90, 0x98}) {
    EXPECT_EQ(Cp1250ToUnicode(b), static_cast<char32_t>(b));
    EXPECT_EQ(UnicodeToCp1250(b), b);
  }
}

TEST(Codec, CzechAndNeighbouringLetters) {
  struct Case {
    const char* cp1250;
    const char* utf8;
  };
  const Case cases[] = {
      {"\x8E\x6C\x75\x9D\x6F\x75\xE8\x6B\xFD \x6B\xF9\xF2", "Žluťoučký kůň"},
      {"\xA3\xF3\x64\x9F", "Łódź"},
      {"\x80 \x84\x93 \x96", "€ „“ –"},
      {"\xA0\xAD\xFF", "\u00A0\u00AD˙"},
      {"", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Cp1250ToUtf8(c.cp1250), c.utf8);
    EXPECT_EQ(Utf8ToCp1250(c.utf8), c.cp1250);
    EXPECT_EQ(ToQString(c.cp1250), QString::fromUtf8(c.utf8));
    EXPECT_EQ(FromQString(QString::fromUtf8(c.utf8)), c.cp1250);
  }
}

TEST(Codec, CharactersOutsideTheCodePageBecomeQuestionMarks) {
  struct Case {
    const char* utf8;
    const char* cp1250;
  };
  const Case cases[] = {
      {"Ω", "?"},                     // Greek
      {"a\u0080b", "a?b"},            // a C1 control that has no byte
      {"x😀y", "x?y"},                // outside the basic plane: one mark, not two
      {"\u00E6", "?"},                // æ is Latin-1, not cp1250
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Utf8ToCp1250(c.utf8), c.cp1250) << c.utf8;
    EXPECT_EQ(FromQString(QString::fromUtf8(c.utf8)), c.cp1250) << c.utf8;
  }
  EXPECT_EQ(FromQString(QString(QChar(0xD800)) + "a"), "?a");  // lone surrogate
}

TEST(Codec, MalformedUtf8BecomesQuestionMarksWithoutLosingWhatFollows) {
  struct Case {
    std::string utf8;
    std::string cp1250;
  };
  const Case cases[] = {
      {"a\xFF" "b", "a?b"},              // byte that never starts a character
      {"\x80", "?"},                     // stray continuation byte
      {"\xC3", "?"},                     // cut off at the end
      {"\xC3" "A", "?A"},                // cut off before an ASCII letter, which survives
      {"\xC0\xAF", "??"},                // overlong "/"
      {"\xE0\x80\xAF", "???"},           // overlong three-byte form
      {"\xED\xA0\x80", "???"},           // encoded surrogate
      {"\xF4\x90\x80\x80", "????"},      // past U+10FFFF
      {"\xE2\x82" "\xC3\xA1", "?\xE1"},  // truncated euro, then "á"
  };
  for (const Case& c : cases) EXPECT_EQ(Utf8ToCp1250(c.utf8), c.cp1250);
}

}  // namespace
}  // namespace jidelna

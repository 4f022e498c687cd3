/*
 * These tests check BezDiakritiky on CP1250 text: UTF-8 samples are turned into CP1250, stripped
 * and turned back, and the whole byte range is run through to count what changes.
 */
#include "app/text/diacritics.h"

#include <gtest/gtest.h>

#include <cctype>

#include "platform/codec.h"

namespace jidelna {
namespace {

TEST(BezDiakritiky, ReplacesLettersWithDiacriticsOnly) {
  struct Case {
    const char* utf8;
    const char* expected;
  };
  const Case cases[] = {
      {"Žluťoučký kůň", "Zlutoucky kun"},
      {"", ""},
      {"Novak Jan 7.B #1", "Novak Jan 7.B #1"},
      {"Łódź", "Lodz"},
      {"ł", "l"},
      {"Müller–Straße", "Muller–Straße"},
      {"ŘÍČNÁ ďábelská ŇŤĎ", "RICNA dabelska NTD"},
      {"Ľubomír Ş ş Ţ ţ Ő ő Ű ű Ą ą Ę ę", "Lubomir S s T t O o U u A a E e"},
      {"× ÷ „“ € § ° ˇ", "× ÷ „“ € § ° ˇ"},
  };
  for (const Case& c : cases) {
    // The samples go through CP1250 because BezDiakritiky works on its bytes; characters without a
    // plain letter, such as ß or the dash, come back as they were.
    EXPECT_EQ(Cp1250ToUtf8(BezDiakritiky(Utf8ToCp1250(c.utf8))), c.expected) << c.utf8;
  }
}

TEST(BezDiakritiky, ChangesEightyBytesAndKeepsTheLength) {
  std::string all;
  // This builds one string holding every byte value from 0 to 255 in order.
  for (int b = 0; b < 256; ++b) all += static_cast<char>(b);
  std::string stripped = BezDiakritiky(all);
  ASSERT_EQ(stripped.size(), all.size());
  int changed = 0;
  for (int b = 0; b < 256; ++b) {
    if (stripped[b] == all[b]) continue;
    ++changed;
    // Bytes below 0x80 never change.
    EXPECT_GE(b, 0x80);
    // Every replacement is a plain letter.
    EXPECT_TRUE(std::isalpha(static_cast<unsigned char>(stripped[b])) &&
                static_cast<unsigned char>(stripped[b]) < 0x80) << b;
  }
  EXPECT_EQ(changed, 80);
  // The five listed bytes above 0x80 pass through unchanged.
  EXPECT_EQ(BezDiakritiky(std::string("\x81\x83\x88\x90\x98", 5)), std::string("\x81\x83\x88\x90\x98", 5));
}

}  // namespace
}  // namespace jidelna

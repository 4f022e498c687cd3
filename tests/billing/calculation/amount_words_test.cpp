/*
 * Checks that CastkaSlovy writes an amount as whole crowns in Czech words. Its output is CP1250
 * and is converted to UTF-8 for comparison. The cases show that the amount is first rounded to
 * hellers and then cut to whole crowns. So 0.996 gives one, while 1234.56 and 0.994 are cut down.
 * A negative amount keeps its minus even when the crowns are zero: -0.5 gives "minusnula", but
 * -0.004 rounds to zero and gets no minus.
 */
#include "billing/calculation/amount_words.h"

#include <gtest/gtest.h>

#include "platform/codec.h"

namespace jidelna {
namespace {

struct Case {
  double amount;
  // Kept in UTF-8 so the expected words read as written in the source.
  const char* words;  // UTF-8
};

TEST(CastkaSlovy, WritesWholeCrownsInWords) {
  const Case cases[] = {
      {0, "nula"},
      {7, "sedm"},
      {10, "deset"},
      {19, "devatenáct"},
      {42, "čtyřicetdva"},
      {60, "šedesát"},
      {100, "sto"},
      {215, "dvěstěpatnáct"},
      {1000, "jedentisíc"},
      {2005, "dvatisícpět"},
      {1010, "jedentisícdeset"},
      {12345, "dvanácttisíctřistačtyřicetpět"},
      {100000, "stotisíc"},
      {250100, "dvěstěpadesáttisícsto"},
      {300000, "třistatisíc"},
      {300005, "třistatisícpět"},
      {-150, "minusstopadesát"},
      {1234.56, "jedentisícdvěstětřicetčtyři"},
      {12.60, "dvanáct"},
      {0.996, "jeden"},
      {0.994, "nula"},
      {-0.004, "nula"},
      {-0.5, "minusnula"},
      {999999.99, "devětsetdevadesátdevěttisícdevětsetdevadesátdevět"},
      {1000000, "jedenmilion"},
      {2000005, "dvamilionpět"},
      {1234567, "jedenmiliondvěstětřicetčtyřitisícpětsetšedesátsedm"},
  };
  // The amount is streamed on failure to show which case failed.
  for (const Case& c : cases) EXPECT_EQ(Cp1250ToUtf8(CastkaSlovy(c.amount)), c.words) << c.amount;
}

TEST(CastkaSlovy, MoneyAndDoubleAgree) {
  // The Money overload and the double overload give the same words for the same value.
  EXPECT_EQ(CastkaSlovy(Money::Parse("8370.40")), CastkaSlovy(8370.4));
  // The same cut to whole crowns holds for Money: -27.90 gives minus 27.
  EXPECT_EQ(Cp1250ToUtf8(CastkaSlovy(Money::Parse("-27.90"))), "minusdvacetsedm");
}

}  // namespace
}  // namespace jidelna

// A feed row keeps its values packed: every kind reads back as set, texts set again or past the row's own
// buffer stay whole, and a copied row holds its own texts.
#include <gtest/gtest.h>

#include <string>

#include "billing/calculation/feed_row.h"

namespace jidelna {
namespace {

TEST(FeedRowTest, ValuesReadBackAsSet) {
  FeedRow row;
  EXPECT_FALSE(row.Has(Feed::ID));
  row.Set(Feed::ID, 42);
  row.Set(Feed::KC, Money::FromHellers(-1250));
  row.Set(Feed::DATUM, EncodeDate(2012, 10, 31));
  row.Set(Feed::JMENO, "Nov\xE1k Jan");
  row.SetValue(Feed::VS, FeedValue(std::string("121010103")));
  row.SetValue(Feed::ID, FeedValue());
  EXPECT_FALSE(row.Has(Feed::ID));
  EXPECT_EQ(row.Int(Feed::ID), 0);
  EXPECT_EQ(row.Amount(Feed::KC), Money::FromHellers(-1250));
  EXPECT_EQ(row.Int(Feed::KC), -12);
  EXPECT_EQ(std::get<Money>(row.Value(Feed::KC)), Money::FromHellers(-1250));
  EXPECT_EQ(row.Date(Feed::DATUM), EncodeDate(2012, 10, 31));
  EXPECT_EQ(row.Text(Feed::JMENO), "Nov\xE1k Jan");
  EXPECT_EQ(std::get<std::string>(row.Value(Feed::VS)), "121010103");
  EXPECT_EQ(row.TextView(Feed::KC), "");
  row.Set(Feed::MESIC, int64_t{10});
  EXPECT_EQ(row.Text(Feed::MESIC), "10");
  EXPECT_EQ(row.Amount(Feed::MESIC), Money::FromCrowns(10));
}

TEST(FeedRowTest, TextsSetAgainAndPastTheRowsBufferStayWhole) {
  FeedRow row;
  const Feed texts[] = {Feed::JMENO, Feed::ULICE, Feed::MESTO, Feed::EMAIL, Feed::SLOVY, Feed::TELEFON};
  auto textOf = [](int i, size_t length) { return std::string(length, static_cast<char>('a' + i)); };
  for (size_t length : {5u, 3u, 60u, 0u, 120u}) {
    for (int i = 0; i < 6; ++i) row.Set(texts[i], textOf(i, length + i));
    for (int i = 0; i < 6; ++i) EXPECT_EQ(row.Text(texts[i]), textOf(i, length + i)) << length;
  }
  // A text set from the row's own text.
  row.Set(Feed::VS, row.TextView(Feed::EMAIL).substr(1));
  row.Set(Feed::EMAIL, row.TextView(Feed::EMAIL).substr(2));
  EXPECT_EQ(row.Text(Feed::VS), textOf(3, 122));
  EXPECT_EQ(row.Text(Feed::EMAIL), textOf(3, 121));

  FeedRow copy = row;
  row.Set(Feed::JMENO, "jiny");
  row.Set(Feed::SLOVY, std::string(300, 'z'));
  EXPECT_EQ(copy.Text(Feed::JMENO), textOf(0, 120));
  EXPECT_EQ(copy.Text(Feed::SLOVY), textOf(4, 124));
  EXPECT_EQ(row.Text(Feed::JMENO), "jiny");
  EXPECT_EQ(row.Text(Feed::SLOVY), std::string(300, 'z'));
  EXPECT_EQ(row.Text(Feed::ULICE), textOf(1, 121));
}

}  // namespace
}  // namespace jidelna

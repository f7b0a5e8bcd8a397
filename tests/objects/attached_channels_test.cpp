// The list of channels attached to a window: pairs appended, listed by a cursor in words, and
// detached by their first word or as whole pairs.
#include "objects/attached_channels.h"

#include <gtest/gtest.h>

#include <vector>

namespace korvel {
namespace {

using Words = std::vector<int32_t>;

// Exercises a flat vector of words in which each two neighbours form a channel pair. A lookup
// returns the pair at the cursor and advances it by 2; a failed lookup sets the cursor to 0 and
// leaves the output pair alone, so a caller can walk the list again.
TEST(AttachedChannels, ACursorWalksThePairsAndStartsOverPastTheEnd) {
  Words words;
  attachChannel(words, {3, 100});
  attachChannel(words, {5, 200});
  int32_t cursor = 0;
  ChannelPair pair;
  ASSERT_TRUE(attachedChannelAt(words, cursor, pair));
  EXPECT_EQ(pair, (ChannelPair{3, 100}));
  EXPECT_EQ(cursor, 2);
  ASSERT_TRUE(attachedChannelAt(words, cursor, pair));
  EXPECT_EQ(pair, (ChannelPair{5, 200}));
  EXPECT_EQ(cursor, 4);
  EXPECT_FALSE(attachedChannelAt(words, cursor, pair));
  EXPECT_EQ(cursor, 0);
  EXPECT_EQ(pair, (ChannelPair{5, 200})) << "the outputs keep their values";
}

// 3 points into the middle of a pair and 4 is the size itself. INT32_MAX would overflow a bounds
// check that adds to the cursor before comparing.
TEST(AttachedChannels, CursorsThatNameNoPairGiveNothing) {
  const Words words{3, 100, 5, 200};
  for (int32_t start : {-1, 3, 4, 1000, INT32_MAX, INT32_MIN}) {
    int32_t cursor = start;
    ChannelPair pair{7, 7};
    EXPECT_FALSE(attachedChannelAt(words, cursor, pair)) << start;
    EXPECT_EQ(cursor, 0) << start;
    EXPECT_EQ(pair, (ChannelPair{7, 7})) << start;
  }
}

struct DetachCase {
  const char* name;
  bool wholePair;
  ChannelPair pair;
  Words expected;
};

class Detach : public testing::TestWithParam<DetachCase> {};

TEST_P(Detach, RemovesWhatItNamesAndClosesTheGaps) {
  Words words{3, 100, 5, 200, 3, 300, 3, 100};
  const DetachCase& c = GetParam();
  if (c.wholePair) {
    detachChannelPair(words, c.pair);
  } else {
    detachChannel(words, c.pair);
  }
  EXPECT_EQ(words, c.expected);
}

// Detaching by channel needs the exact pair to be attached, then drops each pair with the same
// first word: {3, 100} also removes {3, 300}, while {3, 999} removes nothing.
const DetachCase kDetachCases[] = {
    {"channel_attached_drops_every_pair_of_its_number", false, {3, 100}, {5, 200}},
    {"channel_not_attached_changes_nothing", false, {3, 999}, {3, 100, 5, 200, 3, 300, 3, 100}},
    {"pair_drops_only_equal_pairs", true, {3, 100}, {5, 200, 3, 300}},
    {"pair_not_attached_changes_nothing", true, {5, 100}, {3, 100, 5, 200, 3, 300, 3, 100}},
};

// The case names become test names, so they must be unique and use only letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(Channels, Detach, testing::ValuesIn(kDetachCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace korvel

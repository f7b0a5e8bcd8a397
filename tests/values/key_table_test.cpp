#include "values/key_table.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "base/errors.h"
#include "platform/process_exit.h"
#include "support/value_testing.h"
#include "values/memory_block.h"

namespace korvel {
namespace {

using testing::abortOnExit;
using testing::raisedBy;

// A string variable owned by a test.
class Var : public testing::Var {
 public:
  using testing::Var::Var;

  void store(const std::string& key, int32_t v) {
    KeyTableStore(slot(), reinterpret_cast<const uint8_t*>(key.data()), static_cast<uint32_t>(key.size()), v);
  }
  int32_t lookup(const std::string& key) {
    return KeyTableLookup(slot(), reinterpret_cast<const uint8_t*>(key.data()), static_cast<uint32_t>(key.size()));
  }
};

std::vector<uint32_t> words(const StringValue* v) {
  std::vector<uint32_t> w(v->length / 4);
  std::memcpy(w.data(), v->bytes(), w.size() * 4);
  return w;
}

class KeyTableTest : public testing::BlockBalanceTest {};

TEST_F(KeyTableTest, BucketsComeFromTheSignedHashAndSignedRemainder) {
  struct Case {
    std::string key;
    int32_t buckets;
    uint32_t bucket;
  };
  // "\xFF" counts as -1: h = -65536, and -65536 rem 119 = -86. Unsigned bytes would give 34,
  // an unsigned hash 51, a floored remainder 33.
  const Case cases[] = {
      {"x", 119, 86},   {"X", 119, 71},    {"\xFF", 119, 86},     {"ab", 119, 110},
      {"abc", 119, 90}, {"abcd", 119, 32}, {"abcdefg", 119, 110}, {"\x80\x80\x80", 119, 112},
      {"", 119, 0},     {"x", -119, 86},   {"\xFF", -1, 0},       {"\xFF", INT_MIN, 65536},
  };
  for (const Case& c : cases) {
    auto* key = reinterpret_cast<const uint8_t*>(c.key.data());
    EXPECT_EQ(keyTableBucket(key, static_cast<uint32_t>(c.key.size()), c.buckets), c.bucket)
        << "key of " << c.key.size() << " bytes, " << c.buckets << " buckets";
  }
}

TEST_F(KeyTableTest, TableWordsAfterAFewStores) {
  Var t;
  t.store("x", 5);
  t.store("\xFF", -2);  // the same bucket as "x": linked behind it
  t.store("ab", 7);
  t.store("x", 9);         // replaces in place
  t.store("abcdefg", 11);  // the same bucket as "ab"

  // Entries are {next, value, key length, key bytes}; the padding of the keys is zero.
  std::map<uint32_t, uint32_t> expect = {
      {0, 119},   {87, 120},                                       // bucket 86: "x"
      {111, 128},                                                  // bucket 110: "ab"
      {120, 124}, {121, 9},          {122, 1}, {123, 0x00000078},  // "x" → "\xFF"
      {124, 0},   {125, 0xFFFFFFFE}, {126, 1}, {127, 0x000000FF},  // "\xFF"
      {128, 132}, {129, 7},          {130, 2}, {131, 0x00006261},  // "ab" → "abcdefg"
      {132, 0},   {133, 11},         {134, 7}, {135, 0x64636261}, {136, 0x00676665},
  };
  ASSERT_EQ(t.value()->length, 548u);
  std::vector<uint32_t> w = words(t.value());
  for (uint32_t i = 0; i < w.size(); ++i) {
    uint32_t want = expect.count(i) ? expect[i] : 0;
    EXPECT_EQ(w[i], want) << "word " << i;
  }
}

TEST_F(KeyTableTest, FindsWhatWasStoredCaseSensitively) {
  Var t;
  EXPECT_EQ(t.lookup("x"), -1);
  t.store("x", 5);
  EXPECT_EQ(t.lookup("x"), 5);
  EXPECT_EQ(t.lookup("X"), -1);
  EXPECT_EQ(t.lookup("xx"), -1);
  EXPECT_EQ(t.lookup(""), -1);
  t.store("", 3);
  EXPECT_EQ(t.lookup(""), 3);
}

TEST_F(KeyTableTest, ManyKeysShareBucketsAndKeepTheirValues) {
  Var t;
  for (int i = 0; i < 300; ++i) t.store("key" + std::to_string(i), i * 3);
  uint32_t length = t.value()->length;
  for (int i = 0; i < 300; i += 2) t.store("key" + std::to_string(i), -i);
  EXPECT_EQ(t.value()->length, length) << "replacing a value must not add an entry";
  for (int i = 0; i < 300; ++i) {
    ASSERT_EQ(t.lookup("key" + std::to_string(i)), i % 2 ? i * 3 : -i) << i;
  }
  EXPECT_EQ(t.lookup("key300"), -1);
}

TEST_F(KeyTableTest, StoreGrowsInPlaceUnlessShared) {
  Var t, other;
  t.store("x", 5);
  StringValue* table = t.value();
  t.store("ab", 7);  // fits the room left by the first block
  EXPECT_EQ(t.value(), table);

  // Shared, the table is copied both to replace a value and to append an entry.
  StringAssign(other.slot(), table);
  t.store("x", 99);
  EXPECT_NE(t.value(), table);
  EXPECT_EQ(other.lookup("x"), 5);
  EXPECT_EQ(t.lookup("x"), 99);

  table = t.value();
  StringAssign(other.slot(), table);
  t.store("new", 1);
  EXPECT_NE(t.value(), table);
  EXPECT_EQ(other.lookup("new"), -1);
  EXPECT_EQ(t.lookup("new"), 1);
}

TEST_F(KeyTableTest, TheMaximumLengthLimitsTheTableAndARefusalChangesNothing) {
  Var tooSmall(495);
  EXPECT_EQ(raisedBy([&] { tooSmall.store("x", 5); }), err::kStringTooLong);
  EXPECT_EQ(tooSmall.slot()->value, 0u);

  Var t(496);  // 480 bytes of buckets and the 16-byte entry of "x"
  t.store("x", 5);
  std::string before = t.text();
  VmAddr value = t.slot()->value;
  EXPECT_EQ(raisedBy([&] { t.store("y", 6); }), err::kStringTooLong);
  EXPECT_EQ(t.slot()->value, value);
  EXPECT_EQ(t.text(), before);
  t.store("x", 8);
  EXPECT_EQ(t.lookup("x"), 8);
}

TEST_F(KeyTableTest, OutOfMemoryChangesNothing) {
  Var empty;
  blockFailAfter(1);
  EXPECT_EQ(raisedBy([&] { empty.store("x", 5); }), err::kOutOfMemory);
  EXPECT_EQ(empty.slot()->value, 0u);

  Var t;
  t.store("x", 5);
  std::string before = t.text();
  VmAddr value = t.slot()->value;
  blockFailAfter(1);
  EXPECT_EQ(raisedBy([&] { t.store(std::string(200, 'k'), 6); }), err::kOutOfMemory);
  EXPECT_EQ(t.slot()->value, value);
  EXPECT_EQ(t.text(), before);
}

TEST_F(KeyTableTest, AKeyTakenFromTheTablesOwnText) {
  // A table that fills its block exactly, stored under its whole text as the key: the table must
  // move to a larger block while the key is still to be copied out of the old one, and freeing
  // the old block first would overwrite its last word.
  Var t;
  t.store("x", 5);
  t.store(std::string(124, 'k'), 6);
  StringValue* old = t.value();
  ASSERT_EQ(old->length + 8, BlockSize(old));
  std::string key = t.text();
  KeyTableStore(t.slot(), old->bytes(), old->length, 77);
  EXPECT_NE(t.value(), old);
  EXPECT_EQ(t.lookup(key), 77);
  EXPECT_EQ(t.lookup("x"), 5);
  EXPECT_EQ(t.text().substr(key.size() + 12, key.size()), key);
}

// A program can put any bytes in a string. Each case changes the words of a valid table holding
// "x" → 5 (480 bytes of buckets, the entry at word 120), sets the text's length, and plants
// words beyond the text, inside its block, where a walk that left the text would find a value.
TEST_F(KeyTableTest, AStringThatIsNoTableFindsNothingAndTakesNoStore) {
  struct Case {
    const char* name;
    std::map<uint32_t, uint32_t> change;
    uint32_t textBytes;
    std::string key;
    int32_t found;
  };
  const Case cases[] = {
      {"the valid table", {}, 496, "x", 5},
      {"shorter than a word", {}, 3, "x", -1},
      {"not whole words", {}, 497, "x", -1},
      {"no buckets", {{0, 0}}, 496, "x", -1},
      {"bucket count INT_MIN puts the head past the end", {{0, 0x80000000}}, 496, "x", -1},
      {"head past the end", {{87, 124}, {124, 0}, {125, 42}, {126, 1}, {127, 'x'}}, 496, "x", -1},
      {"entry header past the end", {{87, 122}, {124, 1}, {125, 'x'}}, 496, "x", -1},
      {"head far past the block", {{87, 0x40000000}}, 496, "x", -1},
      {"later entry far past the block", {{120, 0x40000000}, {123, 'y'}}, 496, "x", -1},
      {"key past the end", {{38, 120}, {121, 42}, {122, 5}, {123, 0x6C6C6568}, {124, 'o'}}, 496, "hello", -1},
      {"head into the bucket words", {{87, 87}}, 496, "x", -1},
      {"entry linked to itself", {{120, 120}, {123, 'y'}}, 496, "x", -1},
      {"entry linked backwards", {{120, 124}, {123, 'y'}, {124, 120}, {125, 0}, {126, 1}, {127, 'z'}}, 512, "x", -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<uint32_t> w(132, 0);
    w[0] = 119;
    w[87] = 120;
    w[121] = 5;
    w[122] = 1;
    w[123] = 'x';
    for (auto [index, value] : c.change) w[index] = value;
    Var t;
    StringFromBytes(t.slot(), w.data(), 4 * static_cast<uint32_t>(w.size()));
    t.value()->length = c.textBytes;

    EXPECT_EQ(t.lookup(c.key), c.found);
    std::string before = t.text();
    VmAddr value = t.slot()->value;
    ErrorCode code = raisedBy([&] { t.store(c.key, 1); });
    if (c.found != -1) {
      EXPECT_EQ(code, 0);
      continue;
    }
    EXPECT_EQ(code, err::kSystemError);
    EXPECT_EQ(t.slot()->value, value);
    EXPECT_EQ(t.text(), before);
  }
}

}  // namespace
}  // namespace korvel

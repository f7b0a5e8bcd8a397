#include "values/string_value.h"

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>

#include "base/errors.h"
#include "platform/process_exit.h"
#include "support/value_testing.h"
#include "values/memory_block.h"

namespace korvel {
namespace {

using testing::abortOnExit;
using testing::raisedBy;
using testing::Var;

uint32_t blocksInUse() { return blockHeapStats().blocksInUse; }

class StringTest : public testing::BlockBalanceTest {};

TEST_F(StringTest, NewStringLeavesRoomToGrow) {
  struct Case {
    uint32_t length;
    uint32_t blockSize;  // length + 16 + (length + 16) / 4
  };
  // The spare quarter is rounded down: length 3 gives 19 + 4 = 23, but length 4 gives 20 + 5 = 25.
  for (Case c : {Case{0, 20}, Case{1, 21}, Case{3, 23}, Case{4, 25}, Case{100, 145}}) {
    StringValue* v = NewString(c.length);
    EXPECT_EQ(BlockSize(v), c.blockSize) << c.length;
    EXPECT_EQ(v->refCount, 1u);
    EXPECT_EQ(v->length, c.length);
    StringRelease(v);
  }
}

// 0xFFFFFFF0 + 16 is already 0 in 32 bits. 3435973820 gives 3435973836 + 858993459 = 4294967295,
// the last size that fits; one more byte of length would wrap as well.
TEST_F(StringTest, NewStringRefusesLengthsWhoseBlockCannotBeHad) {
  // The first two would wrap to a tiny block in 32-bit arithmetic; the third fits 32 bits but not
  // the arena.
  for (uint32_t n : {0xFFFFFFF0u, 0xFFFFFFFFu, 3435973820u}) {
    EXPECT_EQ(raisedBy([&] { NewString(n); }), err::kOutOfMemory) << n;
  }
}

TEST_F(StringTest, AssignSharesTheValueAndTheLastReleaseFreesIt) {
  Var a("abc"), b, other("xyz");
  StringValue* v = a.value();
  StringAssign(b.slot(), v);
  EXPECT_EQ(b.slot()->value, a.slot()->value);
  EXPECT_EQ(v->refCount, 2u);

  // Replacing the value in one slot gives up only that slot's count: "abc" drops from 2 to 1 and
  // stays readable through b.
  StringAssign(a.slot(), other.value());
  EXPECT_EQ(v->refCount, 1u);
  EXPECT_EQ(b.text(), "abc");

  uint32_t before = blocksInUse();
  // This takes the last count from "abc", so its block goes. "xyz" is now held by other, a and b,
  // hence the count of 3.
  StringAssign(b.slot(), other.value());
  EXPECT_EQ(blocksInUse(), before - 1);
  EXPECT_EQ(other.value()->refCount, 3u);
}

TEST_F(StringTest, AssigningASlotItsOwnValueKeepsIt) {
  Var a("abc");
  StringValue* v = a.value();
  uint32_t before = blocksInUse();
  // The value's only holder is the slot being assigned. Giving up the old count before taking the
  // new one would bring it to 0 and free the text that is about to be stored.
  StringAssign(a.slot(), v);
  EXPECT_EQ(v->refCount, 1u);
  EXPECT_EQ(blocksInUse(), before);
  EXPECT_EQ(a.text(), "abc");
}

TEST_F(StringTest, AssignBeyondTheMaximumLengthLeavesTheSlotUnchanged) {
  struct Case {
    int32_t maxLength;
    const char* text;
    bool refused;
  };
  for (Case c : {Case{8, "0123456789", true}, Case{10, "0123456789", false}, Case{0, "", false}, Case{0, "a", true}}) {
    Var target("old");
    target.slot()->maxLength = c.maxLength;
    Var source(c.text);
    VmAddr before = target.slot()->value;
    ErrorCode code = raisedBy([&] { StringAssign(target.slot(), source.value()); });
    EXPECT_EQ(code, c.refused ? err::kStringTooLong : 0) << c.maxLength << " " << c.text;
    EXPECT_EQ(target.slot()->value, c.refused ? before : VmAddr{source.slot()->value});
    EXPECT_EQ(source.value()->refCount, c.refused ? 1u : 2u);
  }
}

TEST_F(StringTest, EmptyStringIsNeverFreedWhateverItsCount) {
  StringValue* empty = EmptyString();
  uint32_t saved = empty->refCount;
  // With a count of 1 the next release reaches 0, the point at which an ordinary value is freed.
  empty->refCount = 1;
  // Freeing it would hand the allocator an address outside its heap: a fatal error.
  StringRelease(empty);
  EXPECT_EQ(empty->refCount, 0u);
  EXPECT_EQ(empty->length, 0u);
  empty->refCount = saved;
}

TEST_F(StringTest, PermanentValuesAreNeverFreedNorWrittenInPlace) {
  // An image block with a constant inside it, as the loader leaves the string constants.
  auto* image = static_cast<uint8_t*>(BlockAllocZeroed(64, 1));
  // The constant starts 16 bytes into the block, so it has no block of its own that could be
  // freed. Only its address within the registered 64 bytes tells it from a heap value.
  auto* constant = reinterpret_cast<StringValue*>(image + 16);
  constant->refCount = 2;
  constant->length = 8;
  std::memcpy(constant->bytes(), "constant", 8);
  setPermanentStringArea(vmAddr(image), 64);

  {
    Var a;
    StringAssign(a.slot(), constant);
    EXPECT_EQ(constant->refCount, 3u);
  }
  // Releases that do not balance bring it to 0: it stays where it is.
  StringRelease(constant);
  // The count goes from 3 back to 2 when the slot above is destroyed, and the two releases take it
  // to 0.
  StringRelease(constant);
  EXPECT_EQ(constant->refCount, 0u);

  constant->refCount = 1;
  {
    Var a;
    StringAssign(a.slot(), constant);
    StringRelease(constant);  // count 1 now, the slot its only holder
    // A heap value with count 1 and 8 bytes of text would be reused for a request of 4. Being
    // permanent outweighs that, so the slot gets a copy.
    StringValue* w = StringWritable(a.slot(), 4);
    EXPECT_NE(w, constant);
    std::memcpy(w->bytes(), "CONS", 4);
    EXPECT_EQ(a.text(), "CONS");
  }
  EXPECT_EQ(std::string(stringView(constant)), "constant");

  // The area has to be cleared before its block is freed; otherwise later strings placed at these
  // addresses would count as permanent.
  setPermanentStringArea(0, 0);
  BlockFree(image);
}

enum class WriteKind { writable, fresh };

TEST_F(StringTest, WritableReusesOnlyAnUnsharedValueWithRoom) {
  // NewString(10) has a 32-byte block: room for 24 bytes of text.
  struct Case {
    WriteKind kind;
    bool shared;
    uint32_t n;
    bool inPlace;
    uint32_t length;  // of the result
  };
  const Case cases[] = {
      {WriteKind::writable, false, 24, true, 10}, {WriteKind::writable, false, 25, false, 10},
      {WriteKind::writable, false, 5, true, 10},  {WriteKind::writable, true, 5, false, 5},
      {WriteKind::writable, true, 24, false, 10}, {WriteKind::fresh, false, 24, true, 10},
      {WriteKind::fresh, false, 25, false, 25},   {WriteKind::fresh, true, 3, false, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "fresh=" << (c.kind == WriteKind::fresh) << " shared=" << c.shared
                                      << " n=" << c.n);
    Var a("0123456789"), holder;
    StringValue* old = a.value();
    ASSERT_EQ(BlockSize(old), 32u);
    if (c.shared) StringAssign(holder.slot(), old);
    uint32_t blocksBefore = blocksInUse();

    StringValue* w = c.kind == WriteKind::writable ? StringWritable(a.slot(), c.n) : StringFresh(a.slot(), c.n);
    EXPECT_EQ(w == old, c.inPlace);
    EXPECT_EQ(slotValue(a.slot()), w);
    EXPECT_EQ(w->refCount, 1u);
    EXPECT_EQ(w->length, c.length);
    EXPECT_GE(BlockSize(w), c.n + 8);
    if (c.kind == WriteKind::writable) {
      EXPECT_EQ(std::string(stringView(w)), std::string("0123456789").substr(0, c.length));
    }
    if (c.shared) {
      EXPECT_EQ(holder.text(), "0123456789");
      EXPECT_EQ(old->refCount, 1u);
    }
    // A replaced value that nobody else held is freed.
    EXPECT_EQ(blocksInUse(), blocksBefore + (!c.inPlace && c.shared ? 1 : 0));
  }
}

TEST_F(StringTest, TheEmptyStringIsCopiedBeforeItIsWritten) {
  // Its count is 1 as if this slot were its only holder; it has no block header to measure.
  StringValue* empty = EmptyString();
  uint32_t saved = empty->refCount;
  // A slot may hold 0 or the address of the empty string; both have to lead to a new value, even
  // for a request of 0 bytes.
  for (VmAddr initial : {VmAddr{0}, kEmptyStringAddr}) {
    empty->refCount = 1;
    Var a;
    a.slot()->value = initial;
    StringValue* w = StringWritable(a.slot(), 0);
    EXPECT_NE(w, empty);
    EXPECT_EQ(w->length, 0u);
    EXPECT_EQ(empty->length, 0u);
  }
  empty->refCount = saved;
}

TEST_F(StringTest, WritableBeyondTheMaximumLengthLeavesTheSlotUnchanged) {
  Var a("abc", 5);
  VmAddr before = a.slot()->value;
  EXPECT_EQ(raisedBy([&] { StringWritable(a.slot(), 6); }), err::kStringTooLong);
  EXPECT_EQ(raisedBy([&] { StringFresh(a.slot(), 6); }), err::kStringTooLong);
  EXPECT_EQ(raisedBy([&] { StringFromText(a.slot(), "abcdef"); }), err::kStringTooLong);
  EXPECT_EQ(a.slot()->value, before);
  EXPECT_EQ(a.text(), "abc");
  // A request equal to the maximum is allowed, and the block of "abc" has room for 5 bytes, so the
  // slot keeps its value.
  StringWritable(a.slot(), 5);
  EXPECT_EQ(a.slot()->value, before);
}

TEST_F(StringTest, OutOfMemoryLeavesTheSlotUnchanged) {
  struct Case {
    const char* name;
    bool shared;  // a shared value must be copied even to shrink
    std::function<void(StringSlot*)> operation;
  };
  const Case cases[] = {
      {"grow", false, [](StringSlot* s) { StringWritable(s, 100); }},
      {"fresh", false, [](StringSlot* s) { StringFresh(s, 100); }},
      {"bytes", false, [](StringSlot* s) { StringFromText(s, "a text too long for the old block"); }},
      {"shrink shared", true, [](StringSlot* s) { StringWritable(s, 2); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Var a("abc"), holder;
    if (c.shared) StringAssign(holder.slot(), a.value());
    VmAddr before = a.slot()->value;
    uint32_t count = a.value()->refCount;
    blockFailAfter(1);
    EXPECT_EQ(raisedBy([&] { c.operation(a.slot()); }), err::kOutOfMemory);
    blockFailAfter(0);
    EXPECT_EQ(a.slot()->value, before);
    EXPECT_EQ(a.text(), "abc");
    EXPECT_EQ(a.value()->refCount, count);
  }
}

TEST_F(StringTest, FromBytesMayTakeItsBytesFromTheSlotsOwnValue) {
  struct Case {
    uint32_t offset, n;
    const char* expect;
  };
  for (bool shared : {false, true}) {
    // Unshared, the bytes move within one block and overlap: for offset 2 and 4 bytes, 2 to 5 go
    // to 0 to 3. The copy must therefore cope with overlapping ranges.
    for (Case c : {Case{2, 4, "cdef"}, Case{2, 6, "cdefgh"}, Case{0, 3, "abc"}, Case{7, 1, "h"}}) {
      SCOPED_TRACE(::testing::Message() << "shared=" << shared << " offset=" << c.offset);
      Var a("abcdefgh"), holder;
      if (shared) StringAssign(holder.slot(), a.value());
      StringValue* old = a.value();
      StringValue* v = StringFromBytes(a.slot(), old->bytes() + c.offset, c.n);
      EXPECT_EQ(v == old, !shared);
      EXPECT_EQ(a.text(), c.expect);
      if (shared) {
        EXPECT_EQ(holder.text(), "abcdefgh");
      }
    }
  }
}

TEST_F(StringTest, AStringRefKeepsAReplacedValueReadable) {
  // Doubling a string in itself: the growth needs a new block, and the old text is still read
  // after the slot has let go of it.
  Var a("hello");
  uint32_t blocksBefore = blocksInUse();
  {
    StringRef old(a.value());
    StringValue* w = StringWritable(a.slot(), 100);
    ASSERT_NE(w, old.get());
    EXPECT_EQ(old->refCount, 1u);
    std::memcpy(w->bytes() + old->length, old->bytes(), old->length);
    // StringWritable copied the text with its old length of 5, so the appended half belongs to the
    // string only once the length is set to 10.
    w->length = 2 * old->length;
    EXPECT_EQ(blocksInUse(), blocksBefore + 1);
  }
  EXPECT_EQ(blocksInUse(), blocksBefore);
  EXPECT_EQ(a.text(), "hellohello");
}

TEST_F(StringTest, ToBufferTruncatesAndTerminates) {
  struct Case {
    const char* text;
    uint32_t size;
    const char* expect;
    bool upper;
  };
  // The size includes the terminator, so 4 leaves room for three characters. Upper case changes a
  // to z only: the neighbours of that range and the byte 0xE9 stay as they are.
  const Case cases[] = {
      {"abcdef", 4, "abc", false}, {"abc", 4, "abc", false}, {"ab", 4, "ab", false},
      {"", 1, "", false},          {"x", 1, "", false},      {"aBz{`\xE9", 10, "ABZ{`\xE9", true},
      {"abcdef", 3, "AB", true},
  };
  for (const Case& c : cases) {
    Var a(c.text);
    char buffer[16];
    std::memset(buffer, '#', sizeof buffer);
    (c.upper ? StringToBufferUpper : StringToBuffer)(buffer, a.value(), c.size);
    EXPECT_STREQ(buffer, c.expect) << c.text << " into " << c.size;
    EXPECT_EQ(buffer[c.size], '#') << "wrote past the buffer";
  }
  char untouched = '#';
  // With size 0 there is no room even for the terminator, so nothing may be written.
  StringToBuffer(&untouched, Var("abc").value(), 0);
  EXPECT_EQ(untouched, '#');
}

TEST_F(StringTest, ToNewTextIsATerminatedBlockAndNoneForTheEmptyString) {
  Var a("abc"), empty;
  char* text = StringToNewText(a.value());
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(BlockSize(text), 4u);
  EXPECT_STREQ(text, "abc");
  BlockFree(text);
  // A null result means empty text, not failure; running out of memory raises an error instead.
  EXPECT_EQ(StringToNewText(empty.value()), nullptr);
  blockFailAfter(1);
  EXPECT_EQ(raisedBy([&] { StringToNewText(a.value()); }), err::kOutOfMemory);
}

TEST_F(StringTest, ByteAndWordReadsCountOutsideBytesAsZero) {
  Var a("ABCDE");
  struct Case {
    int32_t i;
    uint8_t byte;
    uint32_t word;
  };
  // Words are read with the first byte highest. At -1 the bytes are 0, A, B, C, giving 0x00414243.
  // The extreme indexes check that i + 3 is not computed in a way that overflows into a valid
  // position.
  const Case cases[] = {
      {0, 0x41, 0x41424344},
      {1, 0x42, 0x42434445},
      {2, 0x43, 0x43444500},
      {4, 0x45, 0x45000000},
      {5, 0, 0},
      {-1, 0, 0x00414243},
      {-3, 0, 0x00000041},
      {-4, 0, 0},
      {INT_MAX, 0, 0},
      {INT_MIN, 0, 0},
  };
  for (Case c : cases) {
    EXPECT_EQ(StringByteAt(a.value(), c.i), c.byte) << c.i;
    EXPECT_EQ(StringWord32At(a.value(), c.i), c.word) << c.i;
  }
}

// A slot filled through a corrupt descriptor may hold any number: only an address inside the arena,
// on a word boundary, whose length keeps every byte inside the arena is taken for a value.
TEST_F(StringTest, AValueAddressMustKeepTheValueInsideTheArena) {
  Var a("abc");
  const VmAddr real = a.slot()->value;
  // A made-up "value" at the arena's last words: its count, then a length that runs past the end.
  const VmAddr last = kArenaStart + arenaSize() - 8;
  auto* tail = vmPtr<StringValue>(last);
  const StringValue saved = *tail;
  tail->length = 1;
  struct Case {
    const char* what;
    VmAddr address;
    bool value;
  } cases[] = {
      {"a value", real, true},
      {"the empty string", kEmptyStringAddr, true},
      {"below the arena", kArenaStart - 8, false},
      {"past the arena", kArenaStart + arenaSize(), false},
      {"off a word boundary", real + 2, false},
      {"a length that runs past the arena", last, false},
  };
  for (const Case& c : cases) EXPECT_EQ(isStringValueAt(c.address), c.value) << c.what;
  tail->length = 0;
  EXPECT_TRUE(isStringValueAt(last)) << "an empty value in the last words";
  *tail = saved;
}

// A made-up header may claim any room: a value is written in place only where the room lies
// inside the arena.
TEST_F(StringTest, AValueIsWrittenInPlaceOnlyInsideTheArena) {
  const VmAddr at = kArenaStart + arenaSize() - 64;
  uint8_t* header = vmPtr(at - kBlockHeaderSize);
  uint8_t saved[72];
  std::memcpy(saved, header, sizeof saved);
  const uint32_t claimed[2] = {4096, 4096 + 8 + kBlockTagInUse};  // request size, tag
  std::memcpy(header, claimed, sizeof claimed);
  auto* v = vmPtr<StringValue>(at);
  v->refCount = 1;
  v->length = 0;
  StringSlot slot{at, kNoMaxLength};
  EXPECT_TRUE(canWriteInPlace(&slot, v, 56)) << "the room up to the arena's end";
  EXPECT_FALSE(canWriteInPlace(&slot, v, 57)) << "room past the arena's end";
  std::memcpy(header, saved, sizeof saved);
}

// Inside the arena a value must also be one: the empty string, a constant that ends inside the
// permanent area, or a block of its own with room for its length. A "value" made up inside
// another value's bytes is none of them.
TEST_F(StringTest, AValueThatIsCountedMustBeABlockOfItsOwnOrAConstant) {
  Var host(std::string(64, 'x').c_str());
  uint8_t* bytes = host.value()->bytes();
  // 8-byte aligned inside the host's bytes: {count 1, length 4}, under a made-up header.
  auto* fake = reinterpret_cast<StringValue*>(bytes + ((8 - vmAddr(bytes) % 8) % 8) + 16);
  fake->refCount = 1;
  fake->length = 4;
  Var constant("constant");
  StringValue* c = constant.value();
  const detail::PermanentStringArea saved = detail::permanentStrings;
  setPermanentStringArea(vmAddr(c), 8 + 8);
  EXPECT_TRUE(isOwnedString(c)) << "a constant that ends inside the permanent area";
  c->length = 9;
  EXPECT_FALSE(isOwnedString(c)) << "a constant whose length runs past the permanent area";
  c->length = 8;
  detail::permanentStrings = saved;
  EXPECT_TRUE(isOwnedString(host.value()));
  EXPECT_TRUE(isOwnedString(EmptyString()));
  EXPECT_FALSE(isOwnedString(fake));
  host.value()->length = BlockSize(host.value());
  EXPECT_FALSE(isOwnedString(host.value())) << "a length past the block's room";
  host.value()->length = 64;
}

// Counting a made-up value down would change a word of whatever lies there, and storing over a
// slot that holds no value would release it: both stop the run.
TEST_F(StringTest, ReleasingOrReplacingWhatIsNoValueStopsTheRun) {
  Var host(std::string(64, 'x').c_str());
  uint8_t* bytes = host.value()->bytes();
  auto* fake = reinterpret_cast<StringValue*>(bytes + ((8 - vmAddr(bytes) % 8) % 8) + 16);
  fake->refCount = 1;
  fake->length = 4;
  auto exitsWithoutSignal = [](int status) { return WIFEXITED(status); };
  EXPECT_EXIT(
      {
        setExitHook(nullptr);
        StringRelease(fake);
      },
      exitsWithoutSignal, "Internal error: a string slot holds no string value");
  StringSlot wild{kArenaStart + arenaSize() + 16, kNoMaxLength};  // past the arena
  EXPECT_EXIT(
      {
        setExitHook(nullptr);
        StringStore(&wild.value, EmptyString());
      },
      exitsWithoutSignal, "Internal error: a string slot holds no string value");
  EXPECT_EQ(fake->refCount, 1u) << "nothing was counted in this process";
}

}  // namespace
}  // namespace korvel

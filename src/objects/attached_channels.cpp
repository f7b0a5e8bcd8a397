/*
 * Implements the built-ins that keep a window's list of channels. Each handler takes its window
 * operand first, which yields that window's own word vector, then reads the remaining operands and
 * passes both to the plain vector functions at the end. Those functions know nothing of windows or
 * operands. The vector is flat: a pair takes two neighbouring words and starts at an even index.
 */
#include "objects/attached_channels.h"

#include "graphics/window_table.h"
#include "vm/builtin_table.h"
#include "vm/frames.h"
#include "vm/machine.h"
#include "vm/operands.h"

namespace korvel {

namespace {

// Removes the pairs (at even words) that `match` picks, closing the gaps.
template <typename Match>
void removePairs(std::vector<int32_t>& words, Match match) {
  // The write index never passes the read index, so compacting in place overwrites no pair that is
  // still to be read.
  size_t kept = 0;
  for (size_t i = 0; i + 1 < words.size(); i += 2) {
    if (match(ChannelPair{words[i], words[i + 1]})) continue;
    words[kept++] = words[i];
    words[kept++] = words[i + 1];
  }
  words.resize(kept);
}

bool holds(const std::vector<int32_t>& words, ChannelPair pair) {
  for (size_t i = 0; i + 1 < words.size(); i += 2) {
    if (ChannelPair{words[i], words[i + 1]} == pair) return true;
  }
  return false;
}

// The channel operand as the pair the channel lookup of the calling frame gives.
ChannelPair resolvedChannel() {
  // The owner is kept as its distance from the stack base, which fits a word of the list where a
  // pointer might not.
  const ChannelResolution r = ChannelLookup(IntegerOperand(), vm.fp);
  return ChannelPair{r.number, static_cast<int32_t>(r.owner - vm.stackBase)};
}

std::vector<int32_t>& channelsOfWindowOperand() { return validWindow(IntegerOperand()).channelWords; }

void attachChannelBuiltin() {
  // Binding the list in its own statement fixes the operand order; C++ leaves the order of
  // evaluating call arguments open.
  std::vector<int32_t>& words = channelsOfWindowOperand();
  attachChannel(words, resolvedChannel());
}

void detachChannelBuiltin() {
  std::vector<int32_t>& words = channelsOfWindowOperand();
  detachChannel(words, resolvedChannel());
}

void listAttachedChannelsBuiltin() {
  const std::vector<int32_t>& words = channelsOfWindowOperand();
  NumericValue* first = NumericOperand();
  NumericValue* second = NumericOperand();
  NumericValue* cursorCell = NumericOperand();
  int32_t cursor = integerValue(*cursorCell);
  ChannelPair pair;
  if (attachedChannelAt(words, cursor, pair)) {
    SetInteger(first, pair.first);
    SetInteger(second, pair.second);
  }
  // Written on both outcomes; past the end the two pair operands keep their old values.
  SetInteger(cursorCell, cursor);
}

void detachChannelPairBuiltin() {
  std::vector<int32_t>& words = channelsOfWindowOperand();
  const int32_t first = IntegerOperand();
  const int32_t second = IntegerOperand();
  detachChannelPair(words, ChannelPair{first, second});
}

constexpr BuiltinEntry kAttachedChannelBuiltins[] = {
    {488, "attach channel", attachChannelBuiltin, "I window, I channel",
     "attaches a channel to a window's list of channels", "-11220, -11221"},
    {489, "detach channel", detachChannelBuiltin, "I window, I channel", "detaches a channel from a window's list",
     "-11220, -11221"},
    {490, "list attached channels", listAttachedChannelsBuiltin, "I window, out I first, out I second, inout I cursor",
     "the attached channel pair at cursor and the next cursor; past the end the cursor becomes 0", "-11220, -11221"},
    {492, "detach channel pair", detachChannelPairBuiltin, "I window, I first, I second",
     "detaches every channel pair equal to the two words", "-11220, -11221"},
};

}  // namespace

// Duplicates are not checked for, so a pair attached twice is listed twice.
void attachChannel(std::vector<int32_t>& words, ChannelPair pair) {
  words.push_back(pair.first);
  words.push_back(pair.second);
}

void detachChannel(std::vector<int32_t>& words, ChannelPair pair) {
  // With {5,0, 5,40, 7,0}, detaching (5,40) leaves {7,0}, while detaching (5,8) changes nothing.
  if (!holds(words, pair)) return;
  removePairs(words, [&](ChannelPair p) { return p.first == pair.first; });
}

void detachChannelPair(std::vector<int32_t>& words, ChannelPair pair) {
  removePairs(words, [&](ChannelPair p) { return p == pair; });
}

bool attachedChannelAt(const std::vector<int32_t>& words, int32_t& cursor, ChannelPair& pair) {
  // With four words, cursor 0 moves to 2 and 2 to 4; 4 then fails and becomes 0.
  if (cursor < 0 || static_cast<size_t>(cursor) + 1 >= words.size()) {
    cursor = 0;
    return false;
  }
  const size_t at = static_cast<size_t>(cursor);
  pair = ChannelPair{words[at], words[at + 1]};
  cursor += 2;
  return true;
}

void registerAttachedChannelBuiltins() { registerBuiltins(kAttachedChannelBuiltins, BuiltinGroup::objects); }

}  // namespace korvel

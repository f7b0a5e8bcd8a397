// The channels the program's library attaches to a window (built-ins 488 to 492), so that it can
// close them when the window is freed or lay them out again when it changes. A channel is kept as
// the pair of words the channel lookup resolves it to: its number and its owner's frame offset.
#pragma once

#include <cstdint>
#include <vector>

namespace korvel {

struct ChannelPair {
  int32_t first = 0, second = 0;
  bool operator==(const ChannelPair&) const = default;
};

void attachChannel(std::vector<int32_t>& words, ChannelPair pair);
// When the pair is attached, every pair with its first word goes.
void detachChannel(std::vector<int32_t>& words, ChannelPair pair);
// Every pair equal to this one goes.
void detachChannelPair(std::vector<int32_t>& words, ChannelPair pair);
// The pair at word `cursor` and the cursor after it; a cursor that names no pair becomes 0 and
// gives nothing.
bool attachedChannelAt(const std::vector<int32_t>& words, int32_t& cursor, ChannelPair& pair);

void registerAttachedChannelBuiltins();

}  // namespace korvel

// Built-in 42 plays note strings: a big-endian position field, then notes of a big-endian
// frequency in hertz (0 is a rest) and a duration in milliseconds. The player writes the position
// of the next note into the field as it goes, so the program can follow the tune. A tune of more
// than one note plays on a thread of its own while the program runs on.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>

#include "platform/tone_output.h"

namespace korvel {

using ToneClock = std::chrono::steady_clock;

// Waits until the time given; false when the tune is to stop there.
using NoteWait = std::function<bool(ToneClock::time_point)>;

// Plays the notes of the note string `text` of `length` bytes (more than 2) from its position
// field on. True when the tune came to its end, false when a wait said stop; the field then keeps
// the position of the note that was playing.
bool playNoteString(uint8_t* text, uint32_t length, ToneSink& sink, const NoteWait& waitUntil);

// Stops every tune that plays, at once, and silences the output.
void stopSound();

void registerSoundBuiltins();

}  // namespace korvel

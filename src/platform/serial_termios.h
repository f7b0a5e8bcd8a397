// Line settings to and from termios. A serial port of the system is always a raw byte channel, so
// writing settings also switches off everything a Linux terminal adds by default: canonical
// input, echo, signals, input and output translation.
#pragma once

#include <termios.h>

#include <cstdint>

#include "platform/serial_line_settings.h"

namespace korvel {

// The settings that `t` describes, with speed 0 (the speed is only ever written).
LineSettings lineSettingsFromTermios(const termios& t);

// Writes `s` into `t` and makes `t` raw; the fields the settings do not name keep their values.
// A speed of 0 leaves the speed of `t` alone; any other speed becomes the nearest that termios
// has a constant for.
void applyLineSettings(const LineSettings& s, termios& t);

// The standard line speed nearest to `bitsPerSecond` (> 0), measured as a ratio so that 14400
// lies nearer 19200 than 9600; a tie goes to the lower speed.
int32_t nearestLineSpeed(int32_t bitsPerSecond);

// The termios constant of a speed that nearestLineSpeed gives; B9600 for any other number.
speed_t speedConstant(int32_t bitsPerSecond);

}  // namespace korvel

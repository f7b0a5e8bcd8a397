// Tone output. The speaker of the system's original hosts becomes square waves written as 16-bit
// mono samples to a sink: PulseAudio where a sound server runs, a WAV file when tests record,
// nothing (the time still passes) where there is no sound at all.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <span>

namespace korvel {

inline constexpr int32_t kToneSampleRate = 44100;
// Tones of this frequency and lower are silent; their time still passes.
inline constexpr int32_t kHighestSilentHertz = 37;
inline constexpr int16_t kToneAmplitude = 6000;

class ToneSink {
 public:
  virtual ~ToneSink() = default;
  virtual void write(std::span<const int16_t> samples) = 0;
  // The tune has ended: what was written plays out.
  virtual void finish() {}
  // The tune was stopped: what is still buffered is dropped.
  virtual void discard() {}
};

// A square wave of `hertz`, silent for frequencies the speaker cannot sound. Its phase runs on
// from one call of fill to the next, so that a tone written in pieces has no seams.
class SquareWave {
 public:
  explicit SquareWave(int32_t hertz) : hertz_(hertz) {}
  void fill(std::span<int16_t> out);

 private:
  int32_t hertz_;
  int64_t sample_ = 0;
};

// Every player opens its own sink; tests install a factory of their own.
using ToneSinkFactory = std::function<std::unique_ptr<ToneSink>()>;
void setToneSinkFactory(ToneSinkFactory factory);  // nullptr: the host's own output again
std::unique_ptr<ToneSink> openToneSink();

// The sound server's output, or nullptr when no server can be reached.
std::unique_ptr<ToneSink> openPulseToneSink();

}  // namespace korvel

#include "platform/tone_output.h"

#include <utility>

namespace korvel {

namespace {

// Where no sound server runs the samples go nowhere; the player's clock still paces the tune.
class SilentSink : public ToneSink {
 public:
  void write(std::span<const int16_t>) override {}
};

ToneSinkFactory& installedFactory() {
  static ToneSinkFactory factory;
  return factory;
}

}  // namespace

void SquareWave::fill(std::span<int16_t> out) {
  for (int16_t& s : out) {
    if (hertz_ <= kHighestSilentHertz) {
      s = 0;
    } else {
      // Half periods counted in whole samples: the sign flips 2·f times a second.
      const bool high = (2 * int64_t{hertz_} * sample_ / kToneSampleRate) % 2 == 0;
      s = high ? kToneAmplitude : static_cast<int16_t>(-kToneAmplitude);
    }
    ++sample_;
  }
}

void setToneSinkFactory(ToneSinkFactory factory) { installedFactory() = std::move(factory); }

std::unique_ptr<ToneSink> openToneSink() {
  if (installedFactory()) return installedFactory()();
  if (std::unique_ptr<ToneSink> pulse = openPulseToneSink()) return pulse;
  return std::make_unique<SilentSink>();
}

}  // namespace korvel

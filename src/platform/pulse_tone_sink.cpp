#include <pulse/error.h>
#include <pulse/simple.h>

#include "platform/tone_output.h"

namespace korvel {

namespace {

// A small buffer keeps the sound close to the player's clock: the player writes a piece of a
// tone and waits its time, so the server never holds more than a few pieces.
constexpr uint32_t kBufferedMilliseconds = 60;

class PulseToneSink : public ToneSink {
 public:
  explicit PulseToneSink(pa_simple* stream) : stream_(stream) {}
  ~PulseToneSink() override { pa_simple_free(stream_); }
  PulseToneSink(const PulseToneSink&) = delete;
  PulseToneSink& operator=(const PulseToneSink&) = delete;

  void write(std::span<const int16_t> samples) override {
    int error = 0;
    pa_simple_write(stream_, samples.data(), samples.size_bytes(), &error);
  }
  void finish() override {
    int error = 0;
    pa_simple_drain(stream_, &error);
  }
  void discard() override {
    int error = 0;
    pa_simple_flush(stream_, &error);
  }

 private:
  pa_simple* stream_;
};

}  // namespace

std::unique_ptr<ToneSink> openPulseToneSink() {
  const pa_sample_spec format{PA_SAMPLE_S16LE, kToneSampleRate, 1};
  pa_buffer_attr buffer;
  buffer.maxlength = static_cast<uint32_t>(-1);
  buffer.tlength = static_cast<uint32_t>(kToneSampleRate * sizeof(int16_t) * kBufferedMilliseconds / 1000);
  buffer.prebuf = static_cast<uint32_t>(-1);
  buffer.minreq = static_cast<uint32_t>(-1);
  buffer.fragsize = static_cast<uint32_t>(-1);
  int error = 0;
  pa_simple* stream =
      pa_simple_new(nullptr, "Korvel BASIC", PA_STREAM_PLAYBACK, nullptr, "tones", &format, nullptr, &buffer, &error);
  if (stream == nullptr) return nullptr;
  return std::make_unique<PulseToneSink>(stream);
}

}  // namespace korvel

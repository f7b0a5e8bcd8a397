// PulseAudio's simple interface, loaded by name when the first tone plays: linking it would load
// the sound server's client and its codecs into every run, whether it plays a tone or not.
#include <pulse/error.h>
#include <pulse/simple.h>

#include "platform/shared_library.h"
#include "platform/tone_output.h"

namespace korvel {

namespace {

// The entry points of the simple interface; all of them, or none when the library is missing.
struct PulseSimple {
  decltype(&pa_simple_new) create = nullptr;
  decltype(&pa_simple_free) free = nullptr;
  decltype(&pa_simple_write) write = nullptr;
  decltype(&pa_simple_drain) drain = nullptr;
  decltype(&pa_simple_flush) flush = nullptr;

  bool complete() const { return create && free && write && drain && flush; }
};

template <typename Entry>
void bind(const SharedLibrary& library, const char* name, Entry& entry) {
  entry = reinterpret_cast<Entry>(library.symbol(name));
}

// Loaded once for the process (the sound thread may be the first to ask); a stream may still be
// open when the program ends, so the library is never unloaded.
const PulseSimple& pulseSimple() {
  static const PulseSimple entries = [] {
    PulseSimple e;
    SharedLibrary library("libpulse-simple.so.0");
    bind(library, "pa_simple_new", e.create);
    bind(library, "pa_simple_free", e.free);
    bind(library, "pa_simple_write", e.write);
    bind(library, "pa_simple_drain", e.drain);
    bind(library, "pa_simple_flush", e.flush);
    if (!e.complete()) return PulseSimple{};
    library.keep();
    return e;
  }();
  return entries;
}

// A small buffer keeps the sound close to the player's clock: the player writes a piece of a
// tone and waits its time, so the server never holds more than a few pieces.
constexpr uint32_t kBufferedMilliseconds = 60;

class PulseToneSink : public ToneSink {
 public:
  explicit PulseToneSink(pa_simple* stream) : stream_(stream) {}
  ~PulseToneSink() override { pulseSimple().free(stream_); }
  PulseToneSink(const PulseToneSink&) = delete;
  PulseToneSink& operator=(const PulseToneSink&) = delete;

  void write(std::span<const int16_t> samples) override {
    int error = 0;
    pulseSimple().write(stream_, samples.data(), samples.size_bytes(), &error);
  }
  void finish() override {
    int error = 0;
    pulseSimple().drain(stream_, &error);
  }
  void discard() override {
    int error = 0;
    pulseSimple().flush(stream_, &error);
  }

 private:
  pa_simple* stream_;
};

}  // namespace

std::unique_ptr<ToneSink> openPulseToneSink() {
  const PulseSimple& pulse = pulseSimple();
  if (!pulse.complete()) return nullptr;
  const pa_sample_spec format{PA_SAMPLE_S16LE, kToneSampleRate, 1};
  pa_buffer_attr buffer;
  buffer.maxlength = static_cast<uint32_t>(-1);
  buffer.tlength = static_cast<uint32_t>(kToneSampleRate * sizeof(int16_t) * kBufferedMilliseconds / 1000);
  buffer.prebuf = static_cast<uint32_t>(-1);
  buffer.minreq = static_cast<uint32_t>(-1);
  buffer.fragsize = static_cast<uint32_t>(-1);
  int error = 0;
  pa_simple* stream =
      pulse.create(nullptr, "Korvel BASIC", PA_STREAM_PLAYBACK, nullptr, "tones", &format, nullptr, &buffer, &error);
  if (stream == nullptr) return nullptr;
  return std::make_unique<PulseToneSink>(stream);
}

}  // namespace korvel

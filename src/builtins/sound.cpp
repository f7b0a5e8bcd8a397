#include "builtins/sound.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "values/string_value.h"
#include "vm/builtin_table.h"
#include "vm/dispatch.h"
#include "vm/operands.h"
#include "vm/reentry.h"

namespace korvel {

namespace {

constexpr uint32_t kPositionBytes = 2;
constexpr uint32_t kNoteBytes = 4;
// A tone is written and waited for in pieces this long, so that a stop takes effect at once.
constexpr int64_t kPieceSamples = kToneSampleRate / 100;

uint16_t bigEndian16(const uint8_t* p) { return static_cast<uint16_t>(p[0] << 8 | p[1]); }

// The program may read the field while a player thread writes it: each byte is stored whole.
void storePosition(uint8_t* text, uint32_t position) {
  std::atomic_ref<uint8_t>(text[0]).store(static_cast<uint8_t>(position >> 8), std::memory_order_relaxed);
  std::atomic_ref<uint8_t>(text[1]).store(static_cast<uint8_t>(position), std::memory_order_relaxed);
}

// Sounds `hertz` for `milliseconds`; the waits pace the samples by the clock, so the time passes
// the same whether the sink plays, records or drops them.
bool playTone(int32_t hertz, int32_t milliseconds, ToneSink& sink, const NoteWait& waitUntil) {
  SquareWave wave(hertz);
  const ToneClock::time_point start = ToneClock::now();
  const int64_t total = int64_t{milliseconds} * kToneSampleRate / 1000;
  std::array<int16_t, kPieceSamples> piece;
  for (int64_t written = 0; written < total;) {
    const size_t n = static_cast<size_t>(std::min<int64_t>(kPieceSamples, total - written));
    wave.fill({piece.data(), n});
    sink.write({piece.data(), n});
    written += static_cast<int64_t>(n);
    if (!waitUntil(start + std::chrono::microseconds(written * 1000000 / kToneSampleRate))) return false;
  }
  return waitUntil(start + std::chrono::milliseconds(milliseconds));
}

// A tune playing on a thread of its own. It holds a reference to its note string, so the string
// stays while it plays; the reference is taken and given back on the program's thread, as the
// string heap is the program's.
class Player {
 public:
  explicit Player(StringValue* notes) : notes_(notes) {
    stringRetain(notes_);
    thread_ = std::thread([this] { run(); });
  }
  ~Player() {
    stop();
    thread_.join();
    StringRelease(notes_);
  }
  Player(const Player&) = delete;
  Player& operator=(const Player&) = delete;

  void stop() {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      stopping_ = true;
    }
    wake_.notify_all();
  }
  bool finished() const { return finished_.load(); }

 private:
  void run() {
    std::unique_ptr<ToneSink> sink = openToneSink();
    const bool ended = playNoteString(notes_->bytes(), notes_->length, *sink, [this](ToneClock::time_point until) {
      std::unique_lock<std::mutex> lock(mutex_);
      return !wake_.wait_until(lock, until, [this] { return stopping_; });
    });
    if (!ended) sink->discard();
    finished_ = true;
  }

  StringValue* notes_;
  std::mutex mutex_;
  std::condition_variable wake_;
  bool stopping_ = false;
  std::atomic<bool> finished_{false};
  std::thread thread_;
};

// Never destroyed: a process that ends in the middle of a tune does not wait for its players.
std::vector<std::unique_ptr<Player>>& players() {
  static auto* running = new std::vector<std::unique_ptr<Player>>;
  return *running;
}

void forgetFinishedPlayers() {
  std::erase_if(players(), [](const std::unique_ptr<Player>& p) { return p->finished(); });
}

// One note plays before the built-in returns; the windows stay responsive meanwhile.
void playHere(StringValue* notes) {
  std::unique_ptr<ToneSink> sink = openToneSink();
  NativeWaitScope waiting;
  playNoteString(notes->bytes(), notes->length, *sink, [](ToneClock::time_point until) {
    for (ToneClock::time_point now = ToneClock::now(); now < until; now = ToneClock::now()) {
      ProcessMessages(true);
      std::this_thread::sleep_until(std::min(until, now + std::chrono::milliseconds(2)));
    }
    return true;
  });
}

void playNotesBuiltin() {
  StringValue* notes = slotString(StringOperand());
  forgetFinishedPlayers();
  if (notes->length <= kPositionBytes) {
    stopSound();
    return;
  }
  // A new tune does not stop one that still plays.
  if (notes->length < kPositionBytes + 2 * kNoteBytes) {
    playHere(notes);
  } else {
    players().push_back(std::make_unique<Player>(notes));
  }
}

constexpr BuiltinEntry kSoundBuiltins[] = {
    {42, "play notes", playNotesBuiltin, "inout S notes",
     "plays a note string (frequency and duration pairs) while waiting or in the background; the string's position "
     "field tells how far it has got; 2 bytes or fewer stop"},
};

}  // namespace

bool playNoteString(uint8_t* text, uint32_t length, ToneSink& sink, const NoteWait& waitUntil) {
  uint32_t position = bigEndian16(text);
  for (;;) {
    const uint64_t note = uint64_t{kPositionBytes} + position;
    if (note + kNoteBytes <= length &&
        !playTone(bigEndian16(text + note), bigEndian16(text + note + 2), sink, waitUntil)) {
      return false;
    }
    position += kNoteBytes;
    storePosition(text, position);
    if (position >= length - kPositionBytes) break;
  }
  sink.finish();
  return true;
}

void stopSound() { players().clear(); }

void registerSoundBuiltins() { registerBuiltins(kSoundBuiltins, BuiltinGroup::library); }

}  // namespace korvel

// Note strings played into a recording sink with a clock that never waits: the tones, rests and
// silent low notes, the position field, a stop in the middle; and the WAV file a sink records.
#include "builtins/sound.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "platform/tone_output.h"
#include "platform/wav_tone_sink.h"
#include "scratch_dir.h"

namespace korvel {
namespace {

// Keeps the samples of all writes in one run, so tests can index by time. Counting finish calls
// tells a tune that ended (1) from one that was stopped (0).
struct Recorder : ToneSink {
  std::vector<int16_t> samples;
  int finished = 0;
  void write(std::span<const int16_t> s) override { samples.insert(samples.end(), s.begin(), s.end()); }
  void finish() override { finished += 1; }
};

using Note = std::pair<uint16_t, uint16_t>;  // hertz, milliseconds

// Builds a two-byte position followed by four bytes a note, high bytes first: {441, 100} becomes
// 01 B9 00 64. The position counts bytes after its own field, so the second note is at 4. Extra
// bytes imitate a note cut short.
std::vector<uint8_t> noteString(std::vector<Note> notes, uint16_t position = 0, size_t extra = 0) {
  std::vector<uint8_t> s{static_cast<uint8_t>(position >> 8), static_cast<uint8_t>(position)};
  for (auto [hertz, ms] : notes) {
    s.insert(s.end(), {static_cast<uint8_t>(hertz >> 8), static_cast<uint8_t>(hertz), static_cast<uint8_t>(ms >> 8),
                       static_cast<uint8_t>(ms)});
  }
  s.insert(s.end(), extra, 0x7F);
  return s;
}

uint16_t positionOf(const std::vector<uint8_t>& s) { return static_cast<uint16_t>(s[0] << 8 | s[1]); }

// Reports each wait as completed at once, so a tune plays without taking real time; returning
// false would stop it.
bool neverWait(ToneClock::time_point) { return true; }

// Zero counts as not positive, so silence has no changes. The first sample is only compared
// against, so a flip exactly at the start of the range is not counted.
int signChanges(const std::vector<int16_t>& s, size_t from, size_t to) {
  int changes = 0;
  for (size_t i = from + 1; i < to; ++i) changes += (s[i] > 0) != (s[i - 1] > 0);
  return changes;
}

bool silent(const std::vector<int16_t>& s, size_t from, size_t to) {
  for (size_t i = from; i < to; ++i) {
    if (s[i] != 0) return false;
  }
  return true;
}

TEST(NoteString, SoundsTonesRestsAndSilentLowNotesForTheirTime) {
  // 441 Hz flips its sign every 50 samples; a rest and a 30 Hz note are silence of their length.
  std::vector<uint8_t> s = noteString({{441, 100}, {0, 50}, {30, 20}});
  Recorder sink;
  EXPECT_TRUE(playNoteString(s.data(), static_cast<uint32_t>(s.size()), sink, neverWait));
  // At 44100 samples a second, 100, 50 and 20 ms give these three lengths. The tone flips at
  // samples 50, 100 and so on up to 4400, which makes 88 changes.
  ASSERT_EQ(sink.samples.size(), 4410u + 2205u + 882u);
  EXPECT_EQ(signChanges(sink.samples, 0, 4410), 88);
  EXPECT_TRUE(silent(sink.samples, 4410, sink.samples.size()));
  EXPECT_EQ(positionOf(s), 12);
  EXPECT_EQ(sink.finished, 1);
}

struct PositionCase {
  const char* name;
  std::vector<uint8_t> notes;
  size_t samples;     // what was played
  uint16_t position;  // where the field ends
};

class NoteStringPositions : public ::testing::TestWithParam<PositionCase> {};

TEST_P(NoteStringPositions, PlayFromTheFieldAndEndPastTheLastNote) {
  // A copy is needed because playing writes the new position into the string, and the parameter
  // itself is const.
  PositionCase c = GetParam();
  Recorder sink;
  EXPECT_TRUE(playNoteString(c.notes.data(), static_cast<uint32_t>(c.notes.size()), sink, neverWait));
  EXPECT_EQ(sink.samples.size(), c.samples);
  EXPECT_EQ(positionOf(c.notes), c.position);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, NoteStringPositions,
    ::testing::Values(PositionCase{"from_the_start", noteString({{500, 10}, {600, 20}}), 441 + 882, 8},
                      PositionCase{"from_the_second_note", noteString({{500, 10}, {600, 20}}, 4), 882, 8},
                      PositionCase{"a_partial_note_is_skipped", noteString({{500, 10}}, 0, 2), 441, 8},
                      PositionCase{"an_ended_tune_plays_nothing", noteString({{500, 10}}, 4), 0, 8}),
    [](const ::testing::TestParamInfo<PositionCase>& info) { return std::string(info.param.name); });

TEST(NoteString, AStopKeepsThePositionOfTheNotePlaying) {
  // Each 20 ms note is two pieces and its end: the fourth wait falls in the second note.
  std::vector<uint8_t> s = noteString({{500, 20}, {500, 20}, {500, 20}});
  Recorder sink;
  int waits = 0;
  EXPECT_FALSE(playNoteString(s.data(), static_cast<uint32_t>(s.size()), sink,
                              [&](ToneClock::time_point) { return ++waits < 4; }));
  // The field still points at the start of the second note, so playing the string again would
  // repeat that note from its beginning.
  EXPECT_EQ(positionOf(s), 4);
  EXPECT_EQ(sink.finished, 0);
}

TEST(SquareWave, IsSilentUpTo37Hertz) {
  // 37 and 38 stand on either side of the limit. The samples start as zeros, so the audible
  // pitches also show that fill really writes.
  for (int32_t hertz : {0, 1, 37, 38, 1000}) {
    std::vector<int16_t> samples(4410);
    SquareWave(hertz).fill(samples);
    EXPECT_EQ(silent(samples, 0, samples.size()), hertz <= kHighestSilentHertz) << hertz;
  }
}

TEST(SquareWave, RunsOnAcrossPieces) {
  std::vector<int16_t> whole(1000), pieces(1000);
  SquareWave(700).fill(whole);
  SquareWave split(700);
  // At 700 Hz the sign changes every 31.5 samples, so a cut at 333 falls inside a half wave. The
  // object must carry its phase into the next fill for the two results to match.
  split.fill(std::span(pieces).first(333));
  split.fill(std::span(pieces).subspan(333));
  EXPECT_EQ(whole, pieces);
}

// Whether a file whose path holds `part` is mapped into this process.
bool mapped(const std::string& part) {
  std::ifstream maps("/proc/self/maps");
  for (std::string line; std::getline(maps, line);) {
    if (line.find(part) != std::string::npos) return true;
  }
  return false;
}

// The sound server's client, with the codecs it brings, is loaded when the first tone plays and
// not by every run at its start.
TEST(PulseToneSink, TheClientIsLoadedWhenTheFirstToneOpensItsSink) {
  EXPECT_FALSE(mapped("libpulse")) << "the sound server's client was loaded before any tone";
  openPulseToneSink();  // no sound server needs to run: the client is loaded either way
  EXPECT_TRUE(mapped("libpulse-simple.so")) << "the client could not be loaded";
}

TEST(WavToneSink, RecordsA16BitMonoFile) {
  korvel::testing::ScratchDir dir;
  const std::string path = dir / "tone.wav";
  {
    // The sink is destroyed at the end of this block, before the file is read. No finish call is
    // made, so destruction has to leave a complete file.
    WavToneSink sink(path);
    ASSERT_TRUE(sink.isOpen());
    const std::vector<int16_t> samples{1, -2, 300, -32768};
    sink.write(samples);
  }
  std::ifstream in(path, std::ios::binary);
  std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  ASSERT_EQ(bytes.size(), 44u + 8u);
  // Assembles a 32-bit value stored low byte first, as WAV headers hold their numbers.
  auto word32 = [&](size_t at) { return bytes[at] | bytes[at + 1] << 8 | bytes[at + 2] << 16 | bytes[at + 3] << 24; };
  EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 4), "RIFF");
  // The RIFF size leaves out the first 8 bytes of the file: 52 - 8 = 44.
  EXPECT_EQ(word32(4), 44 - 8 + 8);
  EXPECT_EQ(std::string(bytes.begin() + 8, bytes.begin() + 16), "WAVEfmt ");
  EXPECT_EQ(word32(24), kToneSampleRate);
  EXPECT_EQ(std::string(bytes.begin() + 36, bytes.begin() + 40), "data");
  EXPECT_EQ(word32(40), 8);
  const std::vector<uint8_t> data(bytes.begin() + 44, bytes.end());
  // Samples are stored low byte first in two's complement: -2 is FE FF, 300 is 2C 01 and -32768 is
  // 00 80.
  EXPECT_EQ(data, (std::vector<uint8_t>{0x01, 0x00, 0xFE, 0xFF, 0x2C, 0x01, 0x00, 0x80}));
}

}  // namespace
}  // namespace korvel

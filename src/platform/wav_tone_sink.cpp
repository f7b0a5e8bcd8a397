/*
 * Writes a header with a data size of 0 first, appends samples as they come, and rewrites the
 * header on destruction, when the size is known. If the file cannot be opened, the handle stays
 * null and both writing and destruction do nothing.
 */
#include "platform/wav_tone_sink.h"

#include <array>
#include <cstring>

namespace korvel {

namespace {

constexpr uint32_t kHeaderBytes = 44;

void put16(uint8_t* at, uint16_t v) {
  at[0] = static_cast<uint8_t>(v);
  at[1] = static_cast<uint8_t>(v >> 8);
}

void put32(uint8_t* at, uint32_t v) {
  put16(at, static_cast<uint16_t>(v));
  put16(at + 2, static_cast<uint16_t>(v >> 16));
}

}  // namespace

WavToneSink::WavToneSink(const std::string& path) : file_(std::fopen(path.c_str(), "wbe")) {
  if (file_) writeHeader();
}

WavToneSink::~WavToneSink() {
  if (!file_) return;
  writeHeader();
  std::fclose(file_);
}

void WavToneSink::write(std::span<const int16_t> samples) {
  if (!file_) return;
  // The samples are little-endian in the file whatever the host's order.
  for (int16_t s : samples) {
    uint8_t bytes[2];
    // The cast keeps the two's complement bits: -6000 becomes 0xE890 and is stored as 90 E8.
    put16(bytes, static_cast<uint16_t>(s));
    std::fwrite(bytes, 1, 2, file_);
  }
  dataBytes_ += static_cast<uint32_t>(samples.size() * 2);
}

void WavToneSink::writeHeader() {
  std::array<uint8_t, kHeaderBytes> h{};
  std::memcpy(&h[0], "RIFF", 4);
  // The RIFF size leaves out the first 8 bytes: 100 samples make 200 data bytes, so it is 44 - 8 +
  // 200 = 236.
  put32(&h[4], kHeaderBytes - 8 + dataBytes_);
  std::memcpy(&h[8], "WAVEfmt ", 8);
  put32(&h[16], 16);  // the format chunk's size
  put16(&h[20], 1);   // PCM
  put16(&h[22], 1);   // mono
  put32(&h[24], kToneSampleRate);
  put32(&h[28], kToneSampleRate * 2);  // bytes a second
  put16(&h[32], 2);                    // bytes a sample
  put16(&h[34], 16);                   // bits a sample
  std::memcpy(&h[36], "data", 4);
  put32(&h[40], dataBytes_);
  std::fseek(file_, 0, SEEK_SET);
  std::fwrite(h.data(), 1, h.size(), file_);
  // Back to the end, so that samples written next follow the header instead of overwriting data.
  std::fseek(file_, 0, SEEK_END);
}

}  // namespace korvel

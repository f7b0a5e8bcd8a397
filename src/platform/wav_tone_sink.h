// A tone sink that records into a WAV file (44.1 kHz, 16-bit mono), so that tests can look at the
// sound a tune made.
#pragma once

#include <cstdio>
#include <string>

#include "platform/tone_output.h"

namespace korvel {

class WavToneSink : public ToneSink {
 public:
  // The file is created at once; its sizes are written when the sink goes.
  explicit WavToneSink(const std::string& path);
  ~WavToneSink() override;
  WavToneSink(const WavToneSink&) = delete;
  WavToneSink& operator=(const WavToneSink&) = delete;

  bool isOpen() const { return file_ != nullptr; }
  void write(std::span<const int16_t> samples) override;

 private:
  void writeHeader();
  std::FILE* file_;
  uint32_t dataBytes_ = 0;
};

}  // namespace korvel

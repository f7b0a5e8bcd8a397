// The programs' 8-bit text. Programs written for the original platform hold their strings in its
// ANSI code page, for most of them Windows-1252, which differs from Latin-1 exactly where they put
// the euro sign, curly quotes and dashes (0x80-0x9F). Wherever program text meets a host service
// that speaks Unicode (the window system, file names on UTF-8 hosts), it converts through the
// program code page, with glibc's iconv.
#pragma once

#include <iconv.h>

#include <array>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

namespace korvel {

inline constexpr int kDefaultCodePage = 1252;

// One direction of iconv, opened once and kept: opening costs far more than converting a short
// text, and text output converts at every call.
class IconvDescriptor {
 public:
  IconvDescriptor(const char* to, const char* from) : cd_(iconv_open(to, from)) {}
  ~IconvDescriptor() {
    if (isOpen()) iconv_close(cd_);
  }
  IconvDescriptor(const IconvDescriptor&) = delete;
  IconvDescriptor& operator=(const IconvDescriptor&) = delete;

  bool isOpen() const { return cd_ != reinterpret_cast<iconv_t>(-1); }
  iconv_t get() const { return cd_; }

 private:
  iconv_t cd_;
};

// A single-byte code page with ASCII as its lower half. Conversions never fail: a byte the code
// page leaves undefined (0x81 in Windows-1252) stands for the character of the same value
// (U+0081), as on the original, and comes back as that byte; a character the code page cannot
// hold comes back as one "?". Safe to use from several threads.
class CodePage {
 public:
  // The code page that iconv knows as `charset`, numbered `number` as the original numbers it;
  // nullptr when iconv cannot convert it or it is not single-byte with ASCII as its lower half
  // (the programs' strings take a byte for a character).
  static std::unique_ptr<CodePage> open(int number, const std::string& charset);

  int number() const { return number_; }
  const std::string& charset() const { return charset_; }

  std::u16string toUnicode(std::string_view bytes);
  // UTF-16 as the program's bytes; an unpaired surrogate is one "?" as well.
  std::string fromUnicode(std::u16string_view text);

 private:
  CodePage(int number, const std::string& charset);
  bool examine();

  int number_;
  std::string charset_;
  std::mutex mutex_;  // a descriptor holds the state of one conversion at a time
  IconvDescriptor decoder_;
  IconvDescriptor encoder_;
  // For each byte the code page leaves undefined, the character that stands for it; 0 for the
  // defined bytes.
  std::array<char16_t, 256> undefined_{};
};

// What a KORVEL_CODEPAGE setting chooses: the code page it numbers (unset or empty: 1252), or, for
// a setting that is no number or names a code page that iconv cannot convert as a single-byte one,
// Windows-1252 and the complaint to show. Without iconv's CP1252 module, Latin-1 (built into
// iconv) stands in, with a complaint.
struct CodePageChoice {
  std::unique_ptr<CodePage> page;
  std::string complaint;
};
CodePageChoice chooseCodePage(const char* setting);

// The programs' code page, chosen by KORVEL_CODEPAGE at the first call; a complaint about the
// setting goes to standard error then, one line.
CodePage& programCodePage();

// UTF-16 as UTF-8, an unpaired surrogate as U+FFFD; and UTF-8 as UTF-16, none when the bytes are
// not UTF-8 (a host file name may be any bytes).
std::string utf8Of(std::u16string_view text);
std::optional<std::u16string> utf16OfUtf8(std::string_view bytes);

// True when every byte is below 0x80, where every code page that programs can use is ASCII.
inline bool isAsciiText(std::string_view text) {
  for (char c : text) {
    if (static_cast<unsigned char>(c) >= 0x80) return false;
  }
  return true;
}

}  // namespace korvel

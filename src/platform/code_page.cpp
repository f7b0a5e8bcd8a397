#include "platform/code_page.h"

#include <algorithm>
#include <bit>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>

#include "platform/process_exit.h"

namespace korvel {

namespace {

constexpr size_t kIconvFailed = static_cast<size_t>(-1);
constexpr char16_t kReplacement = u'\uFFFD';
// Room for what a descriptor may hold back at a flush: one character waiting for a combining mark.
constexpr size_t kHeldBackBytes = 16;
const char* const kUnicode = std::endian::native == std::endian::little ? "UTF-16LE" : "UTF-16BE";

bool isHighSurrogate(char16_t unit) { return unit >= 0xD800 && unit < 0xDC00; }
bool isLowSurrogate(char16_t unit) { return unit >= 0xDC00 && unit < 0xE000; }

// The text one conversion writes, growing as iconv asks for room.
template <typename Unit>
class Output {
 public:
  explicit Output(size_t units) : text_(std::max<size_t>(units, 1), Unit{}) {}

  char* next() { return bytes() + used_; }
  size_t room() const { return text_.size() * sizeof(Unit) - used_; }
  void advanceTo(const char* to) { used_ = static_cast<size_t>(to - bytes()); }
  void makeRoom(size_t bytes) {
    while (room() < bytes) text_.resize(text_.size() * 2);
  }
  void append(Unit unit) {
    makeRoom(sizeof unit);
    std::memcpy(next(), &unit, sizeof unit);
    used_ += sizeof unit;
  }
  std::basic_string<Unit> take() {
    text_.resize(used_ / sizeof(Unit));
    return std::move(text_);
  }

 private:
  char* bytes() { return reinterpret_cast<char*>(text_.data()); }

  std::basic_string<Unit> text_;
  size_t used_ = 0;
};

// Writes out what the descriptor holds back and returns it to its initial state.
template <typename Unit>
void flush(iconv_t cd, Output<Unit>& out) {
  out.makeRoom(kHeldBackBytes);
  char* to = out.next();
  size_t room = out.room();
  iconv(cd, nullptr, nullptr, &to, &room);
  out.advanceTo(to);
}

// Converts `in` with `cd`, which is left in its initial state; the output starts with room for
// `units` and grows when it needs more. Where iconv refuses the input, `refused(rest, out)`
// appends what stands for the refused part and returns how many bytes of the input (at least one)
// it stands for; the conversion goes on after them.
template <typename Unit, typename Refused>
std::basic_string<Unit> convert(iconv_t cd, std::string_view in, size_t units, Refused refused) {
  Output<Unit> out(units);
  iconv(cd, nullptr, nullptr, nullptr, nullptr);
  char* from = const_cast<char*>(in.data());
  size_t left = in.size();
  while (left > 0) {
    char* to = out.next();
    size_t room = out.room();
    const size_t result = iconv(cd, &from, &left, &to, &room);
    const int error = errno;
    out.advanceTo(to);
    if (result != kIconvFailed) continue;
    if (error == E2BIG) {
      out.makeRoom(out.room() + kHeldBackBytes);
      continue;
    }
    // What was held back comes before the stand-in: it stood before the refused part.
    flush(cd, out);
    const size_t skipped = std::min(refused(std::string_view(from, left), out), left);
    from += skipped;
    left -= skipped;
  }
  flush(cd, out);
  return out.take();
}

std::optional<int> codePageNumber(const std::string& text) {
  int number = 0;
  const char* end = text.data() + text.size();
  const auto [stop, error] = std::from_chars(text.data(), end, number);
  if (error != std::errc() || stop != end || number <= 0) return std::nullopt;
  return number;
}

std::string complaintAbout(const std::string& setting, const std::string& why) {
  return "KORVEL_CODEPAGE=" + setting + ": " + why + "; the programs' text is taken as Windows-1252";
}

}  // namespace

CodePage::CodePage(int number, const std::string& charset)
    : number_(number), charset_(charset), decoder_(kUnicode, charset.c_str()), encoder_(charset.c_str(), kUnicode) {}

std::unique_ptr<CodePage> CodePage::open(int number, const std::string& charset) {
  std::unique_ptr<CodePage> page(new CodePage(number, charset));
  if (!page->decoder_.isOpen() || !page->encoder_.isOpen() || !page->examine()) return nullptr;
  return page;
}

// Converts every byte alone: each must be one character, the lower half ASCII's. A byte that
// iconv refuses as incomplete begins a character of several bytes: the code page is not one that
// programs' strings can hold. A byte refused outright is undefined, and stands for the character
// of its own value unless the code page holds that character elsewhere; then it stands for U+FFFD,
// which comes back as "?".
bool CodePage::examine() {
  for (int b = 0; b < 256; b++) {
    const char byte = static_cast<char>(b);
    char16_t units[4];
    char* from = const_cast<char*>(&byte);
    size_t left = 1;
    char* to = reinterpret_cast<char*>(units);
    size_t room = sizeof units;
    iconv(decoder_.get(), nullptr, nullptr, nullptr, nullptr);
    if (iconv(decoder_.get(), &from, &left, &to, &room) == kIconvFailed) {
      if (errno != EILSEQ || b < 0x80) return false;
      const auto own = static_cast<char16_t>(b);
      undefined_[b] = fromUnicode(std::u16string_view(&own, 1)) == "?" ? own : kReplacement;
      continue;
    }
    iconv(decoder_.get(), nullptr, nullptr, &to, &room);
    const size_t count = static_cast<size_t>(to - reinterpret_cast<char*>(units)) / sizeof(char16_t);
    if (count != 1 || (b < 0x80 && units[0] != b)) return false;
  }
  return true;
}

std::u16string CodePage::toUnicode(std::string_view bytes) {
  if (isAsciiText(bytes)) return std::u16string(bytes.begin(), bytes.end());
  std::lock_guard<std::mutex> lock(mutex_);
  return convert<char16_t>(decoder_.get(), bytes, bytes.size(),
                           [this](std::string_view refused, Output<char16_t>& out) {
                             const char16_t standIn = undefined_[static_cast<unsigned char>(refused[0])];
                             out.append(standIn != 0 ? standIn : kReplacement);
                             return size_t{1};
                           });
}

std::string CodePage::fromUnicode(std::u16string_view text) {
  bool ascii = true;
  for (char16_t unit : text) ascii = ascii && unit < 0x80;
  if (ascii) return std::string(text.begin(), text.end());
  std::lock_guard<std::mutex> lock(mutex_);
  const std::string_view units(reinterpret_cast<const char*>(text.data()), text.size() * sizeof(char16_t));
  // A character is a byte, but for those that a code page writes decomposed, as base and mark.
  return convert<char>(encoder_.get(), units, text.size(), [this](std::string_view refused, Output<char>& out) {
    char16_t unit = 0;
    char16_t next = 0;
    std::memcpy(&unit, refused.data(), std::min(refused.size(), sizeof unit));
    if (refused.size() >= 2 * sizeof unit) std::memcpy(&next, refused.data() + sizeof unit, sizeof next);
    // The stand-in of an undefined byte is that byte again.
    if (unit < 256 && undefined_[unit] == unit) {
      out.append(static_cast<char>(unit));
      return sizeof unit;
    }
    out.append('?');
    return isHighSurrogate(unit) && isLowSurrogate(next) ? 2 * sizeof unit : sizeof unit;
  });
}

std::string utf8Of(std::u16string_view text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    uint32_t c = text[i];
    if (isHighSurrogate(text[i]) && i + 1 < text.size() && isLowSurrogate(text[i + 1])) {
      c = 0x10000 + ((c - 0xD800) << 10) + (text[++i] - 0xDC00u);
    } else if (c >= 0xD800 && c <= 0xDFFF) {
      c = kReplacement;
    }
    if (c < 0x80) {
      out += static_cast<char>(c);
    } else if (c < 0x800) {
      out += static_cast<char>(0xC0 | (c >> 6));
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
      out += static_cast<char>(0xE0 | (c >> 12));
      out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
      out += static_cast<char>(0xF0 | (c >> 18));
      out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
      out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  return out;
}

std::optional<std::u16string> utf16OfUtf8(std::string_view bytes) {
  std::u16string out;
  out.reserve(bytes.size());
  for (size_t i = 0; i < bytes.size();) {
    const auto lead = static_cast<unsigned char>(bytes[i]);
    const size_t length = lead < 0x80           ? 1
                          : (lead >> 5) == 0x6  ? 2
                          : (lead >> 4) == 0xE  ? 3
                          : (lead >> 3) == 0x1E ? 4
                                                : 0;
    if (length == 0 || i + length > bytes.size()) return std::nullopt;
    uint32_t c = length == 1 ? lead : lead & (0x7F >> length);
    for (size_t k = 1; k < length; ++k) {
      const auto next = static_cast<unsigned char>(bytes[i + k]);
      if ((next & 0xC0) != 0x80) return std::nullopt;
      c = (c << 6) | (next & 0x3F);
    }
    // Overlong forms, surrogates and values past U+10FFFF are no UTF-8.
    constexpr uint32_t kLeast[] = {0, 0, 0x80, 0x800, 0x10000};
    if (c < kLeast[length] || (c >= 0xD800 && c <= 0xDFFF) || c > 0x10FFFF) return std::nullopt;
    if (c >= 0x10000) {
      out += static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10));
      out += static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF));
    } else {
      out += static_cast<char16_t>(c);
    }
    i += length;
  }
  return out;
}

CodePageChoice chooseCodePage(const char* setting) {
  CodePageChoice choice;
  const std::string text = setting ? setting : "";
  if (!text.empty()) {
    const std::optional<int> number = codePageNumber(text);
    const std::string charset = number ? "CP" + std::to_string(*number) : "";
    if (number) choice.page = CodePage::open(*number, charset);
    if (choice.page) return choice;
    choice.complaint =
        complaintAbout(text, number ? "iconv has no single-byte code page " + charset : "not a code page number");
  }
  choice.page = CodePage::open(kDefaultCodePage, "CP1252");
  if (choice.page) return choice;
  // Latin-1 is built into iconv; CP1252 comes as a module that a host may lack.
  if (!choice.complaint.empty()) choice.complaint += "\n";
  choice.complaint +=
      "iconv cannot convert CP1252 (are glibc's gconv modules installed?); the programs' text is "
      "taken as Latin-1";
  choice.page = CodePage::open(28591, "ISO-8859-1");
  return choice;
}

CodePage& programCodePage() {
  static const std::unique_ptr<CodePage> page = [] {
    CodePageChoice choice = chooseCodePage(std::getenv("KORVEL_CODEPAGE"));
    if (!choice.complaint.empty()) std::fprintf(stderr, "%s\n", choice.complaint.c_str());
    if (!choice.page) {
      std::fprintf(stderr, "iconv cannot convert Latin-1 to UTF-16: no text can be shown\n");
      exitProcess(1);
    }
    return std::move(choice.page);
  }();
  return *page;
}

}  // namespace korvel

// The metrics built-ins of output windows.
#include <cstdio>

#include "base/errors.h"
#include "graphics/output_window.h"
#include "platform/process_exit.h"
#include "toolkit/draw.h"
#include "values/memory_block.h"
#include "vm/builtin_table.h"
#include "vm/operands.h"

namespace korvel {

namespace {

// 117: client width and height, character width and line height, then two zeros.
void windowMetricsBuiltin() {
  const WindowRecord& record = currentWindowRecord();
  int32_t characterWidth = record.font ? record.font->characterWidth : 0;
  int32_t lineHeight = record.font ? record.font->lineHeight : 0;
  StoreIntegerResult(record.clientWidth);
  StoreIntegerResult(record.clientHeight);
  StoreIntegerResult(characterWidth);
  StoreIntegerResult(lineHeight);
  StoreIntegerResult(0);
  StoreIntegerResult(0);
}

// 399: 1 once after each resize, else 0.
void resizedSinceLastAskedBuiltin() {
  WindowRecord& record = currentWindowRecord();
  int32_t resized = record.resized != 0 ? 1 : 0;
  record.resized = 0;
  StoreIntegerResult(resized);
}

// The text as a zero-terminated copy; a copy that cannot be had ends the process as the system's
// text server did.
struct TextCopy {
  explicit TextCopy(const StringValue* text) {
    try {
      bytes = static_cast<char*>(BlockAllocZeroed(text->length + 1, 1));
    } catch (const RuntimeError&) {
      std::fprintf(stderr, "Server failed to allocate request for %d blocks of memory.\n",
                   static_cast<int>(text->length + 1));
      exitProcess(-1);
    }
    std::memcpy(bytes, text->bytes(), text->length);
  }
  ~TextCopy() { BlockFree(bytes); }
  TextCopy(const TextCopy&) = delete;
  TextCopy& operator=(const TextCopy&) = delete;
  char* bytes = nullptr;
};

// 473: a measure of a window's font (what 1 to 5), or the width of text in it.
void textMeasureBuiltin() {
  int32_t window = IntegerOperand();
  int32_t what = IntegerOperand();
  const StringValue* text = slotString(StringOperand());
  NumericValue* result = NumericOperand();
  WindowRecord& record = window < 0 ? currentWindowRecord() : validWindow(window);
  TextCopy copy(text);
  const FontRecord empty;
  const FontRecord& font = record.font ? *record.font : empty;
  int32_t measures[] = {font.characterWidth, font.lineHeight, font.size, font.ascent, font.descent};
  int32_t value = what >= 1 && what <= 5 ? measures[what - 1]
                  : record.toolkitWindow ? xp_dwin_get_text_width(record.toolkitWindow, copy.bytes, -1)
                                         : 0;
  SetInteger(result, value);
}

constexpr BuiltinEntry kOutputWindowBuiltins[] = {
    {473, "text measure", textMeasureBuiltin, "I window, I what, S text, out I",
     "a measure of a window's font (what 1 to 5: character width, line height, size, ascent, descent) or the width of "
     "text in it; a negative window is the current one",
     "-11220, -11221"},
    {117, "window metrics", windowMetricsBuiltin,
     "out I width, out I height, out I character width, out I line height, out I zero, out I zero",
     "the current window's client size, character width and line height"},
    {399, "resized since last asked", resizedSinceLastAskedBuiltin, "out I",
     "1 once after each resize of the current window, else 0"},
};

}  // namespace

void registerOutputWindowBuiltins() { registerBuiltins(kOutputWindowBuiltins, BuiltinGroup::graphics); }

}  // namespace korvel

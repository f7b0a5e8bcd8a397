// The window-metrics built-ins of the current window.
#include "graphics/output_window.h"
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

constexpr BuiltinEntry kOutputWindowBuiltins[] = {
    {117, "window metrics", windowMetricsBuiltin},
    {399, "resized since last asked", resizedSinceLastAskedBuiltin},
};

}  // namespace

void registerOutputWindowBuiltins() { registerBuiltins(kOutputWindowBuiltins); }

}  // namespace korvel

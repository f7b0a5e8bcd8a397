#include "toolkit/keys.h"

#include <Qt>

#include "toolkit/qt_text.h"

namespace korvel {

namespace {

struct KeyCode {
  int nativeKey;
  int32_t code;
};

// Keys that reach a window as key presses without a character of their own. Function keys take
// the classic virtual-key number + 219 (F2 = 113 + 219 = 332). F1 and F10 have codes only for the
// key-translation hook: the system reserves them (help and the menu bar).
constexpr KeyCode kKeyCodes[] = {
    {Qt::Key_Up, kKeyUp},
    {Qt::Key_Down, kKeyDown},
    {Qt::Key_Right, kKeyRight},
    {Qt::Key_Left, kKeyLeft},
    {Qt::Key_PageUp, kKeyPageUp},
    {Qt::Key_PageDown, kKeyPageDown},
    {Qt::Key_Home, kKeyHome},
    {Qt::Key_End, kKeyEnd},
    {Qt::Key_Insert, kKeyInsert},
    {Qt::Key_Delete, kKeyDelete},
    {Qt::Key_F2, 332},
    {Qt::Key_F3, 333},
    {Qt::Key_F4, 334},
    {Qt::Key_F5, 335},
    {Qt::Key_F6, 336},
    {Qt::Key_F7, 337},
    {Qt::Key_F8, 338},
    {Qt::Key_F9, 339},
    {Qt::Key_F11, 341},
    {Qt::Key_F12, 342},
    {Qt::Key_F1, kKeyF1},
    {Qt::Key_F10, kKeyF10},
    // The control characters the system types for these keys, whatever text the host supplies.
    {Qt::Key_Backspace, 8},
    {Qt::Key_Tab, 9},
    {Qt::Key_Backtab, 9},
    {Qt::Key_Return, 13},
    {Qt::Key_Enter, 13},
    {Qt::Key_Escape, 27},
};

// Control with a letter types the letter's control character (A = 1 ... Z = 26).
std::optional<int32_t> controlLetter(int nativeKey) {
  if (nativeKey < Qt::Key_A || nativeKey > Qt::Key_Z) return std::nullopt;
  return nativeKey - Qt::Key_A + 1;
}

// One character typed, a pair of surrogates being one, as the programs' 8-bit strings hold it.
// A character the code page has no single byte for types "?", as the original's windows receive
// it.
std::optional<int32_t> characterCode(const QString& typed) {
  const bool pair = typed.size() == 2 && typed.at(0).isHighSurrogate() && typed.at(1).isLowSurrogate();
  if (typed.size() != 1 && !pair) return std::nullopt;
  if (typed.at(0).unicode() == 0) return std::nullopt;
  const std::string bytes = fromQt(typed);
  return bytes.size() == 1 ? static_cast<unsigned char>(bytes[0]) : '?';
}

}  // namespace

std::optional<int32_t> keyDownCode(int nativeKey, const QString& text, bool control) {
  for (const KeyCode& k : kKeyCodes) {
    if (k.nativeKey == nativeKey) return k.code;
  }
  if (control) {
    if (std::optional<int32_t> code = controlLetter(nativeKey)) return code;
  }
  return characterCode(text);
}

std::optional<int32_t> toolkitKeyCode(int nativeKey, const QString& text, bool control) {
  std::optional<int32_t> code = keyDownCode(nativeKey, text, control);
  if (code == kKeyF1 || code == kKeyF10) return std::nullopt;
  return code;
}

}  // namespace korvel

// Keys by name, as event scripts and keys from standard input write them: "Enter", "shift+F2",
// "ctrl+a", a character. Each names one key press as the keyboard gives it to the window system:
// the host's key, the text it types and the modifiers held.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace korvel {

struct KeyStroke {
  int key = 0;       // the host's key number (Qt::Key)
  std::string text;  // what the key types, UTF-8; empty for keys that type nothing
  bool shift = false;
  bool control = false;

  bool operator==(const KeyStroke&) const = default;
};

// The key of a name: Enter (Return), Tab, Esc (Escape), Backspace, Space, F1 to F12, Up, Down,
// Left, Right, Home, End, PgUp (PageUp), PgDn (PageDown), Insert (Ins), Delete (Del), or one
// character; names are taken without regard to case. "shift+" and "ctrl+" ("control+") in front
// hold those keys. A letter with Shift types the capital, one with Ctrl its control character.
// Nothing for a text that names no key.
std::optional<KeyStroke> keyStrokeNamed(std::string_view name);

// The key presses that type `text` (UTF-8), one a character, as a person types them on a US
// keyboard: capitals and the shifted symbols with Shift. A line feed or carriage return is Enter
// (a carriage return and line feed together one Enter), a tab Tab. With `escapes`, `\{NAME}` is
// the key of that name and `\\` one backslash; any other backslash stands for itself.
struct KeyText {
  std::vector<KeyStroke> strokes;
  std::string error;  // why the text cannot be typed (a bad \{NAME}); empty when it can
};
KeyText keyStrokesOfText(std::string_view text, bool escapes);

// A key press as a script line's argument names it: a key of the names above bare ("Enter",
// "shift+F2", "ctrl+a"), a character in quotes ("\"a\"", "\"#\""). Nothing for a press the script
// cannot name (a modifier key alone, a key that types nothing and has no name, Ctrl with a space,
// a quote, "#" or a backslash).
std::optional<std::string> scriptNameOfKey(int key, bool shift, bool control, std::string_view text);

// The text in double quotes with `"` and `\` escaped, as script lines quote their texts.
std::string quotedScriptText(std::string_view text);

}  // namespace korvel

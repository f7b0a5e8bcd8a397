// The text of an event script (KORVEL_EVENTS): one action of a person a line, in the order the
// person would do them. `#` starts a comment; blank lines are skipped; the first word names the
// action and is taken without regard to case. Texts are UTF-8 and stand in double quotes, with
// `\"` for a quote and `\\` for a backslash (a text without blanks may stand bare):
//
//   key KEY                          one key: a name (Enter, Tab, Esc, Backspace, Space, F1..F12,
//                                    Up, Down, Left, Right, Home, End, PgUp, PgDn, Insert, Delete)
//                                    or one character, with shift+ and ctrl+ in front; "TEXT" in
//                                    quotes types its characters
//   type "TEXT"                      its characters, one key each; \{NAME} is the named key
//   click X Y [right] [double] [window N]
//   drag X1 Y1 X2 Y2 [window N]      the left button pressed at one point, released at the other
//   move X Y [window N]
//   click control "NAME"             the control whose name is NAME, else whose label is NAME
//   pick menu "File/Open" [window N] the menu item by the titles from the menu bar down
//   scroll control "NAME" TO         the scroll bar's thumb dragged to position TO
//   answer dialog N | "TITLE"        the next dialog takes button N (0: closed), or the button so titled
//   choose file "PATH"               the next file dialog takes the file PATH
//   close window N
//   resize window N W H              to a client area of W by H pixels
//   wait MS | wait idle
//   snapshot NAME [window N]         NAME.png of the window's surface now
//   expect text "TEXT" [in window N] one row of the window's text cells holds TEXT
//
// Without `window N` the program's current window is meant. Window numbers are 0 to 99.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "toolkit/events.h"
#include "toolkit/key_names.h"

namespace korvel {

enum class ScriptActionKind {
  key,            // keys
  click,          // x, y, button, twice, window
  drag,           // x, y to x2, y2, window
  move,           // x, y, window
  clickControl,   // text: the name or label
  pickMenu,       // path, window
  scrollControl,  // text: the name; number: the position
  answerDialog,   // number, or text when hasText
  chooseFile,     // text: the path
  closeWindow,    // window
  resizeWindow,   // window; x, y: width and height
  wait,           // number: milliseconds
  waitIdle,
  snapshot,    // text: the file; window
  expectText,  // text; window
};

inline constexpr int32_t kCurrentWindow = -1;

struct ScriptAction {
  ScriptActionKind kind = ScriptActionKind::key;
  int line = 0;
  std::string written;  // the line as the script has it, without its comment
  std::vector<KeyStroke> keys;
  std::string text;
  bool hasText = false;
  std::vector<std::string> path;
  int32_t window = kCurrentWindow;
  int32_t x = 0, y = 0, x2 = 0, y2 = 0;
  int32_t number = 0;
  MouseButton button = MouseButton::left;
  bool twice = false;
};

struct ParsedScript {
  std::vector<ScriptAction> actions;
  std::vector<std::string> errors;  // "NAME:LINE: what is wrong", in line order
};

// Every action of the script, or every bad line; `name` names the script in the messages.
ParsedScript parseEventScript(std::string_view text, const std::string& name);

}  // namespace korvel

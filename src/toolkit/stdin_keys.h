// Keys from standard input in the person's place (KORVEL_KEYS=stdin): each byte is one key press,
// the character that byte is in the programs' code page; a line end (line feed, carriage return,
// or both together) is Enter, `\{NAME}` the key of that name (toolkit/key_names.h, "\{F2}",
// "\{shift+Tab}") and `\\` one backslash. One key is pressed each time the program waits for
// input and has none. Input that has not arrived yet counts as keys a person has still to type;
// at its end nobody is left to type, and a wait without a time-out ends as when the person closes
// the application.
#pragma once

#include <deque>
#include <string>

#include "toolkit/key_names.h"
#include "toolkit/toolkit_object.h"
#include "toolkit/user_input.h"

namespace korvel {

class StandardInputKeys : public UserInputSource {
 public:
  // The window that takes the keys when no window of the application has the focus.
  using WindowFinder = ToolkitObject* (*)();

  StandardInputKeys(int fd, WindowFinder fallback) : fd_(fd), fallback_(fallback) {}

  bool hasMore() const override { return !ended_ || !keys_.empty() || !pending_.empty(); }
  bool act() override;
  bool replacesPerson() const override { return false; }

 private:
  void readKeys();
  // Takes the keys of the bytes read so far, up to a key that may still be incomplete.
  void takeKeys();

  int fd_;
  WindowFinder fallback_;
  std::string pending_;  // bytes read and not yet keys
  std::deque<KeyStroke> keys_;
  bool ended_ = false;
};

}  // namespace korvel

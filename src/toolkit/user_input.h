// Whether a person can still act on the program.
#pragma once

namespace korvel {

// Whether input from a person (a key, a click, a window closed) can still reach the program.
// With a display it always can. Without one it can only through a stand-in for the person; what
// standard input holds does not count. This is the one place that knows where such input could
// come from: where it cannot, dialogs are answered at once.
bool userInputCanArrive();

// A stand-in for the person without a display, for as long as it lives: something that drives
// events into the toolkit (a test acting as the user).
class UserInputStandIn {
 public:
  UserInputStandIn();
  ~UserInputStandIn();
  UserInputStandIn(const UserInputStandIn&) = delete;
  UserInputStandIn& operator=(const UserInputStandIn&) = delete;
};

}  // namespace korvel

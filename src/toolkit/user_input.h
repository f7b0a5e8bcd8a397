// Whether a person can still act on the program, and how a wait that only a person could end
// ends when nobody can.
#pragma once

#include <string_view>

namespace korvel {

// Whether input from a person (a key, a click, a window closed) can still reach the program.
// With a display it always can. Without one it can only through a stand-in for the person; what
// standard input holds does not count. This is the one place that knows where such input could
// come from: where it cannot, dialogs are answered at once and waits that only a person could
// end are ended.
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

// What a wait that nobody can end does: it is written as one line on standard error
// (`KIND "TITLE": ASKED -> quit`, ASKED left out when empty), and then it ends as when the person
// closes the application: the application asks itself to quit (xp_app_request_quit), which
// outside event mode is allowed at once and ends the program.
//
// endUnansweredWait is for a wait the program cannot answer from (a key wait): the application
// ends even while the answer is pending. askToEndUnansweredWait is for a wait that ends when an
// event arrives: in event mode the QUIT event then waits for the program, which may allow the
// quit (the program ends) or refuse it; it returns then. Once the question has been asked, a
// later wait that nobody can end ends the application.
[[noreturn]] void endUnansweredWait(std::string_view kind, std::string_view title, std::string_view asked);
void askToEndUnansweredWait(std::string_view kind, std::string_view title, std::string_view asked);

}  // namespace korvel

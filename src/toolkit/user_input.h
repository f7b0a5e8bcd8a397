// Whether a person can still act on the program, what stands in for the person (an event script,
// keys from standard input, a test), and how a wait that only a person could end ends when nobody
// can.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace korvel {

// What gives the program input in the person's place: an event script, keys read from standard
// input. It acts only when the program waits for input and has none (userInputWanted), so that
// what it gives arrives where the program looks for it, in the same order every run.
class UserInputSource {
 public:
  virtual ~UserInputSource() = default;
  // Whether the source may still give input.
  virtual bool hasMore() const = 0;
  // The program waits for input and has none: the source may act now. True when it did
  // something (the wait then handles what is pending and looks again at once); false when it has
  // nothing to do yet or any more.
  virtual bool act() = 0;
  // A source that replaces the person (an event script) answers dialogs itself, with a display
  // too, and once it has ended nobody is left to act; one that only adds keys (standard input)
  // leaves dialogs and the display to the person.
  virtual bool replacesPerson() const = 0;
};

// The source of the run; nullptr for none. The caller keeps it alive while it is set.
void setUserInputSource(UserInputSource* source);

// Whether input from a person (a key, a click, a window closed) can still reach the program.
// With a display it can, unless an event script replaces the person and has ended. Without one
// it can only through a stand-in: a source that has more to give, or a test acting as the user.
// Where it cannot, waits that only a person could end are ended.
bool userInputCanArrive();

// The program waits for input from the person and has none: a source may act now. True when it
// did (the wait should handle what is pending and look again before it blocks).
bool userInputWanted();

// Whether modal dialogs are answered in the person's place instead of waiting for one: without a
// display and without a test acting as the user, or while an event script replaces the person.
// Such a dialog is written as one line on standard error (reportHeadlessAnswer) and takes the
// answer the script left for it (takeDialogAnswer, takeFileChoice), else its default.
bool dialogsAnsweredForPerson();

// A stand-in for the person without a display, for as long as it lives: something that drives
// events into the toolkit (a test acting as the user).
class UserInputStandIn {
 public:
  UserInputStandIn();
  ~UserInputStandIn();
  UserInputStandIn(const UserInputStandIn&) = delete;
  UserInputStandIn& operator=(const UserInputStandIn&) = delete;
};

// The answer an event script leaves for the next dialog that appears: a button by its number
// (from 1; 0 closes the dialog without one) or by its title, and for file dialogs the file
// chosen. `origin` names the script line ("FILE:LINE"), for the message when the dialog cannot
// take the answer. Answers are taken in the order they were left.
struct DialogAnswer {
  int32_t button = 0;
  std::optional<std::string> title;  // UTF-8; instead of the number when set
  std::string origin;
};
struct FileChoice {
  std::string path;  // UTF-8, as the script wrote it
  std::string origin;
};
void leaveDialogAnswer(DialogAnswer answer);
void leaveFileChoice(FileChoice choice);
std::optional<DialogAnswer> takeDialogAnswer();
std::optional<FileChoice> takeFileChoice();

// Input made in the person's place that cannot be given (an answer the dialog cannot take, a key
// standard input names wrongly): `ORIGIN: WHY` on standard error, and the run ends with
// kEventScriptFailedExitCode.
[[noreturn]] void failScriptedInput(const std::string& origin, std::string_view why);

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

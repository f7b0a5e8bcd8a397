/*
 * Decides whether input can still arrive, hands out prepared dialog answers and file choices in
 * the order they were left, and ends waits that nobody can answer. The state is shared by the
 * whole program: a live UserInputStandIn outranks the source, and the source outranks the headless
 * check.
 */
#include "toolkit/user_input.h"

#include <cstdio>
#include <deque>

#include "platform/message_box.h"
#include "platform/process_exit.h"
#include "toolkit/application.h"

namespace korvel {

namespace {

int standIns = 0;
bool quitAsked = false;
UserInputSource* source = nullptr;
std::deque<DialogAnswer> dialogAnswers;
std::deque<FileChoice> fileChoices;

constexpr std::string_view kQuitAnswer = "quit";

}  // namespace

void setUserInputSource(UserInputSource* s) { source = s; }

bool userInputCanArrive() {
  if (standIns > 0) return true;
  if (source && source->hasMore()) return true;
  if (source && source->replacesPerson()) return false;
  return !isHeadless();
}

bool userInputWanted() { return standIns == 0 && source && source->act(); }

// Not the opposite of userInputCanArrive: a source that replaces the person and has more to play
// makes both true.
bool dialogsAnsweredForPerson() {
  if (standIns > 0) return false;
  if (source && source->replacesPerson()) return true;
  return isHeadless();
}

UserInputStandIn::UserInputStandIn() { ++standIns; }
UserInputStandIn::~UserInputStandIn() { --standIns; }

void leaveDialogAnswer(DialogAnswer answer) { dialogAnswers.push_back(std::move(answer)); }
void leaveFileChoice(FileChoice choice) { fileChoices.push_back(std::move(choice)); }

std::optional<DialogAnswer> takeDialogAnswer() {
  if (dialogAnswers.empty()) return std::nullopt;
  DialogAnswer answer = std::move(dialogAnswers.front());
  dialogAnswers.pop_front();
  return answer;
}

std::optional<FileChoice> takeFileChoice() {
  if (fileChoices.empty()) return std::nullopt;
  FileChoice choice = std::move(fileChoices.front());
  fileChoices.pop_front();
  return choice;
}

void failScriptedInput(const std::string& origin, std::string_view why) {
  // The length is passed along because a string_view need not end in a null character.
  std::fprintf(stderr, "%s: %.*s\n", origin.c_str(), static_cast<int>(why.size()), why.data());
  std::fflush(stderr);
  exitProcess(kEventScriptFailedExitCode);
}

void endUnansweredWait(std::string_view kind, std::string_view title, std::string_view asked) {
  reportHeadlessAnswer(kind, title, asked, kQuitAnswer);
  if (!quitAsked) {
    quitAsked = true;
    xp_app_request_quit();
  }
  xp_app_quit();
}

void askToEndUnansweredWait(std::string_view kind, std::string_view title, std::string_view asked) {
  reportHeadlessAnswer(kind, title, asked, kQuitAnswer);
  if (quitAsked) xp_app_quit();
  // Set before the request, so a wait that starts while the request is being handled finds it set
  // and goes on to xp_app_quit.
  quitAsked = true;
  xp_app_request_quit();
}

}  // namespace korvel

#include "toolkit/user_input.h"

#include "platform/message_box.h"
#include "toolkit/application.h"

namespace korvel {

namespace {

int standIns = 0;
bool quitAsked = false;

constexpr std::string_view kQuitAnswer = "quit";

}  // namespace

bool userInputCanArrive() { return !isHeadless() || standIns > 0; }

UserInputStandIn::UserInputStandIn() { ++standIns; }
UserInputStandIn::~UserInputStandIn() { --standIns; }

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
  quitAsked = true;
  xp_app_request_quit();
}

}  // namespace korvel

// The answer to the window system's request to quit.
#include "graphics/event_queue.h"
#include "objects/event_delivery.h"
#include "toolkit/application.h"

namespace korvel {

namespace {

QuitAnswer answer = QuitAnswer::none;

}  // namespace

void answerQuitRequest(ToolkitObject* window, const ToolkitEvent& event) {
  if (event.query == 0) ToolkitExit();
  if (!eventMode()) {
    xp_app_grant_quit();
    return;
  }
  // The program answers later; until then the request stays refused.
  answer = QuitAnswer::pending;
  appendEvent(window, event);
}

QuitAnswer quitAnswer() { return answer; }

void setQuitAnswer(QuitAnswer given) {
  answer = given;
  if (given == QuitAnswer::allowed) xp_app_grant_quit();
}

}  // namespace korvel

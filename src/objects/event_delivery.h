// The object layer's side of event delivery: the window event handler of the output windows and
// the answer to a request to quit. The queue itself, event mode and `get event`'s delivery of the
// head node are graphics/event_queue.h.
#pragma once

#include <cstdint>

#include "graphics/event_queue.h"
#include "toolkit/events.h"

namespace korvel {

// The event handler of every output window: creation, resizing, repainting, closing and
// destruction as the output windows need them, and the events they queue.
int32_t outputWindowEvent(ToolkitObject* object, const ToolkitEvent& event);

// The answer to a request to quit. Outside event mode a question is allowed at once; in event
// mode QUIT is queued and the answer stays pending until the program gives it (window methods 14
// and 15), which grant the quit or not. A quit that asks nothing ends the process.
enum class QuitAnswer { none, pending, allowed, refused };
void answerQuitRequest(ToolkitObject* window, const ToolkitEvent& event);
QuitAnswer quitAnswer();
void setQuitAnswer(QuitAnswer answer);

}  // namespace korvel

// The system's requests to end the application. Included only by toolkit implementation files.
#pragma once

namespace korvel {

// Turns the session's shutdown query into event 17 with query 1 (answered "no" until the program
// grants it) and an application quit into event 17 with query 0, both delivered to the task window.
void watchSystemQuit();

}  // namespace korvel

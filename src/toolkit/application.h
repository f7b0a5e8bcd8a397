// The toolkit's application: the screen object, the task window whose create event starts the
// program, the message step, the exit, and the application-wide attributes.
#pragma once

#include <cstdint>
#include <string>

#include "toolkit/events.h"
#include "toolkit/toolkit_errors.h"
#include "toolkit/toolkit_object.h"

namespace korvel {

struct AppConfig {
  int32_t menuBarResource = 0;
  int32_t aboutBoxResource = 0;  // 0: none
  std::string baseName;
  std::string applicationName;
  std::string title;  // of the task window
};

// The toolkit error reporter is registered (setApplicationErrorHandler) before the application is
// created, and the message step and the exit hook are installed by whoever runs the application.
// Creates the application and delivers the task window's create event (event 0) to `taskHandler`,
// which is where the program runs. Only when that handler returns does the application wait for
// events, until a quit ends the process. Qt sees only argv[0]: every further argument is the
// program's. Without a display Qt's "offscreen" platform is chosen. Returns only on failure:
// missing configuration fields are error 0x20000007 and -1.
int xp_app_create(int argc, char** argv, uint32_t flags, ToolkitEventHandler taskHandler, const AppConfig& config);

// Destroys the windows and ends the process with exit code 0.
[[noreturn]] void ToolkitExit();

// The exit's tear-down of the application, which the runtime installs as the process's exit
// hook: the windows, the task window and the screen are freed.
void tearDownApplication();

// The message step: handles every pending event of the window system, then runs the drag hook.
// Unless `force` is set, it does so only when a millisecond has passed since the last time, as an
// idle pass costs far more than the instructions between two polls. Every 10000th call that
// handles events sleeps 1 ms first, so that a program polling in a tight loop leaves the
// processor some rest. A pending quit ends the process with the quit's code.
void xp_app_process_pending_events(bool force);

// Blocks until an event arrives or `milliseconds` have passed, then handles what is pending: the
// form of a native wait that does not spin a core.
void xp_app_wait_for_events(int32_t milliseconds);

// Asks the message step to end the process with `code`.
void xp_app_post_quit(int32_t code);

// Records that the program lets a pending quit request go ahead; a quit that the application
// asked for itself then goes ahead at once.
void xp_app_grant_quit();
bool quitGranted();

// The application asks itself to quit, as the system does when the person closes it: the task
// window receives event 17 with query 1. When the quit is granted, there and then or later by
// the program, the application ends (xp_app_quit). Returns only while the answer is pending.
void xp_app_request_quit();

// The application ends: the task window receives event 17 with query 0, and should its handler
// return, the process ends here with code 0.
[[noreturn]] void xp_app_quit();

// The numbers of the application's attributes: the system's metrics and the application's
// settings. Every client names them from here.
enum class AppAttribute : int32_t {
  windowBackground = 0,  // the window background colour
  buttonHeight = 1,      // caption height + 3
  smallCaption = 2,      // the caption height, as are 5, 6 and 27
  editHeight = 3,        // caption height + 5
  horizontalScrollBarHeight = 4,
  captionHeight = 6,
  verticalScrollBarWidth = 7,
  sizingFrameHeight = 8,  // as is 11
  sizingFrameWidth = 9,   // as is 12
  colourClass = 10,       // of the display: 0 for 2 bits per pixel, 1 for 4, 3 for 8, 5 for more
  keptValue = 13,         // the value last set
  dialogFrameHeight = 14,
  dialogFrameWidth = 15,
  keyTranslationHook = 16,
  menuBarHeight = 17,
  deviceContext = 19,  // of the object
  nativeWindow = 20,   // of the object
  printablePageHeight = 21,
  printablePageWidth = 22,
  screenHeight = 24,
  screenWidth = 25,
};

// The system's metrics and the application's settings, by number; numbers not named above give 0
// (23 and 30 give 1) and setting them does nothing.
intptr_t xp_app_query_attribute(int32_t number, ToolkitObject* object);
void xp_app_set_attribute(int32_t number, intptr_t value);
inline intptr_t xp_app_query_attribute(AppAttribute attribute, ToolkitObject* object) {
  return xp_app_query_attribute(static_cast<int32_t>(attribute), object);
}
inline void xp_app_set_attribute(AppAttribute attribute, intptr_t value) {
  xp_app_set_attribute(static_cast<int32_t>(attribute), value);
}

// A metric of the system (no object): the attribute's value as a number of pixels or a colour.
inline int32_t appMetric(AppAttribute attribute) {
  return static_cast<int32_t>(xp_app_query_attribute(attribute, nullptr));
}

KeyTranslationHook keyTranslationHook();

ToolkitObject* screenObject();
ToolkitObject* taskWindow();

// True when the window system has no display (Qt's offscreen or minimal platform, or no
// application yet).
bool isHeadless();

// Frees memory the toolkit handed out; a null pointer is error 0x20000007.
void xp_mem_free(void* memory);

}  // namespace korvel

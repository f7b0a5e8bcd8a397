// The runtime: the one layer that knows every other. It lists the built-in library, installs the
// hooks through which the lower layers reach the higher ones, and starts the program inside the
// application (main.cpp). Start-up and the tests that run whole programs come through here.
#pragma once

#include <cstdint>

#include "toolkit/toolkit_errors.h"

namespace korvel {

// Registers the built-ins of every library layer (builtins, graphics, objects), one list.
void registerLibraryBuiltins();

// The interpreter core's built-ins, the library's, and every hook below but the application's:
// what start-up does before it loads the image.
void prepareRuntime();

// The hooks, by the layer that offers them (wiring.cpp says what each one connects). wireLayers
// installs all but wireApplication's; the tests install the part they need. Start-up registers
// the toolkit error reporter itself, before it creates the application.
void wireInterpreter();    // value faults, the start and the end of a run, final output, serial ports
void wireObjectDisplay();  // SHOW, HIDE, SELECT, the window refresh's objects, groups
void wireMenus();          // menu items, the window's menu tree, its release with the window
void wireWindowObjects();  // CREATE of windows and printer windows
void wireWindowEvents();   // the output windows' event handler, the event queue's control lookups
void wireLayers();
// The message step, the exit's tear-down of the application and the window events: for a process
// that creates the application (xp_app_create).
void wireApplication();

// The toolkit error reporter, registered before the application is created: once the interpreter
// has started, every error the toolkit signals is written to the debug log as a six-line report
// and the program goes on (1, handled); before that 0, which leaves the error to the toolkit.
int32_t ToolkitErrorReporter(const ToolkitErrorMessage& message, void* data);

}  // namespace korvel

// Every hook of the run-time, installed in one place. A lower layer that must reach a higher one
// offers a setter and calls through it; only this file knows both ends, so that no layer installs
// itself into another and the folders include one another in one direction only.
#include <cstdlib>
#include <cstring>
#include <string>

#include "builtins/clock.h"
#include "builtins/files_registry.h"
#include "builtins/numeric_random.h"
#include "builtins/pipes.h"
#include "builtins/printer_files.h"
#include "builtins/serial_ports.h"
#include "builtins/sound.h"
#include "graphics/drawing.h"
#include "graphics/event_queue.h"
#include "graphics/output_window.h"
#include "graphics/postscript.h"
#include "graphics/printer_pages.h"
#include "graphics/snapshot.h"
#include "graphics/text_input.h"
#include "objects/control_events.h"
#include "objects/event_delivery.h"
#include "objects/group_methods.h"
#include "objects/menu_methods.h"
#include "objects/menu_table.h"
#include "objects/object_display.h"
#include "objects/object_methods.h"
#include "objects/window_objects.h"
#include "objects/window_printing.h"
#include "platform/process_exit.h"
#include "runtime/runtime.h"
#include "toolkit/application.h"
#include "values/value_faults.h"
#include "vm/dispatch.h"
#include "vm/interpreter.h"
#include "vm/operand_faults.h"
#include "vm/reentry.h"

namespace korvel {

namespace {

// What one run of a program starts afresh: a chain to another image starts with an empty event
// queue and a new random sequence, as the first image did.
void startOfRun() {
  clearEventQueue();
  seedRandom();
}

// A journal the program left open is completed here; what cannot be written now can only be
// told on standard error and in the exit code.
void closeJournalAtEnd() {
  const std::string name = postScriptJournalName();
  const JournalOutcome closed = closePostScriptJournal();
  if (closed.error != 0) reportLostOutput("PostScript journal " + name + ": " + std::strerror(closed.error));
}

// What the library still holds when the program ends. After end codes 1 and 44 a person gets to
// read what the program left before its windows close; where nobody can, the wait ends as the
// person closing the application would end it. The windows close last, once the final output has
// written their snapshots.
void endOfProgram(int32_t code) {
  stopSound();
  closeJournalAtEnd();
  if (code == 1 || code == 44) endOfProgramKeyWait(0);
  writeFinalOutput();
  closeAllWindows();
}

// The window system's part of every poll. A native wait needs every event as it comes; the
// interpreter's polls go through the toolkit's gate.
void messageStep(bool force) { xp_app_process_pending_events(force || nativeWaitRunning()); }

// No event is delivered once the exit has begun; then the application's windows go.
void tearDown() {
  setMessageStep(nullptr);
  tearDownApplication();
}

// A benchmark build (compiled with KORVEL_BENCH_SWITCHES) can leave the message step out, so that
// its cost to the interpreter can be measured against the same binary.
bool messageStepWanted() {
#ifdef KORVEL_BENCH_SWITCHES
  return !std::getenv("KORVEL_BENCH_NO_MESSAGE_STEP");
#else
  return true;
#endif
}

}  // namespace

void wireInterpreter() {
  // The fatal errors of bad values name the running instruction or built-in.
  setValueFaultHandler(badValue);
  setStartHook(startOfRun);
  setEndHook(endOfProgram);
  setFinalOutputHook(writeEndSnapshots);
  // Fatal errors and the window's close end the process without the end hook. A printer file that
  // is still open prints its text, as the original's handles went to the spooler at the exit.
  addExitCleanup(closeAllPipes);
  addExitCleanup(closeAllProgramFiles);
  setSerialService(serviceSerialPorts);
  setPrinterHooks(printerAvailable, printOnPrinter);
  setPauseHandler(responsiveWait);
}

void wireObjectDisplay() {
  setObjectDisplayMethods(runDisplayMethod);
  setObjectEntryHandlers(drawGraphicEntry, placeControlEntry);
  setWindowCoveredHandler(hideCoveredGraphics);
  setGroupMethods(runGroupMethod);
  setCreateMethod(ObjectSlotKind::group, createGroup);
}

void wireMenus() {
  setMenuMethods(runMenuMethod);
  setCreateMethod(ObjectSlotKind::menuItem, createMenuItem);
  setWindowMenuHooks(menuTreeOfWindow, menuItemsInstalled);
  setWindowReleasedHandler(releaseWindowMenu);
}

void wireWindowObjects() {
  setCreateMethod(ObjectSlotKind::window, createWindow);
  setCreateMethod(ObjectSlotKind::printerWindow, createPrinterWindow);
}

void wireWindowEvents() {
  setOutputWindowEventHandler(outputWindowEvent);
  setEventControlHooks(isLiveControl, storeControlPosition);
}

void wireLayers() {
  wireInterpreter();
  wireWindowEvents();
  wireObjectDisplay();
  wireMenus();
  wireWindowObjects();
}

void wireApplication() {
  wireWindowEvents();
  setExitHook(tearDown);
  if (messageStepWanted()) setMessageStep(messageStep);
}

}  // namespace korvel

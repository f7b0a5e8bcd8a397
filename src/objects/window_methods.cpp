/*
 * Routes a method call on a window id to its handler through one table of method numbers, searched
 * from the top until a number matches. The handler gets the whole call, and checking the id is
 * left to it.
 */
#include "objects/window_methods.h"

#include "graphics/window_table.h"
#include "objects/object_errors.h"
#include "objects/object_methods.h"
#include "objects/sys_info.h"
#include "objects/window_callbacks.h"
#include "objects/window_objects.h"
#include "objects/window_printing.h"

namespace korvel {

namespace {

struct WindowMethod {
  int32_t number;
  void (*run)(ObjectCall& call);
};

// COPY has an empty handler: it ends without error and does not look at the id.
constexpr WindowMethod kWindowMethods[] = {
    {kMethodCopy, [](ObjectCall&) {}},
    {kMethodSet, setWindow},
    {kMethodGet, getWindow},
    {kMethodShow, showWindow},
    {kMethodHide, hideWindow},
    {kMethodFree, freeWindow},
    {kMethodSelect, selectWindow},
    {8, redrawWindow},
    {kMethodSysInfo, sysInfo},
    {10, printWindow},
    {11, printSetup},
    {12, setWindowPalette},
    {13, scrollWindow},
    {14, allowQuit},
    {15, refuseQuit},
    {16, windowMethod16},
    {17, newPage},
    {18, nextBand},
    {99, restoreWindow},
};

}  // namespace

void windowFamilyMethods(ObjectCall& call) {
  for (const WindowMethod& m : kWindowMethods) {
    if (m.number == call.method) {
      m.run(call);
      return;
    }
  }
  // The id is checked first, so a bad window is reported before the unknown method.
  validWindow(call.id);
  RaiseError(err::kUnknownWindowMethod);
}

}  // namespace korvel

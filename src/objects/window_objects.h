// Window objects: CREATE of windows (kind 1), SHOW, HIDE, SELECT and FREE of window ids, and the
// window-only methods that need no printer. Window 0, the default window, takes every method but
// CREATE and FREE (which hides it).
#pragma once

#include <cstdint>

#include "base/errors.h"
#include "objects/object_table.h"
#include "objects/value_lists.h"

namespace korvel {

struct MenuTree;

namespace err {
inline constexpr ErrorCode kUnableToShowWindow = -11239;  // "Unable to SHOW window."
inline constexpr ErrorCode kCantSelectUnshown = -11264;   // "Can't SELECT an unSHOWn window."
}  // namespace err

// CREATE kind 1: a window slot with the start values and the call's attributes; no toolkit
// window until SHOW.
void createWindow(ObjectCall& call, ObjectSlotKind kind);

void setWindow(ObjectCall& call);
void getWindow(ObjectCall& call);
void showWindow(ObjectCall& call);
void hideWindow(ObjectCall& call);
void freeWindow(ObjectCall& call);
void selectWindow(ObjectCall& call);
void redrawWindow(ObjectCall& call);
void setWindowPalette(ObjectCall& call);
void scrollWindow(ObjectCall& call);
void allowQuit(ObjectCall& call);
void refuseQuit(ObjectCall& call);
void windowMethod16(ObjectCall& call);

// The menu layer gives SHOW the window's menu tree (none: an empty menu bar) and marks the window's
// menu items installed once the window exists.
using WindowMenuTree = const MenuTree* (*)(int32_t window);
using WindowMenuItemsInstalled = void (*)(int32_t window);
void setWindowMenuHooks(WindowMenuTree tree, WindowMenuItemsInstalled installed);

// The print built-in 450 and the attached-channel built-ins 488 to 492. CREATE kinds 1 and 5
// (createWindow, createPrinterWindow) are installed by the runtime.
void registerWindowObjectBuiltins();

}  // namespace korvel

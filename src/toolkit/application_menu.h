// The application's menu bar resources, which windows created with the menu flag and no menu tree
// of their own show. Included only by toolkit implementation files.
#pragma once

#include <cstdint>

#include "toolkit/toolkit_object.h"

class QMenuBar;

namespace korvel {

// The run-time's menu bar resource.
inline constexpr int32_t kMainMenuResource = 500;

// The tags its items deliver as menu commands (event 13).
inline constexpr int32_t kMenuTagExit = 501;
inline constexpr int32_t kMenuTagCopy = 502;
inline constexpr int32_t kMenuTagPaste = 503;

// Event 13 with the tag and the shift and control keys held now, for a live window.
void deliverMenuCommand(ToolkitObject* window, int32_t tag);

// A menu bar of resource `resource` whose items deliver menu commands to `window`; nullptr for a
// resource that does not exist.
QMenuBar* resourceMenuBar(int32_t resource, ToolkitObject* window);

}  // namespace korvel

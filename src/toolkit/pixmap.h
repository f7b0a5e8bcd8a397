// Pixmaps: toolkit objects of type 8 with a memory surface of their own pixel size.
#pragma once

#include <cstdint>

namespace korvel {

struct ToolkitObject;

// Error 0x20000006 and nullptr when the surface cannot be had (no memory, or a size below 1).
ToolkitObject* xp_pmap_create(int32_t width, int32_t height);
void xp_pmap_destroy(ToolkitObject* pixmap);

}  // namespace korvel

/*
 * Hands the surface's QImage to Qt's PNG writer and returns its success flag.
 */
#include "toolkit/surface_png.h"

#include <QString>

#include "toolkit/surface_host.h"

namespace korvel {

bool writeSurfacePng(const Surface& surface, const std::string& path) {
  return surface.host().image.save(QString::fromStdString(path), "PNG");
}

}  // namespace korvel

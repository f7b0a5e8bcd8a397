// The Qt side of a Surface; included only by toolkit and platform implementation files.
#pragma once

#include <QImage>

#include "toolkit/surface.h"

namespace korvel {

struct Surface::Host {
  QImage image;
};

}  // namespace korvel

#include "toolkit/surface_png.h"

#include <QBuffer>
#include <QByteArray>
#include <cerrno>
#include <cstdint>
#include <span>

#include "platform/file_output.h"
#include "toolkit/surface_host.h"

namespace korvel {

// Qt's own file writing does not report a failed close, where a full disk often shows: the picture
// is encoded in memory and written through the checked path.
int writeSurfacePng(const Surface& surface, const std::string& path) {
  QByteArray encoded;
  QBuffer buffer(&encoded);
  if (!buffer.open(QIODevice::WriteOnly) || !surface.host().image.save(&buffer, "PNG")) return ENOMEM;
  const auto* bytes = reinterpret_cast<const uint8_t*>(encoded.constData());
  return writeWholeFile(path, std::span<const uint8_t>(bytes, static_cast<size_t>(encoded.size())));
}

}  // namespace korvel

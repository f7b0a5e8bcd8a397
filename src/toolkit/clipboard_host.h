// The Qt side of the clipboard; included only by toolkit implementation files.
#pragma once

#include <QImage>
#include <QString>

namespace korvel {

// Qt gives no result for a put, so what was put is read back. On X11 a put fails when the
// application cannot become the selection's owner; the clipboard then holds another client's data.
bool clipboardHoldsText(const QString& text);
bool clipboardHoldsImage(const QImage& image);

}  // namespace korvel

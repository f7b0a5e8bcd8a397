#include "toolkit/qt_text.h"

#include <QStringView>

#include "platform/code_page.h"

namespace korvel {

// Most text is ASCII, which every code page shares; it skips the code page's lock and copy.
QString toQt(std::string_view text) {
  if (isAsciiText(text)) return QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size()));
  return QString::fromStdU16String(programCodePage().toUnicode(text));
}

std::string fromQt(const QString& text) {
  const QStringView units(text);
  return programCodePage().fromUnicode(std::u16string_view(units.utf16(), static_cast<size_t>(units.size())));
}

}  // namespace korvel

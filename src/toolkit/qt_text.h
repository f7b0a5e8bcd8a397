// Text between the program and Qt. The programs' strings are bytes in their code page
// (platform/code_page.h), Qt's are Unicode: every program text that goes to Qt, and every text
// Qt gives the program, passes here. Host texts that never reach the program (host file paths,
// printer names) are UTF-8 and go through QString::fromStdString instead.
#pragma once

#include <QString>
#include <string>
#include <string_view>

namespace korvel {

QString toQt(std::string_view text);
// A character the code page cannot hold comes back as one "?".
std::string fromQt(const QString& text);

}  // namespace korvel

// The splash window: a borderless picture in the middle of the screen while the program starts,
// shown when a splash picture file is present. A click or the program dismisses it.
#pragma once

#include <string>

namespace korvel {

struct ToolkitObject;

inline constexpr char kSplashFileName[] = "KVSPLASH.BMP";

// Reads the picture quietly (a missing or unreadable file shows nothing and raises nothing) and
// shows it centred on the screen; true when it was shown.
bool showSplash(const std::string& fileName = kSplashFileName);

// Destroys the splash window when there is one.
void dismissSplash();

ToolkitObject* splashWindow();

}  // namespace korvel

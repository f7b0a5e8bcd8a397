// The debug log: the file named "debug" in the current directory at process start. When it exists
// it is truncated once and every line is appended to it; when it does not, logging is off for the
// whole run. The file is opened and closed for every line so that nothing is lost if the process
// dies. A log that exists but cannot be opened or written says so once on standard error.
#pragma once

namespace korvel {

// Decides whether logging is on; called once at start-up, before anything logs.
void debugLogInit();

// Appends one formatted line (a line feed is added) when logging is on.
void DebugLog(const char* format, ...) __attribute__((format(printf, 1, 2)));

}  // namespace korvel

// What the developer asked to watch, as text from wherever it was asked (the environment), and
// the start of the watchers it names.
#pragma once

#include <string>

namespace korvel {

struct WatchRequest {
  std::string trace;       // trace kinds, "lines,calls"; empty for no trace
  std::string traceFile;   // empty: korvel-trace.txt in the start directory
  std::string traceLimit;  // bytes, with an optional K, M or G; empty for the default
  std::string profile;     // the profile's file; empty for none
  std::string debug;       // a TCP port on 127.0.0.1, or "stdio"; empty for no debugger
};

inline constexpr unsigned long long kDefaultTraceLimit = 16ull << 20;

// Starts the watchers the request names (nothing when it names none); false, with the reason in
// `error`, when one of them cannot be used. Relative paths are taken from the current directory.
bool startWatchingAsAsked(const WatchRequest& request, std::string& error);

}  // namespace korvel

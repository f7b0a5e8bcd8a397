/*
 * Turns the text settings of a WatchRequest into observers and hands them to startWatching in one
 * call. The trace, the profile and the debugger are taken in that order; an empty setting is
 * skipped. A setting that cannot be used ends the setup with the reason in the error text, before
 * startWatching is reached, so watching begins with the full set or not at all.
 */
#include "vm/watch_setup.h"

#include <unistd.h>

#include <charconv>
#include <memory>
#include <vector>

#include "platform/bounded_file.h"
#include "platform/debug_connection.h"
#include "vm/debugger.h"
#include "vm/profile.h"
#include "vm/trace_sink.h"
#include "vm/watch.h"

namespace korvel {

namespace {

// Absolute, so that the program's own changes of directory do not move the files.
std::string absolute(const std::string& path) {
  if (!path.empty() && path[0] == '/') return path;
  // With a null buffer getcwd allocates the result itself, hence the free below. If it fails, the
  // path is used as given.
  char* cwd = getcwd(nullptr, 0);
  if (!cwd) return path;
  std::string full = std::string(cwd) + "/" + path;
  free(cwd);
  return full;
}

// "16M" reads 16, leaves the unit "M" and shifts by 20 to 16777216. Only a single capital letter
// is a unit, so "16k" and "16MB" are refused.
bool parseSize(const std::string& text, unsigned long long& bytes) {
  auto [end, problem] = std::from_chars(text.data(), text.data() + text.size(), bytes);
  if (problem != std::errc() || end == text.data()) return false;
  std::string_view unit(end, static_cast<size_t>(text.data() + text.size() - end));
  int shift = unit.empty() ? 0 : unit == "K" ? 10 : unit == "M" ? 20 : unit == "G" ? 30 : -1;
  // Tests for overflow before shifting: with G the largest number accepted is 17179869183, which
  // is 2^34 - 1.
  if (shift < 0 || bytes > (~0ull >> shift)) return false;
  bytes <<= shift;
  return true;
}

std::unique_ptr<WatchObserver> trace(const WatchRequest& request, std::string& error) {
  uint32_t kinds = 0;
  // Kinds and limit are checked before the file is created, so a mistyped setting leaves an
  // existing trace file alone.
  if (!parseTraceKinds(request.trace, kinds, error)) {
    error = "KORVEL_TRACE: " + error;
    return nullptr;
  }
  unsigned long long limit = kDefaultTraceLimit;
  if (!request.traceLimit.empty() && !parseSize(request.traceLimit, limit)) {
    error = "KORVEL_TRACE_LIMIT: '" + request.traceLimit + "' is no size (bytes, or a number with K, M or G)";
    return nullptr;
  }
  std::string path = absolute(request.traceFile.empty() ? "korvel-trace.txt" : request.traceFile);
  std::unique_ptr<BoundedFile> file = BoundedFile::create(path, limit, error);
  if (!file) {
    error = "trace file " + error;
    return nullptr;
  }
  return makeTrace(kinds, std::move(file));
}

std::unique_ptr<WatchObserver> debugger(const std::string& where, std::string& error) {
  if (where == "stdio") return makeDebugger(DebugConnection::standardStreams());
  int32_t port = -1;
  auto [end, problem] = std::from_chars(where.data(), where.data() + where.size(), port);
  // The number must take up the whole text, so "80x" is refused. Parsing into 32 bits lets the
  // range test catch 70000, which the cast to 16 bits below would turn into 4464.
  if (problem != std::errc() || end != where.data() + where.size() || port < 0 || port > 65535) {
    error = "KORVEL_DEBUG: '" + where + "' is neither a TCP port nor stdio";
    return nullptr;
  }
  std::unique_ptr<DebugConnection> connection = DebugConnection::acceptOnLoopback(static_cast<uint16_t>(port), error);
  if (!connection) {
    error = "KORVEL_DEBUG: " + error;
    return nullptr;
  }
  return makeDebugger(std::move(connection));
}

}  // namespace

bool startWatchingAsAsked(const WatchRequest& request, std::string& error) {
  std::vector<std::unique_ptr<WatchObserver>> observers;
  WatchSettings settings;
  if (!request.trace.empty()) {
    observers.push_back(trace(request, error));
    // A failed observer is a null entry in the vector; returning here keeps it from startWatching,
    // whose observers are called without a null test.
    if (!observers.back()) return false;
  }
  if (!request.profile.empty()) {
    observers.push_back(makeProfiler(absolute(request.profile), error));
    if (!observers.back()) return false;
    // Only the profile turns the clock on; a trace or debugger alone runs without the clock reads
    // at line changes.
    settings.countTime = true;
  }
  // Last: the trace and the profile have taken a line before the debugger stops on it.
  if (!request.debug.empty()) {
    observers.push_back(debugger(request.debug, error));
    if (!observers.back()) return false;
  }
  // With nothing asked for, watchActive stays false and the result is still true.
  if (!observers.empty()) startWatching(std::move(observers), settings);
  return true;
}

}  // namespace korvel

// The exception mechanism: a run-time error walks the frames outward through their line tables
// until a protected block traps it, records a traceback, unwinds to the trapping frame, stores the
// exception there and leaves Ip at the handler's code.
#pragma once

#include <cstdint>
#include <string_view>

#include "base/errors.h"
#include "values/string_value.h"

namespace korvel {

inline constexpr uint32_t kTraceCapacity = 10;

struct TraceEntry {
  int32_t line;
  const char* name;  // the inner name where one is set, else the routine name; may be null
};

struct ExceptionState {
  TraceEntry trace[kTraceCapacity] = {};
  uint32_t traceCount = 0;
  uint32_t traceReadIndex = 0;
  bool traceFresh = false;
  int32_t explicitLine = 0;
  VmAddr handlerFrame = 0;
  ErrorCode lastErrorCode = 0;
};

extern ExceptionState exceptions;

// Thrown after a raise from native code has found its handler and moved Ip there, so that the
// native code unwinds to the dispatch loop, which goes on at Ip.
struct HandlerFound {};

// Raises `code` with `message` (EmptyString for none). Returns false only when onlyIfTrapped is
// set and the nearest routine with line numbers does not trap the error: nothing has happened then
// and the caller carries on. Otherwise Ip is at the handler on return; with no handler anywhere
// the process ends with "uncaught exception".
bool Raise(ErrorCode code, StringValue* message, uint32_t calledFlag, bool rethrow, int32_t line, bool onlyIfTrapped);

// The entry's name, NUL-terminated inside the image; empty for none.
std::string_view traceEntryName(const TraceEntry& entry);

// The fatal "uncaught exception", followed on its line by what is known of the error: its code,
// its text (the raiser's message, else the line of the image's message table) and, when given,
// the position with its line number and name.
[[noreturn]] void uncaughtException(ErrorCode code, std::string_view message, const TraceEntry* position);

// An error raised while no frame exists, so that no handler can trap it and no position is known.
[[noreturn]] void uncaughtException(const RuntimeError& error);

// Raise for a RuntimeError that reached a dispatch loop.
void raiseCaught(const RuntimeError& error);

// Raises `code` only when the nearest routine with line numbers traps it; returns when it does not.
void RaiseIfTrapped(ErrorCode code);

// What the exception mechanism tells its observer: every error that Raise handles, trapped or not,
// before anything else, and every error raised while no frame exists (uncaughtException of a
// RuntimeError); and the raise of an error whose text could not be given a string for want of
// memory, which goes on without its text.
enum class RaiseEvent { raised, textDropped };

// For the allocation-failure sweep, which must see each injected failure reach the program as
// 5000 or as a dropped text. nullptr for none.
using RaiseObserver = void (*)(RaiseEvent event, ErrorCode code);
void setRaiseObserver(RaiseObserver observer);

// The message of the error being raised while Raise runs, which it holds for as long; nullptr
// otherwise. What a fatal end inside a raise leaves held, for the sweep's leak check.
const StringValue* raisingMessage();

// Registers built-ins 345, 346, 347 and 354.
void registerExceptionBuiltins();

}  // namespace korvel

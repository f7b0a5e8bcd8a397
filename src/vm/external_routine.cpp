// External routines. The record behind the template code names the procedure and its library, each
// NUL-terminated. At the first successful call the record is rewritten in place to 0xFF followed by
// four bytes, so that later calls skip the library search. Host addresses do not fit four bytes:
// the four bytes (little-endian) are an index into the process-wide table of resolved procedures
// below, and an index that names no entry of it (a corrupt image) is fatal rather than a call to
// an arbitrary address.
#include "vm/external_routine.h"

#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "base/errors.h"
#include "image/image.h"
#include "image/image_format.h"
#include "platform/host_paths.h"
#include "platform/shared_library.h"
#include "vm/machine.h"

namespace korvel {

namespace {

using ExternalProcedure = void (*)(void* lowestSlot);

constexpr uint8_t kResolvedMark = 0xFF;
constexpr uint32_t kResolvedRecordSize = 5;

// Every procedure resolved so far; libraries stay loaded once one of their procedures is here.
std::vector<ExternalProcedure> resolvedProcedures;
bool refused = false;

struct RecordNames {
  std::string procedure;
  std::string library;
  uint32_t size;  // both names with their NULs
};

// The record lies inside the code body of the routine whose template is being read; a name that
// runs past the body's end is a corrupt image.
const uint8_t* recordLimit(const uint8_t* record) {
  if (vm.calleeIndex < loader.routineCount) {
    const RoutineRecord& r = routineRecord(vm.calleeIndex);
    const uint8_t* base = vmPtr(r.base);
    if (record >= base && record < base + r.length) return base + r.length;
  }
  FatalError("Internal error: an external routine record lies outside its routine");
}

std::string nameAt(const uint8_t*& at, const uint8_t* limit) {
  const void* end = std::memchr(at, 0, static_cast<size_t>(limit - at));
  if (!end) FatalError("Internal error: an external routine's names are not NUL-terminated");
  std::string name(reinterpret_cast<const char*>(at), static_cast<const uint8_t*>(end) - at);
  at = static_cast<const uint8_t*>(end) + 1;
  return name;
}

RecordNames readNames(const uint8_t* record) {
  const uint8_t* limit = recordLimit(record);
  const uint8_t* at = record;
  RecordNames names;
  names.procedure = nameAt(at, limit);
  names.library = nameAt(at, limit);
  names.size = static_cast<uint32_t>(at - record);
  return names;
}

ExternalProcedure cachedProcedure(const uint8_t* record) {
  uint32_t index = readLe32(record + 1);
  if (index >= resolvedProcedures.size()) {
    FatalError("Internal error: an external routine record names no resolved procedure");
  }
  return resolvedProcedures[index];
}

// Loads the library and finds the procedure; raises 9003 or -6 (the library unloaded again). A
// library named by a path, as the original names files, is loaded from where the path leads; a
// bare name is left to the system's search.
ExternalProcedure resolve(uint8_t* record) {
  RecordNames names = readNames(record);
  std::optional<std::string> libraryName = searchableName(names.library);
  if (!libraryName) RaiseError(err::kNoSuchFile);
  SharedLibrary library(*libraryName);
  if (!library.loaded()) RaiseError(err::kNoSuchFile);
  void* address = library.symbol(names.procedure);
  if (!address) RaiseError(err::kNoSuchRoutine);
  library.keep();
  auto procedure = reinterpret_cast<ExternalProcedure>(address);
  // A record shorter than the resolved form would be overwritten past its end, into the code after
  // it; such a record stays unresolved and is looked up again at every call.
  if (names.size >= kResolvedRecordSize) {
    record[0] = kResolvedMark;
    writeLe32(record + 1, static_cast<uint32_t>(resolvedProcedures.size()));
    resolvedProcedures.push_back(procedure);
  }
  return procedure;
}

}  // namespace

void callExternalRoutine(uint8_t* record, VmAddr lowestSlot) {
  if (refused) RaiseError(err::kNoSuchFile);
  ExternalProcedure procedure = record[0] == kResolvedMark ? cachedProcedure(record) : resolve(record);
  procedure(vmPtr<void>(lowestSlot));
}

void refuseExternalRoutines() { refused = true; }

}  // namespace korvel

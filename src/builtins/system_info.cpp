#include "builtins/system_info.h"

#include <sys/sysinfo.h>

#include <algorithm>
#include <cstring>

#include "base/errors.h"
#include "builtins/chain.h"
#include "builtins/clock.h"
#include "builtins/run_program.h"
#include "builtins/system_info_exceptions.h"
#include "values/memory_block.h"
#include "vm/builtin_table.h"
#include "vm/decoded_form.h"
#include "vm/interpreter.h"
#include "vm/operands.h"

namespace korvel {

namespace {

// The block is the external routine's to use; the run-time never frees it.
void copyStringToMemory() {
  const StringValue* s = slotString(StringOperand());
  NumericValue* result = NumericOperand();
  // The block holds just the string's bytes, with no terminator or length, so whoever uses the
  // address must know the size.
  void* block = BlockAlloc(s->length);
  std::memcpy(block, s->bytes(), s->length);
  SetInteger(result, static_cast<int32_t>(vmAddr(block)));
}

void readMemoryByte() {
  int32_t address = IntegerOperand();
  NumericValue* result = NumericOperand();
  // The byte is read as signed, so 200 comes back as -56, while a write keeps only the low 8 bits
  // of its value.
  SetInteger(result, static_cast<int8_t>(*vmPtr(checkedByteAddress(address))));
}

void writeMemoryByte() {
  int32_t address = IntegerOperand();
  int32_t value = IntegerOperand();
  VmAddr at = checkedByteAddress(address);
  noteCodeWrite(at, 1);  // a program may write its own code
  *vmPtr(at) = static_cast<uint8_t>(value);
}

void freeMemory() {
  struct sysinfo info {};
  sysinfo(&info);
  // The kernel reports both amounts in units of mem_unit bytes, hence the multiplication, widened
  // to 64 bits first.
  StoreIntegerResult(freeMemoryFigure(uint64_t{info.freeram} * info.mem_unit, uint64_t{info.freeswap} * info.mem_unit));
}

void constantMinusOne() { StoreIntegerResult(-1); }

void endProgram() { EndProgram(IntegerOperand()); }

void ignoreIntegerAndString() {
  // Operands are still read, although their values are dropped, so that execution resumes after
  // them and not in their midst.
  IntegerOperand();
  StringOperand();
}

void ignoreStringArray() { StringArrayOperand(); }

void ignoreThreeStrings() {
  for (int i = 0; i < 3; i++) StringOperand();
}

void doNothing() {}

constexpr BuiltinEntry kSystemInfoBuiltins[] = {
    {24, "no effect (integer, string)", ignoreIntegerAndString, "I unused, S unused",
     "no effect: the operands are read"},
    {90, "copy string to memory", copyStringToMemory, "S s, out N address",
     "copies s into a new memory block for an external routine and gives its address", "5000"},
    {92, "no effect", doNothing, "", "no effect"},
    {93, "no effect (string array)", ignoreStringArray, "SA unused", "no effect: the operand is read"},
    {114, "end program", endProgram, "I code",
     "ends the program with the end code (codes 1 and 44 first wait for a key)"},
    {245, "read memory byte", readMemoryByte, "I address, out I", "the signed byte at a memory address", "2001"},
    {246, "write memory byte", writeMemoryByte, "I address, I value",
     "stores the low 8 bits of value at a memory address", "2001"},
    {249, "free memory", freeMemory, "out I", "the free memory: available physical memory and swap, in bytes"},
    {319, "constant minus one", constantMinusOne, "out I", "-1"},
    {429, "no effect", doNothing, "", "no effect"},
    {491, "no effect (three strings)", ignoreThreeStrings, "S unused, S unused, S unused",
     "no effect: the operands are read"},
};

}  // namespace

VmAddr checkedByteAddress(int32_t address) {
  auto at = static_cast<VmAddr>(address);
  if (!arenaContains(at, 1)) RaiseError(err::kSubscriptOutOfBounds);
  return at;
}

int32_t freeMemoryFigure(uint64_t availablePhysical, uint64_t availableSwap) {
  // Two figures added as 32-bit numbers turn negative or wrap past 2 GiB; a program comparing free
  // memory against what it needs is better served by "at least this much".
  uint64_t sum = availablePhysical + availableSwap;
  // Capped while still 64 bits wide: 3 GiB of memory plus 1 GiB of swap reports 2147483647.
  return static_cast<int32_t>(std::min<uint64_t>(sum, INT32_MAX));
}

void registerSystemBuiltins() {
  registerBuiltins(kSystemInfoBuiltins, BuiltinGroup::library);
  registerClockBuiltins();
  registerExceptionInfoBuiltins();
  registerRunProgramBuiltins();
  registerChainBuiltins();
}

}  // namespace korvel

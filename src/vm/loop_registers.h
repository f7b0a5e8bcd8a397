// The registers the B-code handlers (instruction_handlers.h) keep as their own locals while they
// run: Ip and the instruction count. The machine record stays the one place where everything outside the loop finds
// them, so the loop writes them back before anything that can look at them (an out-of-line call, an error, a poll) and
// reads them again after anything that can change them. As locals they are no longer reloaded after every store to a
// cell that might alias the record, and the count no longer makes a load-add-store chain through the record at every
// instruction.
#pragma once

#include <cstdint>

#include "values/arena.h"
#include "vm/machine.h"

namespace korvel {

struct LoopRegisters {
  const uint8_t* ip;
  uint32_t count;
  // The opcode of the instruction that runs. Each handler's copy in the loop sets it to its own
  // constant, which the compiler keeps out of the registers until a path that stores it.
  uint8_t opcode = 0;

  static LoopRegisters fromRecord() {
    LoopRegisters r;
    r.load();
    return r;
  }

  // Everything outside the loop may have moved Ip, counted instructions, rescheduled the poll or
  // changed frames.
  void load() {
    ip = vm.ip;
    count = vm.instructionCount;
  }

  // Before a call that can raise, poll, or read Ip: the resume position and the count it sees
  // must be the loop's own.
  void store() const {
    vm.ip = ip;
    vm.instructionCount = count;
  }

  // As store, for a path that may stop the run over an operand: the record also learns which
  // instruction runs, so that the message can name it. Also before every handler that runs on the
  // record, where the instruction may be a built-in call.
  void storeNamingInstruction() const {
    store();
    vm.executingOpcode = opcode;
  }

  // Fp and the arena stay in the record: only calls, returns and errors change Fp, and keeping
  // them here too measured no faster, as the compiler has no host registers to spare for them.
  uint8_t* at(VmAddr a) const { return vmPtr(a); }
  VmAddr fp() const { return vm.fp; }
};

}  // namespace korvel

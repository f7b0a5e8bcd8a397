// Looking at the program's cells from outside: the trace shows a built-in's operand values before
// the built-in reads them, and the debugger prints variables. Nothing here moves Ip, raises or
// stops the run: an operand or cell that cannot be followed (a corrupt descriptor, a slot that
// holds no value) is shown as such, and the program goes on to meet it as it would unwatched.
#pragma once

#include <cstdint>
#include <string>

#include "values/arena.h"
#include "vm/operand_faults.h"

namespace korvel {

// The cell that operand mode `mode` with `offset` names when frame `fp` runs with unit frame
// `unitFp`; 0 when it names none (an extended index, a code that is no mode, an indirect slot
// that points outside the arena).
VmAddr peekModeCell(uint16_t mode, uint16_t offset, VmAddr fp, VmAddr unitFp);

// The cell that the operand at `cursor` selects in table `which` of the current routine, in the
// current frame; moves `cursor` past the operand. 0 when it names none.
VmAddr peekOperand(DescriptorTableKind which, const uint8_t*& cursor);

// The value in a cell in short form: a number as it reads ("42", "2.5"), a string quoted and cut
// after 40 bytes ("\"hello\"", "\"abc...\" (300 bytes)"), an array by its shape ("array(1 to 10)").
// "?" for a cell that holds nothing of the kind.
std::string shortNumber(VmAddr cell);
std::string shortString(VmAddr slot);
std::string shortArray(VmAddr cell);

}  // namespace korvel

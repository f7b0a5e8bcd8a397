// Prepared calls. A CALL slot whose callee's template asks only for what needs no checks while
// the frame is built (numeric locals, string locals, numbers by value, numbers by reference,
// reserved reference slots, a unit or internal finish) gets, the first time it runs, a plan: the
// frame's size, the counts the frame ends with, the binding steps in template order with the
// caller's operands resolved like a decoded slot's, where the caller resumes and where the
// callee's code starts. Entering through the plan writes exactly the bytes EnterRoutine writes.
// Anything else (another binding code, an operand the full decoding path must see, a frame that
// EnterRoutine would refuse) leaves the slot on EnterRoutine, which raises what it raises.
#pragma once

#include <cstdint>
#include <vector>

#include "image/image.h"
#include "vm/frame_template.h"
#include "vm/operand_cache.h"

namespace korvel {

struct Slot;

// A caller's operand bound into the new frame: its cell's 8 bytes copied (a number by value) or
// its address stored in a reference slot, at `to` bytes from the new frame's pointer.
struct CallStep {
  DecodedOperand operand;
  int32_t to;
  bool byValue;
};

// 8 bytes the template fixes, at `to` from the new frame's pointer: the counts, the exception
// fields, numeric locals (integer 0), string locals (the empty string and their length), reserved
// reference slots (0).
struct CallFill {
  int32_t to;
  uint64_t bits;
};

inline constexpr uint32_t kMaxCallSteps = 6;

struct CallPlan {
  // The code epoch and image the plan was made in: a write to the callee's template, or a new
  // image, makes it again.
  uint32_t epoch = 0;
  uint32_t generation = 0;
  bool usable = false;
  bool unit = false;
  uint32_t size = 0;  // 2c, the frame's bytes
  uint32_t stepCount = 0;
  CallStep steps[kMaxCallSteps];
  std::vector<CallFill> fills;
  // What loadRoutine makes current for the callee, which holds for the plan's image.
  const RoutineRecord* record = nullptr;
  const uint8_t* table1 = nullptr;
  const uint8_t* table2 = nullptr;
  DecodedTables* decoded = nullptr;
  const uint8_t* resumeAt = nullptr;  // the caller's instruction after the call's operands
  const uint8_t* body = nullptr;      // the callee's first instruction, after its template
  Slot* bodySlot = nullptr;           // its slot, once found
};

// Makes `plan` for the CALL slot `s` of the current routine.
void prepareCall(const Slot& s, CallPlan& plan);

// True when `plan` was made for the code and image that run now.
extern uint32_t codeEpoch;  // decoded_form.h
inline bool planHolds(const CallPlan& plan) { return plan.epoch == codeEpoch && plan.generation == loader.generation; }

// Enters the callee through a usable plan; false, with nothing changed, when EnterRoutine must
// (no frame yet, a frame that does not fit, an operand that fails its check or whose cells lie
// where the new frame is written).
bool enterPrepared(const Slot& s, const CallPlan& plan);

}  // namespace korvel

// Frames. A frame named F spans the 2c bytes from F − 2c + 4 to F + 3: a fixed part of 36 bytes at
// the top, 8-byte slots allocated downward below it (strings and arrays the frame owns, then
// references to the caller's cells), and 8-byte cells allocated upward from the bottom (numbers,
// then channel parameters). A complete frame has no gap between the two.
#include "vm/frames.h"

#include <string>

#include "base/errors.h"
#include "values/array_value.h"
#include "values/string_value.h"
#include "values/value_faults.h"
#include "vm/builtin_table.h"
#include "vm/decoded_form.h"
#include "vm/external_routine.h"
#include "vm/frame_template.h"
#include "vm/machine.h"
#include "vm/operands.h"
#include "vm/vm_stack.h"
#include "vm/watch.h"

namespace korvel {

namespace {

constexpr uint32_t kChannelBias = 17767;

// The frame under construction, so that an error while binding can release what it holds.
struct FrameBuild {
  bool active = false;
  VmAddr frame = 0;
  uint32_t managed = 0;
  uint32_t references = 0;
};
FrameBuild building;

[[noreturn]] void stackFrameError() { FatalError("stack frame error"); }

// Frame links and saved unit pointers come from stack memory that a corrupt image can overwrite
// through its operands; they are checked before they are followed.
VmAddr checkedFrame(VmAddr f) {
  if (f < vm.stackBase || f > vm.initialTop || f % 4 != 0) stackFrameError();
  return f;
}

// The next free slot and cell of the frame being built.
struct FrameCursor {
  VmAddr slot;
  VmAddr cell;

  bool hasRoom() const { return slot >= cell; }
  bool isFull() const { return slot + 8 == cell; }
  VmAddr takeSlot() {
    if (!hasRoom()) stackFrameError();
    VmAddr at = slot;
    slot -= 8;
    return at;
  }
  VmAddr takeCell() {
    if (!hasRoom()) stackFrameError();
    VmAddr at = cell;
    cell += 8;
    return at;
  }
};

// Managed slots come before reference slots; a template that mixes them would make the pop
// release a reference as if the frame owned it.
void addManaged(FrameCursor& at, VmAddr object, uint32_t second) {
  if (building.references) stackFrameError();
  VmAddr slot = at.takeSlot();
  word32(slot) = object;
  word32(slot + 4) = second;
  building.managed += 1;
}

void addReference(FrameCursor& at, VmAddr target) {
  VmAddr slot = at.takeSlot();
  word32(slot) = target;
  word32(slot + 4) = 0;
  building.references += 1;
}

// An array shape in a template: dimension count, {lower bound, extent} pairs and the element
// maximum length, all big-endian.
ArrayValue* createTemplateArray(ElementKind kind) {
  auto dims = static_cast<int8_t>(*vm.entryCursor++);
  if (dims < 1 || dims > static_cast<int8_t>(kMaxArrayDims)) RaiseError(err::kArrayTooLarge);
  // The header and bounds of an array without its elements: all ArrayCreate reads of a shape.
  uint32_t words[sizeof(ArrayValue) / 4 + 2 * kMaxArrayDims] = {};
  auto* shape = reinterpret_cast<ArrayValue*>(words);
  shape->dims = static_cast<uint32_t>(dims);
  shape->kind = kind;
  for (int32_t i = 0; i < dims; i++) {
    shape->dim()[i].lower = static_cast<int32_t>(readWord32At(vm.entryCursor));
    shape->dim()[i].extent = static_cast<int32_t>(readWord32At(vm.entryCursor));
  }
  auto maxLength = static_cast<int32_t>(readWord32At(vm.entryCursor));
  return ArrayCreate(shape, maxLength);
}

void bindChannel(FrameCursor& at) {
  uint32_t calleeNumber = readUnsignedShortAt(vm.entryCursor);
  ChannelResolution r = ChannelLookup(IntegerOperand(), vm.fp);
  VmAddr cell = at.takeCell();
  word32(cell) = r.owner;
  word16(cell + 4) = static_cast<int16_t>(r.number + kChannelBias);
  word16(cell + 6) = static_cast<int16_t>(calleeNumber + kChannelBias);
  frameHalf(building.frame, frame::kChannelCount) += 1;
}

// True when the code binds an operand that a caller gives after its call.
bool takesCallerOperand(uint8_t code) {
  const BindingInfo* info = findBinding(code);
  return info && info->operand != BindingOperand::None;
}

// Applies one binding code; true when the code ends the template. The main entry's templates are
// bound at start-up, where no caller exists (Fp is 0 until the first frame is complete): their
// parameters would be read from bytes of the template itself through cells of no frame.
bool bindOne(uint8_t code, FrameCursor& at) {
  using TC = BindingCode;
  if (vm.fp == 0 && takesCallerOperand(code)) stackFrameError();
  switch (static_cast<TC>(code)) {
    case TC::NoBinding: return false;
    case TC::StringLocalWithLength: {
      uint32_t length = (uint32_t{vm.entryCursor[0]} << 16) | (uint32_t{vm.entryCursor[1]} << 8) | vm.entryCursor[2];
      vm.entryCursor += 3;
      addManaged(at, kEmptyStringAddr, length);
      return false;
    }
    case TC::NumericArrayLocal: addManaged(at, vmAddr(createTemplateArray(ElementKind::numeric)), 0); return false;
    case TC::StringArrayLocal: addManaged(at, vmAddr(createTemplateArray(ElementKind::string)), 0); return false;
    case TC::NumericByValue: {
      const NumericValue* v = NumericOperand();
      *vmPtr<NumericValue>(at.takeCell()) = *v;
      return false;
    }
    case TC::StringByValue: {
      StringValue* v = slotString(StringOperand());
      stringRetain(v);
      addManaged(at, vmAddr(v), static_cast<uint32_t>(kNoMaxLength));
      return false;
    }
    case TC::NumericArrayByValue:
    case TC::StringArrayByValue: {
      AddressCell* cell =
          code == static_cast<uint8_t>(TC::NumericArrayByValue) ? NumericArrayOperand() : StringArrayOperand();
      addManaged(at, vmAddr(ArrayCopy(cellArray(cell))), 0);
      return false;
    }
    case TC::NumericByReference: addReference(at, vmAddr(NumericOperand())); return false;
    case TC::StringByReference: addReference(at, vmAddr(StringOperand())); return false;
    case TC::NumericArrayByReference: addReference(at, vmAddr(NumericArrayOperand())); return false;
    case TC::StringArrayByReference: addReference(at, vmAddr(StringArrayOperand())); return false;
    case TC::NumericOutput: {
      NumericValue* cell = NumericOperand();
      addReference(at, vmAddr(cell));
      SetInteger(cell, 0);
      return false;
    }
    case TC::StringOutput: {
      StringSlot* slot = StringOperand();
      addReference(at, vmAddr(slot));
      StringStore(&slot->value, EmptyString());
      return false;
    }
    case TC::ChannelParameter: bindChannel(at); return false;
    case TC::ReserveReferenceSlots: {
      for (uint32_t k = readUnsignedShortAt(vm.entryCursor); k > 0; k--) addReference(at, 0);
      return false;
    }
    case TC::FinishUnit:
    case TC::FinishInternal:
    case TC::FinishSharedArea:
    case TC::ExternalRoutine: return true;
  }
  stackFrameError();
}

void storeCounts(VmAddr f) {
  frameHalf(f, frame::kManagedCount) = static_cast<int16_t>(building.managed);
  frameHalf(f, frame::kReferenceCount) = static_cast<int16_t>(building.references);
}

// Writes the fixed part of a new frame at StackTop and fills its locals; returns its cursor.
FrameCursor startFrame(VmAddr link, uint32_t c) {
  if (vm.stackTop - vm.stackBase < 2 * uint64_t{c}) RaiseError(err::kOutOfMemory);
  VmAddr f = vm.stackTop;
  frameWord(f, frame::kLink) = link;
  frameWord(f, frame::kCallerUnit) = vm.unitFp;
  frameWord(f, frame::kExceptionMessage) = 0;
  frameWord(f, frame::kExceptionCode) = 0;
  frameWord(f, frame::kExceptionPosition) = 0;
  frameHalf(f, frame::kGosubCount) = 0;
  frameHalf(f, frame::kChannelCount) = 0;
  building = {true, f, 0, 0};
  storeCounts(f);
  FrameCursor at{f + static_cast<uint32_t>(frame::kFirstSlot), f - 2 * c + 4};
  for (uint32_t n = readUnsignedShortAt(vm.entryCursor); n > 0; n--) {
    SetInteger(vmPtr<NumericValue>(at.takeCell()), 0);
  }
  for (uint32_t m = readUnsignedShortAt(vm.entryCursor); m > 0; m--) {
    addManaged(at, kEmptyStringAddr, static_cast<uint32_t>(kNoMaxLength));
  }
  return at;
}

// A shared area is a frame that never becomes current; the 8-byte record below it remembers the
// shared head it hides.
void finishShared(VmAddr f, uint32_t c) {
  uint32_t kind = *vm.entryCursor++ - 9u;
  if (kind > 2) FatalError("shared stack error");
  if (f - 2 * c - vm.stackBase < 8) RaiseError(err::kOutOfMemory);
  frameWord(f, frame::kCallerUnit) = 0;
  frameWord(f, frame::kResumeRoutine) = 0;
  frameWord(f, frame::kResumeIp) = 0;
  storeCounts(f);
  vm.stackTop = f - 2 * c;
  word32(vm.stackTop) = vm.sharedHeads[kind];
  word32(vm.stackTop - 4) = kind;
  vm.stackTop -= 8;
  vm.sharedHeads[kind] = f;
  building.active = false;
}

void finishFrame(VmAddr f, uint32_t c, bool unit) {
  storeCounts(f);
  building.active = false;
  if (vm.fp) {
    frameWord(vm.fp, frame::kResumeIp) = vmAddr(vm.ip);
    frameWord(vm.fp, frame::kResumeRoutine) = vm.currentRoutineIndex;
  }
  vm.fp = f;
  if (unit) vm.unitFp = f;
  vm.stackTop = f - 2 * c;
  vm.ip = vm.entryCursor;
  loadRoutine(vm.calleeIndex);
  if (watchActive) watchRoutineEntered();
}

void releaseFrame(VmAddr f);

// The bound parameters go to the procedure; no frame becomes current, so the strings and arrays
// the binding created for by-value parameters are released as soon as the procedure returns
// (also when it cannot be called).
void callExternal(VmAddr f, const FrameCursor& at) {
  storeCounts(f);
  building.active = false;
  struct Release {
    VmAddr frame;
    ~Release() { releaseFrame(frame); }
  } release{f};
  callExternalRoutine(const_cast<uint8_t*>(vm.entryCursor), at.slot + 8);
  // The procedure may have written anywhere, the program's code too.
  dropDecodedForms();
}

// A managed slot holds a string value or an array; anything else (a number stored over it through
// a corrupt descriptor) must not be released.
void releaseSlotObject(VmAddr object) {
  if (object == 0 || object == kEmptyStringAddr) return;
  if (!arenaContains(object, 8)) stackFrameError();
  if (static_cast<int32_t>(word32(object + 4)) < 0) {
    if (!isArrayAt(object)) valueFault("a frame's slot holds neither a string value nor an array");
    ArrayFree(vmPtr<ArrayValue>(object));
  } else {
    StringRelease(heldString(object));
  }
}

void releaseFrame(VmAddr f) {
  if (VmAddr message = frameWord(f, frame::kExceptionMessage)) releaseSlotObject(message);
  frameWord(f, frame::kExceptionMessage) = 0;
  auto managed = static_cast<uint16_t>(frameHalf(f, frame::kManagedCount));
  // The fixed part reaches 32 bytes below F and each managed slot 8 more; a frame without slots
  // may lie that close to the bottom of the stack.
  if (f - vm.stackBase < frame::kFixedSize - 4 + 8 * uint32_t{managed}) stackFrameError();
  for (uint32_t j = 0; j < managed; j++) releaseSlotObject(word32(f - 40 - 8 * j));
}

void resumeFrame(VmAddr f) {
  uint32_t routine = frameWord(f, frame::kResumeRoutine);
  if (routine >= loader.routineCount) stackFrameError();
  loadRoutine(routine);
  jumpTo(vmPtr(frameWord(f, frame::kResumeIp)));
}

// The channel parameters of frame f lie just below its slots, the last one bound first.
bool findChannelParameter(VmAddr f, int32_t channel, ChannelResolution& out) {
  uint32_t slots = static_cast<uint16_t>(frameHalf(f, frame::kManagedCount)) +
                   static_cast<uint16_t>(frameHalf(f, frame::kReferenceCount));
  auto count = static_cast<uint16_t>(frameHalf(f, frame::kChannelCount));
  for (uint32_t k = 0; k < count; k++) {
    VmAddr cell = f - 40 - 8 * (slots + k);
    if (cell < vm.stackBase) stackFrameError();
    auto callee = static_cast<int32_t>(word16(cell + 6) & 0xFFFF) - static_cast<int32_t>(kChannelBias);
    if (callee != channel) continue;
    out = {static_cast<int32_t>(word16(cell + 4) & 0xFFFF) - static_cast<int32_t>(kChannelBias), word32(cell)};
    return true;
  }
  return false;
}

bool findSharedChannel(int32_t channel, ChannelResolution& out) {
  const uint8_t* table = vmPtr(vm.currentRoutine->sharedChannels);
  auto count = static_cast<int8_t>(table[0]);
  auto first = static_cast<int16_t>(table[2] | (table[3] << 8));
  for (int32_t i = count - 1; i >= 0; i--) {
    auto listed = static_cast<int16_t>(table[4 + 2 * i] | (table[5 + 2 * i] << 8));
    if (listed != channel) continue;
    uint32_t kind = table[1] - 9u;
    if (kind > 2) FatalError("Bad shared file display number");
    out = {first + i, vm.sharedHeads[kind]};
    return true;
  }
  return false;
}

}  // namespace

void jumpTo(const uint8_t* target) {
  if (!isCodeOfCurrentRoutine(target)) {
    FatalError("Internal error: a jump leaves the code of routine " + std::to_string(vm.currentRoutineIndex));
  }
  vm.ip = target;
}

void EnterRoutine() {
  VmAddr link = vm.fp;
  for (;;) {
    uint32_t c = readUnsignedShortAt(vm.entryCursor);
    FrameCursor at = startFrame(link, c);
    VmAddr f = building.frame;
    uint8_t code;
    do {
      code = *vm.entryCursor++;
    } while (!bindOne(code, at));
    if (code == static_cast<uint8_t>(BindingCode::ExternalRoutine)) {
      callExternal(f, at);
      return;
    }
    if (!at.isFull()) stackFrameError();
    if (code != static_cast<uint8_t>(BindingCode::FinishSharedArea)) {
      finishFrame(f, c, code == static_cast<uint8_t>(BindingCode::FinishUnit));
      return;
    }
    finishShared(f, c);
    link = f;
  }
}

void PopFrame() {
  if (watchActive) watchRoutineLeaving();
  VmAddr f = vm.fp;
  vm.unitFp = checkedFrame(frameWord(f, frame::kCallerUnit));
  for (;;) {
    releaseFrame(f);
    VmAddr link = frameWord(f, frame::kLink);
    vm.stackTop = f;
    vm.fp = link;
    if (link == 0) return;
    if (link <= f) stackFrameError();
    checkedFrame(link);
    if (frameWord(link, frame::kCallerUnit) != 0) {
      resumeFrame(link);
      return;
    }
    uint32_t kind = word32(vm.stackTop + 4);
    if (kind > 2) FatalError("shared stack error");
    vm.sharedHeads[kind] = word32(vm.stackTop + 8);
    vm.stackTop += 8;
    f = link;
  }
}

bool returnQuickly() {
  if (watchActive) return false;
  const VmAddr f = vm.fp;
  const VmAddr unit = frameWord(f, frame::kCallerUnit);
  if (unit < vm.stackBase || unit > vm.initialTop || unit % 4 != 0) return false;
  if (frameWord(f, frame::kExceptionMessage) != 0 || frameHalf(f, frame::kManagedCount) != 0) return false;
  if (f - vm.stackBase < frame::kFixedSize - 4) return false;
  const VmAddr link = frameWord(f, frame::kLink);
  if (link <= f || link > vm.initialTop || link % 4 != 0) return false;
  if (frameWord(link, frame::kCallerUnit) == 0) return false;
  const uint32_t routine = frameWord(link, frame::kResumeRoutine);
  if (routine >= loader.routineCount) return false;
  const RoutineRecord& r = routineRecord(routine);
  const uint8_t* target = vmPtr(frameWord(link, frame::kResumeIp));
  const uint8_t* base = vmPtr(r.base);
  if (target < base + kCodeStart || target >= base + r.length) return false;
  vm.unitFp = unit;
  vm.stackTop = f;
  vm.fp = link;
  loadRoutine(routine);
  vm.ip = target;
  return true;
}

void AbandonFrameBuild() {
  if (!building.active) return;
  building.active = false;
  VmAddr f = building.frame;
  storeCounts(f);
  if (vm.fp) {
    frameWord(vm.fp, frame::kResumeIp) = vmAddr(vm.ip);
    frameWord(vm.fp, frame::kResumeRoutine) = vm.currentRoutineIndex;
  }
  vm.fp = f;
  PopFrame();
}

void enterImageBuiltin(uint32_t n) {
  BuiltinDefinition d = builtinDefinition(n);
  if (d.entryOffset == 0) FatalError("unimplemented bif");
  vm.calleeIndex = d.routineIndex;
  vm.entryCursor = vmPtr(routineRecord(d.routineIndex).base) + d.entryOffset;
  EnterRoutine();
}

void environmentCheck() {
  if (vm.fp <= vm.envLimit) return;
  vm.envLimit = vm.initialTop;
  enterImageBuiltin(103);
}

ChannelResolution ChannelLookup(int32_t channel, VmAddr f) {
  ChannelResolution r;
  if (f && findChannelParameter(f, channel, r)) return r;
  if (f != vm.unitFp && findChannelParameter(vm.unitFp, channel, r)) return r;
  if (findSharedChannel(channel, r)) return r;
  return {channel, vm.unitFp};
}

void gosub(int32_t displacement) {
  if (vm.stackTop - vm.stackBase < 8) RaiseError(err::kOutOfMemory);
  const uint8_t* target = vm.ip + displacement;
  word32(vm.stackTop) = vmAddr(vm.ip);
  vm.stackTop -= 4;
  jumpTo(target);
  frameHalf(vm.fp, frame::kGosubCount) += 1;
}

void gosubReturn() {
  Unaligned<int16_t>& count = frameHalf(vm.fp, frame::kGosubCount);
  count -= 1;
  if (count < 0) {
    count = 0;
    RaiseError(err::kReturnWithoutGosub);
  }
  vm.stackTop += 4;
  jumpTo(vmPtr(word32(vm.stackTop)));
}

void enterHandlerBlock(int32_t displacement) {
  gosub(displacement);
  word32(vm.stackTop) = static_cast<uint16_t>(frameHalf(vm.fp, frame::kGosubCount));
  vm.stackTop -= 4;
  frameHalf(vm.fp, frame::kGosubCount) = 0;
}

void dropHandlerBlock() {
  auto open = static_cast<uint16_t>(frameHalf(vm.fp, frame::kGosubCount));
  vm.stackTop += 4 * uint32_t{open} + 4;
  // A block left that was never entered would lift StackTop into the frame itself.
  if (vm.stackTop > vm.fp - frame::kFixedSize) stackFrameError();
  frameHalf(vm.fp, frame::kGosubCount) = static_cast<int16_t>(word32(vm.stackTop));
}

void leaveHandlerBlock() {
  dropHandlerBlock();
  gosubReturn();
}

}  // namespace korvel

namespace korvel {

namespace {

// Runs a routine of the image as a subprogram whose END returns here.
void callRoutineBuiltin() {
  if (builtinDefinition(94).entryOffset) {
    enterImageBuiltin(94);
    return;
  }
  int32_t routine = IntegerOperand();
  int32_t offset = IntegerOperand();
  if (routine < 0 || static_cast<uint32_t>(routine) >= loader.routineCount ||
      offset < static_cast<int32_t>(kCodeStart) ||
      static_cast<uint32_t>(offset) >= routineRecord(static_cast<uint32_t>(routine)).length) {
    RaiseError(err::kNoSuchRoutine);
  }
  vm.stopFrame = vm.fp;
  vm.calleeIndex = static_cast<uint32_t>(routine);
  vm.entryCursor = vmPtr(routineRecord(vm.calleeIndex).base) + offset;
  EnterRoutine();
}

void channelLookupBuiltin() {
  ChannelResolution r = ChannelLookup(IntegerOperand(), vm.fp);
  StoreIntegerResult(r.number);
  StoreIntegerResult(static_cast<int32_t>(r.owner - vm.stackBase));
}

// Past the outermost frame the walk stays on it rather than follow a null link.
void frameAtDepthBuiltin() {
  int32_t n = IntegerOperand();
  VmAddr f = vm.fp;
  for (int32_t i = 0; i < n && f && frameWord(f, frame::kLink); i++) f = checkedFrame(frameWord(f, frame::kLink));
  StoreIntegerResult(f ? static_cast<int32_t>(f - vm.stackBase) : 0);
}

void setEnvLimitBuiltin() {
  int32_t a = IntegerOperand();
  auto f = static_cast<int32_t>(vm.fp - vm.stackBase);
  if (a < f || (a > static_cast<int32_t>(kVmStackSize) && a < 1000000000)) {
    FatalError("bogus next_env argument " + std::to_string(a) + " " + std::to_string(f));
  }
  vm.envLimit = a > static_cast<int32_t>(kVmStackSize) ? vm.initialTop : vm.stackBase + static_cast<uint32_t>(a);
}

constexpr BuiltinEntry kFrameBuiltins[] = {
    {94, "call routine", callRoutineBuiltin, "I routine, I offset, ...",
     "calls the routine entry at (routine, offset) with the parameter operands that follow; the image's own definition "
     "of 94 runs instead when it has one",
     "5000"},
    {100, "channel lookup", channelLookupBuiltin, "I channel, out I number, out I owner",
     "resolves a channel number through the frames' channel parameters and shared-channel tables: the resolved number "
     "and the owning frame"},
    {101, "frame at depth", frameAtDepthBuiltin, "I n, out I frame",
     "the frame n links out from the current one, as an offset into the interpreter stack"},
    {102, "set environment limit", setEnvLimitBuiltin, "I offset",
     "sets the environment limit: a handler found below it first runs the library's environment hook (103)"},
    {405, "drop handler block", dropHandlerBlock, "",
     "drops the GOSUBs of the current handler block without returning"},
};

}  // namespace

void registerFrameBuiltins() { registerBuiltins(kFrameBuiltins, BuiltinGroup::interpreter); }

}  // namespace korvel

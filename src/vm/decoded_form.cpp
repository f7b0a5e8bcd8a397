#include "vm/decoded_form.h"

#include <cstddef>

#include "image/image.h"
#include "image/image_format.h"
#include "vm/call_plan.h"
#include "vm/machine.h"
#include "vm/opcodes.h"
#include "vm/operand_modes.h"
#include "vm/operands.h"

namespace korvel {

uint32_t codeEpoch = 0;
LastForm lastForm;

namespace {

struct DecodedRoutine {
  const uint8_t* base = nullptr;
  uint32_t length = 0;
  std::vector<Slot*> slotOfOffset;  // by offset in the body; nullptr where nothing was decoded
  std::vector<std::unique_ptr<Slot[]>> runs;
  std::vector<std::unique_ptr<CallPlan>> plans;  // one per CALL slot that has run
};

// The decoded forms of the current image's routines, by routine index. Bounded by the image: a
// form holds at most one slot per code byte and one map entry per body byte.
struct FormStore {
  uint32_t generation = 0;
  std::vector<std::unique_ptr<DecodedRoutine>> routines;
};
FormStore store;

// Positions outside the code of the current routine: the slot is rewritten for each, and runs the
// one instruction there as the B-code loop would.
Slot straySlot{};

void dropAll() {
  store.routines.clear();
  codeEpoch += 1;
}

DecodedRoutine& currentForm() {
  if (store.generation != loader.generation) {
    dropAll();
    store.generation = loader.generation;
    updateCodeSpan();
  }
  const uint32_t index = vm.currentRoutineIndex;
  if (store.routines.size() <= index) store.routines.resize(size_t{index} + 1);
  std::unique_ptr<DecodedRoutine>& form = store.routines[index];
  if (!form) {
    form = std::make_unique<DecodedRoutine>();
    form->base = vmPtr(vm.currentRoutine->base);
    form->length = vm.currentRoutine->length;
    form->slotOfOffset.assign(form->length, nullptr);
  }
  return *form;
}

// Reads one instruction of the current routine, refusing (false) anything the generic path must
// see: bytes past the end of the code, an operand the full decoding path checks, a jump target
// that is not code of the routine.
class InstructionDecoder {
 public:
  explicit InstructionDecoder(const DecodedRoutine& form) : base_(form.base), end_(form.base + form.length) {
    const RoutineRecord& r = *vm.currentRoutine;
    const VmAddr tables[] = {r.table1, r.table2, r.table3, r.table4};
    for (uint32_t t = 0; t < kDescriptorTableCount; t++) {
      tables_[t] = vmPtr(tables[t]);
      entries_[t] = vm.decoded->entries[t];
    }
  }

  bool decode(const uint8_t*& p, Slot& s) {
    const uint8_t opcode = *p++;
    switch (static_cast<Opcode>(opcode)) {
      case Opcode::NumMove: return numeric(p, s, 2, SlotKind::numMove);
      case Opcode::NumAddOp: return numeric(p, s, 3, SlotKind::numAdd);
      case Opcode::NumSubOp: return numeric(p, s, 3, SlotKind::numSub);
      case Opcode::NumMulOp: return numeric(p, s, 3, SlotKind::numMul);
      case Opcode::NumDivOp: return numeric(p, s, 3, SlotKind::numDiv);
      case Opcode::NumEqualTest: return numeric(p, s, 2, SlotKind::numEqualTest);
      case Opcode::NumGreaterTest: return numeric(p, s, 2, SlotKind::numGreaterTest);
      case Opcode::NumGreaterEqualTest: return numeric(p, s, 2, SlotKind::numGreaterEqualTest);
      case Opcode::JumpIfSet: s.kind = SlotKind::jumpIfSet; return jumpTarget(p, s);
      case Opcode::JumpIfClear: s.kind = SlotKind::jumpIfClear; return jumpTarget(p, s);
      case Opcode::Jump: s.kind = SlotKind::jump; return jumpTarget(p, s);
      case Opcode::ForStart: s.kind = SlotKind::forStart; return numericOperands(p, s, 4) && jumpTarget(p, s);
      case Opcode::ForNext: {
        // Where NEXT leads back to is checked when the loop's first NEXT runs (fillForCache).
        int32_t unused;
        s.kind = SlotKind::forNext;
        return signedShort(p, unused);
      }
      case Opcode::NumElement:
        s.kind = SlotKind::numElement;
        return operand(p, kNumericArrayTable, s.op[0]) && operand(p, kNumericTable, s.op[1]) &&
               offsetOnly(p, kNumericTable, s.elementTarget);
      case Opcode::NumElementN:
        // As many indexes follow as the array has dimensions, which only the array can tell: the
        // slot takes two-dimensional arrays, and checks that the array still has two when it runs.
        s.kind = SlotKind::numElement2;
        return operand(p, kNumericArrayTable, s.op[0]) && holdsArrayOfTwoDimensions(s.op[0]) &&
               operand(p, kNumericTable, s.op[1]) && operand(p, kNumericTable, s.op[2]) &&
               offsetOnly(p, kNumericTable, s.elementTarget);
      case Opcode::StrConcat:
        s.kind = SlotKind::strConcat;
        return operand(p, kStringTable, s.op[0]) && operand(p, kStringTable, s.op[1]) &&
               operand(p, kStringTable, s.op[2]);
      case Opcode::Nop:
      case Opcode::Nop2: s.kind = SlotKind::nop; return true;
      case Opcode::Call: return call(p, s);
      case Opcode::Return: s.kind = SlotKind::ret; return true;
      case Opcode::Builtin: return builtin(p, s, 0);
      case Opcode::BuiltinHigh: return builtin(p, s, 256);
      default: return false;
    }
  }

 private:
  bool numeric(const uint8_t*& p, Slot& s, uint32_t n, SlotKind kind) {
    s.kind = kind;
    return numericOperands(p, s, n);
  }

  bool numericOperands(const uint8_t*& p, Slot& s, uint32_t n) {
    for (uint32_t i = 0; i < n; i++) {
      if (!operand(p, kNumericTable, s.op[i])) return false;
    }
    return true;
  }

  // The descriptor an operand byte selects, when the full path would take it without a word: an
  // index inside the table that is no extended index.
  const uint8_t* descriptor(const uint8_t*& p, DescriptorTableKind which) {
    if (p >= end_ || *p >= entries_[which]) return nullptr;
    const uint8_t* d = tables_[which] + kOperandDescriptorSize * *p;
    if (readLe16(d) == static_cast<uint16_t>(OperandMode::ExtendedIndex)) return nullptr;
    p += 1;
    return d;
  }

  bool operand(const uint8_t*& p, DescriptorTableKind which, DecodedOperand& out) {
    const uint8_t* d = descriptor(p, which);
    if (!d) return false;
    out = DecodedOperand{};
    decodeOperand(d, out);
    return out.kind != DecodedKind::undecoded;
  }

  bool offsetOnly(const uint8_t*& p, DescriptorTableKind which, uint16_t& offset) {
    const uint8_t* d = descriptor(p, which);
    if (!d) return false;
    offset = readLe16(d + 2);
    return true;
  }

  static bool holdsArrayOfTwoDimensions(const DecodedOperand& e) {
    VmAddr cell;
    if (!decodedCell(e, cell)) return false;
    const AddressCell array = word32(cell);
    return isArrayOf(array, ElementKind::numeric) && vmPtr<ArrayValue>(array)->dims == 2;
  }

  // The call table entry an index selects, with the checks of ops::call: a slot for an entry that
  // fails them would have to raise where the generic path does.
  bool call(const uint8_t*& p, Slot& s) {
    if (p >= end_) return false;
    const ptrdiff_t length = *p < 0x80 ? 1 : *p < 0xC0 ? 2 : 3;
    if (end_ - p < length) return false;
    const uint32_t index = readUnsignedShortAt(p);
    const RoutineRecord& r = *vm.currentRoutine;
    if (index == 0 || uint64_t{r.callTable} + 4 * (uint64_t{index} + 1) > uint64_t{r.base} + r.length) return false;
    const uint8_t* entry = vmPtr(r.callTable) + 4 * index;
    const uint32_t offset = readLe16(entry);
    const uint32_t routine = readLe16(entry + 2);
    if (routine >= loader.routineCount || offset < kCodeStart || offset >= routineRecord(routine).length) return false;
    s.kind = SlotKind::call;
    s.callee = routine;
    s.entry = vmPtr(routineRecord(routine).base) + offset;
    s.operands = p;
    return true;
  }

  // The built-in's number; the operands that follow are the built-in's to read.
  bool builtin(const uint8_t*& p, Slot& s, uint32_t bias) {
    if (p >= end_) return false;
    s.kind = SlotKind::builtin;
    s.callee = *p++ + bias;
    s.operands = p;
    return true;
  }

  bool signedShort(const uint8_t*& p, int32_t& value) {
    if (p >= end_) return false;
    const ptrdiff_t length = *p < 0x80 ? 1 : *p < 0xC0 ? 2 : 3;
    if (end_ - p < length) return false;
    value = readSignedShortAt(p);
    return true;
  }

  bool jumpTarget(const uint8_t*& p, Slot& s) {
    int32_t displacement;
    if (!signedShort(p, displacement)) return false;
    const uint8_t* target = p + displacement;
    if (target < base_ + kCodeStart || target >= end_) return false;  // jumpTo's fatal error
    s.targetAt = target;
    return true;
  }

  const uint8_t* base_;
  const uint8_t* end_;
  const uint8_t* tables_[kDescriptorTableCount];
  uint32_t entries_[kDescriptorTableCount];
};

// Pairs that compiled programs run back to back, fused into the first slot; the second keeps its
// own slot behind it, where a run that must stop between the two (a poll, an operand the first
// cannot take on the fast path) goes on.
SlotKind fusedKind(const Slot& first, const Slot& second) {
  auto is = [&](SlotKind a, SlotKind b) { return first.kind == a && second.kind == b; };
  if (is(SlotKind::numAdd, SlotKind::forNext)) return SlotKind::numAddForNext;
  if (is(SlotKind::numGreaterTest, SlotKind::jumpIfSet)) return SlotKind::numGreaterJumpIfSet;
  if (is(SlotKind::numGreaterTest, SlotKind::jumpIfClear)) return SlotKind::numGreaterJumpIfClear;
  if (is(SlotKind::numGreaterEqualTest, SlotKind::jumpIfSet)) return SlotKind::numGreaterEqualJumpIfSet;
  if (is(SlotKind::numGreaterEqualTest, SlotKind::jumpIfClear)) return SlotKind::numGreaterEqualJumpIfClear;
  if (is(SlotKind::numEqualTest, SlotKind::jumpIfSet)) return SlotKind::numEqualJumpIfSet;
  if (is(SlotKind::numEqualTest, SlotKind::jumpIfClear)) return SlotKind::numEqualJumpIfClear;
  return first.kind;
}

// The operands of `arithmetic` that name the element `element` leaves in its frame slot.
uint8_t elementOperands(const Slot& element, const Slot& arithmetic, uint32_t operands) {
  const DecodedOperand slot = {DecodedKind::indirect, static_cast<uint16_t>(offsetof(Machine, fp)),
                               0u - element.elementTarget};
  uint8_t mask = 0;
  for (uint32_t k = 0; k < operands; k++) {
    const DecodedOperand& e = arithmetic.op[k];
    if (e.kind == slot.kind && e.base == slot.base && e.displacement == slot.displacement) mask |= 1u << k;
  }
  return mask;
}

// An element instruction and the arithmetic that uses the element.
SlotKind fusedElementKind(const Slot& first, const Slot& second) {
  const bool one = first.kind == SlotKind::numElement;
  if (!one && first.kind != SlotKind::numElement2) return first.kind;
  switch (second.kind) {
    case SlotKind::numAdd: return one ? SlotKind::numElementThenAdd : SlotKind::numElement2ThenAdd;
    case SlotKind::numSub: return one ? SlotKind::numElementThenSub : SlotKind::numElement2ThenSub;
    case SlotKind::numMul: return one ? SlotKind::numElementThenMul : SlotKind::numElement2ThenMul;
    case SlotKind::numMove: return one ? SlotKind::numElementThenMove : SlotKind::numElement2ThenMove;
    default: return first.kind;
  }
}

void fusePairs(std::vector<Slot>& run) {
  for (size_t i = 0; i + 1 < run.size(); i++) {
    SlotKind element = fusedElementKind(run[i], run[i + 1]);
    if (element != run[i].kind) {
      uint32_t operands = run[i + 1].kind == SlotKind::numMove ? 2 : 3;
      run[i].elementOperands = elementOperands(run[i], run[i + 1], operands);
      if (run[i].elementOperands == 0) continue;
      run[i].kind = element;
      run[i].instructions = 2;
      continue;
    }
    SlotKind fused = fusedKind(run[i], run[i + 1]);
    if (fused == run[i].kind) continue;
    run[i].kind = fused;
    run[i].instructions = 2;
    // A compare's fused jump lands where the jump does; NUMADD's fused NEXT finds its body itself.
    if (run[i + 1].kind != SlotKind::forNext) run[i].targetAt = run[i + 1].targetAt;
  }
}

// Decodes from `p` until the run cannot go on by itself: after a generic slot or a jump, at a
// position decoded before (a link to it) or at the end of the code.
Slot* decodeRun(DecodedRoutine& form, const uint8_t* p) {
  InstructionDecoder decoder(form);
  const uint8_t* end = form.base + form.length;
  std::vector<Slot> run;
  for (;;) {
    Slot s{};
    s.at = p;
    s.instructions = 1;
    if (p >= end) {
      run.push_back(s);  // generic: runs off the end of the code as the B-code loop does
      break;
    }
    if (Slot* known = form.slotOfOffset[static_cast<size_t>(p - form.base)]) {
      s.kind = SlotKind::link;
      s.instructions = 0;
      s.target = known;
      run.push_back(s);
      break;
    }
    const uint8_t* next = p;
    if (!decoder.decode(next, s)) {
      s = Slot{};
      s.at = p;
      s.instructions = 1;
      run.push_back(s);
      break;
    }
    run.push_back(s);
    // Where a call returns to depends on the callee's template, which reads the operands, and
    // where a built-in's run goes on on the operands it reads.
    if (s.kind == SlotKind::jump || s.kind == SlotKind::call || s.kind == SlotKind::ret ||
        s.kind == SlotKind::builtin) {
      break;
    }
    p = next;
  }
  fusePairs(run);
  auto slots = std::make_unique<Slot[]>(run.size());
  for (size_t i = 0; i < run.size(); i++) {
    slots[i] = run[i];
    const uint8_t* at = run[i].at;
    if (run[i].kind != SlotKind::link && at < end) form.slotOfOffset[static_cast<size_t>(at - form.base)] = &slots[i];
  }
  Slot* first = slots.get();
  form.runs.push_back(std::move(slots));
  return first;
}

}  // namespace

Slot* slotAtSlowly(const uint8_t* ip) {
  DecodedRoutine& form = currentForm();
  lastForm = {vm.currentRoutineIndex, codeEpoch, store.generation, form.base, form.length, form.slotOfOffset.data()};
  if (ip < form.base + kCodeStart || ip >= form.base + form.length) {
    straySlot = Slot{};
    straySlot.at = ip;
    straySlot.instructions = 1;
    return &straySlot;
  }
  if (Slot* s = form.slotOfOffset[static_cast<size_t>(ip - form.base)]) return s;
  return decodeRun(form, ip);
}

bool isStraySlot(const Slot* s) { return s == &straySlot; }

CallPlan& callPlanOf(Slot* s) {
  if (!s->plan) {
    DecodedRoutine& form = currentForm();
    form.plans.push_back(std::make_unique<CallPlan>());
    s->plan = form.plans.back().get();
  } else if (planHolds(*s->plan)) {
    return *s->plan;
  }
  prepareCall(*s, *s->plan);
  return *s->plan;
}

bool formsUnchanged(uint32_t epoch) { return epoch == codeEpoch && store.generation == loader.generation; }

// Only generic and built-in slots keep the slot that followed them: a decoded slot whose
// instruction took the generic path keeps its jump target there.
Slot* slotAfterGeneric(Slot* s, uint32_t epoch) {
  if (!formsUnchanged(epoch) || s == &straySlot || (s->kind != SlotKind::generic && s->kind != SlotKind::builtin)) {
    return slotAt(vm.ip);
  }
  if (s->cacheEpoch == codeEpoch && s->target && s->targetAt == vm.ip && s->cacheRoutine == vm.currentRoutineIndex) {
    return s->target;
  }
  Slot* next = slotAt(vm.ip);
  if (epoch == codeEpoch && next != &straySlot) {
    s->target = next;
    s->targetAt = vm.ip;
    s->cacheEpoch = codeEpoch;
    s->cacheRoutine = vm.currentRoutineIndex;
  }
  return next;
}

Slot* jumpTarget(Slot* s) {
  s->target = slotAt(s->targetAt);
  return s->target;
}

void noteCodeWrite(VmAddr address, uint32_t length) {
  if (store.generation != loader.generation) return;  // nothing decoded from this image yet
  const uint8_t* from = vmPtr(address);
  const uint8_t* to = from + length;
  for (uint32_t i = 0; i < store.routines.size(); i++) {
    std::unique_ptr<DecodedRoutine>& form = store.routines[i];
    if (form && from < form->base + form->length && to > form->base) {
      form.reset();
      forgetDecodedOperands(i);
      codeEpoch += 1;
    }
  }
}

void dropDecodedForms() {
  dropAll();
  for (uint32_t i = 0; i < loader.routineCount; i++) forgetDecodedOperands(i);
}

bool inDecodedCode(VmAddr address, uint32_t length) {
  if (store.generation != loader.generation) return false;
  const uint8_t* from = vmPtr(address);
  const uint8_t* to = from + length;
  for (const std::unique_ptr<DecodedRoutine>& form : store.routines) {
    if (form && from < form->base + form->length && to > form->base) return true;
  }
  return false;
}

}  // namespace korvel

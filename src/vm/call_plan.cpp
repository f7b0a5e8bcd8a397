#include "vm/call_plan.h"

#include "image/image.h"
#include "values/arena.h"
#include "values/string_value.h"
#include "vm/decoded_form.h"
#include "vm/machine.h"
#include "vm/operand_modes.h"
#include "vm/operands.h"
#include "vm/watch.h"

namespace korvel {

namespace {

// Reads the template of the callee entry at `p` (inside a body that ends at `end`) into `plan`;
// false for anything the plan does not take.
class TemplateReader {
 public:
  TemplateReader(const uint8_t* p, const uint8_t* end) : p_(p), end_(end) {}

  bool number(uint32_t& out) {
    if (end_ - p_ < 3) return false;  // the longest form; a template this close to the end is rare
    out = readUnsignedShortAt(p_);
    return true;
  }

  bool code(uint8_t& out) {
    if (p_ >= end_) return false;
    out = *p_++;
    return true;
  }

  bool length(uint32_t& out) {
    if (end_ - p_ < 3) return false;
    out = (uint32_t{p_[0]} << 16) | (uint32_t{p_[1]} << 8) | p_[2];
    p_ += 3;
    return true;
  }

  const uint8_t* at() const { return p_; }

 private:
  const uint8_t* p_;
  const uint8_t* end_;
};

// The caller's numeric operand at `p`, when a decoded slot could take it.
bool callerOperand(const uint8_t*& p, const uint8_t* end, DecodedOperand& out) {
  if (p >= end || *p >= vm.decoded->entries[kNumericTable]) return false;
  const uint8_t* d = vmPtr(vm.currentRoutine->table1) + kOperandDescriptorSize * *p;
  if (readLe16(d) == static_cast<uint16_t>(OperandMode::ExtendedIndex)) return false;
  p += 1;
  out = DecodedOperand{};
  decodeOperand(d, out);
  return out.kind != DecodedKind::undecoded;
}

bool readPlan(const Slot& s, CallPlan& plan) {
  const RoutineRecord& callee = routineRecord(s.callee);
  TemplateReader t(s.entry, vmPtr(callee.base) + callee.length);
  uint32_t c;
  if (!t.number(c) || !t.number(plan.locals) || !t.number(plan.strings)) return false;
  plan.size = 2 * c;
  plan.managed = plan.strings;
  const uint8_t* operands = s.operands;
  const uint8_t* callerEnd = vmPtr(vm.currentRoutine->base) + vm.currentRoutine->length;
  uint32_t cells = plan.locals;
  for (;;) {
    uint8_t code;
    if (!t.code(code)) return false;
    if (code == static_cast<uint8_t>(BindingCode::NoBinding)) continue;
    if (code == static_cast<uint8_t>(BindingCode::FinishUnit) || code == static_cast<uint8_t>(BindingCode::FinishInternal)) {
      plan.unit = code == static_cast<uint8_t>(BindingCode::FinishUnit);
      break;
    }
    if (plan.stepCount == kMaxCallSteps) return false;
    CallStep& step = plan.steps[plan.stepCount++];
    step = CallStep{static_cast<BindingCode>(code), 0, {}};
    switch (step.code) {
      case BindingCode::StringLocalWithLength:
        // A managed slot after a reference slot is EnterRoutine's stack frame error.
        if (plan.references || !t.length(step.count)) return false;
        plan.managed += 1;
        break;
      case BindingCode::NumericByValue:
        if (!callerOperand(operands, callerEnd, step.operand)) return false;
        cells += 1;
        break;
      case BindingCode::NumericByReference:
        if (!callerOperand(operands, callerEnd, step.operand)) return false;
        plan.references += 1;
        break;
      case BindingCode::ReserveReferenceSlots:
        if (!t.number(step.count)) return false;
        plan.references += step.count;
        break;
      default: return false;
    }
  }
  // A complete frame: the fixed part, the slots and the cells fill it without a gap, which is
  // also what makes every slot and cell taken on the way fit.
  if (uint64_t{plan.size} != frame::kFixedSize + 8 * (uint64_t{cells} + plan.managed + plan.references)) return false;
  plan.resumeAt = operands;
  plan.body = t.at();
  return true;
}

}  // namespace

void prepareCall(const Slot& s, CallPlan& plan) {
  plan = CallPlan{};
  plan.epoch = codeEpoch;
  plan.generation = loader.generation;
  plan.usable = readPlan(s, plan);
  if (!plan.usable) return;
  plan.record = &routineRecord(s.callee);
  plan.table1 = vmPtr(plan.record->table1);
  plan.table2 = vmPtr(plan.record->table2);
  plan.decoded = decodedTables(s.callee);
}

bool planHolds(const CallPlan& plan) { return plan.epoch == codeEpoch && plan.generation == loader.generation; }

bool enterPrepared(const Slot& s, const CallPlan& plan) {
  const VmAddr f = vm.stackTop;
  if (vm.fp == 0 || vm.stackTop - vm.stackBase < uint64_t{plan.size}) return false;
  // The new frame spans [low, f + 4). EnterRoutine reads the caller's operands after it has
  // written the frame's fixed part and locals; reading them first gives the same values only when
  // no operand's slot or by-value cell lies there.
  const VmAddr low = f - plan.size + 4;
  auto inFrame = [&](VmAddr a, uint32_t n) { return uint64_t{a} + n > low && a < uint64_t{f} + 4; };
  VmAddr cells[kMaxCallSteps];
  for (uint32_t k = 0; k < plan.stepCount; k++) {
    const CallStep& step = plan.steps[k];
    if (step.operand.kind == DecodedKind::undecoded) continue;
    if (step.operand.kind == DecodedKind::indirect &&
        inFrame(machineRegister(step.operand.base) + step.operand.displacement, 4)) {
      return false;
    }
    if (!decodedCell(step.operand, cells[k])) return false;
    if (step.code == BindingCode::NumericByValue && inFrame(cells[k], 8)) return false;
  }
  frameWord(f, frame::kLink) = vm.fp;
  frameWord(f, frame::kCallerUnit) = vm.unitFp;
  frameWord(f, frame::kExceptionMessage) = 0;
  frameWord(f, frame::kExceptionCode) = 0;
  frameWord(f, frame::kExceptionPosition) = 0;
  frameHalf(f, frame::kGosubCount) = 0;
  frameHalf(f, frame::kChannelCount) = 0;
  frameHalf(f, frame::kManagedCount) = static_cast<int16_t>(plan.managed);
  frameHalf(f, frame::kReferenceCount) = static_cast<int16_t>(plan.references);
  VmAddr cell = low;
  VmAddr slot = f + static_cast<uint32_t>(frame::kFirstSlot);
  auto setSlot = [&](VmAddr object, uint32_t second) {
    word32(slot) = object;
    word32(slot + 4) = second;
    slot -= 8;
  };
  for (uint32_t n = plan.locals; n > 0; n--, cell += 8) SetInteger(vmPtr<NumericValue>(cell), 0);
  for (uint32_t m = plan.strings; m > 0; m--) setSlot(kEmptyStringAddr, static_cast<uint32_t>(kNoMaxLength));
  for (uint32_t k = 0; k < plan.stepCount; k++) {
    const CallStep& step = plan.steps[k];
    switch (step.code) {
      case BindingCode::StringLocalWithLength: setSlot(kEmptyStringAddr, step.count); break;
      case BindingCode::NumericByValue:
        *vmPtr<NumericValue>(cell) = *vmPtr<NumericValue>(cells[k]);
        cell += 8;
        break;
      case BindingCode::NumericByReference: setSlot(cells[k], 0); break;
      default:  // ReserveReferenceSlots
        for (uint32_t j = step.count; j > 0; j--) setSlot(0, 0);
        break;
    }
  }
  frameWord(vm.fp, frame::kResumeIp) = vmAddr(plan.resumeAt);
  frameWord(vm.fp, frame::kResumeRoutine) = vm.currentRoutineIndex;
  vm.fp = f;
  if (plan.unit) vm.unitFp = f;
  vm.stackTop = f - plan.size;
  vm.calleeIndex = s.callee;
  vm.entryCursor = plan.body;
  vm.ip = plan.body;
  vm.currentRoutineIndex = s.callee;
  vm.currentRoutine = plan.record;
  vm.operandTable1 = plan.table1;
  vm.operandTable2 = plan.table2;
  vm.decoded = plan.decoded;
  if (watchActive) watchRoutineEntered();
  return true;
}

}  // namespace korvel

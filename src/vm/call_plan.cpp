#include "vm/call_plan.h"

#include <cstring>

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

// The 8 bytes of a slot: its first word, then its second.
uint64_t slotBits(uint32_t first, uint32_t second) { return uint64_t{first} | uint64_t{second} << 32; }

// EnterRoutine's frame, in the order it builds it: the cells from the bottom up (numeric locals,
// then numbers by value), the slots from the fixed part down (string locals, then the bindings).
class PlanBuilder {
 public:
  explicit PlanBuilder(CallPlan& plan) : plan_(plan) {}

  void start(uint32_t size) {
    plan_.size = size;
    cell_ = 4 - static_cast<int32_t>(size);
  }
  void fillCell(uint64_t bits) { plan_.fills.push_back({takeCell(), bits}); }
  void fillSlot(uint64_t bits, bool managed) {
    plan_.fills.push_back({takeSlot(), bits});
    (managed ? managed_ : references_) += 1;
    if (managed && references_) mixed_ = true;  // EnterRoutine's stack frame error
  }
  bool bind(const DecodedOperand& operand, bool byValue) {
    if (plan_.stepCount == kMaxCallSteps) return false;
    if (!byValue) references_ += 1;
    plan_.steps[plan_.stepCount++] = {operand, byValue ? takeCell() : takeSlot(), byValue};
    return true;
  }

  // A complete frame: the fixed part, the slots and the cells fill it without a gap, which is
  // also what makes every slot and cell taken on the way fit.
  bool finish() {
    if (mixed_ || slot_ + 8 != cell_) return false;
    if (managed_ > 0xFFFF || references_ > 0xFFFF) return false;
    plan_.fills.push_back({frame::kManagedCount, slotBits(managed_ | references_ << 16, 0)});
    plan_.fills.push_back({frame::kExceptionMessage, 0});
    return true;
  }

 private:
  int32_t takeCell() {
    cell_ += 8;
    return cell_ - 8;
  }
  int32_t takeSlot() {
    slot_ -= 8;
    return slot_ + 8;
  }

  CallPlan& plan_;
  int32_t cell_ = 0;
  int32_t slot_ = frame::kFirstSlot;
  uint32_t managed_ = 0;
  uint32_t references_ = 0;
  bool mixed_ = false;
};

bool readPlan(const Slot& s, CallPlan& plan) {
  const RoutineRecord& callee = routineRecord(s.callee);
  TemplateReader t(s.entry, vmPtr(callee.base) + callee.length);
  uint32_t c, locals, strings;
  if (!t.number(c) || !t.number(locals) || !t.number(strings)) return false;
  // Beyond this the frame could not be bound anyway: a stack block is far smaller.
  if (locals > 0x10000 || strings > 0x10000) return false;
  PlanBuilder frame(plan);
  frame.start(2 * c);
  for (uint32_t n = 0; n < locals; n++) frame.fillCell(slotBits(0, kIntegerTag));
  for (uint32_t m = 0; m < strings; m++)
    frame.fillSlot(slotBits(kEmptyStringAddr, static_cast<uint32_t>(kNoMaxLength)), true);
  const uint8_t* operands = s.operands;
  const uint8_t* callerEnd = vmPtr(vm.currentRoutine->base) + vm.currentRoutine->length;
  for (;;) {
    uint8_t code;
    if (!t.code(code)) return false;
    DecodedOperand operand;
    uint32_t count;
    switch (static_cast<BindingCode>(code)) {
      case BindingCode::NoBinding: break;
      case BindingCode::FinishUnit:
      case BindingCode::FinishInternal:
        plan.unit = code == static_cast<uint8_t>(BindingCode::FinishUnit);
        plan.resumeAt = operands;
        plan.body = t.at();
        return frame.finish();
      case BindingCode::StringLocalWithLength:
        if (!t.length(count)) return false;
        frame.fillSlot(slotBits(kEmptyStringAddr, count), true);
        break;
      case BindingCode::NumericByValue:
      case BindingCode::NumericByReference:
        if (!callerOperand(operands, callerEnd, operand)) return false;
        if (!frame.bind(operand, code == static_cast<uint8_t>(BindingCode::NumericByValue))) return false;
        break;
      case BindingCode::ReserveReferenceSlots:
        if (!t.number(count) || count > 0x10000) return false;
        for (uint32_t k = 0; k < count; k++) frame.fillSlot(0, false);
        break;
      default: return false;
    }
  }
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

bool enterPrepared(const Slot& s, const CallPlan& plan) {
  const VmAddr f = vm.stackTop;
  if (vm.fp == 0 || vm.stackTop - vm.stackBase < uint64_t{plan.size}) return false;
  // The new frame spans [low, f + 4). EnterRoutine reads the caller's operands after it has
  // written the frame's fixed part and locals; reading them first gives the same values only when
  // no operand's slot or by-value cell lies there.
  const uint64_t low = f - plan.size + 4;
  const uint64_t high = uint64_t{f} + 4;
  VmAddr cells[kMaxCallSteps];
  for (uint32_t k = 0; k < plan.stepCount; k++) {
    const CallStep& step = plan.steps[k];
    if (step.operand.kind == DecodedKind::indirect) {
      const uint64_t slot = VmAddr{machineRegister(step.operand.base) + step.operand.displacement};
      if (slot + 4 > low && slot < high) return false;
    }
    if (!decodedCell(step.operand, cells[k])) return false;
    if (step.byValue && uint64_t{cells[k]} + 8 > low && cells[k] < high) return false;
  }
  uint8_t* top = vmPtr(f);
  for (const CallFill& fill : plan.fills) std::memcpy(top + fill.to, &fill.bits, 8);
  // The exception position; the resume fields below the link stay as they were until this frame
  // calls.
  frameWord(f, frame::kExceptionPosition) = 0;
  frameWord(f, frame::kLink) = vm.fp;
  frameWord(f, frame::kCallerUnit) = vm.unitFp;
  for (uint32_t k = 0; k < plan.stepCount; k++) {
    const CallStep& step = plan.steps[k];
    const uint64_t bits = step.byValue ? cellBits(*vmPtr<NumericValue>(cells[k])) : cells[k];
    std::memcpy(top + step.to, &bits, 8);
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

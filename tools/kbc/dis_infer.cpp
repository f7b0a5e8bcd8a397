// Typing the operand bytes of callees kbc cannot type (most native built-ins), so that a listing
// without explicit tables rebuilds every descriptor table. The assembler adds a table entry at
// the first operand that names it, so each table's entries appear in index order along the code;
// a raw byte that is some table's next index may be where that entry is first used. A search
// over those choices finds an assignment under which every table ends up complete.
#include "dis_model.h"
#include "vm/operand_modes.h"

namespace korvel::kbc {
namespace {

struct OperandEvent {
  int table;  // -1: a raw byte
  uint32_t value;
  size_t raw;  // index into the choices, for raw bytes
};

using Next = std::array<uint32_t, kTableCount>;

uint32_t advance(uint32_t next) { return next + 1 == kExtendedIndexFirst ? kExtendedIndexEnd : next + 1; }

class Search {
 public:
  Search(std::vector<OperandEvent> events, Next complete, size_t raws)
      : events_(std::move(events)), complete_(complete), choice_(raws, -1) {}

  bool run(Next next) { return step(0, next); }
  const std::vector<int>& choices() const { return choice_; }

 private:
  // Typed operands are followed without branching; each raw byte tries every table whose next
  // entry it could be, then being an entry that already exists.
  bool step(size_t i, Next next) {
    if (--budget_ < 0) return false;
    for (; i < events_.size() && events_[i].table >= 0; ++i) {
      uint32_t& n = next[events_[i].table];
      if (events_[i].value == n) n = advance(n);
    }
    if (i == events_.size()) return next == complete_;
    const OperandEvent& e = events_[i];
    bool exists = false;
    for (int k = 0; k < kTableCount; ++k) {
      if (e.value < next[k]) exists = true;
      if (next[k] != e.value || e.value >= complete_[k]) continue;
      Next after = next;
      after[k] = advance(after[k]);
      choice_[e.raw] = k;
      if (step(i + 1, after)) return true;
    }
    choice_[e.raw] = -1;
    return exists && step(i + 1, next);
  }

  std::vector<OperandEvent> events_;
  Next complete_;
  std::vector<int> choice_;
  long budget_ = 200000;
};

}  // namespace

void Disassembler::inferRawOperands(uint32_t block) {
  const BlockView& b = img_.blocks[block];
  std::vector<OperandEvent> events;
  size_t raws = 0;
  for (const CodeLine& line : code_[block]) {
    for (const DecodedOperand& op : line.operands) {
      if (op.kind == DecodedOperand::Kind::Table) events.push_back({static_cast<int>(op.table), op.value, 0});
      if (op.kind == DecodedOperand::Kind::Raw) events.push_back({-1, op.value, raws++});
    }
  }
  rawChoices_.clear();
  if (raws == 0) return;
  Next start{1, 0, 0, 0};
  Next complete{};
  for (int k = 0; k < kTableCount; ++k) {
    complete[k] = std::max<uint32_t>(static_cast<uint32_t>(b.tables[k].size()), start[k]);
  }
  Search search(std::move(events), complete, raws);
  if (search.run(start)) rawChoices_ = search.choices();
}

}  // namespace korvel::kbc

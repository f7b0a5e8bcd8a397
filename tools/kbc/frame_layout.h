// Where a frame template puts each local: the assembler uses it to turn names into frame offsets,
// the disassembler to name the locals of an image by their offsets.
#pragma once

#include <string>
#include <vector>

#include "source.h"

namespace korvel::kbc {

struct Local {
  std::string name;  // empty for an unnamed entry (a channel cell, an unnamed reserved slot)
  VarType type = VarType::Numeric;
  bool reference = false;  // the slot holds an address: operands reach it through an indirect mode
  bool cell = false;       // in the cell area rather than a slot
  uint32_t offset = 0;     // the local is at frame pointer - offset
};

struct FrameLayout {
  uint32_t c = 0;          // as written in the template
  uint32_t computedC = 0;  // what 36 + 8 * (slots + cells) asks for
  uint32_t slots = 0;
  uint32_t cells = 0;
  std::vector<Local> locals;
  const Local* find(const std::string& name) const;
  const Local* atOffset(uint32_t offset) const;  // a named local at that offset, or nullptr
};

// Lays out one template (m string locals first among the slots, n numeric locals first among the
// cells, then the binding codes in order). Names may be missing.
FrameLayout layoutTemplate(const Template& t);

// The template's bytes: c, n, m, then each binding code with its further bytes.
// Throws SourceError when a value does not fit its encoding.
Bytes encodeTemplate(const Template& t, const FrameLayout& layout);

// Why `code` cannot follow the bindings of `t` that appendBinding added, or nullptr. The run-time
// releases a frame's first slots as the ones it owns and looks for channel cells right below the
// slots, so a slot it owns after a reference slot, or a numeric cell after a channel cell, would
// make it release a caller's value or misread a number as a channel. (A raw entry can still build
// such frames.)
const char* bindingOrderProblem(const Template& t, uint8_t code);

// Adds the binding to the template, keeping what bindingOrderProblem needs.
void appendBinding(Template& t, Binding b);

// The type of the locals a binding code declares, and whether they are references.
VarType bindingType(uint8_t code);

}  // namespace korvel::kbc

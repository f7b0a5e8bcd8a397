#include "frame_layout.h"

#include "lexer.h"
#include "vm/frame_template.h"

namespace korvel::kbc {

// The first local with the name wins. Unnamed entries never match, even for an empty name. The
// pointer goes into locals and dies when that vector changes.
const Local* FrameLayout::find(const std::string& name) const {
  for (const Local& l : locals) {
    if (!name.empty() && l.name == name) return &l;
  }
  return nullptr;
}

const Local* FrameLayout::atOffset(uint32_t offset) const {
  for (const Local& l : locals) {
    if (l.offset == offset && !l.name.empty()) return &l;
  }
  return nullptr;
}

VarType bindingType(uint8_t code) {
  switch (code) {
    case 0x02:
    case 0x0A:
    case 0x12:
    case 0x1A: return VarType::String;
    case 0x04:
    case 0x0C:
    case 0x14: return VarType::NumericArray;
    case 0x06:
    case 0x0E:
    case 0x16: return VarType::StringArray;
    case 0x1E: return VarType::Untyped;
    default: return VarType::Numeric;
  }
}

namespace {

struct Counts {
  uint32_t slots = 0;
  uint32_t cells = 0;
};

// Must count exactly what layoutTemplate later adds, including its skipping of unknown codes;
// otherwise the frame size and the cell offsets disagree with the locals. Two string locals, one
// numeric local and a ReferenceSlots binding with number 3 give 5 slots and 1 cell, so 36 + 8 * 6
// = 84.
Counts countEntries(const Template& t) {
  Counts n{static_cast<uint32_t>(t.stringLocals.size()), static_cast<uint32_t>(t.numericLocals.size())};
  for (const Binding& b : t.bindings) {
    const BindingInfo* info = findBinding(b.code);
    if (!info) continue;
    switch (info->storage) {
      case BindingStorage::ManagedSlot:
      case BindingStorage::ReferenceSlot: n.slots += 1; break;
      case BindingStorage::ReferenceSlots: n.slots += b.number; break;
      case BindingStorage::Cell: n.cells += 1; break;
      case BindingStorage::None:
      case BindingStorage::Finish: break;
    }
  }
  return n;
}

std::string nameAt(const std::vector<std::string>& names, size_t i) {
  return i < names.size() ? names[i] : std::string();
}

}  // namespace

FrameLayout layoutTemplate(const Template& t) {
  FrameLayout f;
  Counts n = countEntries(t);
  f.slots = n.slots;
  f.cells = n.cells;
  f.computedC = frameSizeNumber(n.slots, n.cells);
  // A size written in the template wins over the computed one. Cell offsets below are taken from
  // this value, so an override moves the cells, while slot offsets depend on the slot index alone.
  f.c = t.frameOverride.value_or(f.computedC);
  uint32_t slot = 0;
  uint32_t cell = 0;
  auto addSlot = [&](std::string name, VarType type, bool reference) {
    f.locals.push_back({std::move(name), type, reference, false, slotOffset(slot++)});
  };
  auto addCell = [&](std::string name) {
    f.locals.push_back({std::move(name), VarType::Numeric, false, true, cellOffset(f.c, cell++)});
  };
  for (const std::string& name : t.stringLocals) addSlot(name, VarType::String, false);
  for (const std::string& name : t.numericLocals) addCell(name);
  for (const Binding& b : t.bindings) {
    const BindingInfo* info = findBinding(b.code);
    if (!info) continue;
    switch (info->storage) {
      case BindingStorage::ManagedSlot: addSlot(nameAt(b.names, 0), bindingType(b.code), false); break;
      case BindingStorage::ReferenceSlot: addSlot(nameAt(b.names, 0), bindingType(b.code), true); break;
      case BindingStorage::ReferenceSlots:
        for (uint32_t i = 0; i < b.number; ++i) addSlot(nameAt(b.names, i), VarType::Untyped, true);
        break;
      // A channel cell stays unnamed even if its binding carries names, so neither lookup can
      // return it.
      case BindingStorage::Cell: addCell(b.code == 0x1C ? std::string() : nameAt(b.names, 0)); break;
      case BindingStorage::None:
      case BindingStorage::Finish: break;
    }
  }
  return f;
}

const char* bindingOrderProblem(const Template& t, uint8_t code) {
  const BindingInfo* info = findBinding(code);
  if (!info) return nullptr;
  if (info->storage == BindingStorage::ManagedSlot && t.referenceBound) {
    return "a slot the frame owns (string or array) cannot follow a reference slot (.ref, .out, .reserve)";
  }
  if (info->storage == BindingStorage::Cell && code != 0x1C && t.channelBound) {
    return ".param num cannot follow .channel: channel cells are the last cells of a frame";
  }
  return nullptr;
}

void appendBinding(Template& t, Binding b) {
  if (const BindingInfo* info = findBinding(b.code)) {
    t.referenceBound |=
        info->storage == BindingStorage::ReferenceSlot || info->storage == BindingStorage::ReferenceSlots;
  }
  t.channelBound |= b.code == 0x1C;
  t.bindings.push_back(std::move(b));
}

namespace {

void appendShort(Bytes& out, uint64_t v, int line, const char* what) {
  // The size test sees the full 64-bit value, before the cast below could cut it down.
  if (unsignedShortSize(v) == 0) throw SourceError(line, std::string(what) + " is too large to encode");
  appendUnsignedShort(out, static_cast<uint32_t>(v));
}

void appendExtra(Bytes& out, const Binding& b) {
  switch (b.code) {
    case 0x02:
      out.push_back(static_cast<uint8_t>(b.number >> 16));
      out.push_back(static_cast<uint8_t>(b.number >> 8));
      out.push_back(static_cast<uint8_t>(b.number));
      break;
    case 0x04:
    case 0x06:
      out.push_back(static_cast<uint8_t>(b.dims));
      // The pairs written follow bounds, while the byte before them comes from dims.
      for (const auto& [lower, extent] : b.bounds) {
        appendBe32(out, static_cast<uint32_t>(lower));
        appendBe32(out, extent);
      }
      appendBe32(out, b.maxLength);
      break;
    case 0x1C:
    case 0x1E: appendShort(out, b.number, b.line, "the number"); break;
    case 0x24: out.push_back(static_cast<uint8_t>(b.number)); break;
    case 0x26:
      for (char ch : b.procedure) out.push_back(static_cast<uint8_t>(ch));
      out.push_back(0);
      for (char ch : b.library) out.push_back(static_cast<uint8_t>(ch));
      out.push_back(0);
      break;
    default: break;
  }
}

}  // namespace

// The numeric count goes before the string count, although layoutTemplate places strings first.
// Names are not written, and no end mark is added after the last binding.
Bytes encodeTemplate(const Template& t, const FrameLayout& layout) {
  Bytes out;
  appendShort(out, layout.c, t.line, "the frame size");
  appendShort(out, t.numericLocals.size(), t.line, "the numeric local count");
  appendShort(out, t.stringLocals.size(), t.line, "the string local count");
  for (const Binding& b : t.bindings) {
    out.push_back(b.code);
    appendExtra(out, b);
  }
  return out;
}

}  // namespace korvel::kbc

#include "reference.h"

#include <string_view>

#include "runtime/runtime.h"
#include "vm/builtin_shape.h"
#include "vm/interpreter.h"

namespace korvel {

namespace {

constexpr BuiltinGroup kGroups[] = {BuiltinGroup::interpreter, BuiltinGroup::values,  BuiltinGroup::library,
                                    BuiltinGroup::graphics,    BuiltinGroup::objects, BuiltinGroup::communication};

constexpr const char* kPreamble =
    "# Native built-ins\n"
    "\n"
    "<!-- Generated from the run-time's built-in table by tools/builtin_reference; do not edit.\n"
    "     Regenerate with: cmake --build build --target builtin_docs -->\n"
    "\n"
    "A program reaches the run-time's services through built-ins called by number: in kbc's text\n"
    "(docs/kbc.md) `Builtin N, operands...`. Each built-in reads its operands from the code in the\n"
    "order listed, one descriptor each, and writes its results into the cells named:\n"
    "\n"
    "| Operand | Meaning |\n"
    "|---|---|\n"
    "| `N` | a number |\n"
    "| `I` | a number read as an integer: a real is rounded, and a value out of range saturates |\n"
    "| `S` | a string |\n"
    "| `NA` | a numeric array |\n"
    "| `SA` | a string array |\n"
    "| `out` | before an operand: a result the built-in writes |\n"
    "| `inout` | before an operand: a cell the built-in reads and writes |\n"
    "| `...` | the callee's parameters follow |\n"
    "\n"
    "kbc checks every `Builtin` against these lists: the number of operands and their kinds. The\n"
    "errors are the codes a built-in raises; their texts are those of the program's message table\n"
    "(`.messages`). A number that is not listed has no native handler: a call of it runs the image's\n"
    "own definition of the number (`.builtin N ENTRY`), or stops with \"unimplemented bif\". An image\n"
    "may define a listed number only for 13, 14, 94 and 356; for any other the run-time stops with\n"
    "\"DUP n\".\n";

// Text in a table cell: a bar would end the cell.
std::string cell(std::string_view text) {
  std::string out;
  for (char c : text) {
    if (c == '|') out += '\\';
    out += c;
  }
  return out;
}

std::string row(uint32_t n, const BuiltinEntry& e) {
  std::string operands = *e.operands ? "`" + cell(e.operands) + "`" : "none";
  std::string errors = *e.errors ? cell(e.errors) : "—";
  return "| " + std::to_string(n) + " | " + cell(e.name) + " | " + operands + " | " + cell(e.meaning) + " | " + errors +
         " |\n";
}

std::string quoted(std::string_view text) {
  std::string out = "\"";
  for (char c : text) {
    if (c == '"' || c == '\\') out += '\\';
    out += c;
  }
  return out + "\"";
}

}  // namespace

void registerEveryBuiltin() {
  registerCoreBuiltins();
  registerLibraryBuiltins();
}

std::string builtinReferenceMarkdown() {
  std::string out = kPreamble;
  for (BuiltinGroup group : kGroups) {
    out += std::string("\n## ") + builtinGroupTitle(group) + "\n\n";
    out += "| Number | Name | Operands | Meaning | Errors |\n|---|---|---|---|---|\n";
    for (uint32_t n = 0; n < kBuiltinTableSize; ++n) {
      const BuiltinEntry* e = nativeBuiltinEntry(n);
      if (e && nativeBuiltinGroup(n) == group) out += row(n, *e);
    }
  }
  return out;
}

std::string kbcBuiltinTableSource() {
  std::string out =
      "// Generated from the run-time's built-in table by tools/builtin_reference; do not edit.\n"
      "#include \"native_builtins.h\"\n"
      "\n"
      "namespace korvel::kbc {\n"
      "\n"
      "const NativeBuiltin kNativeBuiltins[] = {\n";
  for (uint32_t n = 0; n < kBuiltinTableSize; ++n) {
    if (const BuiltinEntry* e = nativeBuiltinEntry(n)) {
      out += "    {" + std::to_string(n) + ", " + quoted(e->name) + ", " + quoted(e->operands) + "},\n";
    }
  }
  out +=
      "};\n"
      "\n"
      "const size_t kNativeBuiltinCount = sizeof kNativeBuiltins / sizeof kNativeBuiltins[0];\n"
      "\n"
      "}  // namespace korvel::kbc\n";
  return out;
}

std::string builtinRowFaults(uint32_t n, const BuiltinEntry& e, BuiltinGroup group) {
  std::string faults;
  std::string which = "built-in " + std::to_string(n) + ": ";
  if (!e.name || !*e.name) faults += which + "no name\n";
  if (!e.operands) {
    faults += which + "no operand list\n";
  } else if (!parseBuiltinShape(e.operands)) {
    faults += which + "the operand list \"" + e.operands + "\" does not follow the notation\n";
  }
  if (!e.meaning || !*e.meaning) faults += which + "no meaning\n";
  if (!e.errors) faults += which + "no error list\n";
  if (group == BuiltinGroup::unlisted) faults += which + "registered without a group\n";
  return faults;
}

std::string builtinTableFaults() {
  std::string faults;
  for (uint32_t n = 0; n < kBuiltinTableSize; ++n) {
    if (const BuiltinEntry* e = nativeBuiltinEntry(n)) faults += builtinRowFaults(n, *e, nativeBuiltinGroup(n));
  }
  return faults;
}

}  // namespace korvel

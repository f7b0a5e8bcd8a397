#include "native_builtins.h"

namespace korvel::kbc {

const NativeBuiltin* findNativeBuiltin(uint32_t number) {
  for (size_t i = 0; i < kNativeBuiltinCount; ++i) {
    if (kNativeBuiltins[i].number == number) return &kNativeBuiltins[i];
  }
  return nullptr;
}

BuiltinShape nativeShape(const NativeBuiltin& builtin) {
  return parseBuiltinShape(builtin.operands).value_or(BuiltinShape{});
}

std::vector<TableKind> shapeTables(const BuiltinShape& shape) {
  std::vector<TableKind> tables;
  for (const BuiltinOperand& op : shape.operands)
    tables.push_back(static_cast<TableKind>(builtinOperandTable(op.kind)));
  return tables;
}

std::string describeBuiltin(const NativeBuiltin& builtin) {
  return "built-in " + std::to_string(builtin.number) + " (" + builtin.name + ")";
}

}  // namespace korvel::kbc

// The operand list of a native built-in as its table row writes it, for the people and tools that
// call built-ins: kbc checks a call's operands against it and the built-in reference lists it.
//
// Operands in the order the built-in reads them from the code stream, separated by ", ":
//   KIND [NAME]         an operand the built-in reads (NAME: letters, digits, blanks, hyphens)
//   out KIND [NAME]     a result it writes
//   inout KIND [NAME]   a cell it reads and writes
//   ...                 last only: the callee's parameter operands follow (built-in 94)
// KIND is one of
//   N   a number (NumericOperand)        I   a number read as an integer (IntegerOperand)
//   S   a string (StringOperand)         NA  a numeric array (NumericArrayOperand)
//   SA  a string array (StringArrayOperand)
// An empty list takes no operands. Header-only, so that kbc can read it without the run-time.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace korvel {

enum class BuiltinOperandKind : uint8_t { number, integer, string, numericArray, stringArray };
enum class BuiltinOperandUse : uint8_t { read, written, readWritten };

struct BuiltinOperand {
  BuiltinOperandKind kind = BuiltinOperandKind::number;
  BuiltinOperandUse use = BuiltinOperandUse::read;
  std::string_view name;  // empty when the row gives none
  std::string_view text;  // the operand as written, for messages
};

struct BuiltinShape {
  std::vector<BuiltinOperand> operands;
  bool calleeParametersFollow = false;
};

namespace builtin_shape_detail {

inline std::optional<BuiltinOperandKind> kindOf(std::string_view word) {
  if (word == "N") return BuiltinOperandKind::number;
  if (word == "I") return BuiltinOperandKind::integer;
  if (word == "S") return BuiltinOperandKind::string;
  if (word == "NA") return BuiltinOperandKind::numericArray;
  if (word == "SA") return BuiltinOperandKind::stringArray;
  return std::nullopt;
}

// One operand: [out |inout ]KIND[ NAME].
inline std::optional<BuiltinOperand> parseOperand(std::string_view text) {
  BuiltinOperand op;
  op.text = text;
  for (auto [word, use] : {std::pair{std::string_view("out "), BuiltinOperandUse::written},
                           std::pair{std::string_view("inout "), BuiltinOperandUse::readWritten}}) {
    if (text.substr(0, word.size()) == word) {
      op.use = use;
      text.remove_prefix(word.size());
    }
  }
  size_t space = text.find(' ');
  auto kind = kindOf(text.substr(0, space));
  if (!kind) return std::nullopt;
  op.kind = *kind;
  if (space != std::string_view::npos) {
    op.name = text.substr(space + 1);
    if (op.name.empty() || op.name.front() == ' ' || op.name.back() == ' ') return std::nullopt;
    for (char c : op.name) {
      bool word = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
      if (!word && c != ' ' && c != '-') return std::nullopt;
    }
  }
  return op;
}

}  // namespace builtin_shape_detail

// The shape of an operand list, or nullopt when the text does not follow the notation above.
inline std::optional<BuiltinShape> parseBuiltinShape(std::string_view text) {
  BuiltinShape shape;
  while (!text.empty()) {
    if (shape.calleeParametersFollow) return std::nullopt;  // "..." comes last
    size_t comma = text.find(", ");
    std::string_view item = text.substr(0, comma);
    text = comma == std::string_view::npos ? std::string_view() : text.substr(comma + 2);
    if (comma != std::string_view::npos && text.empty()) return std::nullopt;
    if (item == "...") {
      shape.calleeParametersFollow = true;
      continue;
    }
    auto op = builtin_shape_detail::parseOperand(item);
    if (!op) return std::nullopt;
    shape.operands.push_back(*op);
  }
  return shape;
}

// The descriptor table an operand of this kind indexes: 0 numeric, 1 string, 2 numeric array,
// 3 string array.
constexpr int builtinOperandTable(BuiltinOperandKind kind) {
  switch (kind) {
    case BuiltinOperandKind::number:
    case BuiltinOperandKind::integer: return 0;
    case BuiltinOperandKind::string: return 1;
    case BuiltinOperandKind::numericArray: return 2;
    case BuiltinOperandKind::stringArray: return 3;
  }
  return 0;
}

}  // namespace korvel

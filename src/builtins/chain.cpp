#include "builtins/chain.h"

#include <cstring>
#include <optional>

#include "image/image.h"
#include "platform/host_paths.h"
#include "vm/builtin_table.h"
#include "vm/interpreter.h"
#include "vm/operands.h"

namespace korvel {

namespace {

// Supplied by the last chain from a string; it survives the restart into the new image.
std::optional<std::string> suppliedArguments;

void argumentBlock() {
  std::string block = argumentList();
  StringFromBytes(StringOperand(), block.data(), static_cast<uint32_t>(block.size()));
}

// Copies the image first: when no block can be had the error reaches the running program, whose
// argument block is then still its own.
void chainToImage() {
  uint8_t* block;
  uint32_t length;
  {
    const StringValue* image = slotString(StringOperand());
    const StringValue* arguments = slotString(StringOperand());
    length = image->length;
    block = allocateImageBlock(length);
    std::memcpy(block, image->bytes(), length);
    suppliedArguments = std::string(stringView(arguments));
  }
  // Nothing may hold a string of the old program now: the restart pops its frames and frees its
  // image, constants included.
  restartWithImage(block, length);
}

constexpr BuiltinEntry kChainBuiltins[] = {
    {106, "argument block", argumentBlock, "out S",
     "the program's argument block: its name and arguments, each followed by a NUL", "1106"},
    {372, "chain to image", chainToImage, "S image, S arguments",
     "replaces the running program by the image held in a string, with the argument block given; does not return",
     "5000"},
};

}  // namespace

std::string commandLineArgumentList(std::string_view programName, const std::vector<std::string>& arguments) {
  std::string block(programName);
  block += '\0';
  for (const std::string& a : arguments) {
    block += a;
    block += '\0';
  }
  return block;
}

std::string argumentList() {
  if (suppliedArguments) return *suppliedArguments;
  return commandLineArgumentList(programFormOf(loader.programPath), loader.arguments);
}

void registerChainBuiltins() { registerBuiltins(kChainBuiltins, BuiltinGroup::library); }

}  // namespace korvel

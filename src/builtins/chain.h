// The program's argument block (built-in 106) and the chain to another image held in a string
// (built-in 372), which hands the new program an argument block of the chaining program's choice.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace korvel {

// The argument block built from the command line: the program name, then each argument, each
// followed by a zero byte.
std::string commandLineArgumentList(std::string_view programName, const std::vector<std::string>& arguments);

// The block the program sees: the one a chain supplied, byte for byte, else the command line's.
std::string argumentList();

void registerChainBuiltins();

}  // namespace korvel

// Binding an image to the run-time, and running a bound program.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "numbers.h"

namespace korvel::kbc {

// The run-time's bytes followed by the image and the 14-byte trailer {L, 0, "OS2Magic", NUL}.
Bytes bindImage(const Bytes& runtime, const Bytes& image);

// The image inside a bound program, or nullopt when the bytes end in no trailer.
std::optional<Bytes> extractImage(const Bytes& program);

// The run-time to bind with: `explicitPath` when given, else korvel beside kbc (installed) or at
// ../../src/korvel from tools/kbc in the build tree. Empty when none is found.
std::string findRuntime(const std::string& explicitPath);

// Why `runtime` (the bytes of the file at `path`) is no run-time to bind to: an executable that does
// not carry the run-time's signature, or a program that is bound already. Empty when it is one.
std::string runtimeProblem(const std::string& path, const Bytes& runtime);

// Runs `program` with `args` as a child process and returns its exit status (128 + signal number
// when a signal ended it). Interrupt and quit go to the child while it runs.
int runProgram(const std::string& program, const std::vector<std::string>& args);

// Whole-file helpers; they throw std::runtime_error naming the file.
Bytes readFile(const std::string& path);
void writeFile(const std::string& path, const Bytes& bytes, bool executable);

}  // namespace korvel::kbc

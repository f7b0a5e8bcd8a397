// builtin_reference: writes the reference of the native built-ins from the run-time's table.
//   builtin_reference --markdown FILE    docs/builtins.md
//   builtin_reference --kbc-table FILE   the C++ table kbc compiles in
// A file is rewritten only when its text changes, so that what depends on it is not rebuilt.
#include <cstdio>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>

#include "reference.h"

namespace {

std::string contents(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

int writeIfChanged(const std::string& path, const std::string& text) {
  if (contents(path) == text) return 0;
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << text;
  out.close();
  if (!out) {
    std::fprintf(stderr, "builtin_reference: cannot write %s\n", path.c_str());
    return 1;
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fputs("usage: builtin_reference --markdown FILE | --kbc-table FILE\n", stderr);
    return 2;
  }
  std::string mode = argv[1];
  korvel::registerEveryBuiltin();
  if (std::string faults = korvel::builtinTableFaults(); !faults.empty()) {
    std::fprintf(stderr, "builtin_reference: the built-in table has faults:\n%s", faults.c_str());
    return 1;
  }
  if (mode == "--markdown") return writeIfChanged(argv[2], korvel::builtinReferenceMarkdown());
  if (mode == "--kbc-table") return writeIfChanged(argv[2], korvel::kbcBuiltinTableSource());
  std::fprintf(stderr, "builtin_reference: unknown mode %s\n", mode.c_str());
  return 2;
}

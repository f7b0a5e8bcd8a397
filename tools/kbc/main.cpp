// kbc: the B-code tool. asm (text to image), dis (image to text), bind (image to program), run,
// info (what a file holds).
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "assembler.h"
#include "bind.h"
#include "disassembler.h"
#include "image/image_format.h"
#include "info.h"
#include "inputs.h"
#include "lexer.h"
#include "suggest.h"

using namespace korvel::kbc;

namespace {

constexpr const char* kUsage =
    "usage: kbc COMMAND [ARGS]\n"
    "\n"
    "  asm SOURCE [-o IMAGE]          assemble kbc source into a B-code image\n"
    "  dis IMAGE [-o TEXT] [--explicit]  print an image (or a bound program) as kbc source\n"
    "  bind INPUT -o PROGRAM [--runtime PATH]  append an image to the run-time\n"
    "  run INPUT [--runtime PATH] [-- ARGS...]  bind to a temporary program and run it\n"
    "  debug INPUT [--runtime PATH] [-- ARGS...]  run it stopped, under the debugger on stdin/stdout\n"
    "  info INPUT                     tell what a bound program, an image or a source holds\n"
    "  --version                      print kbc's version\n"
    "\n"
    "INPUT is a .kbs source, an image, or a bound program (also one bound elsewhere, whose image\n"
    "is taken from behind its trailer). 'kbc COMMAND --help' tells more.\n";

constexpr const char* kAsmHelp =
    "usage: kbc asm SOURCE [-o IMAGE]\n"
    "Assembles SOURCE (kbc text, see docs/kbc.md) into an image. Without -o the image goes to\n"
    "SOURCE with its extension replaced by .kbi. Errors are reported as FILE:LINE: MESSAGE, in\n"
    "line order; then nothing is written and the exit status is 1. Warnings are reported as\n"
    "FILE:LINE: warning: MESSAGE and the image is written.\n";

constexpr const char* kDisHelp =
    "usage: kbc dis IMAGE [-o TEXT] [--explicit]\n"
    "Prints IMAGE (an image, or a bound program whose image is taken from behind its trailer)\n"
    "in kbc source syntax. The listing is checked by assembling it again; when tables cannot\n"
    "be rebuilt from the code, they are listed explicitly (--explicit always does so). A\n"
    "listing that still does not give the same bytes starts with a note. A malformed image is\n"
    "reported with the image offset of the fault, and the exit status is 1.\n";

constexpr const char* kBindHelp =
    "usage: kbc bind INPUT -o PROGRAM [--runtime PATH]\n"
    "Writes PROGRAM (mode 0755): the run-time, the image of INPUT (assembled first when it is\n"
    "source, taken from behind the trailer when it is a bound program) and the 14-byte trailer.\n"
    "The run-time is PATH, else korvel beside kbc, else src/korvel of the build tree kbc belongs\n"
    "to; it must be the bare run-time korvel.\n";

constexpr const char* kRunHelp =
    "usage: kbc run INPUT [--runtime PATH] [-- ARGS...]\n"
    "Assembles INPUT when it is source (or takes the image of a bound program), binds it to a\n"
    "temporary program, runs that with ARGS, removes it, and exits with the program's exit status.\n";

constexpr const char* kDebugHelp =
    "usage: kbc debug INPUT [--runtime PATH] [-- ARGS...]\n"
    "As kbc run, with the program started stopped under the run-time's debugger, which reads its\n"
    "commands from standard input and answers on standard output, one line each (docs/debugging.md):\n"
    "break ROUTINE:LINE, step, next, finish, continue, where, frame N, print VARIABLE, quit.\n";

constexpr const char* kInfoHelp =
    "usage: kbc info INPUT\n"
    "Tells what INPUT holds without running it: for a bound program where its image lies, then the\n"
    "image's version and area sizes, its main entry, its message table, its routines with the\n"
    "names in their line tables, and the built-ins it defines.\n";

struct Args {
  std::string command;
  std::vector<std::string> positional;
  std::vector<std::string> rest;  // after --
  std::string output;
  std::string runtime;
  bool explicitTables = false;
  bool help = false;
};

// A mistake in how kbc was called: the reason, then the command's usage, and exit status 2.
struct UsageError {
  std::string reason;
};

struct Command {
  const char* name;
  const char* help;
  std::vector<std::string> options;  // those the command takes besides --help
  int (*run)(const Args&);
};

std::string show(const std::string& s) { return printable(s); }

void parseArgs(int argc, char** argv, const Command& command, Args& a) {
  auto allowed = [&](const std::string& option) {
    for (const std::string& o : command.options) {
      if (o == option) return true;
    }
    return false;
  };
  for (int i = 2; i < argc; ++i) {
    std::string s = argv[i];
    if (s == "--" && allowed("--")) {
      a.rest.assign(argv + i + 1, argv + argc);
      break;
    }
    if (s == "-h" || s == "--help") {
      a.help = true;
    } else if (s.size() > 1 && s[0] == '-' && !allowed(s)) {
      throw UsageError{show(s) + " is no option of kbc " + command.name};
    } else if (s == "--explicit") {
      a.explicitTables = true;
    } else if (s == "-o" || s == "--runtime") {
      if (i + 1 >= argc) throw UsageError{s + " needs a path after it"};
      (s == "-o" ? a.output : a.runtime) = argv[++i];
    } else {
      a.positional.push_back(s);
    }
  }
}

// Exactly one positional argument, named `what` in the usage.
const std::string& onePath(const Args& a, const char* what) {
  if (a.positional.empty()) throw UsageError{std::string("no ") + what + " given"};
  if (a.positional.size() > 1) {
    std::string extra = a.command == "run" || a.command == "debug" ? "; the program's arguments go after --" : "";
    throw UsageError{std::string("one ") + what + " only, but " + std::to_string(a.positional.size()) + " given (" +
                     show(a.positional[0]) + ", " + show(a.positional[1]) + (a.positional.size() > 2 ? ", ..." : "") +
                     ")" + extra};
  }
  return a.positional[0];
}

void printMessages(const std::vector<std::string>& lines) {
  for (const std::string& e : lines) std::fprintf(stderr, "%s\n", e.c_str());
}

// The image of INPUT: assembled when it is source; its errors and warnings are printed, and
// errors return false.
bool loadImage(const Input& input, Bytes& image) {
  if (input.kind != InputKind::source) {
    image = input.bytes;
    return true;
  }
  AsmResult r = assembleText(std::string(input.bytes.begin(), input.bytes.end()), input.path);
  printMessages(r.errors);
  printMessages(r.warnings);
  image = std::move(r.image);
  return r.ok();
}

int cmdAsm(const Args& a) {
  const std::string& source = onePath(a, "SOURCE");
  Bytes text = readFile(source);
  if (!looksLikeSource(source, Bytes(text.begin(), text.begin() + std::min<size_t>(text.size(), 4096)))) {
    std::fprintf(
        stderr,
        "kbc asm: %s is not kbc source but binary bytes (an image or a program?): 'kbc dis %s' lists an image\n",
        show(source).c_str(), show(source).c_str());
    return 1;
  }
  AsmResult r = assembleText(std::string(text.begin(), text.end()), source);
  printMessages(r.errors);
  printMessages(r.warnings);
  if (!r.ok()) return 1;
  std::string out = a.output.empty() ? std::filesystem::path(source).replace_extension(".kbi").string() : a.output;
  writeFile(out, r.image, false);
  return 0;
}

int cmdDis(const Args& a) {
  const std::string& path = onePath(a, "IMAGE");
  Input input = readInput(path, BoundImage::asItStands);
  if (input.kind == InputKind::source) {
    std::fprintf(stderr, "kbc dis: %s is kbc source text, not an image: 'kbc asm %s' assembles it\n",
                 show(path).c_str(), show(path).c_str());
    return 1;
  }
  DisOptions options;
  options.explicitTables = a.explicitTables;
  DisResult r;
  try {
    r = disassemble(input.bytes, options);
  } catch (const FormatError& e) {
    std::fprintf(stderr, "kbc dis: %s: image offset %s: %s\n", show(path).c_str(), hex(e.offset()).c_str(), e.what());
    return 1;
  }
  if (!r.reproduces)
    std::fprintf(stderr, "kbc dis: %s: %s", show(path).c_str(), r.text.substr(2, r.text.find('\n') - 1).c_str());
  if (a.output.empty()) {
    std::fwrite(r.text.data(), 1, r.text.size(), stdout);
  } else {
    writeFile(a.output, Bytes(r.text.begin(), r.text.end()), false);
  }
  return 0;
}

int cmdInfo(const Args& a) {
  Input input = readInput(onePath(a, "INPUT"), BoundImage::asItStands);
  Bytes image;
  if (!loadImage(input, image)) return 1;
  std::string text;
  try {
    text = describeImage(input, image);
  } catch (const FormatError& e) {
    std::fprintf(stderr, "kbc info: %s: image offset %s: %s\n", show(input.path).c_str(), hex(e.offset()).c_str(),
                 e.what());
    return 1;
  }
  std::fwrite(text.data(), 1, text.size(), stdout);
  return 0;
}

// The bytes of the run-time to bind to; prints why there is none and returns false.
bool loadRuntime(const Args& a, Bytes& runtime) {
  std::string path = findRuntime(a.runtime);
  if (path.empty()) {
    std::fprintf(stderr, "kbc %s: %s\n", a.command.c_str(),
                 a.runtime.empty()
                     ? "cannot find the run-time korvel beside kbc or in the build tree; give --runtime PATH"
                     : ("the run-time " + show(a.runtime) + " is not an executable file").c_str());
    return false;
  }
  runtime = readFile(path);
  if (std::string problem = runtimeProblem(path, runtime); !problem.empty()) {
    std::fprintf(stderr, "kbc %s: %s\n", a.command.c_str(), show(problem).c_str());
    return false;
  }
  return true;
}

int cmdBind(const Args& a) {
  const std::string& path = onePath(a, "INPUT");
  if (a.output.empty()) throw UsageError{"no -o PROGRAM given: where should the bound program go?"};
  Bytes image, runtime;
  if (!loadImage(readInput(path), image)) return 1;
  if (!loadRuntime(a, runtime)) return 1;
  writeFile(a.output, bindImage(runtime, image), true);
  return 0;
}

int cmdRun(const Args& a) {
  Bytes image, runtime;
  if (!loadImage(readInput(onePath(a, "INPUT")), image)) return 1;
  if (!loadRuntime(a, runtime)) return 1;
  const char* tmp = std::getenv("TMPDIR");
  std::string dir = tmp && *tmp ? tmp : "/tmp";
  std::string path = dir + "/kbc-run-XXXXXX";
  int fd = mkstemp(path.data());
  if (fd < 0) throw std::runtime_error("cannot create a temporary file in " + dir + ": " + std::strerror(errno));
  close(fd);
  int status = 1;
  try {
    writeFile(path, bindImage(runtime, image), true);
    status = runProgram(path, a.rest);
  } catch (...) {
    unlink(path.c_str());
    throw;
  }
  unlink(path.c_str());
  return status;
}

// The run-time serves its debugger on its standard streams, which the child shares with kbc.
int cmdDebug(const Args& a) {
  if (setenv("KORVEL_DEBUG", "stdio", 1) != 0)
    throw std::runtime_error(std::string("cannot set KORVEL_DEBUG: ") + std::strerror(errno));
  return cmdRun(a);
}

const std::vector<Command>& commands() {
  static const std::vector<Command> list = {
      {"asm", kAsmHelp, {"-o"}, cmdAsm},
      {"dis", kDisHelp, {"-o", "--explicit"}, cmdDis},
      {"bind", kBindHelp, {"-o", "--runtime"}, cmdBind},
      {"run", kRunHelp, {"--runtime", "--"}, cmdRun},
      {"debug", kDebugHelp, {"--runtime", "--"}, cmdDebug},
      {"info", kInfoHelp, {}, cmdInfo},
  };
  return list;
}

int unknownCommand(const std::string& name) {
  std::vector<std::string> names;
  for (const Command& c : commands()) names.push_back(c.name);
  std::optional<std::string> near = nearestName(name, names);
  std::fprintf(stderr, "kbc: unknown command '%s'%s\n%s", show(name).c_str(),
               near ? ("; did you mean " + *near + "?").c_str() : "", kUsage);
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return std::fprintf(stderr, "kbc: no command given\n%s", kUsage), 2;
  std::string name = argv[1];
  if (name == "-h" || name == "--help" || name == "help") return std::fputs(kUsage, stdout), 0;
  if (name == "--version") {
    std::printf("kbc %s (B-code images of version %u)\n", KBC_VERSION, korvel::kImageVersion);
    return 0;
  }
  const Command* command = nullptr;
  for (const Command& c : commands()) {
    if (name == c.name) command = &c;
  }
  if (!command) return unknownCommand(name);
  Args args;
  args.command = name;
  try {
    parseArgs(argc, argv, *command, args);
    if (args.help) return std::fputs(command->help, stdout), 0;
    return command->run(args);
  } catch (const UsageError& e) {
    std::fprintf(stderr, "kbc %s: %s\n%s", command->name, e.reason.c_str(), command->help);
    return 2;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "kbc %s: %s\n", command->name, show(e.what()).c_str());
    return 1;
  }
}

// kbc: the B-code tool. asm (text to image), dis (image to text), bind (image to program), run.
#include <unistd.h>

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

using namespace korvel::kbc;

namespace {

// Runs one of four commands named by argv[1]. main has parseArgs turn the words after it into one
// Args, and the chosen command function checks its own positional count, does the work and returns
// the exit status. Bind and run share a path: loadImage yields the image, runtimeOrComplain the
// run-time, and bindImage joins the two. Status 2 means wrong usage and 1 a failure, while run
// passes on what runProgram returns. Exceptions not handled lower down end in main as a message
// and status 1.
constexpr const char* kUsage =
    "usage: kbc COMMAND [ARGS]\n"
    "\n"
    "  asm SOURCE [-o IMAGE]          assemble kbc source into a B-code image\n"
    "  dis IMAGE [-o TEXT] [--explicit]  print an image (or a bound program) as kbc source\n"
    "  bind INPUT -o PROGRAM [--runtime PATH]  append an image to the run-time\n"
    "  run INPUT [--runtime PATH] [-- ARGS...]  bind to a temporary program and run it\n"
    "\n"
    "INPUT is a .kbs source or an image. 'kbc COMMAND --help' tells more.\n";

constexpr const char* kAsmHelp =
    "usage: kbc asm SOURCE [-o IMAGE]\n"
    "Assembles SOURCE (kbc text, see docs/kbc.md) into an image. Without -o the image goes to\n"
    "SOURCE with its extension replaced by .kbi. Errors are reported as FILE:LINE: MESSAGE;\n"
    "then nothing is written and the exit status is 1.\n";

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
    "source) and the 14-byte trailer. The run-time is PATH, else korvel beside kbc, else\n"
    "src/korvel of the build tree kbc belongs to.\n";

constexpr const char* kRunHelp =
    "usage: kbc run INPUT [--runtime PATH] [-- ARGS...]\n"
    "Assembles INPUT when it is source, binds it to a temporary program, runs that with ARGS,\n"
    "removes it, and exits with the program's exit status.\n";

// One set of options serves all four commands, so --explicit is accepted after bind too; a command
// ignores the fields it does not read.
struct Args {
  std::vector<std::string> positional;
  std::vector<std::string> rest;  // after --
  std::string output;
  std::string runtime;
  bool explicitTables = false;
  bool help = false;
};

// Starts at index 2 because argv[1] is the command. Options and paths may be mixed in any order,
// and a repeated option keeps its last value. On false the message is already printed.
bool parseArgs(int argc, char** argv, Args& a) {
  for (int i = 2; i < argc; ++i) {
    std::string s = argv[i];
    if (s == "--") {
      // Words behind -- are not examined: in 'run a.kbs -- -o x' both -o and x go to the program
      // and output stays empty.
      a.rest.assign(argv + i + 1, argv + argc);
      break;
    }
    if (s == "-h" || s == "--help") {
      a.help = true;
    } else if (s == "--explicit") {
      a.explicitTables = true;
    } else if (s == "-o" || s == "--runtime") {
      // The next word is taken as the path whatever it looks like, even if it starts with a dash;
      // this check keeps ++i inside argv.
      if (i + 1 >= argc) {
        std::fprintf(stderr, "kbc: %s needs a path\n", s.c_str());
        return false;
      }
      (s == "-o" ? a.output : a.runtime) = argv[++i];
    } else if (s.size() > 1 && s[0] == '-') {
      std::fprintf(stderr, "kbc: unknown option %s\n", s.c_str());
      return false;
    } else {
      // A lone '-' also lands here, since the option branch asks for more than one character.
      a.positional.push_back(s);
    }
  }
  return true;
}

bool hasExtension(const std::string& path, const char* ext) {
  return std::filesystem::path(path).extension() == ext;
}

// Source or image: a .kbs file is source; otherwise the image magic, or a NUL byte (which text
// never holds), says image.
bool looksLikeSource(const std::string& path, const Bytes& bytes) {
  if (hasExtension(path, ".kbs")) return true;
  // The size test comes first so that memcmp does not read past a file shorter than the magic.
  if (bytes.size() >= 4 && std::memcmp(bytes.data(), korvel::kImageMagic, 4) == 0) return false;
  // Only the first 4096 bytes are searched. An empty file holds no NUL and therefore counts as
  // source.
  return std::memchr(bytes.data(), 0, std::min<size_t>(bytes.size(), 4096)) == nullptr;
}

// The image of INPUT, assembling it when it is source; prints errors and returns false on failure.
bool loadImage(const std::string& path, Bytes& image) {
  Bytes bytes = readFile(path);
  if (!looksLikeSource(path, bytes)) {
    image = std::move(bytes);
    return true;
  }
  AsmResult r = assembleText(std::string(bytes.begin(), bytes.end()), path);
  for (const std::string& e : r.errors) std::fprintf(stderr, "%s\n", e.c_str());
  // The image is moved out even when there were errors, so callers may use it only after a true
  // result.
  image = std::move(r.image);
  return r.ok();
}

int cmdAsm(const Args& a) {
  if (a.help) return std::fputs(kAsmHelp, stdout), 0;
  if (a.positional.size() != 1) return std::fputs(kAsmHelp, stderr), 2;
  const std::string& source = a.positional[0];
  Bytes text = readFile(source);
  AsmResult r = assembleText(std::string(text.begin(), text.end()), source);
  for (const std::string& e : r.errors) std::fprintf(stderr, "%s\n", e.c_str());
  if (!r.ok()) return 1;
  // Without -o, dir/a.kbs gives dir/a.kbi, and a name with no extension gains one: prog gives
  // prog.kbi.
  std::string out = a.output.empty() ? std::filesystem::path(source).replace_extension(".kbi").string() : a.output;
  writeFile(out, r.image, false);
  return 0;
}

int cmdDis(const Args& a) {
  if (a.help) return std::fputs(kDisHelp, stdout), 0;
  if (a.positional.size() != 1) return std::fputs(kDisHelp, stderr), 2;
  const std::string& path = a.positional[0];
  Bytes bytes = readFile(path);
  // The extracted image replaces the file's bytes only when the file does not itself begin with
  // the magic, so a plain image is listed whole whatever its tail looks like.
  if (auto inner = extractImage(bytes); inner && !(bytes.size() >= 4 && std::memcmp(bytes.data(), korvel::kImageMagic, 4) == 0)) {
    bytes = std::move(*inner);
  }
  DisOptions options;
  options.explicitTables = a.explicitTables;
  DisResult r;
  // Caught here and not left to main, whose handler prints only what() and would lose the offset.
  try {
    r = disassemble(bytes, options);
  } catch (const FormatError& e) {
    std::fprintf(stderr, "kbc dis: %s: image offset %s: %s\n", path.c_str(), hex(e.offset()).c_str(), e.what());
    return 1;
  }
  // The first line of the listing is then the note. Two leading characters are dropped and the
  // newline is kept: with the newline at index 6, the count is 5 and indexes 2 to 6 are printed.
  // The listing is still written and the status stays 0.
  if (!r.reproduces) std::fprintf(stderr, "kbc dis: %s: %s", path.c_str(), r.text.substr(2, r.text.find('\n') - 1).c_str());
  if (a.output.empty()) {
    std::fwrite(r.text.data(), 1, r.text.size(), stdout);
  } else {
    writeFile(a.output, Bytes(r.text.begin(), r.text.end()), false);
  }
  return 0;
}

std::string runtimeOrComplain(const Args& a) {
  std::string runtime = findRuntime(a.runtime);
  if (runtime.empty()) {
    std::fprintf(stderr, "kbc: %s\n", a.runtime.empty() ? "cannot find the run-time korvel beside kbc or in the build tree; give --runtime PATH"
                                                        : ("the run-time " + a.runtime + " is not an executable file").c_str());
  }
  return runtime;
}

int cmdBind(const Args& a) {
  if (a.help) return std::fputs(kBindHelp, stdout), 0;
  if (a.positional.size() != 1 || a.output.empty()) return std::fputs(kBindHelp, stderr), 2;
  Bytes image;
  if (!loadImage(a.positional[0], image)) return 1;
  std::string runtime = runtimeOrComplain(a);
  if (runtime.empty()) return 1;
  writeFile(a.output, bindImage(readFile(runtime), image), true);
  return 0;
}

int cmdRun(const Args& a) {
  if (a.help) return std::fputs(kRunHelp, stdout), 0;
  if (a.positional.size() != 1) return std::fputs(kRunHelp, stderr), 2;
  Bytes image;
  if (!loadImage(a.positional[0], image)) return 1;
  std::string runtime = runtimeOrComplain(a);
  if (runtime.empty()) return 1;
  const char* tmp = std::getenv("TMPDIR");
  std::string path = std::string(tmp && *tmp ? tmp : "/tmp") + "/kbc-run-XXXXXX";
  // mkstemp replaces the six X's in place, so from here on path names the file that was created.
  int fd = mkstemp(path.data());
  if (fd < 0) throw std::runtime_error("cannot create a temporary file in " + path);
  // The file is only reserved here and is written by name below. Linux refuses to execute a file
  // that is still open for writing, so the descriptor must not stay open.
  close(fd);
  int status = 1;
  // The file now exists, so both ways out of this block must unlink it; the rethrow leaves the
  // message to main.
  try {
    writeFile(path, bindImage(readFile(runtime), image), true);
    status = runProgram(path, a.rest);
  } catch (...) {
    unlink(path.c_str());
    throw;
  }
  unlink(path.c_str());
  return status;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return std::fputs(kUsage, stderr), 2;
  std::string command = argv[1];
  if (command == "-h" || command == "--help" || command == "help") return std::fputs(kUsage, stdout), 0;
  Args args;
  // Options are parsed before the command name is checked, so a bad option is reported ahead of an
  // unknown command.
  if (!parseArgs(argc, argv, args)) return 2;
  try {
    if (command == "asm") return cmdAsm(args);
    if (command == "dis") return cmdDis(args);
    if (command == "bind") return cmdBind(args);
    if (command == "run") return cmdRun(args);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "kbc: %s\n", e.what());
    return 1;
  }
  std::fprintf(stderr, "kbc: unknown command '%s'\n%s", command.c_str(), kUsage);
  return 2;
}

#include "bind.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <stdexcept>

#include "image/image_format.h"

namespace korvel::kbc {

// With a 1000-byte runtime and a 200-byte image the result has 1214 bytes, and the trailer starts
// at 1200.
Bytes bindImage(const Bytes& runtime, const Bytes& image) {
  Bytes out = runtime;
  out.insert(out.end(), image.begin(), image.end());
  appendLe32(out, static_cast<uint32_t>(image.size()));
  out.push_back(0);
  out.insert(out.end(), kTrailerMagic, kTrailerMagic + sizeof kTrailerMagic);  // with its NUL
  return out;
}

std::optional<Bytes> extractImage(const Bytes& program) {
  if (program.size() < kTrailerSize) return std::nullopt;
  const uint8_t* tail = program.data() + program.size() - sizeof kTrailerMagic;
  if (std::memcmp(tail, kTrailerMagic, sizeof kTrailerMagic) != 0) return std::nullopt;
  uint32_t length = readLe32(program.data() + program.size() - kTrailerSize);
  // The size test above keeps this subtraction from wrapping, and this one keeps `end - length`
  // inside the buffer. A length of 0 yields an empty image, not nullopt.
  if (length > program.size() - kTrailerSize) return std::nullopt;
  auto end = program.end() - kTrailerSize;
  return Bytes(end - length, end);
}

namespace {

// Directories can carry the execute bit too, hence the regular-file test.
bool executableFile(const std::filesystem::path& p) {
  std::error_code ec;
  return std::filesystem::is_regular_file(p, ec) && access(p.c_str(), X_OK) == 0;
}

}  // namespace

std::string findRuntime(const std::string& explicitPath) {
  // An explicit path that fails the test gives an empty result; there is no fallback to the
  // search.
  if (!explicitPath.empty()) return executableFile(explicitPath) ? explicitPath : "";
  std::error_code ec;
  std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (ec) return "";
  std::filesystem::path dir = self.parent_path();
  for (const auto& candidate : {dir / "korvel", dir / ".." / ".." / "src" / "korvel"}) {
    if (executableFile(candidate)) return candidate.lexically_normal().string();
  }
  return "";
}

std::string runtimeProblem(const std::string& path, const Bytes& runtime) {
  const char* signature = kRuntimeSignature;
  auto end = signature + sizeof kRuntimeSignature - 1;
  if (std::search(runtime.begin(), runtime.end(), signature, end) == runtime.end()) {
    return path + " is not the Korvel run-time korvel: it does not carry the run-time's signature";
  }
  if (extractImage(runtime)) return path + " is a bound program, not the bare run-time korvel";
  return "";
}

int runProgram(const std::string& program, const std::vector<std::string>& args) {
  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(program.c_str()));
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  struct sigaction ignore {
  }, oldInt{}, oldQuit{};
  ignore.sa_handler = SIG_IGN;
  sigaction(SIGINT, &ignore, &oldInt);
  sigaction(SIGQUIT, &ignore, &oldQuit);
  pid_t pid = fork();
  if (pid == 0) {
    sigaction(SIGINT, &oldInt, nullptr);
    sigaction(SIGQUIT, &oldQuit, nullptr);
    execv(program.c_str(), argv.data());
    std::fprintf(stderr, "kbc: cannot run %s: %s\n", program.c_str(), std::strerror(errno));
    _exit(127);
  }
  int status = 0;
  if (pid > 0) {
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
  }
  sigaction(SIGINT, &oldInt, nullptr);
  sigaction(SIGQUIT, &oldQuit, nullptr);
  if (pid < 0) throw std::runtime_error(std::string("cannot start a process: ") + std::strerror(errno));
  if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
  return WEXITSTATUS(status);
}

Bytes readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + path + ": " + std::strerror(errno));
  return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void writeFile(const std::string& path, const Bytes& bytes, bool executable) {
  int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, executable ? 0755 : 0644);
  if (fd < 0) throw std::runtime_error("cannot write " + path + ": " + std::strerror(errno));
  size_t done = 0;
  while (done < bytes.size()) {
    ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      // close() may overwrite errno.
      int e = errno;
      close(fd);
      throw std::runtime_error("cannot write " + path + ": " + std::strerror(e));
    }
    // write() may accept only part of the data; the loop resumes after it.
    done += static_cast<size_t>(n);
  }
  // The mode given to open() is filtered by the umask; a bound program must be executable.
  if (executable) fchmod(fd, 0755);
  if (close(fd) != 0) throw std::runtime_error("cannot write " + path + ": " + std::strerror(errno));
}

}  // namespace korvel::kbc

// Running kbc, korvel and bound programs as child processes in scratch directories.
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

namespace korvel::test {

namespace fs = std::filesystem;

// The sanitizers' shadow memory takes terabytes of address space, so their build cannot run a
// program under an address-space limit.
#if defined(__SANITIZE_ADDRESS__)
inline constexpr bool kAddressSanitized = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
inline constexpr bool kAddressSanitized = true;
#else
inline constexpr bool kAddressSanitized = false;
#endif
#else
inline constexpr bool kAddressSanitized = false;
#endif

inline constexpr uint64_t kMiB = uint64_t{1} << 20;

// A file that is missing or cannot be opened gives an empty list, the same as an empty file.
inline std::vector<std::string> readLines(const fs::path& file) {
  std::vector<std::string> lines;
  std::ifstream in(file);
  std::string line;
  while (std::getline(in, line)) lines.push_back(line);
  return lines;
}

struct ChildResult {
  bool timedOut = false;
  int status = -1;  // exit status, or 128 + signal
  bool signaled = false;
};

// Runs argv in dir with stdout and stderr in NAME.stdout and NAME.stderr there and standard input
// from NAME.stdin there (from /dev/null when there is none, so that no run reads the terminal),
// without a display and with `env` added, killing it after `seconds`. An `addressSpaceLimit` other
// than 0 is the child's RLIMIT_AS in bytes, as `ulimit -v` sets it. The child leads a process
// group of its own; with `endGroup` every process still in it when the child has ended (a
// partner it started and left waiting) is killed too.
inline ChildResult runChild(const std::vector<std::string>& argv, const fs::path& dir, const std::string& name,
                            int seconds, const std::vector<std::pair<std::string, std::string>>& env = {},
                            uint64_t addressSpaceLimit = 0, bool endGroup = false) {
  pid_t pid = fork();
  if (pid == 0) {
    setpgid(0, 0);
    if (chdir(dir.c_str()) != 0) _exit(126);
    if (addressSpaceLimit != 0) {
      const rlimit limit{addressSpaceLimit, addressSpaceLimit};
      if (setrlimit(RLIMIT_AS, &limit) != 0) _exit(125);
    }
    int in = open((name + ".stdin").c_str(), O_RDONLY);
    if (in < 0) in = open("/dev/null", O_RDONLY);
    dup2(in, 0);
    int out = open((name + ".stdout").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    int err = open((name + ".stderr").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    dup2(out, 1);
    dup2(err, 2);
    unsetenv("DISPLAY");
    unsetenv("WAYLAND_DISPLAY");
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    for (const auto& [key, value] : env) setenv(key.c_str(), value.c_str(), 1);
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    execv(args[0], args.data());
    _exit(127);
  }
  setpgid(pid, pid);  // also here, so that the group exists before either side goes on
  ChildResult r;
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  int status = 0;
  while (waitpid(pid, &status, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() > deadline) {
      kill(pid, SIGKILL);
      waitpid(pid, &status, 0);
      if (endGroup) kill(-pid, SIGKILL);
      r.timedOut = true;
      return r;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  if (endGroup) kill(-pid, SIGKILL);
  r.signaled = WIFSIGNALED(status);
  r.status = r.signaled ? 128 + WTERMSIG(status) : WEXITSTATUS(status);
  return r;
}

// An empty path means the variable is not set; callers have to check for it before they build on
// the result.
inline fs::path buildDir() {
  const char* dir = std::getenv("KORVEL_BUILD_DIR");
  return dir ? fs::path(dir) : fs::path();
}

// A fresh directory per case, removed afterwards.
class TempDir {
 public:
  TempDir() {
    std::string pattern = (fs::temp_directory_path() / "korvel-program-XXXXXX").string();
    // When no directory can be made path_ stays empty, which callers can test and the destructor
    // respects.
    if (mkdtemp(pattern.data())) path_ = pattern;
  }
  ~TempDir() {
    // The error code overload keeps a failed removal from throwing out of the destructor.
    std::error_code ec;
    if (!path_.empty()) fs::remove_all(path_, ec);
  }
  const fs::path& path() const { return path_; }

 private:
  fs::path path_;
};

// Assembles `source` and binds it to the build's run-time as "program" in `dir`; false, with the
// reason in `failure`, when either step fails.
inline bool assembleAndBind(const fs::path& source, const fs::path& dir, std::string& failure) {
  const std::string kbc = (buildDir() / "tools/kbc/kbc").string();
  const std::string image = (dir / "image.kbi").string();
  ChildResult assembled = runChild({kbc, "asm", source.string(), "-o", image}, dir, "asm", 60);
  if (assembled.timedOut || assembled.status != 0) {
    std::vector<std::string> errors = readLines(dir / "asm.stderr");
    failure = errors.empty() ? "kbc asm failed" : errors.front();
    return false;
  }
  const std::string korvel = (buildDir() / "src/korvel").string();
  ChildResult bound =
      runChild({kbc, "bind", image, "-o", (dir / "program").string(), "--runtime", korvel}, dir, "bind", 60);
  if (bound.timedOut || bound.status != 0) {
    failure = "kbc bind failed";
    return false;
  }
  return true;
}

}  // namespace korvel::test

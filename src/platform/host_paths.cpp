#include "platform/host_paths.h"

#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <limits>
#include <map>
#include <optional>
#include <vector>

#include "platform/code_page.h"
#include "platform/file_names.h"
#include "platform/serial_device.h"

namespace korvel {

std::string hostNameBytes(std::string_view programBytes) {
  if (isAsciiText(programBytes)) return std::string(programBytes);
  return utf8Of(programCodePage().toUnicode(programBytes));
}

std::string programNameBytes(std::string_view hostBytes) {
  if (isAsciiText(hostBytes)) return std::string(hostBytes);
  const std::optional<std::u16string> text = utf16OfUtf8(hostBytes);
  return text ? programCodePage().fromUnicode(*text) : std::string(hostBytes);
}

namespace {

constexpr char kDefaultStartDrive = 'C';
constexpr int32_t kMostSerialPorts = 8;
constexpr int32_t kMostPrinterPorts = 3;
constexpr size_t kNoLimit = std::numeric_limits<size_t>::max();

char upperAscii(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }
bool isLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool isSeparator(char c) { return c == '\\' || c == '/'; }

// "X:" at the start of a name.
bool hasDrive(std::string_view name) { return name.size() >= 2 && isLetter(name[0]) && name[1] == ':'; }

std::string hostBytesOf(std::string_view programBytes) { return hostNameBytes(programBytes); }
std::string programBytesOf(const std::string& hostBytes) { return programNameBytes(hostBytes); }

struct DriveState {
  bool started = false;
  char startDrive = kDefaultStartDrive;
  char current = kDefaultStartDrive;
  std::map<char, std::string> directories;  // every drive's but the current one's, once left
};

DriveState& drives() {
  static DriveState state;
  if (!state.started) {
    const char* chosen = std::getenv("KORVEL_CURRENT_DRIVE");
    state.startDrive = chosen && isLetter(chosen[0]) ? upperAscii(chosen[0]) : kDefaultStartDrive;
    state.current = state.startDrive;
    state.directories.clear();
    state.started = true;
  }
  return state;
}

// The directory drive maps to, without a trailing "/" ("/" itself excepted); none when the drive
// names nothing here. Read at each use, so that a program that sets the variable sees it.
std::optional<std::string> driveRoot(char drive) {
  const std::string setting = std::string("KORVEL_DRIVE_") + drive;
  const char* value = std::getenv(setting.c_str());
  if (value && *value) {
    std::string root(value);
    while (root.size() > 1 && root.back() == '/') root.pop_back();
    return root;
  }
  if (drive == drives().startDrive) return std::string("/");
  return std::nullopt;
}

std::vector<std::string> componentsOf(std::string_view text) {
  std::vector<std::string> parts;
  size_t start = 0;
  for (size_t i = 0; i <= text.size(); ++i) {
    if (i < text.size() && !isSeparator(text[i])) continue;
    if (i > start) parts.emplace_back(text.substr(start, i - start));
    start = i + 1;
  }
  return parts;
}

// The components of `path` below `root`; none when `path` does not lie in `root`.
std::optional<std::vector<std::string>> componentsBelow(const std::string& path, const std::string& root) {
  if (root == "/") return path.starts_with('/') ? std::optional(componentsOf(path)) : std::nullopt;
  if (path != root && !path.starts_with(root + "/")) return std::nullopt;
  return componentsOf(std::string_view(path).substr(root.size()));
}

std::optional<std::string> currentDirectory() {
  char buffer[4096];
  if (!getcwd(buffer, sizeof buffer)) return std::nullopt;
  return std::string(buffer);
}

// How far ".." may climb from the current directory: to the current drive's root and no further.
// Where the root is the host's own, or the current directory lies outside the drive, the host
// stops at "/" itself.
size_t climbsAboveCurrentDirectory() {
  const std::optional<std::string> root = driveRoot(drives().current);
  if (!root || *root == "/") return kNoLimit;
  const std::optional<std::string> here = currentDirectory();
  if (!here) return kNoLimit;
  const auto below = componentsBelow(*here, *root);
  return below ? below->size() : kNoLimit;
}

// Where a name's components start from.
struct Start {
  int error = 0;
  std::string root;               // "" for the current directory, else an absolute host directory
  std::vector<std::string> dirs;  // directories below root that ".." takes back off
  size_t climbs = 0;              // "" root only: how many ".." may go above the current directory
  bool hostForm = false;          // a host path ("/..."): its components may hold ":"
  std::string_view rest;          // the components, after any drive and root
};

Start fromCurrentDirectory(std::string_view rest) {
  Start s;
  if (rest.find("..") != std::string_view::npos) s.climbs = climbsAboveCurrentDirectory();
  s.rest = rest;
  return s;
}

Start fromRoot(std::optional<std::string> root, std::string_view rest) {
  Start s;
  if (!root) s.error = ENOENT;
  s.root = root.value_or("");
  s.rest = rest;
  return s;
}

// "X:REST" on a drive other than the current one: REST in the directory that drive had when the
// program left it, else in its root.
Start fromDriveDirectory(char drive, std::string_view rest) {
  Start s = fromRoot(driveRoot(drive), rest);
  if (s.error) return s;
  const auto kept = drives().directories.find(drive);
  if (kept == drives().directories.end()) return s;
  if (auto below = componentsBelow(kept->second, s.root)) {
    s.dirs = std::move(*below);
  } else {
    s.root = kept->second;  // the drive's directory has moved since: its old directory stays
  }
  return s;
}

Start startOf(std::string_view name) {
  if (hasDrive(name)) {
    const char drive = upperAscii(name[0]);
    std::string_view rest = name.substr(2);
    if (!rest.empty() && isSeparator(rest[0])) return fromRoot(driveRoot(drive), rest);
    if (drive == drives().current) return fromCurrentDirectory(rest);
    return fromDriveDirectory(drive, rest);
  }
  if (name.size() >= 2 && isSeparator(name[0]) && isSeparator(name[1]) && (name[0] == '\\' || name[1] == '\\')) {
    Start unc;  // \\SERVER\SHARE: no such thing here
    unc.error = ENOENT;
    return unc;
  }
  if (name.starts_with('/')) {
    Start host = fromRoot(std::string("/"), name);
    host.hostForm = true;
    return host;
  }
  if (name.starts_with('\\')) return fromRoot(driveRoot(drives().current), name);
  return fromCurrentDirectory(name);
}

struct Device {
  DeviceKind kind;
  int32_t unit;
};

// The device a last component names: the name before any extension, without a ":" after it and
// without trailing blanks, in any case.
std::optional<Device> deviceNamed(std::string_view component) {
  std::string_view base = component.substr(0, component.find('.'));
  if (base.ends_with(':')) base.remove_suffix(1);
  while (base.ends_with(' ')) base.remove_suffix(1);
  std::string upper;
  for (char c : base) upper += upperAscii(c);
  if (upper == "NUL") return Device{DeviceKind::nullDevice, 0};
  if (upper == "CON") return Device{DeviceKind::console, 0};
  if (upper == "PRN") return Device{DeviceKind::printer, 0};
  if (upper == "AUX") return Device{DeviceKind::serialPort, 1};
  if (upper.size() != 4 || upper[3] < '1' || upper[3] > '9') return std::nullopt;
  const int32_t unit = upper[3] - '0';
  if (upper.starts_with("COM")) return Device{DeviceKind::serialPort, unit};
  if (upper.starts_with("LPT")) return Device{DeviceKind::printer, unit};
  return std::nullopt;
}

HostName failure(int error) {
  HostName h;
  h.error = error;
  return h;
}

// A device as the host has it. Port numbers without a port here name nothing.
HostName deviceName(Device d) {
  HostName h;
  h.device = d.kind;
  h.unit = d.unit;
  switch (d.kind) {
    case DeviceKind::nullDevice: h.path = "/dev/null"; break;
    case DeviceKind::serialPort:
      if (d.unit > kMostSerialPorts) return failure(ENOENT);
      h.path = serialDevicePath(d.unit);
      break;
    case DeviceKind::printer:
      if (d.unit > kMostPrinterPorts) return failure(ENOENT);
      break;
    case DeviceKind::console:
    case DeviceKind::none: break;
  }
  return h;
}

// The components taken in order from the start: "." is dropped, ".." takes the last directory off
// or, from the current directory, climbs as far as the drive lets it.
std::string joinedPath(Start& s, const std::vector<std::string>& parts, bool trailingSeparator) {
  std::vector<std::string> out = std::move(s.dirs);
  size_t ups = 0;
  for (const std::string& part : parts) {
    if (part == ".") continue;
    if (part != "..") {
      out.push_back(part);
    } else if (!out.empty()) {
      out.pop_back();
    } else if (s.root.empty() && s.climbs > 0) {
      ++ups;
      --s.climbs;
    }
  }
  std::string path;
  for (size_t i = 0; i < ups; ++i) path += i ? "/.." : "..";
  for (const std::string& part : out) {
    if (!path.empty() && path.back() != '/') path += '/';
    path += part;
  }
  if (trailingSeparator && !out.empty()) path += '/';
  if (s.root.empty()) return path.empty() ? "." : path;
  if (s.root == "/") return "/" + path;
  return path.empty() ? s.root : s.root + "/" + path;
}

bool holdsColon(const std::vector<std::string>& parts) {
  for (const std::string& part : parts) {
    if (part.find(':') != std::string::npos) return true;
  }
  return false;
}

}  // namespace

HostName translateName(std::string_view programName, NameRules rules) {
  if (programName.empty() || programName.find('\0') != std::string_view::npos) return failure(ENOENT);
  const std::string name = hostBytesOf(programName);
  Start start = startOf(name);
  const std::vector<std::string> parts = componentsOf(start.rest);
  const bool trailingSeparator = !start.rest.empty() && isSeparator(start.rest.back());
  if (!parts.empty() && !trailingSeparator) {
    if (const std::optional<Device> device = deviceNamed(parts.back())) {
      return rules.devices ? deviceName(*device) : failure(EACCES);
    }
  }
  if (start.error) return failure(start.error);
  if (!start.hostForm && holdsColon(parts)) return failure(ENOENT);
  HostName h;
  h.path = joinedPath(start, parts, trailingSeparator);
  if (rules.resolveCase) h.path = resolveNameCase(h.path);
  return h;
}

std::optional<std::string> searchableName(std::string_view name) {
  if (name.find_first_of("\\/") == std::string_view::npos && !hasDrive(name)) return std::string(name);
  const HostName file = translateName(name, NameRules{.resolveCase = true, .devices = false});
  if (file.failed()) return std::nullopt;
  return file.path.find('/') == std::string::npos ? "./" + file.path : file.path;
}

HostPattern translatePattern(std::string_view pattern, NameRules rules) {
  size_t cut = pattern.find_last_of("\\/");
  cut = cut == std::string_view::npos ? (hasDrive(pattern) ? 2 : 0) : cut + 1;
  HostPattern p;
  p.namePattern = hostBytesOf(pattern.substr(cut));
  if (cut == 0) return p;
  rules.devices = false;
  HostName dir = translateName(pattern.substr(0, cut), rules);
  p.error = dir.error;
  p.directory = dir.path;
  if (!p.directory.ends_with('/')) p.directory += '/';
  return p;
}

int changeCurrentDirectory(std::string_view name, NameRules rules) {
  rules.devices = false;
  const HostName dir = translateName(name, rules);
  if (dir.failed()) return dir.error;
  DriveState& state = drives();
  const char drive = hasDrive(name) ? upperAscii(name[0]) : state.current;
  const std::optional<std::string> left = currentDirectory();
  if (chdir(dir.path.c_str()) != 0) return errno;
  if (drive != state.current) {
    if (left) state.directories[state.current] = *left;
    state.directories.erase(drive);
    state.current = drive;
  }
  return 0;
}

std::string programFormOf(const std::string& hostPath) {
  const char* form = std::getenv("KORVEL_NAMES");
  if (!form || std::string_view(form) != "drive" || !hostPath.starts_with('/')) return programBytesOf(hostPath);
  char drive = 0;
  std::string root;
  for (char letter = 'A'; letter <= 'Z'; ++letter) {
    const std::optional<std::string> r = driveRoot(letter);
    if (!r || !r->starts_with('/') || !componentsBelow(hostPath, *r)) continue;
    if (drive == 0 || r->size() > root.size()) drive = letter, root = *r;
  }
  if (drive == 0) return programBytesOf(hostPath);
  std::string text = std::string(1, drive) + ":";
  const std::vector<std::string> parts = componentsBelow(hostPath, root).value_or(std::vector<std::string>{});
  for (const std::string& part : parts) text += "\\" + part;
  if (text.size() == 2) text += "\\";
  return programBytesOf(text);
}

void resetDrives() { drives().started = false; }

}  // namespace korvel

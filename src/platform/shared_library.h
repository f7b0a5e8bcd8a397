// Shared libraries loaded at run time, by name, under the system's own search rules.
#pragma once

#include <string>

namespace korvel {

// One reference to a loaded library. The library is unloaded when the object goes unless keep()
// was called: a library whose code the run-time may still call must stay for the process.
class SharedLibrary {
 public:
  // Loads `name`; an object that holds nothing when it cannot be loaded. An empty name loads
  // nothing: the system would hand out the run-time's own symbols.
  explicit SharedLibrary(const std::string& name);
  ~SharedLibrary();
  SharedLibrary(const SharedLibrary&) = delete;
  SharedLibrary& operator=(const SharedLibrary&) = delete;

  bool loaded() const { return handle_ != nullptr; }
  // The address of the symbol `name` in this library, or nullptr.
  void* symbol(const std::string& name) const;
  // Keeps the library loaded for the rest of the process.
  void keep() { handle_ = nullptr; }

 private:
  void* handle_ = nullptr;
};

}  // namespace korvel

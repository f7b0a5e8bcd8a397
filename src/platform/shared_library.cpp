/*
 * Wraps dlopen in an owning handle; a null handle stands for both a failed load and a kept
 * library, so symbol() finds nothing after keep().
 */
#include "platform/shared_library.h"

#include <dlfcn.h>

namespace korvel {

SharedLibrary::SharedLibrary(const std::string& name) {
  if (!name.empty()) handle_ = dlopen(name.c_str(), RTLD_NOW | RTLD_LOCAL);
}

SharedLibrary::~SharedLibrary() {
  if (handle_) dlclose(handle_);
}

void* SharedLibrary::symbol(const std::string& name) const {
  if (!handle_ || name.empty()) return nullptr;
  return dlsym(handle_, name.c_str());
}

}  // namespace korvel

#include "objects/window_methods.h"

#include "graphics/window_table.h"
#include "objects/object_errors.h"
#include "objects/sys_info.h"

namespace korvel {

namespace {

struct WindowMethod {
  int32_t number;
  void (*run)(ObjectCall& call);
};

// The window objects' own methods join this table as they are built.
constexpr WindowMethod kWindowMethods[] = {
    {kMethodSysInfo, sysInfo},
};

}  // namespace

void windowFamilyMethods(ObjectCall& call) {
  for (const WindowMethod& m : kWindowMethods) {
    if (m.number == call.method) {
      m.run(call);
      return;
    }
  }
  validWindow(call.id);
  RaiseError(err::kUnknownWindowMethod);
}

}  // namespace korvel

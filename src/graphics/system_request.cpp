// Built-in 437, the system request: an option word, a text and a value, compared word by word
// (case matters) with the requests the run-time knows. Words it does not know are accepted and
// do nothing.
#include <cstring>
#include <string>
#include <string_view>

#include "graphics/output_window.h"
#include "graphics/splash_window.h"
#include "image/image.h"
#include "platform/debug_log.h"
#include "platform/message_box.h"
#include "toolkit/application.h"
#include "toolkit/window_operations.h"
#include "vm/builtin_table.h"
#include "vm/operands.h"

namespace korvel {

namespace {

// A request's text as the system formats it: up to its first zero byte, and at most 255 bytes.
std::string requestText(const StringValue* text) {
  std::string_view bytes = stringView(text);
  bytes = bytes.substr(0, std::min<size_t>(bytes.find('\0'), 255));
  return std::string(bytes);
}

void checkNull(const StringValue* text) {
  DebugLog("checking null");
  const StringValue* empty = EmptyString();
  if (text == empty) return;
  DebugLog("bad null! %x %d %d %x %d %d", vmAddr(text), static_cast<int>(text->refCount),
           static_cast<int>(text->length), vmAddr(empty), static_cast<int>(empty->refCount),
           static_cast<int>(empty->length));
}

// The number of the program's window that the system reports as active, else the current one.
int32_t activeWindowNumber() {
  ToolkitObject* active = xp_app_get_active_window();
  for (int32_t i = 0; active && i < kWindowTableSize; i++) {
    if (windowRecord(i).toolkitWindow == active) return i;
  }
  return currentWindowIndex();
}

void setTaskTitle(const std::string& title) {
  if (!title.empty() && taskWindow()) xp_vobj_set_title(taskWindow(), title);
}

void setCurrentWindowTitle(const std::string& title) {
  WindowRecord& record = currentWindowRecord();
  record.title = title;
  if (record.toolkitWindow) xp_vobj_set_title(record.toolkitWindow, title);
}

void checkDefaultWindow() {
  if (currentWindowIndex() == kDefaultWindow) showDefaultWindowStep();
}

void systemRequest() {
  std::string_view option = stringView(slotString(StringOperand()));
  const StringValue* text = slotString(StringOperand());
  NumericValue* value = NumericOperand();
  if (option == "stt") setTaskTitle(requestText(text));
  if (option == "sdt") setCurrentWindowTitle(requestText(text));
  if (option == "aaw") SetInteger(value, currentWindowIndex());
  if (option == "afw") SetInteger(value, activeWindowNumber());
  if (option == "dialog") showMessageBox(MessageBoxKind::information, requestText(text));
  if (option == "DEBUG" || option == "debug") DebugLog("%s", requestText(text).c_str());
  if (option == "SEGMENT COUNT") SetInteger(value, static_cast<int32_t>(loader.routineCount));
  if (option == "DEFAULT WINDOW CHECK") checkDefaultWindow();
  if (option == "CHECK NULL") checkNull(text);
  if (option == "DISMISS SPLASH") dismissSplash();
}

constexpr BuiltinEntry kSystemRequestBuiltins[] = {
    {437, "system request", systemRequest, "S option, S text, inout N value",
     "a system request by option word (\"stt\", \"sdt\", \"aaw\", \"afw\", \"dialog\", \"DEBUG\", \"SEGMENT COUNT\", "
     "...)",
     "5000"},
};

}  // namespace

void registerSystemRequestBuiltins() { registerBuiltins(kSystemRequestBuiltins, BuiltinGroup::library); }

}  // namespace korvel

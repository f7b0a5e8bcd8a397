/*
 * Carries a program's request for an open or save dialog through to the string it gets back.
 * setupOf turns the request into what the toolkit's dialog takes, xp_dm_post_file_sel runs it, and
 * fileDialogText picks between the chosen files and the name offered. runFileDialog joins these
 * steps and assigns the text before it changes the current directory, so an error raised by the
 * assignment leaves the directory as it was.
 */
#include "graphics/file_dialog.h"

#include <algorithm>

#include "platform/host_paths.h"
#include "toolkit/directories.h"
#include "vm/operands.h"

namespace korvel {

namespace {

constexpr size_t kMostOwnButtons = 4;
constexpr char kChoiceSeparator = '|';

std::string directoryOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  // A bare name gives "." and "/X.TXT" gives "/", where cutting at index 0 would leave nothing, so
  // the result is never empty.
  if (slash == std::string::npos) return ".";
  return slash == 0 ? std::string("/") : path.substr(0, slash);
}

std::string nameOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string joined(const std::vector<std::string>& files, bool namesOnly) {
  std::string text;
  for (const std::string& file : files) {
    if (!text.empty()) text += kChoiceSeparator;
    text += namesOnly ? programNameBytes(nameOf(file)) : programFormOf(file);
  }
  return text;
}

std::string elementText(const ArrayValue* array, size_t i) {
  // A missing array and an index past its end both read as empty, so a flags array shorter than
  // the labels leaves the later buttons as accepting ones.
  if (!array || i >= array->count) return {};
  return std::string(stringView(slotString(&array->strings()[i])));
}

// The button whose press counts as OK.
bool acceptsWith(const std::vector<FileDialogButton>& buttons, int32_t button) {
  // Buttons count from 1, so button 2 reads element 1. Without the lower bound, 0 would pass the
  // size test and index before the start.
  return button >= 1 && static_cast<size_t>(button) <= buttons.size() &&
         !buttons[static_cast<size_t>(button - 1)].cancels;
}

void enterDirectoryOf(const std::string& file) {
  ToolkitDirectory dir;
  xp_fsys_convert_str_to_dir(directoryOf(file).c_str(), &dir);
  xp_fsys_set_dir(&dir);
}

// The dialog starts at the name offered as the host names it ("C:\DATA\X.TXT" as a host path);
// a name that names no file here is offered as written.
std::string hostOffered(const std::string& offered) {
  const HostName file = translateName(offered, NameRules{.resolveCase = true, .devices = false});
  return file.failed() ? offered : file.path;
}

FileDialogSetup setupOf(const FileDialogRequest& request, const std::string& offered) {
  FileDialogSetup setup;
  setup.save = request.kind != 2;
  setup.multiple = request.multiple && request.ownTemplate == 0;
  setup.title = std::string(request.title);
  setup.filters = fileDialogFilters(request.extension);
  setup.fileName = offered.empty() ? offered : hostOffered(offered);
  setup.buttons = fileDialogButtons(request.buttonLabels, request.buttonFlags);
  return setup;
}

}  // namespace

std::vector<FileDialogFilter> fileDialogFilters(std::string_view extension) {
  if (extension.empty()) return {{"All files", "*.*"}};
  std::vector<FileDialogFilter> filters{{"Files", "*." + std::string(extension)}};
  if (extension.front() != '*') filters.push_back({"All files", "*.*"});
  return filters;
}

std::vector<FileDialogButton> fileDialogButtons(const ArrayValue* labels, const ArrayValue* flags) {
  std::vector<FileDialogButton> buttons;
  if (!labels) return buttons;
  const size_t count = std::min<size_t>(labels->count, kMostOwnButtons);
  for (size_t i = 0; i < count; i++) buttons.push_back({elementText(labels, i), !elementText(flags, i).empty()});
  return buttons;
}

std::optional<std::string> fileDialogText(const FileDialogAnswer& answer, bool rewriteNames, std::string_view offered) {
  std::string text =
      answer.accepted && !answer.files.empty() ? joined(answer.files, rewriteNames) : std::string(offered);
  // The length is taken after joining, separators included: 1023 bytes pass, 1024 give no text.
  // The name runFileDialog offers is already cut to the limit, so there only a choice can fail.
  if (text.size() > kFileDialogNameLimit) return std::nullopt;
  return text;
}

int32_t runFileDialog(const FileDialogRequest& request) {
  const std::string_view name = stringView(slotString(request.fileName));
  // Copied, because the slot this view reads from is assigned further down and the offered name
  // may be what goes back into it.
  const std::string offered(name.substr(0, std::min(name.size(), kFileDialogNameLimit)));
  const FileDialogSetup setup = setupOf(request, offered);
  const bool own = !setup.buttons.empty();
  FileDialogAnswer answer = xp_dm_post_file_sel(setup);
  const bool accepted = own ? acceptsWith(setup.buttons, answer.button) : answer.accepted;
  const bool rewriteNames = accepted && request.namesOnly && answer.accepted && !answer.files.empty();
  std::optional<std::string> text = fileDialogText(answer, rewriteNames, offered);
  if (!text) {
    answer = FileDialogAnswer{};
    text = offered;
  }
  StringFromBytes(request.fileName, text->data(), static_cast<uint32_t>(text->size()));
  // rewriteNames was worked out before an overlong text could reset the answer, so acceptance is
  // tested again here; front() needs a list that is not empty.
  if (rewriteNames && answer.accepted) enterDirectoryOf(answer.files.front());
  if (own) return answer.button;
  return answer.accepted ? 1 : 0;
}

}  // namespace korvel

// The file-open and file-save dialogs as the dialog-box built-in asks for them: the filter list
// made from an extension, the program's own buttons, and the file-name string rewritten with what
// the user chose.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "toolkit/file_dialogs.h"
#include "values/array_value.h"
#include "values/string_value.h"

namespace korvel {

// The file-name text the dialog works on holds at most this many bytes.
inline constexpr size_t kFileDialogNameLimit = 1023;

struct FileDialogRequest {
  int32_t kind = 0;  // 2 the open dialog, anything else the save dialog
  bool multiple = false;
  bool namesOnly = false;  // an accepted choice gives names without their directory
  std::string_view title;  // empty: the system's own title
  std::string_view extension;
  StringSlot* fileName = nullptr;  // the name offered, and the choice afterwards
  // The own buttons' labels (at most the first 4 used) and their flags (an element that is not
  // empty: the button ends the dialog as Cancel); given only together with the own template.
  const ArrayValue* buttonLabels = nullptr;
  const ArrayValue* buttonFlags = nullptr;
  int32_t ownTemplate = 0;  // non-zero: the own template, which allows no multiple selection
};

// Runs the dialog and rewrites the file-name string. With own buttons the result is the number of
// the button that ended the dialog (1 to 4), or -1; without them 1 when the user confirmed and 0
// when the dialog was cancelled. An accepted choice with namesOnly gives the chosen names joined by
// "|" and makes their directory the current one; any other gives the full paths joined by "|"
// when the dialog was accepted, else the name offered (cut to kFileDialogNameLimit). A choice whose
// text would pass that limit counts as cancelled. Raises only as assigning the string does (1106,
// 5000); a dialog that cannot be shown is a cancelled one.
int32_t runFileDialog(const FileDialogRequest& request);

// "All files" / "*.*" for an empty extension; else "Files" / "*." + extension, followed by
// "All files" / "*.*" unless the extension starts with "*".
std::vector<FileDialogFilter> fileDialogFilters(std::string_view extension);

// The own buttons from the two string arrays; none without labels.
std::vector<FileDialogButton> fileDialogButtons(const ArrayValue* labels, const ArrayValue* flags);

// The text the file-name string receives, or none when the choice does not fit the limit.
// `rewriteNames`: the choice counts as accepted and names-only was asked for.
std::optional<std::string> fileDialogText(const FileDialogAnswer& answer, bool rewriteNames, std::string_view offered);

}  // namespace korvel

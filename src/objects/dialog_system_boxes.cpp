// The dialog types the system's own dialogs show: file open and save (2, 3), the directory form
// of the file dialog with the program's buttons (5) and the font dialog (6).
#include <memory>

#include "graphics/file_dialog.h"
#include "graphics/window_table.h"
#include "objects/dialog_box_arguments.h"
#include "toolkit/font.h"
#include "toolkit/font_dialog.h"
#include "vm/operands.h"

namespace korvel {

namespace {

// The file dialog's own template, as the directory form asks for it.
constexpr int32_t kDirectoryTemplate = 102;

std::string firstText(const AddressCell* cell) {
  const ArrayValue* a = cellArray(cell);
  if (a->storageCount == 0) return {};
  return std::string(stringView(slotString(&a->strings()[0])));
}

// A string the dialog works on when the program's array has no element to hold it.
class ScratchSlot {
 public:
  ScratchSlot() = default;
  ~ScratchSlot() { StringRelease(slot_.value ? stringAt(slot_.value) : nullptr); }
  ScratchSlot(const ScratchSlot&) = delete;
  ScratchSlot& operator=(const ScratchSlot&) = delete;
  StringSlot* get() { return &slot_; }

 private:
  StringSlot slot_{0, kNoMaxLength};
};

struct FontDeleter {
  void operator()(ToolkitFont* font) const { xp_font_destroy(font); }
};

// "Italic Bold Underline Strikeout" in that order, as many as the style has, or "Plain".
std::string styleWords(uint32_t style) {
  std::string words;
  if (style & kFontItalic) words += "Italic ";
  if (style & kFontBold) words += "Bold ";
  if (style & kFontUnderline) words += "Underline ";
  if (style & kFontStrikeout) words += "Strikeout ";
  if (words.empty()) words = "Plain ";
  words.pop_back();
  return words;
}

}  // namespace

void runFileDialogBox(DialogBoxArguments& arguments) {
  const bool directory = arguments.type == kDirectoryDialogType;
  const std::string extension = firstText(arguments.messageLines);
  ScratchSlot scratch;
  StringSlot* name = firstStringElement(directory ? arguments.labelsOrItems : arguments.buttonLabels);
  FileDialogRequest request;
  request.kind = directory ? kOpenFileDialogType : arguments.type;
  request.multiple = arguments.options.multiple;
  request.namesOnly = arguments.defaultButton != 0;
  request.title = arguments.title;
  request.extension = extension;
  request.fileName = name ? name : scratch.get();
  if (directory) {
    request.buttonLabels = cellArray(arguments.buttonLabels);
    request.buttonFlags = cellArray(arguments.textsOrChoice);
    request.ownTemplate = kDirectoryTemplate;
  }
  SetInteger(arguments.result, runFileDialog(request));
}

void runFontDialogBox(DialogBoxArguments& arguments) {
  std::unique_ptr<ToolkitFont, FontDeleter> font(xp_font_create());
  const std::string family = firstText(arguments.messageLines);
  const std::string style = firstText(arguments.buttonLabels);
  const int32_t size = integerValue(*arguments.focusOrSelection);
  xp_font_set_family(font.get(), family.c_str());
  if (size > 0) xp_font_set_size(font.get(), size);
  xp_font_set_style(font.get(), dialogFontStyle(style));
  const bool accepted = xp_dm_post_font_sel(currentWindowRecord().toolkitWindow, font.get());
  storeFirstText(arguments.messageLines, font->family);
  storeFirstText(arguments.buttonLabels, styleWords(font->style));
  SetInteger(arguments.focusOrSelection, font->size);
  SetInteger(arguments.result, accepted ? 1 : 0);
}

}  // namespace korvel

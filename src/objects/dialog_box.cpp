// Built-in 463, `dialog box`: reads its sixteen operands, checks the type and options, and runs
// the message and input dialog (1), the list dialog (4) or one of the system's dialogs; what
// the user chose goes back into the program's variables.
#include <algorithm>
#include <memory>

#include "builtins/array_shape.h"
#include "graphics/output_window.h"
#include "graphics/window_table.h"
#include "objects/dialog_box_arguments.h"
#include "objects/dialog_run.h"
#include "toolkit/application.h"
#include "toolkit/font.h"
#include "toolkit/window_operations.h"
#include "vm/builtin_table.h"
#include "vm/operands.h"

namespace korvel {

namespace {

constexpr size_t kDefaultTitleLimit = 128;

// Stands in for an empty title operand. Window 0's toolkit window is asked first, and the record's
// title serves while there is none; both are held to the same limit.
std::string defaultWindowTitle() {
  const WindowRecord& record = windowRecord(0);
  if (record.toolkitWindow) return xp_vobj_get_title(record.toolkitWindow, kDefaultTitleLimit);
  return record.title.substr(0, kDefaultTitleLimit);
}

std::vector<NumericValue> arrayNumbers(const AddressCell* cell) {
  // The numbers are copied in storage order, whatever the array's dimensions.
  const ArrayValue* a = cellArray(cell);
  return std::vector<NumericValue>(a->numbers(), a->numbers() + a->storageCount);
}

// The operands are all read before anything is checked, so that an error reports the position
// after the instruction.
DialogBoxArguments readArguments(std::vector<std::string>& optionNames) {
  DialogBoxArguments a;
  // Each operand is read in a statement of its own, since the calls take the operands in sequence.
  // The rectangle arrives as left, right, bottom, top, so these lines cannot be put into a more
  // usual order.
  a.rect.left = IntegerOperand();
  a.rect.right = IntegerOperand();
  a.rect.bottom = IntegerOperand();
  a.rect.top = IntegerOperand();
  const AddressCell* names = StringArrayOperand();
  a.optionValues = NumericArrayOperand();
  a.type = IntegerOperand();
  a.title = std::string(stringView(slotString(StringOperand())));
  a.messageLines = StringArrayOperand();
  a.buttonLabels = StringArrayOperand();
  a.labelsOrItems = StringArrayOperand();
  a.textsOrChoice = StringArrayOperand();
  a.focusOrSelection = NumericOperand();
  a.defaultButton = IntegerOperand();
  a.timeoutSeconds = IntegerOperand();
  a.result = NumericOperand();
  optionNames = arrayTexts(names);
  return a;
}

// Gathers the live measurements in one place, so that the layout functions can work from plain
// values.
DialogSurroundings surroundings() {
  DialogSurroundings around;
  around.metrics = dialogMetrics();
  around.currentWindow = currentWindowRecord().clientOnScreen;
  around.screenWidth = appMetric(AppAttribute::screenWidth);
  return around;
}

// The edit labels and texts stay empty here, because operand 11 holds labels for the message
// dialog but items for the list dialog; runMessageDialogBox fills them in itself.
DialogLayoutRequest layoutRequest(const DialogBoxArguments& a) {
  DialogLayoutRequest request;
  request.rect = a.rect;
  request.title = a.title;
  request.messageLines = arrayTexts(a.messageLines);
  request.buttonLabels = arrayTexts(a.buttonLabels);
  request.defaultButton = a.defaultButton;
  request.maxLength = a.options.maxLength;
  request.messageJustify = a.options.messageJustify;
  request.buttonJustify = a.options.buttonJustify;
  request.multiple = a.options.multiple;
  return request;
}

struct FontDeleter {
  void operator()(ToolkitFont* font) const { xp_font_destroy(font); }
};
using OwnedFont = std::unique_ptr<ToolkitFont, FontDeleter>;

// The FONT option's font, set on the dialog; it lives until the dialog has gone.
OwnedFont dialogFont(const DialogOptions& options, WindowDef& dialog) {
  // Without the option the dialog's font stays as the layout left it, and there is nothing to own.
  if (!options.font) return nullptr;
  OwnedFont font(xp_font_create());
  xp_font_set_family(font.get(), options.font->family.c_str());
  xp_font_set_size(font.get(), options.font->size);
  xp_font_set_style(font.get(), options.font->style);
  // The definition holds a plain pointer, so the returned owner has to outlive every use of the
  // definition's font.
  dialog.font = font.get();
  return font;
}

void runLaidOut(std::vector<WindowDef>& definition, const DialogOptions& options, DialogRunState& state) {
  // The owner must be a named local: a discarded result would destroy the font before runDialog
  // uses it. The front entry is the dialog itself, so the definition must not be empty.
  OwnedFont font = dialogFont(options, definition.front());
  runDialog(definition, state);
}

std::string cut(std::string text, size_t limit) {
  if (text.size() > limit) text.resize(limit);
  return text;
}

void runMessageDialogBox(DialogBoxArguments& a) {
  DialogLayoutRequest request = layoutRequest(a);
  // Refused before the layout, so no dialog without a way to answer it is put up.
  if (request.buttonLabels.empty()) RaiseError(err::kDialogNoButtons);
  request.editLabels = arrayTexts(a.labelsOrItems);
  std::vector<std::string> given = arrayTexts(a.textsOrChoice);
  DialogRunState state;
  for (size_t i = 0; i < request.editLabels.size(); ++i) {
    // There is one text for each label: three labels and one given text yield that text and two
    // empty ones, and texts beyond the labels are ignored.
    state.editTexts.push_back(i < given.size() ? cut(given[i], kDialogEditLimit) : std::string());
  }
  // The layout gets its own copy of the starting texts; those in state are the ones written back
  // after the run.
  request.editTexts = state.editTexts;
  state.defaultButton = a.defaultButton;
  state.focusedEdit = integerValue(*a.focusOrSelection);
  state.timeoutSeconds = a.timeoutSeconds;
  std::vector<WindowDef> definition = layoutMessageDialog(request, surroundings());
  runLaidOut(definition, a.options, state);
  ArrayValue* texts = arrayWithRoom(a.textsOrChoice, static_cast<uint32_t>(state.editTexts.size()));
  // An array that is not one-dimensional does not grow, so three fields and room for two elements
  // store the first two texts.
  const size_t fits = std::min<size_t>(state.editTexts.size(), texts->storageCount);
  for (size_t i = 0; i < fits; ++i) {
    const std::string& text = state.editTexts[i];
    StringFromBytes(&texts->strings()[i], text.data(), static_cast<uint32_t>(text.size()));
  }
  SetInteger(a.result, state.result);
  SetInteger(a.focusOrSelection, state.focusedEdit);
}

// Argument 6 receives the count of the selected items, then their numbers.
void storeSelections(AddressCell* cell, const std::vector<int32_t>& numbers) {
  const uint32_t n = static_cast<uint32_t>(std::min<size_t>(numbers.size() + 1, UINT32_MAX));
  ArrayValue* values = arrayWithRoom(cell, n);
  // Besides skipping an array without elements, this keeps storageCount - 1 below from wrapping
  // round to a huge number.
  if (values->storageCount == 0) return;
  // The count is the full number selected even when the array is too small for all of them. Items
  // 2 and 5 give 2, 2, 5; three selections in a fixed array of two elements give 3 and the first
  // number.
  SetInteger(&values->numbers()[0], static_cast<int32_t>(numbers.size()));
  const size_t fits = std::min<size_t>(numbers.size(), values->storageCount - 1);
  for (size_t i = 0; i < fits; ++i) SetInteger(&values->numbers()[i + 1], numbers[i]);
}

std::string chosenText(const DialogRunState& state) {
  int32_t index = state.selectedIndex;
  // selectedNumbers count from 1 and selectedIndex from 0, so item number 3 becomes index 2. With
  // several selected, the first in the vector supplies the text.
  if (state.multiple) index = state.selectedNumbers.empty() ? -1 : state.selectedNumbers.front() - 1;
  if (index < 0 || static_cast<size_t>(index) >= state.listItems.size()) return {};
  return state.listItems[static_cast<size_t>(index)];
}

void runListDialogBox(DialogBoxArguments& a) {
  DialogRunState state;
  state.listItems = arrayTexts(a.labelsOrItems);
  state.defaultButton = a.defaultButton;
  state.timeoutSeconds = a.timeoutSeconds;
  state.multiple = a.options.multiple;
  state.selections = a.options.selections;
  // The program counts items from 1: 4 becomes index 3, and 0 or a negative number starts at the
  // first item.
  state.initialSelection = std::max(integerValue(*a.focusOrSelection), 1) - 1;
  std::vector<WindowDef> definition = layoutListDialog(layoutRequest(a), surroundings());
  runLaidOut(definition, a.options, state);
  storeFirstText(a.textsOrChoice, chosenText(state));
  if (state.multiple) {
    // With several selections allowed, operand 13 carries no item number; the numbers go into
    // argument 6, over the option values, which have been read by now.
    SetInteger(a.focusOrSelection, 0);
    storeSelections(a.optionValues, state.selectedNumbers);
  } else {
    // Back to counting from 1, so an index of -1 is reported as 0.
    SetInteger(a.focusOrSelection, state.selectedIndex + 1);
  }
  // A run that ends with 0 is reported as the default button. The message dialog differs: it
  // passes its result on unchanged.
  SetInteger(a.result, state.result != 0 ? state.result : a.defaultButton);
}

// Once any dialog has gone, the program's window that was active gets the activation and its
// control the focus back.
class ActiveWindowKeeper {
 public:
  ActiveWindowKeeper() : active_(xp_app_get_active_window()), focus_(xp_app_get_focus_vobj()) {}
  ~ActiveWindowKeeper() {
    // The saved pointers may be out of date by now, so the window must still be in the window
    // table, live and shown before it is raised. The focus control is checked separately, since it
    // can be gone while its window remains.
    const int32_t index = windowIndexOf(active_);
    if (index < 0 || !isLiveObject(active_) || windowRecord(index).shown != ShownState::kShown) return;
    xp_vobj_raise(active_);
    if (isLiveObject(focus_)) xp_scr_set_focus_vobj(focus_);
  }
  ActiveWindowKeeper(const ActiveWindowKeeper&) = delete;
  ActiveWindowKeeper& operator=(const ActiveWindowKeeper&) = delete;

 private:
  ToolkitObject* active_;
  ToolkitObject* focus_;
};

void runDialogType(DialogBoxArguments& a) {
  switch (a.type) {
    case kMessageDialogType: return runMessageDialogBox(a);
    case kListDialogType: return runListDialogBox(a);
    case kOpenFileDialogType:
    case kSaveFileDialogType:
    case kDirectoryDialogType: return runFileDialogBox(a);
    case kFontDialogType: return runFontDialogBox(a);
    default: RaiseError(err::kUnknownDialogType);
  }
}

void dialogBox() {
  std::vector<std::string> optionNames;
  DialogBoxArguments a = readArguments(optionNames);
  // The type is checked before the options because readDialogOptions depends on it; an unknown
  // type is therefore reported ahead of any error in the options.
  if (a.type < kMessageDialogType || a.type > kFontDialogType) RaiseError(err::kUnknownDialogType);
  a.options = readDialogOptions(a.type, optionNames, arrayNumbers(a.optionValues));
  if (a.title.empty()) a.title = defaultWindowTitle();
  // Created just before the dialog, while the program's window still has the activation and focus,
  // and destroyed on return, after the results are stored.
  ActiveWindowKeeper keeper;
  runDialogType(a);
}

// The signature text lists the operands in the order in which readArguments takes them, so the two
// have to change together.
constexpr BuiltinEntry kDialogBoxBuiltins[] = {
    {463, "dialog box", dialogBox,
     "I left, I right, I bottom, I top, SA options, inout NA option values, I type, S title, SA message lines, SA "
     "buttons, SA labels, inout SA texts, inout N focus, I default button, I timeout, out N result",
     "shows a modal dialog box: type 1 message or input, 4 list, 2 and 3 open and save file, 5 directory, 6 font",
     "-11300, -11301, -11223, -11273"},
};

}  // namespace

// The strings are copies, so they stay valid when the array is later grown or overwritten with
// results.
std::vector<std::string> arrayTexts(const AddressCell* cell) {
  const ArrayValue* a = cellArray(cell);
  std::vector<std::string> texts;
  texts.reserve(a->storageCount);
  for (uint32_t i = 0; i < a->storageCount; ++i) texts.emplace_back(stringView(slotString(&a->strings()[i])));
  return texts;
}

ArrayValue* arrayWithRoom(AddressCell* cell, uint32_t n) {
  ArrayValue* a = cellArray(cell);
  if (a->storageCount >= n || a->dims != 1) return a;
  // From here on the pointer that setArrayCount returns is used in place of the earlier one.
  // Setting the extent makes the dimension agree with the new count: two elements with n = 5
  // become an extent of 5.
  a = setArrayCount(cell, n);
  a->dim()[0].extent = static_cast<int32_t>(n);
  return a;
}

StringSlot* firstStringElement(AddressCell* cell) {
  ArrayValue* a = arrayWithRoom(cell, 1);
  return a->storageCount > 0 ? &a->strings()[0] : nullptr;
}

void storeFirstText(AddressCell* cell, const std::string& text) {
  if (StringSlot* slot = firstStringElement(cell)) {
    StringFromBytes(slot, text.data(), static_cast<uint32_t>(text.size()));
  }
}

void registerDialogBoxBuiltins() { registerBuiltins(kDialogBoxBuiltins, BuiltinGroup::objects); }

}  // namespace korvel

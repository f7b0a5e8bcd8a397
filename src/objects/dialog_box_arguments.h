// The operands of the dialog box built-in as its dialog types work with them, and the element
// access they share.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "objects/dialog_layout.h"
#include "objects/dialog_options.h"
#include "values/array_value.h"
#include "values/number.h"

namespace korvel {

struct DialogBoxArguments {
  DialogBoxRect rect;
  AddressCell* optionValues = nullptr;  // argument 6
  int32_t type = 0;
  std::string title;
  AddressCell* messageLines = nullptr;       // argument 9
  AddressCell* buttonLabels = nullptr;       // argument 10
  AddressCell* labelsOrItems = nullptr;      // argument 11
  AddressCell* textsOrChoice = nullptr;      // argument 12
  NumericValue* focusOrSelection = nullptr;  // argument 13
  int32_t defaultButton = 0;
  int32_t timeoutSeconds = 0;
  NumericValue* result = nullptr;  // argument 16
  DialogOptions options;
};

// The texts of a string array's elements, in storage order.
std::vector<std::string> arrayTexts(const AddressCell* cell);

// The array with room for at least n elements: a one-dimensional array that has fewer grows (its
// lower bound kept); any other is left as it is, and the caller writes only what fits.
ArrayValue* arrayWithRoom(AddressCell* cell, uint32_t n);

// Element 1 of a string array, made when a one-dimensional array has none; null when there is
// none to be had.
StringSlot* firstStringElement(AddressCell* cell);

// The text goes into element 1, when there is one to be had.
void storeFirstText(AddressCell* cell, const std::string& text);

// Types 2, 3, 5 and 6, which the system's own dialogs show.
void runFileDialogBox(DialogBoxArguments& arguments);
void runFontDialogBox(DialogBoxArguments& arguments);

}  // namespace korvel

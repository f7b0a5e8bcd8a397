/*
 * Walks the option names in order and draws each option's numbers from one shared sequence, so the
 * order of the names decides which number belongs to which option. OptionReader holds both
 * positions, readOption checks that the dialog type takes the option before it reads anything for
 * it, and the result starts from the defaults in DialogOptions. A repeated option overwrites the
 * earlier one.
 */
#include "objects/dialog_options.h"

#include <algorithm>
#include <cctype>
#include <string_view>

#include "objects/attribute_values.h"
#include "objects/object_errors.h"
#include "objects/value_lists.h"

namespace korvel {

namespace {

std::string upperCase(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::toupper(c); });
  return text;
}

bool takesTextOptions(int32_t type) { return type == kMessageDialogType || type == kListDialogType; }
bool takesMultiple(int32_t type) {
  return type == kOpenFileDialogType || type == kSaveFileDialogType || type == kListDialogType;
}

void require(bool allowed) {
  if (!allowed) RaiseError(err::kAttributeNotUsed);
}

// The font option's two names come from the names array, after FONT itself.
class OptionReader {
 public:
  // The reader keeps a reference to the names, so the array must outlive it.
  OptionReader(const std::vector<std::string>& names, const std::vector<NumericValue>& values)
      : names_(names), values_(values) {}

  bool next(std::string& name) {
    while (at_ < names_.size()) {
      name = upperCase(names_[at_++]);
      if (!name.empty()) return true;
    }
    return false;
  }
  // Unlike next, this neither folds case nor skips empty elements: the family keeps its spelling,
  // and an empty style is a real value meaning plain.
  const std::string& nextName() {
    if (at_ >= names_.size()) RaiseError(err::kNotEnoughValues);
    return names_[at_++];
  }
  int32_t number() {
    values_.need(1);
    return takeInteger(values_);
  }

 private:
  const std::vector<std::string>& names_;
  size_t at_ = 0;
  NumberList values_;
};

// A value outside 0 to 3 falls back quietly instead of raising: 7 becomes 0 for messages and 1 for
// buttons.
int32_t justifyWithin(int32_t v, int32_t otherwise) { return v >= 0 && v <= 3 ? v : otherwise; }

DialogFontOption readFont(OptionReader& reader) {
  DialogFontOption font;
  font.family = reader.nextName();
  const std::string& style = reader.nextName();
  font.style = dialogFontStyle(style);
  font.size = checkedFontSize(reader.number());
  return font;
}

// The first number is the count: 3, 1, 4, 6 gives items 1, 4 and 6, and a count of 0 or less gives
// none. Nothing is reserved up front, so an excessive count ends in the error for missing values.
std::vector<int32_t> readSelections(OptionReader& reader) {
  const int32_t n = reader.number();
  std::vector<int32_t> selections;
  for (int32_t i = 0; i < n; ++i) selections.push_back(reader.number());
  return selections;
}

void readOption(int32_t type, const std::string& name, OptionReader& reader, DialogOptions& options) {
  if (name == "MAXLENGTH") {
    require(takesTextOptions(type));
    options.maxLength = reader.number();
  } else if (name == "MESSAGE JUSTIFY") {
    require(takesTextOptions(type));
    options.messageJustify = justifyWithin(reader.number(), 0);
  } else if (name == "BUTTON JUSTIFY") {
    require(type == kMessageDialogType);
    options.buttonJustify = justifyWithin(reader.number(), 1);
  } else if (name == "FONT") {
    require(takesTextOptions(type));
    options.font = readFont(reader);
  } else if (name == "MULTIPLE") {
    require(takesMultiple(type));
    options.multiple = true;
  } else if (name == "SELECTIONS") {
    // MULTIPLE must come earlier in the names, since the flag is set only when that name is
    // reached.
    require(type == kListDialogType && options.multiple);
    options.selections = readSelections(reader);
  } else {
    RaiseError(err::kAttributeNotUsed);
  }
}

}  // namespace

// The empty text is handled here because fontStyleNamed raises for a text that names no style.
uint32_t dialogFontStyle(const std::string& words) { return words.empty() ? 0 : fontStyleNamed(words); }

DialogOptions readDialogOptions(int32_t type, const std::vector<std::string>& names,
                                const std::vector<NumericValue>& values) {
  DialogOptions options;
  OptionReader reader(names, values);
  std::string name;
  while (reader.next(name)) readOption(type, name, reader, options);
  return options;
}

}  // namespace korvel

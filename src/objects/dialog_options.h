// The options of the dialog box built-in: names from one string array, each taking its values
// from the numeric array in turn.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "base/errors.h"
#include "values/number.h"

namespace korvel {

namespace err {
inline constexpr ErrorCode kDialogNoButtons = -11300;    // "Dialog box has no buttons specified."
inline constexpr ErrorCode kUnknownDialogType = -11301;  // an unknown dialog box type
}  // namespace err

// The dialog types of the built-in.
inline constexpr int32_t kMessageDialogType = 1;
inline constexpr int32_t kOpenFileDialogType = 2;
inline constexpr int32_t kSaveFileDialogType = 3;
inline constexpr int32_t kListDialogType = 4;
inline constexpr int32_t kDirectoryDialogType = 5;
inline constexpr int32_t kFontDialogType = 6;

struct DialogFontOption {
  std::string family;
  uint32_t style = 0;  // toolkit style bits
  int32_t size = 0;
};

struct DialogOptions {
  int32_t maxLength = -1;
  int32_t messageJustify = 0;
  int32_t buttonJustify = 1;
  std::optional<DialogFontOption> font;
  bool multiple = false;
  std::vector<int32_t> selections;  // item numbers from 1
};

// The style bits that style words name ("italic bold" and so on, as the font attributes take
// them; -11227 for a text naming none); the empty text is the plain style.
uint32_t dialogFontStyle(const std::string& words);

// Reads the options allowed for `type` (1 to 6). Names are folded to upper case; empty names are
// unused elements and skipped. A name the type does not take, an unknown one, or SELECTIONS
// before MULTIPLE raises -11223; values or FONT's names that are missing raise -11273; FONT's
// style words and size are checked as the font attributes check them (-11227, -11228).
DialogOptions readDialogOptions(int32_t type, const std::vector<std::string>& names,
                                const std::vector<NumericValue>& values);

}  // namespace korvel

// What a text edit control keeps: its settings while unrealised, and its toolkit text edit once
// shown. The record lives inside the ControlRecord; the other control types leave it at its start
// values.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "graphics/window_table.h"

namespace korvel {

struct ToolkitObject;

// Text edit flags.
inline constexpr int32_t kTextEditBorderFlag = 0x1;
inline constexpr int32_t kTextEditActiveFlag = 0x2;
inline constexpr int32_t kTextEditAutoFlag = 0x4;
inline constexpr int32_t kTextEditReadOnlyFlag = 0x20;
inline constexpr int32_t kTextEditWrapFlag = 0x40;
inline constexpr int32_t kTextEditKeyEventsFlag = 0x80;
inline constexpr int32_t kTextEditMouseEventsFlag = 0x100;
inline constexpr int32_t kTextEditOvertypeFlag = 0x200;

inline constexpr size_t kTrapSlots = 20;
inline constexpr int32_t kRemovedTrap = -1;

// Colour indices of the text edit's three colours.
inline constexpr size_t kForeColour = 0;
inline constexpr size_t kBackColour = 1;
inline constexpr size_t kBorderColour = 2;

// Stored selection words: start paragraph, line, character, end paragraph, line, character.
using StoredSelection = std::array<int16_t, 6>;

struct TextEditRecord {
  int32_t horizontalScrollBar = 0;
  int32_t verticalScrollBar = 0;
  int32_t flags = kTextEditBorderFlag | kTextEditAutoFlag;
  int32_t margin = 0;
  std::array<int32_t, kTrapSlots> trapKeys{};
  std::array<int32_t, kTrapSlots> trapActions{};
  size_t trapCount = 0;  // slots ever used
  int32_t suspended = 0;
  int32_t charLimit = 0;
  std::array<int32_t, 3> colours{-1, -2, -1};  // fore, back, border colour numbers
  std::array<int32_t, 3> coloursSet{};
  ToolkitObject* editor = nullptr;                              // the toolkit text edit, from SHOW
  FontRecord font{nullptr, 0, 0, 0, 0, 0, 10, 0, "helvetica"};  // the toolkit font is owned
  StoredSelection selection{};
  std::optional<std::string> text;  // paragraphs joined by "\r\n"
};

}  // namespace korvel

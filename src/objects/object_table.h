// The object table: the ObjectIds of graphic objects and controls, their slots and kind records,
// and the id counters of every family. An id's range alone tells its family; freed ids are handed
// out again, lowest first.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "graphics/image_record.h"
#include "graphics/window_table.h"
#include "objects/scroll_settings.h"
#include "objects/text_edit_record.h"
#include "toolkit/draw_state.h"
#include "toolkit/toolkit_object.h"
#include "toolkit/window.h"

namespace korvel {

// The ranges of the families.
inline constexpr int32_t kFirstObjectId = 101;
inline constexpr int32_t kLastObjectId = 10000;
inline constexpr int32_t kFirstMenuItemId = 10001;
inline constexpr int32_t kLastMenuItemId = 14999;
inline constexpr int32_t kFirstGroupId = 15001;
inline constexpr int32_t kLastGroupId = 19999;

// What the first numeric value of a CREATE names.
enum class ObjectSlotKind : int32_t {
  free = -1,
  graphic = 0,
  window = 1,
  control = 2,
  menuItem = 3,
  group = 4,
  printerWindow = 5,
};

// Slot flags.
inline constexpr int32_t kObjectVisible = 0x1;
inline constexpr int32_t kObjectSensitive = 0x2;
inline constexpr int32_t kObjectInUserUnits = 0x4;
inline constexpr int32_t kObjectRealised = 0x8;

// Relative bits: which edges follow the window's right or bottom edge or count as distances.
inline constexpr int16_t kLeftRelative = 0x1;
inline constexpr int16_t kRightRelative = 0x2;
inline constexpr int16_t kBottomRelative = 0x4;
inline constexpr int16_t kTopRelative = 0x8;

struct ObjectPen {
  int32_t width = 1, colour = -1, style = 0, pattern = 2;
};

struct ObjectBrush {
  int32_t colour = -2, pattern = 2;
};

// Graphic types.
enum class GraphicType : int32_t {
  none = -1,
  oval = 0,
  line = 1,
  rectangle = 2,
  arc = 3,
  pie = 4,
  arrowLine = 5,
  roundedRectangle = 6,
  polygon = 7,
  polyline = 8,
  image = 9,
};

struct ObjectPoint {
  int32_t x = 0, y = 0;
};

struct GraphicRecord {
  GraphicType type = GraphicType::none;
  ObjectPen pen;
  ObjectBrush brush;
  int32_t backgroundColour = -2;
  int32_t drawMode = 0;
  // Arc and pie: start and stop points. Rounded rectangle: the corner oval. Arrow line: the
  // heads at start and end.
  int32_t startX = 0, startY = 0, stopX = 0, stopY = 0;
  int32_t ovalWidth = 0, ovalHeight = 0;
  bool startArrow = false, endArrow = false;
  std::vector<ObjectPoint> points;  // polygon and polyline
  // Image: the file it came from, its format name, the record (with its palette) and its size.
  std::optional<std::string> fileName, fileType;
  std::optional<ImageRecord> image;
  int32_t imageWidth = 0, imageHeight = 0;
  int32_t forcePalette = 0;
};

// An edit field keeps up to this many exit keys; a removed one leaves its slot as -1.
inline constexpr size_t kExitKeySlots = 10;

// What a control keeps while it is unrealised, and its toolkit control once it is shown. Each
// field serves the types its comment names; the others leave it at its start value.
struct ControlRecord {
  ControlType controlType = ControlType::none;
  int32_t id = 0;
  ToolkitObject* hostWindow = nullptr;            // the owner's toolkit window, from the first SHOW
  ToolkitObject* toolkitControl = nullptr;        // not used by text edits
  Rect placement;                                 // what the toolkit was given, relative edges applied
  std::optional<WindowDef> definition;            // the creation record of the first SHOW
  std::optional<std::string> text;                // buttons, static text, edit field, list edit
  int32_t textJustify = 0;                        // buttons, static text
  int32_t state = 0;                              // buttons: 1, 0 or -1
  int32_t defaultFlag = 0;                        // buttons: 1, 0 or -1
  int32_t buttonGroup = 0;                        // buttons: the radio group listing this one
  ScrollSettings scroll;                          // scroll bars
  std::optional<std::string> format;              // edit field, list edit
  int32_t selectionMode = 0;                      // list box: 0 single, 1 multiple, 2 extended
  std::vector<std::string> items;                 // list box, list button, list edit
  int32_t selectedIndex = 0;                      // list box, list button; -1 none
  std::optional<std::string> title;               // group box
  std::array<int32_t, kExitKeySlots> exitKeys{};  // edit field
  size_t exitKeyCount = 0;                        // slots ever used
  TextEditRecord textEdit;                        // text edit
};

struct ObjectSlot {
  int32_t id = 0;
  std::optional<std::string> name;
  ObjectSlotKind kind = ObjectSlotKind::free;
  std::unique_ptr<GraphicRecord> graphic;
  std::unique_ptr<ControlRecord> control;
  int32_t ownerWindow = 0;  // the window slot the object is drawn in
  int32_t group = 0;
  int32_t flags = 0;
  Rect rect;  // window pixels
  int16_t relative = 0;

  bool isFree() const { return kind == ObjectSlotKind::free; }
};

// The highest id handed out in each growing family, and the edit fields' exit-key word.
struct IdCounters {
  int32_t objects = kFirstObjectId - 1;
  int32_t menuItems = kFirstMenuItemId - 1;
  int32_t groups = kFirstGroupId - 1;
  int32_t exitKey = 0xFFFF;
};
IdCounters& idCounters();

// A new graphic object or control in the current window: the lowest free id, else the next.
ObjectSlot& allocateObject(ObjectSlotKind kind);

// The slot of `id`: -11220 outside 101 to the highest id handed out, -11221 for a freed one.
ObjectSlot& validObject(int32_t id);

// The slot of a live object, or nullptr: for the walks over lists that may name freed objects.
ObjectSlot* liveObject(int32_t id);

// Marks the slot free and lets go of what it owns; the id can be handed out again.
void releaseObjectSlot(ObjectSlot& slot);

// Forgets every object (a new program starts).
void clearObjectTable();

}  // namespace korvel

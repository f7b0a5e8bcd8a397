/*
 * Runs SET and GET of an object's attributes by name. Each name becomes a number, and the number
 * finds a table row with a set and a get function; the core rows serve all objects, the graphic
 * rows those without a control, and a control's other numbers go to the control functions.
 * Handlers take their values from the call in turn, so each must take exactly what its attribute
 * needs or the next one reads the wrong value. Names act in list order: units given before a
 * rectangle decide how it is read.
 */
#include "objects/object_attributes.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "graphics/image_files.h"
#include "objects/attribute_tables.h"
#include "objects/attribute_values.h"
#include "objects/control_attributes.h"
#include "objects/object_display.h"
#include "objects/object_errors.h"

namespace korvel {

namespace {

using namespace attribute_io;

using Handler = void (*)(ObjectSlot&, ObjectCall&);

// The graphic types an attribute belongs to, as bits by type; 0 for all of them.
using TypeMask = uint32_t;
// The type's number is the bit's position, so a type must lie between 0 and 31 to have a bit.
constexpr TypeMask typeBit(GraphicType t) { return 1u << static_cast<int32_t>(t); }
constexpr TypeMask kArcAndPie = typeBit(GraphicType::arc) | typeBit(GraphicType::pie);
constexpr TypeMask kArrowLine = typeBit(GraphicType::arrowLine);
constexpr TypeMask kRounded = typeBit(GraphicType::roundedRectangle);
constexpr TypeMask kPointShapes = typeBit(GraphicType::polygon) | typeBit(GraphicType::polyline);
constexpr TypeMask kImage = typeBit(GraphicType::image);

// The masks for SET and GET are separate because a row may allow one on more types than the other.
struct Attribute {
  int32_t number;
  Handler set;  // nullptr: SET is not allowed
  Handler get;  // nullptr: GET is not allowed
  TypeMask setTypes = 0;
  TypeMask getTypes = 0;
};

// ---- values ----

// A pixel from a computed coordinate, rounded as numbers are and kept within 32 bits.
int32_t pixel(double v) {
  // Infinity and NaN have no pixel and give 0.
  if (!std::isfinite(v)) return 0;
  NumericValue n;
  // Clamped before the conversion, so a far-off user coordinate ends at the 32-bit limit instead
  // of overflowing.
  setReal(&n, std::clamp(v, -2147483648.0, 2147483647.0));
  return integerValue(n);
}

// The share of the way from `from` to `to`: 5 between 0 and 10 gives 0.5. An empty range gives 0
// instead of a division by zero.
double ratio(double v, double from, double to) { return to == from ? 0 : (v - from) / (to - from); }

void setFlag(ObjectSlot& s, int32_t bit, bool on) { s.flags = on ? s.flags | bit : s.flags & ~bit; }
// The bit operators work in int, hence the cast back to 16 bits.
void setRelative(ObjectSlot& s, int16_t bit, bool on) {
  s.relative = static_cast<int16_t>(on ? s.relative | bit : s.relative & ~bit);
}

// For slots that hold a graphic record only. attributeOf keeps to this by never giving a graphic
// row for a control.
GraphicRecord& graphic(ObjectSlot& s) { return *s.graphic; }
bool inUserUnits(const ObjectSlot& s) { return (s.flags & kObjectInUserUnits) != 0; }

// A coordinate of a point or an edge: pixels as given, or user coordinates of the owner window.
int32_t coordinateX(ObjectSlot& s, ObjectCall& c, bool distance) {
  // One value is taken either way. In pixels, `distance` makes no difference: the number is stored
  // as it is.
  if (!inUserUnits(s)) return number(c);
  return userToPixelX(windowRecord(s.ownerWindow), real(c), distance);
}
int32_t coordinateY(ObjectSlot& s, ObjectCall& c, bool distance) {
  if (!inUserUnits(s)) return number(c);
  return userToPixelY(windowRecord(s.ownerWindow), real(c), distance);
}

// ---- core attributes ----

// An object's kind is fixed at its creation: the number is taken and changes nothing.
void setType(ObjectSlot&, ObjectCall& c) { number(c); }
void getType(ObjectSlot& s, ObjectCall& c) { give(c, static_cast<int32_t>(s.kind)); }

void setName(ObjectSlot& s, ObjectCall& c) { s.name = text(c); }
void getName(ObjectSlot& s, ObjectCall& c) { giveText(c, s.name.value_or("")); }

// The flag is in place before sensitivityChanged is called, and the call is made even when the
// value is the same as before.
void setSensitive(ObjectSlot& s, ObjectCall& c) {
  setFlag(s, kObjectSensitive, flagValue(number(c)));
  sensitivityChanged(s);
}
void getSensitive(ObjectSlot& s, ObjectCall& c) { give(c, (s.flags & kObjectSensitive) ? 1 : 0); }

void getVisible(ObjectSlot& s, ObjectCall& c) { give(c, (s.flags & kObjectVisible) ? 1 : 0); }

// Left, right, bottom, top. Lines keep the direction of their end points; other shapes must
// have an area and are put in order.
void setRectangle(ObjectSlot& s, ObjectCall& c) {
  c.numbers.need(4);
  Rect r;
  // Each edge has its own relative bit. A relative edge is converted as a distance, without the
  // origin of the user coordinates, so left may be a position while right is an offset.
  r.left = coordinateX(s, c, (s.relative & kLeftRelative) != 0);
  r.right = coordinateX(s, c, (s.relative & kRightRelative) != 0);
  r.bottom = coordinateY(s, c, (s.relative & kBottomRelative) != 0);
  r.top = coordinateY(s, c, (s.relative & kTopRelative) != 0);
  const bool line = s.graphic && (s.graphic->type == GraphicType::line || s.graphic->type == GraphicType::arrowLine);
  // The checks come before the slot is written, so a refused rectangle leaves the old one in
  // place. A left of 50 with a right of 10 is stored as 10 and 50; top ends up as the smaller y.
  if (!line) {
    if (r.left == r.right || r.top == r.bottom) RaiseError(err::kObjectEmptyRectangle);
    if (r.left > r.right) std::swap(r.left, r.right);
    if (r.top > r.bottom) std::swap(r.top, r.bottom);
  }
  // rectangleChanged is called with the new rectangle already in the slot and gets the old one as
  // an argument; an unchanged rectangle causes no call.
  const Rect old = s.rect;
  s.rect = r;
  if (old != r) rectangleChanged(s, old);
}
// Gives the edges as stored, in the order SET takes them, and does not convert them back to user
// units.
void getRectangle(ObjectSlot& s, ObjectCall& c) {
  for (int32_t v : {s.rect.left, s.rect.right, s.rect.bottom, s.rect.top}) give(c, v);
}

// Affects coordinates read after it; those already stored are not converted.
void setUnits(ObjectSlot& s, ObjectCall& c) { setFlag(s, kObjectInUserUnits, flagValue(number(c))); }
void getUnits(ObjectSlot& s, ObjectCall& c) { give(c, inUserUnits(s) ? 1 : 0); }

constexpr int16_t kAllRelative = kLeftRelative | kRightRelative | kBottomRelative | kTopRelative;
void setAllRelative(ObjectSlot& s, ObjectCall& c) { setRelative(s, kAllRelative, flagValue(number(c))); }
// SET writes all four bits, but GET answers 1 as soon as one is set, so a single relative edge is
// enough.
void getAnyRelative(ObjectSlot& s, ObjectCall& c) { give(c, (s.relative & kAllRelative) ? 1 : 0); }

template <int16_t kBit>
void setRelativeBit(ObjectSlot& s, ObjectCall& c) {
  setRelative(s, kBit, flagValue(number(c)));
}
template <int16_t kBit>
void getRelativeBit(ObjectSlot& s, ObjectCall& c) {
  give(c, (s.relative & kBit) ? 1 : 0);
}

// ---- graphic attributes ----

void setGraphicType(ObjectSlot& s, ObjectCall& c) {
  const int32_t t = number(c);
  if (t < 0 || t > static_cast<int32_t>(GraphicType::image)) RaiseError(err::kUnknownGraphicType);
  // Points, image and the other fields stay as they were when the type changes.
  graphic(s).type = static_cast<GraphicType>(t);
}
void getGraphicType(ObjectSlot& s, ObjectCall& c) { give(c, static_cast<int32_t>(graphic(s).type)); }

// The plain numbers of a graphic record, each one number in and out.
template <auto kField>
void setNumber(ObjectSlot& s, ObjectCall& c) {
  // The field is a template argument, so one function serves each plain number of the record. No
  // range is checked here.
  graphic(s).*kField = number(c);
}
template <auto kField>
void getNumber(ObjectSlot& s, ObjectCall& c) {
  give(c, graphic(s).*kField);
}

void setPenWidth(ObjectSlot& s, ObjectCall& c) { graphic(s).pen.width = number(c); }
void getPenWidth(ObjectSlot& s, ObjectCall& c) { give(c, graphic(s).pen.width); }
void setPenColour(ObjectSlot& s, ObjectCall& c) { graphic(s).pen.colour = number(c); }
void getPenColour(ObjectSlot& s, ObjectCall& c) { give(c, graphic(s).pen.colour); }
void setPenStyle(ObjectSlot& s, ObjectCall& c) { graphic(s).pen.style = number(c); }
void getPenStyle(ObjectSlot& s, ObjectCall& c) { give(c, graphic(s).pen.style); }
void setPenPattern(ObjectSlot& s, ObjectCall& c) { graphic(s).pen.pattern = checkedPenPattern(number(c)); }
void getPenPattern(ObjectSlot& s, ObjectCall& c) { give(c, graphic(s).pen.pattern); }
void setBrushColour(ObjectSlot& s, ObjectCall& c) { graphic(s).brush.colour = number(c); }
void getBrushColour(ObjectSlot& s, ObjectCall& c) { give(c, graphic(s).brush.colour); }
void setBrushPattern(ObjectSlot& s, ObjectCall& c) { graphic(s).brush.pattern = checkedBrushPattern(number(c)); }
void getBrushPattern(ObjectSlot& s, ObjectCall& c) { give(c, graphic(s).brush.pattern); }

// Start and stop are positions, so they pass false; the oval's width and height below are lengths
// and pass true.
void setStartX(ObjectSlot& s, ObjectCall& c) { graphic(s).startX = coordinateX(s, c, false); }
void setStartY(ObjectSlot& s, ObjectCall& c) { graphic(s).startY = coordinateY(s, c, false); }
void setStopX(ObjectSlot& s, ObjectCall& c) { graphic(s).stopX = coordinateX(s, c, false); }
void setStopY(ObjectSlot& s, ObjectCall& c) { graphic(s).stopY = coordinateY(s, c, false); }
void setOvalWidth(ObjectSlot& s, ObjectCall& c) { graphic(s).ovalWidth = coordinateX(s, c, true); }
void setOvalHeight(ObjectSlot& s, ObjectCall& c) { graphic(s).ovalHeight = coordinateY(s, c, true); }

void setStartArrow(ObjectSlot& s, ObjectCall& c) { graphic(s).startArrow = flagValue(number(c)); }
void getStartArrow(ObjectSlot& s, ObjectCall& c) { give(c, graphic(s).startArrow ? 1 : 0); }
void setEndArrow(ObjectSlot& s, ObjectCall& c) { graphic(s).endArrow = flagValue(number(c)); }
void getEndArrow(ObjectSlot& s, ObjectCall& c) { give(c, graphic(s).endArrow ? 1 : 0); }

// A count, then that many x, y pairs. The shape's own points decide where it lies, so the
// rectangle is left empty for the drawing to work out.
void setPoints(ObjectSlot& s, ObjectCall& c) {
  const int32_t n = number(c);
  // A negative count is taken as 0 and gives a shape without points.
  const size_t count = n > 0 ? static_cast<size_t>(n) : 0;
  c.numbers.need(2 * count);
  // Filled on the side and moved in at the end, so that an error halfway through leaves the old
  // points whole.
  std::vector<ObjectPoint> points(count);
  for (ObjectPoint& p : points) {
    p.x = coordinateX(s, c, false);
    p.y = coordinateY(s, c, false);
  }
  graphic(s).points = std::move(points);
  // Written without rectangleChanged; setObjectAttributes still sees that the rectangle differs
  // from the one before and redraws.
  s.rect = Rect{-1, -1, 0, 0};
}
void getPoints(ObjectSlot& s, ObjectCall& c) {
  const std::vector<ObjectPoint>& points = graphic(s).points;
  // The same form as SET takes: two points give five numbers, 2 and then x, y, x, y.
  give(c, static_cast<int32_t>(points.size()));
  for (const ObjectPoint& p : points) {
    give(c, p.x);
    give(c, p.y);
  }
}

void takeImage(GraphicRecord& g, ImageRecord record) {
  // The header is read first because the record is moved away below.
  const ImageHeader h = record.header();
  g.imageWidth = h.width;
  // A header's height may be negative; the size kept is without the sign, so -200 is stored as
  // 200.
  g.imageHeight = h.height < 0 ? -h.height : h.height;
  g.image = std::move(record);
}

// The file must be there: an image object never stands for a picture it could not load.
void setFileName(ObjectSlot& s, ObjectCall& c) {
  GraphicRecord& g = graphic(s);
  const std::string name = text(c);
  // The file type is the one stored at this moment, so it must come before the file name in the
  // list to have an effect.
  std::optional<ImageRecord> record = readImage(g.fileType.value_or(""), name, true, c.builtin);
  // Raised before anything is stored: the old picture and its name stay.
  if (!record) RaiseError(err::kNoSuchFile);
  takeImage(g, std::move(*record));
  g.fileName = name;
}
void getFileName(ObjectSlot& s, ObjectCall& c) { giveText(c, graphic(s).fileName.value_or("")); }

void setImage(ObjectSlot& s, ObjectCall& c) {
  GraphicRecord& g = graphic(s);
  const std::string& bytes = text(c);
  takeImage(g, imageFromString({reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()}));
  // The picture no longer comes from a file, so the name and type are forgotten, including a type
  // set earlier in the same list.
  g.fileName.reset();
  g.fileType.reset();
}
void getImage(ObjectSlot& s, ObjectCall& c) {
  const GraphicRecord& g = graphic(s);
  // An empty text is given so that the attribute still yields its one value.
  if (!g.image) {
    giveText(c, "");
    return;
  }
  const std::vector<uint8_t> bytes = stringBytesOf(*g.image);
  // Built from the byte range, so zero bytes within the picture are kept.
  giveText(c, std::string(bytes.begin(), bytes.end()));
}

void getImageWidth(ObjectSlot& s, ObjectCall& c) { give(c, graphic(s).imageWidth); }
void getImageHeight(ObjectSlot& s, ObjectCall& c) { give(c, graphic(s).imageHeight); }

void setFileType(ObjectSlot& s, ObjectCall& c) { graphic(s).fileType = text(c); }
void getFileType(ObjectSlot& s, ObjectCall& c) { giveText(c, graphic(s).fileType.value_or("")); }

// The numbers have to agree with those lookupAttribute returns. No row here has a type mask, which
// typeAllows relies on for controls, and number 4 can only be read.
constexpr Attribute kCoreAttributes[] = {
    {1, setType, getType},
    {2, setName, getName},
    {3, setSensitive, getSensitive},
    {4, nullptr, getVisible},
    {5, setRectangle, getRectangle},
    {6, setUnits, getUnits},
    {7, setAllRelative, getAnyRelative},
    {8, setRelativeBit<kLeftRelative>, getRelativeBit<kLeftRelative>},
    {9, setRelativeBit<kRightRelative>, getRelativeBit<kRightRelative>},
    {10, setRelativeBit<kBottomRelative>, getRelativeBit<kBottomRelative>},
    {11, setRelativeBit<kTopRelative>, getRelativeBit<kTopRelative>},
};

// Rows without masks hold for each graphic type. The image's size can only be read, since
// takeImage derives it from the picture. The file type may be set on any type but read from images
// only.
constexpr Attribute kGraphicAttributes[] = {
    {12, setGraphicType, getGraphicType},
    {13, setPenWidth, getPenWidth},
    {14, setPenColour, getPenColour},
    {15, setPenStyle, getPenStyle},
    {16, setPenPattern, getPenPattern},
    {17, setBrushColour, getBrushColour},
    {18, setBrushPattern, getBrushPattern},
    {19, setNumber<&GraphicRecord::backgroundColour>, getNumber<&GraphicRecord::backgroundColour>},
    {20, setNumber<&GraphicRecord::drawMode>, getNumber<&GraphicRecord::drawMode>},
    {21, setStartX, getNumber<&GraphicRecord::startX>, kArcAndPie, kArcAndPie},
    {22, setStartY, getNumber<&GraphicRecord::startY>, kArcAndPie, kArcAndPie},
    {23, setStopX, getNumber<&GraphicRecord::stopX>, kArcAndPie, kArcAndPie},
    {24, setStopY, getNumber<&GraphicRecord::stopY>, kArcAndPie, kArcAndPie},
    {25, setStartArrow, getStartArrow, kArrowLine, kArrowLine},
    {26, setEndArrow, getEndArrow, kArrowLine, kArrowLine},
    {27, setOvalWidth, getNumber<&GraphicRecord::ovalWidth>, kRounded, kRounded},
    {28, setOvalHeight, getNumber<&GraphicRecord::ovalHeight>, kRounded, kRounded},
    {29, setPoints, getPoints, kPointShapes, kPointShapes},
    {30, setFileName, getFileName, kImage, kImage},
    {31, setImage, getImage, kImage, kImage},
    {32, nullptr, getImageWidth, kImage, kImage},
    {33, nullptr, getImageHeight, kImage, kImage},
    {34, setNumber<&GraphicRecord::forcePalette>, getNumber<&GraphicRecord::forcePalette>, kImage, kImage},
    {35, setFileType, getFileType, 0, kImage},
};

const Attribute* findIn(std::span<const Attribute> table, int32_t n) {
  for (const Attribute& a : table) {
    if (a.number == n) return &a;
  }
  return nullptr;
}

// The core or graphic attribute `number`; nullptr for a control's own attributes, which
// control_attributes runs.
const Attribute* attributeOf(const ObjectSlot& s, int32_t n) {
  // Looked up before the test for a control, so controls share the core attributes. A number in
  // neither table is an error for a graphic object.
  if (const Attribute* a = findIn(kCoreAttributes, n)) return a;
  if (s.control) return nullptr;
  if (const Attribute* a = findIn(kGraphicAttributes, n)) return a;
  RaiseError(err::kAttributeNotUsed);
}

bool typeAllows(const ObjectSlot& s, TypeMask mask) {
  // Returns before s.graphic is touched, which a control need not have.
  if (mask == 0) return true;
  const int32_t t = static_cast<int32_t>(s.graphic->type);
  // A negative type has no bit, and shifting by it would be undefined.
  return t >= 0 && (mask & (1u << t)) != 0;
}

AttributeFamily familyOf(const ObjectSlot& s) {
  return s.kind == ObjectSlotKind::graphic ? AttributeFamily::graphic : AttributeFamily::control;
}

}  // namespace

// The right edge of the area lies one past its last pixel, so a position spreads over the width
// less one and a distance over the full width. With an area from 0 to 200 and user x from 0 to 10,
// position 10 gives 199, the last column, and distance 5 gives 100.
int32_t userToPixelX(const WindowRecord& w, double x, bool distance) {
  const Rect& area = w.outputArea;
  if (distance) return pixel(ratio(x, 0, w.user.x2 - w.user.x1) * (area.right - area.left));
  return pixel(ratio(x, w.user.x1, w.user.x2) * (area.right - area.left - 1) + area.left);
}

// User y grows upwards and pixels grow downwards, so positions are counted from the bottom. With
// an area from 0 to 200 and user y from 0 to 10, position 0 gives 199 and position 10 gives 0. A
// distance is only scaled and not turned round: 5 gives 100.
int32_t userToPixelY(const WindowRecord& w, double y, bool distance) {
  const Rect& area = w.outputArea;
  if (distance) return pixel(ratio(y, 0, w.user.y2 - w.user.y1) * (area.bottom - area.top));
  return pixel(area.bottom - ratio(y, w.user.y1, w.user.y2) * (area.bottom - area.top - 1) - 1);
}

// A shown graphic object that moved is drawn at its new place once the list is done, also
// when a later attribute fails.
void setObjectAttributes(ObjectSlot& slot, ObjectCall& call) {
  // The destructor does the redraw, so it runs both at the normal end and when an error leaves the
  // loop. It compares the first rectangle with the last: several moves in one list cause one
  // redraw, and a move there and back causes none.
  struct RedrawAfterList {
    ObjectSlot& slot;
    Rect before;
    ~RedrawAfterList() {
      if (slot.rect != before) redrawMovedGraphic(slot);
    }
  } redraw{slot, slot.rect};
  for (const std::string& name : call.names) {
    const int32_t n = lookupAttribute(familyOf(slot), name);
    const Attribute* a = attributeOf(slot, n);
    if (a == nullptr) {
      // Control attributes bypass the checks below, which read a table row.
      setControlAttribute(slot, call, n);
      continue;
    }
    // Checked before the handler takes a value. The type is the one the object has by now, so a
    // type set earlier in the list already counts.
    if (a->set == nullptr || !typeAllows(slot, a->setTypes)) RaiseError(err::kAttributeNotUsed);
    a->set(slot, call);
  }
}

// Values are given in the order of the names. An error at one name ends the list, with the values
// before it already given.
void getObjectAttributes(ObjectSlot& slot, ObjectCall& call) {
  for (const std::string& name : call.names) {
    const int32_t n = lookupAttribute(familyOf(slot), name);
    const Attribute* a = attributeOf(slot, n);
    if (a == nullptr) {
      getControlAttribute(slot, call, n);
      continue;
    }
    if (a->get == nullptr || !typeAllows(slot, a->getTypes)) RaiseError(err::kAttributeNotUsed);
    a->get(slot, call);
  }
}

}  // namespace korvel

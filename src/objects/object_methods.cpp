#include "objects/object_methods.h"

#include <array>

#include "graphics/image_files.h"
#include "objects/control_lifecycle.h"
#include "objects/group_methods.h"
#include "objects/object_attributes.h"
#include "objects/object_display.h"
#include "objects/object_errors.h"
#include "objects/window_methods.h"

namespace korvel {

namespace {

// No menu item or group exists until their layers hand out ids.
void refuseMenuMethod(ObjectCall&) { RaiseError(err::kUnknownObjectId); }
void refuseGroupMethod(ObjectCall&) { RaiseError(err::kUnknownObjectId); }
// A different error from the two above, because objectMethod has already found the id valid by the
// time this runs.
void refuseDisplayMethod(ObjectCall&) { RaiseError(err::kUnknownObjectMethod); }
void refuseCreate(ObjectCall&, ObjectSlotKind) { RaiseError(err::kUnknownObjectType); }

FamilyMethods menuMethods = refuseMenuMethod;
FamilyMethods groupMethods = refuseGroupMethod;
FamilyMethods displayMethods = refuseDisplayMethod;

void createObject(ObjectCall& call, ObjectSlotKind kind);

// Indexed by the kind's number: 0 and 2 are created here, while 1, 3, 4 and 5 raise an error until
// setCreateMethod replaces their entry.
std::array<CreateMethod, 6> createMethods{createObject, refuseCreate, createObject,
                                          refuseCreate, refuseCreate, refuseCreate};

// Graphic objects and controls start hidden and unrealised; the attributes of the call come
// after the kind in the numeric list.
void createObject(ObjectCall& call, ObjectSlotKind kind) {
  ObjectSlot& slot = allocateObject(kind);
  call.newId = slot.id;
  // The program gets the id before the attributes are set, so if one of them raises an error its
  // variable already names the new object.
  if (call.storeNewId) call.storeNewId(slot.id);
  if (call.names.empty()) return;
  // The kind is at index 0, so the attribute values start at index 1: with 2, 10, 20 the kind is 2
  // and the first attribute starts at 10.
  call.numbers.skipFrom(1);
  setObjectAttributes(slot, call);
}

void create(ObjectCall& call) {
  const int32_t kind = takeInteger(call.numbers);
  // Must come before the cast, since a negative kind would turn into a huge index.
  if (kind < 0 || kind >= static_cast<int32_t>(createMethods.size())) RaiseError(err::kUnknownObjectType);
  createMethods[static_cast<size_t>(kind)](call, static_cast<ObjectSlotKind>(kind));
}

// The copy has its own point list and image (with a palette of its own); it belongs to the
// current window, in no group, hidden and unrealised.
void copyGraphic(const GraphicRecord& from, GraphicRecord& to) {
  to.type = from.type;
  to.pen = from.pen;
  to.brush = from.brush;
  to.backgroundColour = from.backgroundColour;
  to.drawMode = from.drawMode;
  to.startX = from.startX;
  to.startY = from.startY;
  to.stopX = from.stopX;
  to.stopY = from.stopY;
  to.ovalWidth = from.ovalWidth;
  to.ovalHeight = from.ovalHeight;
  to.startArrow = from.startArrow;
  to.endArrow = from.endArrow;
  to.points = from.points;
  to.fileName = from.fileName;
  to.fileType = from.fileType;
  if (from.image) to.image = imageFromString(stringBytesOf(*from.image));
  to.imageWidth = from.imageWidth;
  to.imageHeight = from.imageHeight;
  to.forcePalette = from.forcePalette;
}

void copyObject(ObjectCall& call) {
  const ObjectSlot& from = validObject(call.id);
  ObjectSlot& to = allocateObject(from.kind);
  // With the realised flag carried over, showObject would take the copy for one shown before and
  // never give it an entry in the window's list.
  to.flags = from.flags & ~(kObjectVisible | kObjectRealised);
  to.rect = from.rect;
  to.relative = from.relative;
  if (from.graphic) copyGraphic(*from.graphic, *to.graphic);
  if (from.control) copyControlRecord(*from.control, *to.control);
  // The new id is answered in the numeric list, not through storeNewId, so the id variable goes on
  // naming the source.
  produceInteger(call.numbers, to.id);
}

// Entries that name a freed object stay in the window's list as -1, which refreshing skips.
void freeObject(ObjectCall& call) {
  // The order matters: the group, the control and the repaint need the slot's contents, so the
  // slot is released last. Clearing the visible flag first means the repaint doesn't count the
  // object as shown.
  ObjectSlot& slot = validObject(call.id);
  leaveGroup(slot);
  if (slot.control) releaseControl(slot);
  slot.flags &= ~kObjectVisible;
  invalidateObjectArea(slot);
  WindowRecord& owner = windowRecord(slot.ownerWindow);
  for (ObjectListEntry& entry : owner.objects.entries) {
    if (entry.object == slot.id) entry.object = -1;
  }
  releaseObjectSlot(slot);
}

void objectMethod(ObjectCall& call) {
  switch (call.method) {
    case kMethodCopy: copyObject(call); return;
    case kMethodSet: setObjectAttributes(validObject(call.id), call); return;
    case kMethodGet: getObjectAttributes(validObject(call.id), call); return;
    case kMethodFree: freeObject(call); return;
    case kMethodShow:
    case kMethodHide:
    case kMethodSelect:
      validObject(call.id);
      displayMethods(call);
      return;
    default:
      if (call.method >= 20 && call.method <= 26) {
        validObject(call.id);
        displayMethods(call);
        return;
      }
      // The id is checked first, so a bad id is reported as such even when the method is unknown
      // too.
      validObject(call.id);
      RaiseError(err::kUnknownObjectMethod);
  }
}

}  // namespace

// CREATE is tested first because its call carries no target id. The ranges are then tested
// upwards, so each test needs only its upper end: 99 goes to the windows, 100 to the objects,
// 14999 to the menus and 15000 to the groups, whose last id is included.
void dispatchObjectCall(ObjectCall& call) {
  if (call.method == kMethodCreate) {
    create(call);
  } else if (call.id < 100) {
    windowFamilyMethods(call);
  } else if (call.id < kFirstMenuItemId) {
    objectMethod(call);
  } else if (call.id < 15000) {
    menuMethods(call);
  } else if (call.id <= kLastGroupId) {
    groupMethods(call);
  } else {
    RaiseError(err::kObjectIdOutOfRange);
  }
}

void setMenuMethods(FamilyMethods methods) { menuMethods = methods; }
void setGroupMethods(FamilyMethods methods) { groupMethods = methods; }
void setObjectDisplayMethods(FamilyMethods methods) { displayMethods = methods; }

void setCreateMethod(ObjectSlotKind kind, CreateMethod method) { createMethods[static_cast<size_t>(kind)] = method; }

}  // namespace korvel

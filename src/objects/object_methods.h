// The methods of `object call`: dispatch by id range to the family that owns the id, and the
// life cycle (CREATE, COPY, FREE) of graphic objects and controls. The menu and group families,
// the display of objects and the kinds of object other layers create are installed by those
// layers; until one is, its ids are refused as an unknown family's would be.
#pragma once

#include <cstdint>

#include "objects/object_table.h"
#include "objects/value_lists.h"

namespace korvel {

inline constexpr int32_t kMethodCreate = 0;
inline constexpr int32_t kMethodCopy = 1;
inline constexpr int32_t kMethodSet = 2;
inline constexpr int32_t kMethodGet = 3;
inline constexpr int32_t kMethodShow = 4;
inline constexpr int32_t kMethodHide = 5;
inline constexpr int32_t kMethodFree = 6;
inline constexpr int32_t kMethodSelect = 7;

// Runs the call's method on its id, CREATE whatever the id.
void dispatchObjectCall(ObjectCall& call);

using FamilyMethods = void (*)(ObjectCall& call);
void setMenuMethods(FamilyMethods methods);
void setGroupMethods(FamilyMethods methods);
// The SHOW, HIDE and SELECT of graphic objects and controls and the text edit methods, which
// need the drawing of objects and the controls themselves.
void setObjectDisplayMethods(FamilyMethods methods);

using CreateMethod = void (*)(ObjectCall& call, ObjectSlotKind kind);
void setCreateMethod(ObjectSlotKind kind, CreateMethod create);

}  // namespace korvel

// The methods of `object call`: dispatch by id range to the family that owns the id, and the
// life cycle (CREATE, COPY, FREE) of graphic objects and controls. The window, menu and group
// families and the kinds they create are installed by their own layers; until one is, its ids
// are refused as the methods of an unknown family would be.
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
void setWindowMethods(FamilyMethods methods);
void setMenuMethods(FamilyMethods methods);
void setGroupMethods(FamilyMethods methods);
// The SHOW, HIDE and SELECT of graphic objects and controls and the text edit methods, which
// need the drawing of objects and the controls themselves.
void setObjectDisplayMethods(FamilyMethods methods);

using CreateMethod = void (*)(ObjectCall& call, ObjectSlotKind kind);
void setCreateMethod(ObjectSlotKind kind, CreateMethod create);

}  // namespace korvel

// SHOW, HIDE and SELECT of graphic objects and controls, and the window refresh of the objects
// in a window's object list: graphic objects are drawn, controls with a relative edge placed
// again.
#pragma once

#include "graphics/window_table.h"
#include "objects/object_table.h"
#include "objects/value_lists.h"

namespace korvel {

// The first SHOW gives the object its entry in the owner window's object list and, for a
// control, its toolkit control; later ones show what is there again. A control whose type was
// never set raises "Unknown or invalid control object type.".
void showObject(ObjectSlot& slot);
// Hides a shown toolkit control and has the window repaint where the object was.
void hideObject(ObjectSlot& slot);
// Gives a shown control the keyboard focus.
void selectObject(ObjectSlot& slot);

// Has the owner window repaint the object's area, unless it is a printer window or has no
// toolkit window.
void invalidateObjectArea(const ObjectSlot& slot);

// The object layer's part of a change of rectangle or sensitivity on a shown object.
void rectangleChanged(ObjectSlot& slot, const Rect& old);
void sensitivityChanged(ObjectSlot& slot);
// After an attribute list: a shown graphic object whose rectangle changed is drawn at its new
// place.
void redrawMovedGraphic(ObjectSlot& slot);

// What the runtime installs (runtime/wiring.cpp): SHOW, HIDE, SELECT and the text edit methods 20
// to 26 as one family of methods; the window refresh's handlers of graphic objects and controls;
// the hiding of graphic objects under a fill of the whole window.
void runDisplayMethod(ObjectCall& call);
void drawGraphicEntry(WindowRecord& window, const ObjectListEntry& entry);
void placeControlEntry(WindowRecord& window, const ObjectListEntry& entry);
void hideCoveredGraphics(WindowRecord& window);

}  // namespace korvel

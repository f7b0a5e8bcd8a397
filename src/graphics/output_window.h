// Output windows: the default window, its deferred first showing, drawing on a window and its
// backing pixmap alike, the refresh of a window's objects after drawing, repainting from the
// backing pixmap, and closing every window when the program ends.
#pragma once

#include <cstdint>

#include "graphics/window_table.h"
#include "toolkit/draw_mirror.h"
#include "toolkit/events.h"
#include "toolkit/toolkit_object.h"

namespace korvel {

// Creates window 0, the default window, hidden until the first output needs it. Any other index,
// or a toolkit that cannot make the window, is an internal error that ends the process.
void createDefaultWindow(int32_t index);

// The ColourTable's entries 0 to the highest colour number as the window's palette; a window on
// the screen is repainted.
void installWindowPalette(WindowRecord& record);

// Called by every built-in that draws or waits for input in the current window: the first time
// the default window is needed it is shown, raised and given the keyboard focus.
void showDefaultWindowStep();
bool defaultWindowHiddenPending();
void setDefaultWindowHiddenPending(bool pending);

// Draws the window's graphic objects and re-places its controls, in list order; with `copy` it
// first copies the backing pixmap onto the window, which is how a window repaints.
void postDrawRefresh(WindowRecord& record, bool copy);

// Runs `draw` with the window's toolkit window and then, when it keeps one, with its backing
// pixmap, so that the pixmap can repaint the window later. Tool changes go the same way.
template <typename Draw>
void drawOnWindowAndPixmap(WindowRecord& record, Draw&& draw) {
  draw(record.toolkitWindow);
  if (record.backingPixmap) draw(record.backingPixmap);
}

// The same for drawing in which every pixel's new value depends on nothing but the drawing, the
// tools and that pixel, and which uses only the operations that can be deferred (lines, shapes,
// text, images shown from strings; toolkit/draw_mirror.h): while the window shows its backing
// pixmap unchanged, the drawing is painted on the pixmap alone and the window takes the pixels
// when it next needs them.
template <typename Draw>
void drawPixelwiseOnWindowAndPixmap(WindowRecord& record, Draw&& draw) {
  if (record.backingPixmap) {
    MirroredDrawing mirrored(record.toolkitWindow, record.backingPixmap);
    if (mirrored.deferred()) {
      draw(record.backingPixmap);
      mirrored.beginWindowPart();
      draw(record.toolkitWindow);
      return;
    }
  }
  drawOnWindowAndPixmap(record, draw);
}

// What a drawing primitive of the text, drawing and bitmap built-ins does: draws on the current
// window and its backing pixmap, then refreshes the window's objects so that they stay on top.
template <typename Draw>
void drawOnCurrentWindow(Draw&& draw) {
  WindowRecord& record = currentWindowRecord();
  drawOnWindowAndPixmap(record, draw);
  postDrawRefresh(record, false);
}

// The same for drawing that drawPixelwiseOnWindowAndPixmap() may defer.
template <typename Draw>
void drawPixelwiseOnCurrentWindow(Draw&& draw) {
  WindowRecord& record = currentWindowRecord();
  drawPixelwiseOnWindowAndPixmap(record, draw);
  postDrawRefresh(record, false);
}

// The object layer draws graphic objects and places controls; until it installs its handlers the
// entries are walked and nothing is drawn.
using ObjectEntryHandler = void (*)(WindowRecord& record, const ObjectListEntry& entry);
void setObjectEntryHandlers(ObjectEntryHandler drawGraphicObject, ObjectEntryHandler placeControl);

// What else a window owns goes when its slot is released (its toolkit window destroyed, or a
// never-shown window freed): the menu layer frees the window's menu items, which would otherwise
// name a window slot that the next CREATE hands out again. Releasing twice does nothing more.
using WindowReleasedHandler = void (*)(int32_t index);
void setWindowReleasedHandler(WindowReleasedHandler handler);
void windowReleased(int32_t index);

// The event handler every output window is created with: the object layer's (outputWindowEvent
// in objects/event_delivery.h), installed by the runtime.
void setOutputWindowEventHandler(ToolkitEventHandler handler);
ToolkitEventHandler outputWindowEventHandler();

// Destroying the default window ends the program while this is set; closing all windows clears it
// for its duration.
bool exitOnDefaultWindowDestroy();
void setExitOnDefaultWindowDestroy(bool exit);

// Closes windows 1 and up from the highest in use, then the default window.
void closeAllWindows();

// The metrics the dialog boxes are laid out with, measured when the default window is made.
struct DialogMetrics {
  int32_t lineHeight = 0;
  int32_t buttonHeight = 0;
  int32_t verticalGap = 0;
  int32_t editHeight = 0;
  int32_t textOffset = 0;
  int32_t buttonWidth = 0;
  int32_t margin = 0;
  int32_t characterWidth = 0;
};
DialogMetrics& dialogMetrics();

// Built-ins 117 and 399.
void registerOutputWindowBuiltins();

}  // namespace korvel

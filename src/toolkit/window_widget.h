// The native side of a toolkit window: an outer widget that holds the optional menu bar, the
// client area and the window's own scroll bars. Included only by toolkit implementation files.
#pragma once

#include <QPointer>
#include <QWidget>

#include "toolkit/events.h"
#include "toolkit/surface.h"
#include "toolkit/toolkit_object.h"

class QMenuBar;
class QScrollBar;

namespace korvel {

class ClientArea;

// The window's drawing surface: the client area's pixels. Drawing marks what it changed, and the
// marks are gathered into one rectangle that presentWindowChanges() hands to the window system
// for repainting: a burst of drawing costs one repaint, not one per operation. Changes made while
// the client area is painting are not marked (the update event's handler may redraw what is being
// painted). Invalidating asks for a repaint at once.
class WindowSurface : public Drawable {
 public:
  WindowSurface(ToolkitObject& owner, int width, int height) : owner_(owner), surface_(width, height) {}
  ~WindowSurface() override;
  Surface& surface() override {
    beforeDrawing();
    return surface_;
  }
  const Surface& surfaceToRead() override {
    beforeReading();
    return surface_;
  }
  Surface& storedSurface() override { return surface_; }
  DrawTools& toolsRecord() override { return owner_.tools; }
  void changed(const Rect& area) override;
  bool invalidate(const Rect& area) override;
  void setClient(ClientArea* client) { client_ = client; }
  // What drawing changed since the last present; empty when nothing.
  const Rect& unpresented() const { return unpresented_; }
  void present();

 private:
  ToolkitObject& owner_;
  Surface surface_;
  QPointer<ClientArea> client_;
  Rect unpresented_;
};

// Asks the window system to repaint what drawing changed in every window since the last call;
// the repaints themselves happen when it next handles its events.
void presentWindowChanges();

class ClientArea : public QWidget {
 public:
  ClientArea(ToolkitObject& owner, QWidget* parent);
  bool painting() const { return painting_; }
  // The record is being freed; events that are still on their way go nowhere.
  void detach() { owner_ = nullptr; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  // Tab belongs to the program, not to the focus chain.
  bool focusNextPrevChild(bool) override { return false; }

 private:
  void deliverMouse(ToolkitEventKind kind, QMouseEvent* event);

  ToolkitObject* owner_;
  bool painting_ = false;
};

class WindowWidget : public QWidget {
 public:
  WindowWidget(ToolkitObject& owner, QWidget* parent, Qt::WindowFlags flags);
  ToolkitObject* owner() { return owner_; }
  void detach();
  ClientArea* client() { return client_; }
  QMenuBar* menuBar() { return menuBar_; }
  void setMenuBar(QMenuBar* bar);
  void addScrollBar(Qt::Orientation orientation);
  QScrollBar* scrollBar(Qt::Orientation orientation);
  // The outer size that gives the client area this size.
  QSize outerSizeFor(QSize client) const;
  int menuHeight() const;

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  bool event(QEvent* event) override;

 private:
  void layOut();

  ToolkitObject* owner_;
  ClientArea* client_;
  QMenuBar* menuBar_ = nullptr;
  QScrollBar* horizontal_ = nullptr;
  QScrollBar* vertical_ = nullptr;
};

// The classic scroll action of a scroll bar's action (QAbstractSlider::SliderAction); 0 for the
// actions that give no event.
int32_t scrollActionOf(int action);

// Shift and control as the events carry them.
int32_t shiftState(Qt::KeyboardModifiers modifiers);
int32_t controlState(Qt::KeyboardModifiers modifiers);

}  // namespace korvel

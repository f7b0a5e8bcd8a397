#include "toolkit/window_widget.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <utility>
#include <vector>

#include "toolkit/application.h"
#include "toolkit/keys.h"
#include "toolkit/surface_host.h"
#include "toolkit/window_operations.h"

namespace korvel {

namespace {

// Buttons other than right and middle, extra ones included, count as left.
MouseButton buttonOf(Qt::MouseButton button) {
  switch (button) {
    case Qt::RightButton: return MouseButton::right;
    case Qt::MiddleButton: return MouseButton::middle;
    default: return MouseButton::left;
  }
}

// Drops the fraction toward zero: 12.9 becomes 12 and -3.7 becomes -3. Negative values occur when
// a grabbed pointer leaves the client area to the left or above.
int16_t coordinate(double value) { return static_cast<int16_t>(value); }

void deliverScroll(ToolkitObject* owner, Qt::Orientation orientation, int32_t action, int32_t position) {
  if (action == 0) return;
  ToolkitEvent e;
  e.type = orientation == Qt::Vertical ? ToolkitEventKind::verticalScroll : ToolkitEventKind::horizontalScroll;
  e.action = action;
  e.position = position;
  deliverEvent(owner, e);
}

}  // namespace

// Both orientations share these codes, so lineUp also stands for a step to the left. Jumps to the
// minimum or maximum fall under the default and give 0, which deliverScroll drops.
int32_t scrollActionOf(int action) {
  switch (action) {
    case QAbstractSlider::SliderSingleStepSub: return static_cast<int32_t>(ScrollAction::lineUp);
    case QAbstractSlider::SliderSingleStepAdd: return static_cast<int32_t>(ScrollAction::lineDown);
    case QAbstractSlider::SliderPageStepSub: return static_cast<int32_t>(ScrollAction::pageUp);
    case QAbstractSlider::SliderPageStepAdd: return static_cast<int32_t>(ScrollAction::pageDown);
    case QAbstractSlider::SliderMove: return static_cast<int32_t>(ScrollAction::thumbDragged);
    default: return 0;
  }
}

int32_t shiftState(Qt::KeyboardModifiers modifiers) { return modifiers.testFlag(Qt::ShiftModifier) ? 1 : 0; }
int32_t controlState(Qt::KeyboardModifiers modifiers) { return modifiers.testFlag(Qt::ControlModifier) ? 1 : 0; }

namespace {
// The surfaces with changes not yet presented.
std::vector<WindowSurface*>& changedSurfaces() {
  static std::vector<WindowSurface*> surfaces;
  return surfaces;
}
}  // namespace

WindowSurface::~WindowSurface() {
  endMirror();
  std::erase(changedSurfaces(), this);
}

void WindowSurface::changed(const Rect& area) {
  if (!client_ || client_->painting() || area.isEmpty()) return;
  if (unpresented_.isEmpty()) changedSurfaces().push_back(this);
  unpresented_ = unite(unpresented_, area);
}

void WindowSurface::present() {
  const Rect area = std::exchange(unpresented_, Rect{});
  if (client_ && !area.isEmpty()) client_->update(QRect(area.left, area.top, area.width(), area.height()));
}

void presentWindowChanges() {
  // Taken first: a repaint request cannot draw, but the list must not change under the loop.
  for (WindowSurface* surface : std::exchange(changedSurfaces(), {})) surface->present();
}

// Unlike changed(), this schedules a repaint even during painting, because the program asked for
// it. An empty area schedules nothing but still counts as success.
bool WindowSurface::invalidate(const Rect& area) {
  if (client_ && !area.isEmpty()) client_->update(QRect(area.left, area.top, area.width(), area.height()));
  return true;
}

ClientArea::ClientArea(ToolkitObject& owner, QWidget* parent) : QWidget(parent), owner_(&owner) {
  // Without tracking, Qt reports moves only while a button is held down.
  setMouseTracking(true);
  setFocusPolicy(Qt::StrongFocus);
  // The surface paints every pixel; Qt need not clear first.
  setAttribute(Qt::WA_OpaquePaintEvent);
}

void ClientArea::paintEvent(QPaintEvent* event) {
  QRect r = event->rect();
  if (r.isEmpty()) return;
  painting_ = true;
  ToolkitEvent e;
  e.type = ToolkitEventKind::update;
  e.area = Rect{r.left(), r.top(), r.right() + 1, r.bottom() + 1};
  deliverEvent(owner_, e);
  painting_ = false;
  if (Drawable* d = drawableOf(owner_)) {
    QPainter painter(this);
    painter.drawImage(r, d->surfaceToRead().host().image, r);
  }
}

void ClientArea::resizeEvent(QResizeEvent* event) {
  QSize size = event->size();
  // The size a window was made with comes again when it is first shown; that changes nothing.
  Drawable* d = drawableOf(owner_);
  if (d && (d->storedSurface().width() != size.width() || d->storedSurface().height() != size.height())) {
    d->surface().resize(size.width(), size.height());
  }
  ToolkitEvent e;
  e.type = ToolkitEventKind::size;
  e.height = size.height();
  e.width = size.width();
  deliverEvent(owner_, e);
}

void ClientArea::deliverMouse(ToolkitEventKind kind, QMouseEvent* event) {
  ToolkitEvent e;
  e.type = kind;
  QPointF p = event->position();
  e.vertical = coordinate(p.y());
  e.horizontal = coordinate(p.x());
  e.shift = shiftState(event->modifiers());
  e.control = controlState(event->modifiers());
  e.button = kind == ToolkitEventKind::mouseMove ? MouseButton::left : buttonOf(event->button());
  deliverEvent(owner_, e);
}

void ClientArea::mousePressEvent(QMouseEvent* event) {
  // The focus moves before the event is delivered, so the handler already finds it here.
  if (event->button() == Qt::LeftButton) setFocus(Qt::MouseFocusReason);
  deliverMouse(ToolkitEventKind::mouseDown, event);
}

void ClientArea::mouseReleaseEvent(QMouseEvent* event) { deliverMouse(ToolkitEventKind::mouseUp, event); }

void ClientArea::mouseDoubleClickEvent(QMouseEvent* event) { deliverMouse(ToolkitEventKind::doubleClick, event); }

void ClientArea::mouseMoveEvent(QMouseEvent* event) {
  QPointF p = event->position();
  // Noted before the delivery, so the drag hook's wait restarts even if the handler takes long.
  // Only the window with the capture is affected.
  notePointerMove(owner_, coordinate(p.y()), coordinate(p.x()));
  deliverMouse(ToolkitEventKind::mouseMove, event);
}

void ClientArea::keyPressEvent(QKeyEvent* event) {
  ToolkitEvent e;
  e.type = ToolkitEventKind::character;
  e.shift = shiftState(event->modifiers());
  e.control = controlState(event->modifiers());
  const QString text = event->text();
  if (KeyTranslationHook hook = keyTranslationHook()) {
    std::optional<int32_t> code = keyDownCode(event->key(), text, e.control != 0);
    if (code) {
      e.key = *code;
      if (hook(&e.key, &e.shift, &e.control)) {
        deliverEvent(owner_, e);
        return;
      }
    }
  }
  // The system's help key.
  if (event->key() == Qt::Key_F1) {
    ToolkitEvent help;
    help.type = ToolkitEventKind::help;
    deliverEvent(owner_, help);
    return;
  }
  std::optional<int32_t> key = toolkitKeyCode(event->key(), text, e.control != 0);
  if (!key) return;
  e.key = *key;
  deliverEvent(owner_, e);
}

WindowWidget::WindowWidget(ToolkitObject& owner, QWidget* parent, Qt::WindowFlags flags)
    : QWidget(parent, flags), owner_(&owner), client_(new ClientArea(owner, this)) {
  // Focus given to the window goes on to the client area, which handles the keys; callers can
  // therefore call setFocus on the window itself.
  setFocusProxy(client_);
}

void WindowWidget::detach() {
  owner_ = nullptr;
  client_->detach();
}

void WindowWidget::setMenuBar(QMenuBar* bar) {
  menuBar_ = bar;
  // The window takes ownership of the bar. Its height changes the layout and outerSizeFor, so a
  // wanted client size has to be applied after this.
  bar->setParent(this);
  layOut();
}

void WindowWidget::addScrollBar(Qt::Orientation orientation) {
  // A reference to the member, so that the assignment below fills it. A second call for the same
  // orientation finds the bar and changes nothing.
  QScrollBar*& bar = orientation == Qt::Vertical ? vertical_ : horizontal_;
  if (bar) return;
  bar = new QScrollBar(orientation, this);
  bar->setRange(0, 0);
  bar->setPageStep(0);
  bar->setValue(0);
  QScrollBar* b = bar;
  // When this signal arrives, Qt has already moved the slider position but not yet the value, so
  // the position is what the event must carry.
  QObject::connect(b, &QAbstractSlider::actionTriggered, b, [this, b, orientation](int action) {
    deliverScroll(owner_, orientation, scrollActionOf(action), b->sliderPosition());
  });
  // Marks the end of a drag, which the action signal does not report.
  QObject::connect(b, &QAbstractSlider::sliderReleased, b, [this, b, orientation] {
    deliverScroll(owner_, orientation, static_cast<int32_t>(ScrollAction::thumbReleased), b->sliderPosition());
  });
  layOut();
}

QScrollBar* WindowWidget::scrollBar(Qt::Orientation orientation) {
  return orientation == Qt::Vertical ? vertical_ : horizontal_;
}

int WindowWidget::menuHeight() const { return menuBar_ ? menuBar_->sizeHint().height() : 0; }

// The counterpart of layOut(), built on the same size hints. A client of 300 by 200 with a menu
// bar of 22 and two scroll bars of 16 needs 316 by 238.
QSize WindowWidget::outerSizeFor(QSize client) const {
  int w = client.width() + (vertical_ ? vertical_->sizeHint().width() : 0);
  int h = client.height() + menuHeight() + (horizontal_ ? horizontal_->sizeHint().height() : 0);
  return QSize(w, h);
}

// The client area gets what the bars leave, never less than zero. At 316 by 238 with the same bars
// it is 300 by 200 and starts at y 22; the corner where the scroll bars meet stays free.
void WindowWidget::layOut() {
  int top = menuHeight();
  int right = vertical_ ? vertical_->sizeHint().width() : 0;
  int bottom = horizontal_ ? horizontal_->sizeHint().height() : 0;
  int w = std::max(0, width() - right);
  int h = std::max(0, height() - top - bottom);
  if (menuBar_) menuBar_->setGeometry(0, 0, width(), top);
  if (vertical_) vertical_->setGeometry(w, top, right, h);
  if (horizontal_) horizontal_->setGeometry(0, top + h, w, bottom);
  client_->setGeometry(0, top, w, h);
}

void WindowWidget::resizeEvent(QResizeEvent*) { layOut(); }

// The close box asks; the window stays until its handler destroys it.
void WindowWidget::closeEvent(QCloseEvent* event) {
  // Without this, Qt would accept the close and hide the window.
  event->ignore();
  ToolkitEvent e;
  e.type = ToolkitEventKind::close;
  deliverEvent(owner_, e);
}

bool WindowWidget::event(QEvent* event) {
  if (event->type() == QEvent::WindowActivate || event->type() == QEvent::WindowDeactivate) {
    // The owner may be null after detach(), which windowActivationChanged checks. Qt's own
    // handling follows in either case.
    windowActivationChanged(owner_, event->type() == QEvent::WindowActivate);
  }
  return QWidget::event(event);
}

}  // namespace korvel

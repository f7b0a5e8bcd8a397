// Creating windows, and the operations every object offers.
#include <gtest/gtest.h>

#include "support/error_capture.h"
#include "support/toolkit_testing.h"
#include "toolkit/draw.h"

namespace korvel {
namespace {

using test::ErrorCapture;
using test::eventsOf;
using test::RecordingWindow;

constexpr uint32_t kIllegalWindow = 0x20000001;

TEST(WindowCreation, VisibleAtOnceUnlessCreatedInvisible) {
  RecordingWindow shown(kAllDecorations);
  EXPECT_TRUE(shown.object()->window->isVisible());
  RecordingWindow hidden(kAllDecorations | kCreatedInvisible);
  EXPECT_FALSE(hidden.object()->window->isVisible());
  xp_vobj_set_visible(hidden.object(), true);
  EXPECT_TRUE(hidden.object()->window->isVisible());
  xp_vobj_set_visible(hidden.object(), false);
  EXPECT_FALSE(hidden.object()->window->isVisible());
}

TEST(WindowCreation, CreateEventComesFirstAndTheRecordKeepsTheDefinition) {
  // The rectangle holds edges, not a size: 230 − 30 gives the width 200 and 140 − 40 the height
  // 100. Both the client area and the surface drawn on get exactly that, so decorations take
  // nothing from it.
  RecordingWindow window(kAllDecorations, Rect{30, 40, 230, 140});
  ASSERT_NE(window.object(), nullptr);
  EXPECT_EQ(xp_vobj_get_type(window.object()), 1);
  EXPECT_EQ(window.object()->parent, taskWindow());
  EXPECT_EQ(window.object()->cursor, kArrowCursor);
  ASSERT_FALSE(test::recordedEvents().empty());
  EXPECT_EQ(test::recordedEvents().front().type, ToolkitEventKind::create);
  Rect client = xp_vobj_get_client_rect(window.object());
  EXPECT_EQ(client.left, 0);
  EXPECT_EQ(client.width(), 200);
  EXPECT_EQ(client.height(), 100);
  Surface& surface = drawableOf(window.object())->surface();
  EXPECT_EQ(surface.width(), 200);
  EXPECT_EQ(surface.height(), 100);
  EXPECT_EQ(surface.pixel(0, 0), 0xFFFFFFu) << "a new window is white";
}

TEST(WindowCreation, DisabledFlagAndFixedFrame) {
  RecordingWindow disabled(kCaption | kCreatedDisabled);
  EXPECT_FALSE(disabled.object()->window->isEnabled());
  EXPECT_EQ(disabled.object()->window->minimumSize(), disabled.object()->window->maximumSize())
      << "without a sizeable frame the size is fixed";
  xp_vobj_set_enabled(disabled.object(), true);
  EXPECT_TRUE(disabled.object()->window->isEnabled());
}

TEST(WindowCreation, TypeZeroGivesNothingAndControlsAreRefused) {
  ErrorCapture errors;
  WindowDef none;
  // Null can mean two things here. A definition left at its default type creates nothing and
  // reports nothing, while a control type also gives null but adds one error. The capture spans
  // both calls, so the single code expected at the end belongs to the second.
  EXPECT_EQ(xp_win_create_def(none, taskWindow(), false, test::recordEvent, 0), nullptr);
  EXPECT_TRUE(errors.errors().empty());
  WindowDef button;
  button.type = ObjectKind::pushButton;
  EXPECT_EQ(xp_win_create_def(button, taskWindow(), false, test::recordEvent, 0), nullptr);
  EXPECT_EQ(errors.codes(), std::vector<uint32_t>{0x20000002});
}

TEST(WindowDestruction, DestroyEventsReachChildrenAndTheParentForgetsThem) {
  std::vector<ToolkitObject*> destroyed;
  // The handler captures nothing, yet has to reach this run's vector; a static local can be used
  // without a capture. It is assigned separately because it outlives any one run.
  static std::vector<ToolkitObject*>* sink = nullptr;
  sink = &destroyed;
  auto handler = [](ToolkitObject* o, const ToolkitEvent& e) -> int32_t {
    if (e.type == ToolkitEventKind::destroy) sink->push_back(o);
    return 0;
  };
  WindowDef def;
  def.type = ObjectKind::documentWindow;
  def.rect = Rect{0, 0, 100, 100};
  def.flags = kAllDecorations;
  ToolkitObject* parent = xp_win_create_def(def, taskWindow(), false, handler, 0);
  def.type = ObjectKind::plainWindow;
  def.rect = Rect{10, 10, 50, 50};
  ToolkitObject* child = xp_win_create_def(def, parent, false, handler, 0);
  ASSERT_NE(child, nullptr);
  EXPECT_EQ(child->window->parentWidget(), parent->window->client()) << "a child window lives in its parent";
  ASSERT_EQ(parent->children, std::vector<ToolkitObject*>{child});
  xp_vobj_destroy(child);
  // The destroyed child leaves a null in its place and the list keeps its length, so code that
  // walks the children must skip nulls.
  EXPECT_EQ(parent->children, std::vector<ToolkitObject*>{nullptr});
  ToolkitObject* second = xp_win_create_def(def, parent, false, handler, 0);
  xp_vobj_destroy(parent);
  // The first entry comes from the child's own destruction. Destroying the parent then tells the
  // parent before its remaining child, so a handler must not expect the children to have gone
  // first.
  EXPECT_EQ(destroyed, (std::vector<ToolkitObject*>{child, parent, second}));
  EXPECT_FALSE(isLiveObject(parent));
  EXPECT_FALSE(isLiveObject(second));
  test::drainMessages();
}

TEST(WindowDestruction, DestroyingFromTheCloseEventIsSafe) {
  auto handler = [](ToolkitObject* o, const ToolkitEvent& e) -> int32_t {
    // The object goes away while close() is still running on its widget and this handler has yet
    // to return, so the code delivering the event must not touch the object afterwards.
    if (e.type == ToolkitEventKind::close) xp_vobj_destroy(o);
    return 0;
  };
  WindowDef def;
  def.type = ObjectKind::documentWindow;
  def.rect = Rect{0, 0, 80, 60};
  def.flags = kAllDecorations;
  ToolkitObject* window = xp_win_create_def(def, taskWindow(), false, handler, 0);
  window->window->close();
  EXPECT_FALSE(isLiveObject(window));
  test::drainMessages();
}

TEST(ObjectOperations, TitleDataMoveAndCursor) {
  RecordingWindow window;
  ToolkitObject* o = window.object();
  EXPECT_EQ(xp_vobj_get_title(o, 100), "recording");
  EXPECT_EQ(xp_vobj_get_title(o, 4), "reco");
  xp_vobj_set_title(o, "renamed");
  EXPECT_EQ(xp_vobj_get_title(o, 100), "renamed");
  EXPECT_EQ(o->window->windowTitle(), "renamed");
  // The byte E9 alone is not valid UTF-8, so the widget shows the accented letter only if the
  // title is converted from 8-bit text.
  xp_vobj_set_title(o, "caf\xE9");
  EXPECT_EQ(o->window->windowTitle(), QString::fromUtf8("caf\u00E9")) << "titles are the program's 8-bit text";
  xp_vobj_set_data(o, 4711);
  EXPECT_EQ(xp_vobj_get_data(o), 4711);
  xp_vobj_move(o, Rect{5, 6, 125, 86});
  test::drainMessages();
  Rect client = xp_vobj_get_client_rect(o);
  EXPECT_EQ(client.width(), 120);
  EXPECT_EQ(client.height(), 80);
  EXPECT_EQ(xp_win_get_cursor(o), kArrowCursor);
  xp_win_set_cursor(o, 32513);
  EXPECT_EQ(xp_win_get_cursor(o), 32513);
  EXPECT_EQ(o->window->client()->cursor().shape(), Qt::IBeamCursor);
}

TEST(ObjectOperations, BadObjectsAreReportedAndChangeNothing) {
  ErrorCapture errors;
  int local = 0;
  auto* stray = reinterpret_cast<ToolkitObject*>(&local);
  xp_vobj_set_visible(nullptr, true);
  xp_vobj_set_title(stray, "x");
  EXPECT_EQ(xp_vobj_get_type(stray), 0);
  EXPECT_EQ(xp_vobj_get_data(nullptr), 0);
  // The screen is a live object, but its cursor cannot be set through the win family, so this call
  // makes the fifth error. Errors are kept in call order, which is why index 0 names the first
  // call and index 4 has the family win.
  xp_win_set_cursor(screenObject(), kArrowCursor);
  ASSERT_EQ(errors.errors().size(), 5u);
  for (const test::CapturedError& e : errors.errors()) {
    EXPECT_EQ(e.code, kIllegalWindow) << e.operation;
    EXPECT_EQ(e.text, "Illegal window.");
  }
  EXPECT_EQ(errors.errors()[0].operation, "xp_vobj_set_visible");
  EXPECT_EQ(errors.errors()[0].family, "vobj");
  EXPECT_EQ(errors.errors()[4].family, "win");
}

TEST(ObjectOperations, ScreenAndTaskWindowExist) {
  // Neither object was created by this test. The task window has a Qt window but no drawable, so
  // code that draws must expect null from drawableOf even for a live object.
  ASSERT_TRUE(isLiveObject(screenObject()));
  EXPECT_EQ(xp_vobj_get_type(screenObject()), 7);
  EXPECT_NE(drawableOf(screenObject()), nullptr) << "the screen is drawable";
  Rect screen = xp_vobj_get_client_rect(screenObject());
  EXPECT_EQ(screen.height(), appMetric(AppAttribute::screenHeight));
  EXPECT_EQ(screen.width(), appMetric(AppAttribute::screenWidth));
  ASSERT_TRUE(isLiveObject(taskWindow()));
  EXPECT_EQ(xp_vobj_get_type(taskWindow()), 5);
  EXPECT_EQ(xp_vobj_get_title(taskWindow(), 100), "toolkit tests");
  EXPECT_FALSE(taskWindow()->window->isVisible()) << "the task window is never shown";
  EXPECT_EQ(drawableOf(taskWindow()), nullptr);
}

TEST(ObjectOperations, PaintCopiesTheSurfaceToTheScreen) {
  RecordingWindow window;
  Drawable* d = drawableOf(window.object());
  for (int y = 10; y < 20; ++y) {
    for (int x = 30; x < 45; ++x) d->surface().setPixel(x, y, 0x0000FF);
  }
  // Setting pixels changes the surface; this call reports where. The right and bottom edges lie
  // just outside the pixels, as x runs from 30 to 44 and y from 10 to 19. Pure blue also reveals
  // swapped red and blue bytes, which black or white would hide.
  d->changed(Rect{30, 10, 45, 20});
  QImage shown = window.client()->grab().toImage();
  EXPECT_EQ(shown.pixel(30, 10) & 0xFFFFFF, 0x0000FFu);
  EXPECT_EQ(shown.pixel(44, 19) & 0xFFFFFF, 0x0000FFu);
  EXPECT_EQ(shown.pixel(45, 19) & 0xFFFFFF, 0xFFFFFFu);
  EXPECT_EQ(shown.pixel(29, 10) & 0xFFFFFF, 0xFFFFFFu);
}

TEST(ObjectOperations, InvalidatingAWindowRepaintsTheArea) {
  RecordingWindow window;
  test::recordedEvents().clear();
  EXPECT_TRUE(drawableOf(window.object())->invalidate(Rect{5, 6, 25, 16}));
  test::drainMessages();
  std::vector<ToolkitEvent> updates = eventsOf(ToolkitEventKind::update);
  ASSERT_FALSE(updates.empty());
  // The repainted area may be larger than the one asked for, so the test requires just that it
  // covers x from 5 to 25.
  EXPECT_LE(updates.back().area.left, 5);
  EXPECT_GE(updates.back().area.right, 25);
  EXPECT_TRUE(drawableOf(screenObject())->invalidate(Rect{0, 0, 1, 1}));
}

// Drawing only marks what it changed; the window system hears of it once, when the window is
// brought up to date, and repaints the union of the changes in one go.
TEST(ObjectOperations, DrawingIsPresentedInOneRepaint) {
  RecordingWindow window;
  // Whatever creation left pending is handled first and its events are thrown away, so that the
  // single update expected later comes from the lines.
  test::drainMessages();
  test::recordedEvents().clear();
  for (int i = 0; i < 200; ++i) {
    // Fifty columns, x from 10 to 59, are each drawn four times from y 20 towards 60. The end
    // point is not drawn, so the union of the changes is 10, 20, 60, 60 with exclusive right and
    // bottom edges, and the last black pixel is at 59, 59.
    xp_dwin_draw_set_pos(window.object(), pointWord(10 + i % 50, 20));
    xp_dwin_draw_line(window.object(), pointWord(10 + i % 50, 60));
  }
  auto* surface = dynamic_cast<WindowSurface*>(drawableOf(window.object()));
  ASSERT_NE(surface, nullptr);
  EXPECT_EQ(surface->unpresented(), (Rect{10, 20, 60, 60}));
  // Handling events alone repaints nothing: no repaint was asked for yet.
  QCoreApplication::processEvents();
  QCoreApplication::sendPostedEvents();
  EXPECT_TRUE(eventsOf(ToolkitEventKind::update).empty());
  test::drainMessages();
  std::vector<ToolkitEvent> updates = eventsOf(ToolkitEventKind::update);
  ASSERT_EQ(updates.size(), 1u);
  EXPECT_LE(updates[0].area.left, 10);
  EXPECT_LE(updates[0].area.top, 20);
  EXPECT_GE(updates[0].area.right, 60);
  EXPECT_GE(updates[0].area.bottom, 60);
  EXPECT_TRUE(surface->unpresented().isEmpty());
  QImage shown = window.client()->grab().toImage();
  EXPECT_EQ(shown.pixel(59, 59) & 0xFFFFFF, 0x000000u);
}

}  // namespace
}  // namespace korvel

// B-code that runs inside window events: the slice a scroll event runs while the window system
// tracks a scroll bar, and a program waiting in `get event` while an event arrives.
#include <gtest/gtest.h>

#include <QTimer>
#include <chrono>
#include <string>
#include <vector>

#include "assembler.h"
#include "graphics/event_queue.h"
#include "graphics/output_window.h"
#include "image/image.h"
#include "objects/object_call_testing.h"
#include "objects/object_table.h"
#include "runtime/runtime.h"
#include "support/default_window_testing.h"
#include "support/event_queue_testing.h"
#include "vm/builtin_table.h"
#include "vm/dispatch.h"
#include "vm/interpreter.h"
#include "vm/machine.h"
#include "vm/operands.h"
#include "vm/reentry.h"

namespace korvel {
namespace {

using test::eventOf;
using test::EventWindow;

struct Seen {
  std::string name;
  int32_t x;
};
std::vector<Seen> seen;

// Built-in 510 notes what the program was given; 511 ends the nested run the test is in.
void noteEvent() {
  const StringValue* name = slotString(StringOperand());
  std::string text = name ? std::string(reinterpret_cast<const char*>(name->bytes()), name->length) : std::string();
  seen.push_back({text, IntegerOperand()});
}
void finishNestedRun() { vm.nestedRunDone = 1; }
// 502 notes whether the program could poll where it runs.
std::vector<int32_t> readyWhenRun;
void noteWindowsReady() { readyWhenRun.push_back(vm.windowsReady); }

constexpr BuiltinEntry kTestBuiltins[] = {
    {510, "note event", noteEvent},
    {511, "finish nested run", finishNestedRun},
    {502, "note windows ready", noteWindowsReady},
};

// Loads the program as start-up would and enters it, without running it; the interpreter counts
// as started until the fixture ends, so that window events may run it.
class EventProgram : public ::testing::Test {
 protected:
  void load(const std::string& code) {
    // Other tests of this program may have registered the run-time's built-ins already.
    if (nativeBuiltin(487) == nullptr) {
      prepareRuntime();
    }
    if (nativeBuiltin(510) == nullptr) registerBuiltins(kTestBuiltins);
    const std::string text = ".block main\n.entry start\n    .num w, x, y\n    .str name\n    .finish unit\n" + code;
    kbc::AsmResult assembled = kbc::assembleText(text, "events.kbs");
    ASSERT_TRUE(assembled.ok()) << assembled.errors.front();
    uint8_t* block = allocateImageBlock(static_cast<uint32_t>(assembled.image.size()));
    std::copy(assembled.image.begin(), assembled.image.end(), block);
    adoptImage(block, static_cast<uint32_t>(assembled.image.size()));
    prepareProgram();
    test::shownTextWindow();
    enterMainProgram();
    seen.clear();
    readyWhenRun.clear();
  }
  void TearDown() override {
    InterpreterStarted = false;
    vm.windowsReady = 0;
  }
};

TEST_F(EventProgram, AScrollEventRunsASliceThatSeesOnlyTheScroll) {
  EventWindow window;
  load("top:\n    Builtin 442, #1, name, w, x, y\n    Builtin 510, name, x\n    Jump top\n");
  vm.windowsReady = 1;
  vm.instructionCount = 100;
  ToolkitEvent scroll = eventOf(ToolkitEventKind::verticalScroll);
  scroll.action = static_cast<int32_t>(ScrollAction::lineDown);
  scroll.position = 57;
  deliverEvent(window.object(), scroll);
  ASSERT_FALSE(seen.empty());
  EXPECT_EQ(seen[0].name, "DOWN");
  EXPECT_EQ(seen[0].x, 57);
  for (size_t i = 1; i < seen.size(); ++i) EXPECT_EQ(seen[i].name, "") << "no waiting inside the slice";
  EXPECT_EQ(vm.instructionCount, 3200u) << "the slice ends at the next multiple of 3200";
  EXPECT_EQ(vm.windowsReady, 1) << "polling is back as it was";
  EXPECT_EQ(vm.inSlice, 0);
}

// A scroll bar control runs its slice inside the handler as the window's own bars do: with polling
// suspended, so that the program cannot have events delivered into the handler that runs it.
TEST_F(EventProgram, AScrollBarControlsSliceRunsWithPollingSuspended) {
  load("top:\n    Builtin 502\n    Jump top\n");
  const int32_t bar = test::create({2, 16, 10, 30, 110, 10}, {"control type", "rectangle"});
  test::run({kMethodShow, bar, {}, {}, {}});
  ObjectSlot& slot = validObject(bar);
  ToolkitEvent scroll = eventOf(ToolkitEventKind::control);
  scroll.controlId = bar;
  scroll.controlObject = slot.control->toolkitControl;
  scroll.controlType = static_cast<int32_t>(slot.control->controlType);
  scroll.action = static_cast<int32_t>(ScrollAction::lineDown);
  scroll.position = 5;
  vm.windowsReady = 1;
  vm.instructionCount = 100;
  outputWindowEvent(currentWindowRecord().toolkitWindow, scroll);
  test::freeAll();
  clearEventQueue();
  ASSERT_FALSE(readyWhenRun.empty()) << "the slice ran";
  for (int32_t ready : readyWhenRun) EXPECT_EQ(ready, 0) << "no poll from inside the handler";
  EXPECT_EQ(vm.windowsReady, 1) << "polling is back as it was";
  EXPECT_EQ(vm.instructionCount, 3200u);
}

TEST_F(EventProgram, ASliceLeavesOtherEventsQueuedForLater) {
  EventWindow window;
  load("top:\n    Builtin 442, #1, name, w, x, y\n    Builtin 510, name, x\n    Jump top\n");
  test::pressKey(window.client(), Qt::Key_K, Qt::NoModifier, "k");
  ToolkitEvent scroll = eventOf(ToolkitEventKind::verticalScroll);
  scroll.action = static_cast<int32_t>(ScrollAction::pageUp);
  deliverEvent(window.object(), scroll);
  ASSERT_FALSE(seen.empty());
  for (const Seen& s : seen) EXPECT_EQ(s.name, "");
  EXPECT_EQ(takeNextEvent(false).name, "KEYPRESS");
  EXPECT_EQ(takeNextEvent(false).name, "PAGEUP");
}

TEST_F(EventProgram, AnEventArrivingDuringAWaitIsReturnedByTheNextCall) {
  EventWindow window;
  load(
      "    Builtin 442, #2, name, w, x, y\n    Builtin 510, name, x\n"
      "    Builtin 442, #0, name, w, x, y\n    Builtin 510, name, x\n"
      "    Builtin 511\n    Jump start\n");
  QTimer::singleShot(50, [&] { test::pressKey(window.client(), Qt::Key_Q, Qt::NoModifier, "q"); });
  vm.nestedRunDone = 0;
  const auto start = std::chrono::steady_clock::now();
  RunNested();
  const auto waited = std::chrono::steady_clock::now() - start;
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[0].name, "") << "the wait itself returns nothing";
  EXPECT_EQ(seen[1].name, "KEYPRESS");
  EXPECT_EQ(seen[1].x, 'q');
  EXPECT_LT(waited, std::chrono::milliseconds(1500)) << "the key ended the wait of two seconds";
  EXPECT_EQ(timerSlot(TimerSlot::getEventWait), -1) << "the wait's timer is gone";
}

// A long count down, then the end of the nested run; built-in 445 notes that it ran and ends the
// run at once.
constexpr char kCountDownWithLayout[] =
    "    NumMove #3000000, x\n"
    "top:\n"
    "    NumSubOp x, #1, x\n"
    "    NumGreaterTest x, #0\n"
    "    JumpIfSet top\n"
    "    Builtin 511\n"
    "    Jump top\n"
    ".entry layout\n"
    "    .finish internal\n"
    "    Builtin 510, \"laid out\", #7\n"
    "    Builtin 511\n"
    "    Return\n"
    ".builtin 445 layout\n";

ToolkitEvent sizeOf(const WindowRecord& record) {
  ToolkitEvent size = eventOf(ToolkitEventKind::size);
  size.width = record.clientWidth + 10;
  size.height = record.clientHeight + 10;
  return size;
}

TEST_F(EventProgram, AResizeBetweenInstructionsLaysOutTheChannelsOfTheWindow) {
  EventWindow window;
  load(kCountDownWithLayout);
  window.record().channelWords = {1, 2};
  vm.windowsReady = 1;
  const int32_t before = currentWindowIndex();
  // Delivered by the window system during one of the loop's polls.
  QTimer::singleShot(0, [&] { deliverEvent(window.object(), sizeOf(window.record())); });
  vm.nestedRunDone = 0;
  RunNested();
  ASSERT_EQ(seen.size(), 1u) << "the layout routine ran before the count down ended";
  EXPECT_EQ(seen[0].name, "laid out");
  EXPECT_EQ(currentWindowIndex(), test::kEventSlot) << "the routine runs with the window current";
  EXPECT_EQ(vm.windowsReady, 0) << "polling is off until the routine restores the window";
  setCurrentWindowIndex(before);
  vm.windowsReady = popPollingFlag();
}

TEST_F(EventProgram, AResizeInsideABuiltinLeavesTheLayoutAlone) {
  EventWindow window;
  load(kCountDownWithLayout);
  window.record().channelWords = {1, 2};
  const int32_t before = currentWindowIndex();
  deliverEvent(window.object(), sizeOf(window.record()));
  EXPECT_EQ(currentWindowIndex(), before);
  vm.nestedRunDone = 0;
  vm.windowsReady = 0;  // no polls: the count down runs to its end
  RunNested();
  EXPECT_TRUE(seen.empty()) << "no routine was entered outside the loop's poll";
}

}  // namespace
}  // namespace korvel

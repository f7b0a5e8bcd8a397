// A window really appears on an X display, and what the display shows is its surface. The check
// runs in a child of this test program under Xvfb; without xvfb-run the test is skipped.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QGuiApplication>
#include <QScreen>
#include <QWindow>
#include <chrono>
#include <cstdio>
#include <filesystem>

#include "support/toolkit_testing.h"

namespace korvel::test {

namespace {

constexpr int kWidth = 200;
constexpr int kHeight = 120;

// Blocks of colour, so that an offset or a scaled copy cannot match by chance.
uint32_t patternColour(int x, int y) {
  // The blocks alone repeat every 20 columns and 16 rows; the low six bits, changed in the return,
  // also tell neighbouring pixels apart. For example (0,0) gives 0x00FF00, (1,0) gives 0x00FF07
  // and (10,0) gives 0xFF0006.
  uint32_t colour = ((x / 10) % 2 ? 0xFF0000 : 0x00FF00) | ((y / 8) % 2 ? 0x0000FF : 0);
  return colour ^ static_cast<uint32_t>((x * 7 + y * 3) & 0x3F);
}

int mismatches(QWidget* client, Surface& surface) {
  QPoint origin = client->mapToGlobal(QPoint(0, 0));
  // Window 0 is the whole screen, so the picture comes from the display and not from the widget's
  // own buffer.
  QImage shot = QGuiApplication::primaryScreen()->grabWindow(0, origin.x(), origin.y(), kWidth, kHeight).toImage();
  // A failed or cut-off grab counts as all wrong, which also keeps `pixel` from reading outside
  // the image.
  if (shot.width() < kWidth || shot.height() < kHeight) return kWidth * kHeight;
  int wrong = 0;
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) wrong += (shot.pixel(x, y) & 0xFFFFFF) != surface.pixel(x, y);
  }
  return wrong;
}

}  // namespace

// Returns 0 when the screen matches, 1 when it never did within ten seconds and 2 when Qt does not
// run on X. The parent test sees this as the exit status.
int screenshotCheck() {
  if (QGuiApplication::platformName() != "xcb") {
    std::fprintf(stderr, "not on an X display: %s\n", QGuiApplication::platformName().toUtf8().constData());
    return 2;
  }
  WindowDef def;
  def.type = ObjectKind::documentWindow;
  def.rect = Rect{60, 80, 60 + kWidth, 80 + kHeight};
  def.title = "screenshot";
  def.flags = kAllDecorations;
  ToolkitObject* window = xp_win_create_def(def, taskWindow(), false, nullptr, 0);
  Drawable* drawable = drawableOf(window);
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) drawable->surface().setPixel(x, y, patternColour(x, y));
  }
  drawable->changed(Rect{0, 0, kWidth, kHeight});
  auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  // Starts at the full count, so a window that is never exposed is reported as entirely different.
  int wrong = kWidth * kHeight;
  while (std::chrono::steady_clock::now() < giveUp) {
    // Events must be handled on each pass, since the window is shown and painted through them.
    xp_app_wait_for_events(20);
    QWindow* native = window->window->windowHandle();
    if (!native || !native->isExposed()) continue;
    // An exposed window may not be painted yet, so a mismatch only leads to another try until the
    // time is up.
    wrong = mismatches(window->window->client(), drawable->surface());
    if (wrong == 0) return 0;
  }
  std::fprintf(stderr, "%d of %d pixels differ from the surface\n", wrong, kWidth * kHeight);
  return 1;
}

namespace {

TEST(OnXDisplay, WindowShowsItsSurface) {
  if (std::system("command -v xvfb-run >/dev/null 2>&1") != 0) GTEST_SKIP() << "xvfb-run is not installed";
  // On Linux this link names the running program, so the child is the same binary.
  std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
  // Removing QT_QPA_PLATFORM keeps an inherited choice of platform from overriding X in the child.
  // `-a` looks for a free display number, and `2>&1` brings the child's messages into the pipe for
  // the failure text.
  std::string command = std::string("env -u QT_QPA_PLATFORM ") + kScreenshotChildVariable +
                        "=1 xvfb-run -a -s '-screen 0 640x480x24' '" + self + "' 2>&1";
  FILE* child = popen(command.c_str(), "r");
  ASSERT_NE(child, nullptr);
  std::string output;
  char buffer[512];
  while (size_t n = std::fread(buffer, 1, sizeof buffer, child)) output.append(buffer, n);
  // The pipe has been read to its end by now, so the child cannot be stuck on a full one. The
  // result is a wait status, which has to be unpacked before the exit code can be compared.
  int status = pclose(child);
  ASSERT_TRUE(WIFEXITED(status)) << output;
  EXPECT_EQ(WEXITSTATUS(status), 0) << output;
}

}  // namespace
}  // namespace korvel::test

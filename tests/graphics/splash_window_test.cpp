// The splash picture: shown centred from its file, drawn from the image, gone after a click or a
// dismissal, and nothing at all when the file is missing or no picture.
#include "graphics/splash_window.h"

#include <gtest/gtest.h>

#include <QMouseEvent>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "support/toolkit_testing.h"
#include "toolkit/application.h"
#include "toolkit/surface.h"
#include "toolkit/toolkit_object.h"
#include "toolkit/window_widget.h"

namespace korvel {
namespace {

// Stores the value least significant byte first, as BMP headers need on any host: 54 becomes 36 00
// 00 00 in hex.
void put32(std::vector<uint8_t>& b, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + i] = static_cast<uint8_t>(v >> (8 * i));
}

// A 2 x 2 24-bit file, rows bottom-up: top row red, blue; bottom row green, white.
std::vector<uint8_t> smallBmp() {
  // The headers take 14 + 40 = 54 bytes. A row is 2 pixels of 3 bytes, 6 in all, padded to a
  // multiple of 4, so 8.
  std::vector<uint8_t> f(54 + 2 * 8, 0);
  f[0] = 'B';
  f[1] = 'M';
  put32(f, 2, static_cast<uint32_t>(f.size()));
  put32(f, 10, 54);
  put32(f, 14, 40);
  put32(f, 18, 2);
  // A positive height is what makes the rows run bottom-up; a negative one would turn the picture
  // over.
  put32(f, 22, 2);
  f[26] = 1;
  f[28] = 24;
  const uint8_t bottom[] = {0, 0xFF, 0, 0xFF, 0xFF, 0xFF};  // blue, green, red per pixel
  const uint8_t top[] = {0, 0, 0xFF, 0xFF, 0, 0};
  std::copy(std::begin(bottom), std::end(bottom), f.begin() + 54);
  // The second stored row starts at 54 + 8 = 62. The two padding bytes after each row keep the
  // zeros from the vector.
  std::copy(std::begin(top), std::end(top), f.begin() + 62);
  return f;
}

// Keeps a picture file on disk for as long as the object lives. The name depends on the process id
// alone, so two objects alive at once in one process would share, and then remove, the same file.
class SplashFile {
 public:
  explicit SplashFile(const std::vector<uint8_t>& bytes)
      : path_(std::filesystem::temp_directory_path() / ("korvel-splash-" + std::to_string(::getpid()) + ".bmp")) {
    // The stream is a temporary, so it is flushed and closed when this statement ends, before the
    // file is read back.
    std::ofstream(path_, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  }
  ~SplashFile() { std::filesystem::remove(path_); }
  std::string path() const { return path_.string(); }

 private:
  std::filesystem::path path_;
};

// The mask drops the top byte, so colours compare as plain 0xRRGGBB.
uint32_t pixelOf(ToolkitObject* window, int x, int y) { return drawableOf(window)->surface().pixel(x, y) & 0xFFFFFF; }

TEST(Splash, ShowsThePictureAndGoesAtAClick) {
  SplashFile file(smallBmp());
  ASSERT_TRUE(showSplash(file.path()));
  ToolkitObject* window = splashWindow();
  ASSERT_TRUE(isLiveObject(window));
  test::drainMessages();
  EXPECT_EQ(pixelOf(window, 0, 0), 0xFF0000u);
  EXPECT_EQ(pixelOf(window, 1, 0), 0x0000FFu);
  EXPECT_EQ(pixelOf(window, 0, 1), 0x00FF00u);
  EXPECT_EQ(pixelOf(window, 1, 1), 0xFFFFFFu);
  QWidget* client = window->window->client();
  // A release with no press before it is enough to close the splash.
  QMouseEvent up(QEvent::MouseButtonRelease, QPointF(1, 1), client->mapToGlobal(QPointF(1, 1)), Qt::LeftButton,
                 Qt::NoButton, Qt::NoModifier);
  QCoreApplication::sendEvent(client, &up);
  test::drainMessages();
  // The pointer may dangle by now, so the test only hands it to the liveness check and does not
  // follow it.
  EXPECT_FALSE(isLiveObject(window));
  EXPECT_EQ(splashWindow(), nullptr);
}

TEST(Splash, IsDismissedOnceAndThenNothingHappens) {
  SplashFile file(smallBmp());
  ASSERT_TRUE(showSplash(file.path()));
  dismissSplash();
  test::drainMessages();
  EXPECT_EQ(splashWindow(), nullptr);
  dismissSplash();
  EXPECT_EQ(splashWindow(), nullptr);
}

TEST(Splash, ShowsNothingWithoutAPicture) {
  EXPECT_FALSE(showSplash("/nonexistent/KVSPLASH.BMP"));
  // The signature is right but the file ends after 5 bytes, inside the header, so a check of the
  // signature alone would not refuse it.
  SplashFile garbage({'B', 'M', 1, 2, 3});
  EXPECT_FALSE(showSplash(garbage.path())) << "an unreadable file raises nothing";
  EXPECT_EQ(splashWindow(), nullptr);
}

}  // namespace
}  // namespace korvel

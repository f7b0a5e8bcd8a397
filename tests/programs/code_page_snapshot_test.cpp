// The snapshot of a bound program that wrote bytes of the upper half at text cells shows the
// characters of the programs' code page for them: Windows-1252's curly quotes, euro sign and dash
// by default, another code page's letters when KORVEL_CODEPAGE numbers it. The expected picture is
// Qt's own drawing of those characters in the window's font, so every pixel is compared.
#include <gtest/gtest.h>

#include <QFontMetrics>
#include <QGuiApplication>
#include <QPainter>
#include <cstdlib>
#include <string>
#include <vector>

#include "snapshot_program.h"
#include "support/foreign_leaks.h"
#include "toolkit/font_host.h"

namespace korvel {
namespace {

using test::SnapshotProgram;

// Fonts need an application; the offscreen platform is the one the bound program runs on. Qt
// would make a runtime directory of its own in the temporary directory and leave it there.
void ensureGuiApplication() {
  static int argc = 1;
  static char name[] = "programs_tests";
  static char* argv[] = {name, nullptr};
  if (QCoreApplication::instance()) return;
  static const test::TempDir runtime;
  if (!std::getenv("XDG_RUNTIME_DIR")) setenv("XDG_RUNTIME_DIR", runtime.path().c_str(), 1);
  setenv("QT_QPA_PLATFORM", "offscreen", 1);
  static QGuiApplication app(argc, argv);
}

// The default window as code_page_snapshot.kbs leaves it were the texts these characters: white,
// each row's text in black from its cell, in Courier New at 10 points, the window's own font.
// Fontconfig, behind Qt's fonts, keeps what it loads for the process.
QImage expectedWindow(const QSize& size, const std::u16string& row1, const std::u16string& row2) {
  const testing::ForeignLeaksIgnored fontconfigCaches;
  ensureGuiApplication();
  QImage image(size, QImage::Format_RGB32);
  image.fill(Qt::white);
  const std::shared_ptr<const NativeFont> font = makeNativeFont("Courier New", 10, 0, 96);
  const QFontMetrics metrics(font->font);
  const int characterWidth = metrics.horizontalAdvance(QLatin1Char('W'));
  const int lineHeight = metrics.height();
  QPainter painter(&image);
  painter.setFont(font->font);
  painter.setPen(Qt::black);
  painter.drawText(QPoint(0, metrics.ascent()), QString::fromStdU16String(row1));
  painter.drawText(QPoint(2 * characterWidth, lineHeight + metrics.ascent()), QString::fromStdU16String(row2));
  painter.end();
  return image;
}

int differingPixels(const QImage& a, const QImage& b) {
  int count = 0;
  for (int y = 0; y < a.height(); y++) {
    for (int x = 0; x < a.width(); x++) count += (a.pixel(x, y) & 0xFFFFFF) != (b.pixel(x, y) & 0xFFFFFF);
  }
  return count;
}

TEST(CodePageSnapshot, TextAtCellsShowsTheCodePagesCharacters) {
  struct Case {
    const char* setting;  // KORVEL_CODEPAGE; empty is unset
    std::u16string row1;  // "\x93Quoted\x94 5\x80 \x96 \x85"
    std::u16string row2;  // "\xC0\xE8\xFF\x8A"
    bool complains;       // a line on standard error at start
  } cases[] = {
      {"", u"\u201CQuoted\u201D 5\u20AC \u2013 \u2026", u"\u00C0\u00E8\u00FF\u0160", false},
      {"1251", u"\u201CQuoted\u201D 5\u0402 \u2013 \u2026", u"\u0410\u0438\u044F\u0409", false},
      {"1250", u"\u201CQuoted\u201D 5\u20AC \u2013 \u2026", u"\u0154\u010D\u02D9\u0160", false},
      {"no such page", u"\u201CQuoted\u201D 5\u20AC \u2013 \u2026", u"\u00C0\u00E8\u00FF\u0160", true},
  };
  ASSERT_FALSE(test::buildDir().empty()) << "KORVEL_BUILD_DIR is not set";
  SnapshotProgram program("code_page_snapshot");
  ASSERT_TRUE(program.ready());
  for (const Case& c : cases) {
    QImage snapshot;
    std::vector<std::string> debug;
    ASSERT_TRUE(program.run({}, snapshot, debug, {{"KORVEL_CODEPAGE", c.setting}})) << c.setting;
    const QImage expected = expectedWindow(snapshot.size(), c.row1, c.row2);
    EXPECT_EQ(differingPixels(snapshot, expected), 0) << "KORVEL_CODEPAGE=" << c.setting;
    const std::vector<std::string> errors = program.errorLines();
    if (c.complains) {
      ASSERT_EQ(errors.size(), 1u);
      EXPECT_EQ(errors[0],
                "KORVEL_CODEPAGE=no such page: not a code page number; the programs' text is taken as "
                "Windows-1252");
    } else {
      EXPECT_TRUE(errors.empty()) << errors.front();
    }
  }
}

// The comparison tells the characters apart: the same bytes taken as Latin-1, whose 0x80-0x9F
// are controls, draw otherwise.
TEST(CodePageSnapshot, TheExpectedPictureTellsTheCodePageFromLatin1) {
  const QSize size(400, 60);
  const std::u16string row2 = u"\u00C0\u00E8\u00FF\u0160";
  const QImage windows1252 = expectedWindow(size, u"\u201CQuoted\u201D 5\u20AC \u2013 \u2026", row2);
  const QImage latin1 = expectedWindow(size, u"\u0093Quoted\u0094 5\u0080 \u0096 \u0085", row2);
  EXPECT_GT(differingPixels(windows1252, latin1), 0);
}

}  // namespace
}  // namespace korvel

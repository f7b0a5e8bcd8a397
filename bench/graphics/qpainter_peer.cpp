// The peer of the graphics benchmarks: draws the shapes of one workload (bench/graphics/NAME.kbs)
// with QPainter into a QImage of the default window's client size, in the same order and colours,
// once (the run-time draws every shape twice, on the window and on its backing pixmap). Flood fill
// has no QPainter operation; its peer is a plain scanline fill over the image's rows.
// With a second argument 0 every workload draws no shapes (the same program without its rounds,
// as run.sh makes the run-time's), so that a run costs what starting, setting up and ending cost.
// Usage: qpainter_peer NAME [0]
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPolygon>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

constexpr int kWidth = 720;
constexpr int kHeight = 680;

bool noRounds = false;

// The workload's number of rounds, or none.
int rounds(int full) { return noRounds ? 0 : full; }

// The grid workloads repeat their 46 rounds, so that each run is long enough to time.
constexpr int kRectPasses = 72;
constexpr int kEllipsePasses = 11;
constexpr int kPolygonPasses = 4;
constexpr int kBoxPasses = 10;

// The run-time's colour numbers 1 to 255 after start-up, near enough: any colour will do, as long
// as it changes from one round to the next.
QColor colourOf(int n) { return QColor::fromRgb((n * 0x3F1A27) & 0xFFFFFF); }

QPen thinPen(int n) {
  QPen pen(colourOf(n));
  pen.setWidth(0);
  return pen;
}

void lines(QPainter& p) {
  for (int r = 1; r <= rounds(139); r++) {
    p.setPen(thinPen(r));
    for (int x = 0; x <= 719; x++) {
      p.drawLine(x, 0, 360, 340);
      p.drawLine(x, 679, 360, 340);
    }
  }
}

void burst(QPainter& p) {
  for (int r = 1; r <= rounds(70); r++) {
    p.setPen(thinPen(r));
    for (int x = 0; x <= 719; x++) {
      p.drawLine(x, 0, 360, 340);
      p.drawLine(x, 679, 360, 340);
    }
  }
}

void rects(QPainter& p) {
  for (int pass = 0; pass < kRectPasses; pass++) {
    for (int r = 1; r <= rounds(46); r++) {
      for (int x = 0; x <= 600; x += 30) {
        for (int y = 0; y <= 600; y += 30) {
          p.fillRect(QRect(x, y, 100, 60), colourOf(r));
        }
      }
    }
  }
}

void ellipses(QPainter& p) {
  for (int pass = 0; pass < kEllipsePasses; pass++) {
    for (int r = 1; r <= rounds(46); r++) {
      p.setPen(thinPen(r));
      p.setBrush(colourOf(r));
      for (int x = 0; x <= 600; x += 30) {
        for (int y = 0; y <= 600; y += 30) p.drawEllipse(QRect(x, y, 100, 60));
      }
    }
  }
}

void polygonRound(QPainter& p, int r) {
  p.setPen(thinPen(r));
  p.setBrush(colourOf(r));
  for (int x = 0; x <= 600; x += 30) {
    for (int y = 0; y <= 600; y += 30) {
      const QPoint star[] = {{x + 50, y}, {x + 80, y + 100}, {x, y + 38}, {x + 100, y + 38}, {x + 20, y + 100}};
      p.drawPolygon(star, 5, Qt::OddEvenFill);
    }
  }
}

void polygons(QPainter& p) {
  for (int pass = 0; pass < kPolygonPasses; pass++) {
    for (int r = 1; r <= rounds(46); r++) polygonRound(p, r);
  }
}

// Every connected pixel of the seed's colour takes the new colour, row runs at a time.
void scanlineFill(QImage& image, int seedX, int seedY, QRgb colour) {
  const QRgb target = image.pixel(seedX, seedY);
  if (target == colour) return;
  std::vector<QPoint> seeds{{seedX, seedY}};
  auto row = [&](int y) { return reinterpret_cast<QRgb*>(image.scanLine(y)); };
  while (!seeds.empty()) {
    const QPoint s = seeds.back();
    seeds.pop_back();
    QRgb* line = row(s.y());
    if (line[s.x()] != target) continue;
    int left = s.x();
    int right = s.x() + 1;
    while (left > 0 && line[left - 1] == target) --left;
    while (right < image.width() && line[right] == target) ++right;
    for (int x = left; x < right; x++) line[x] = colour;
    for (int y : {s.y() - 1, s.y() + 1}) {
      if (y < 0 || y >= image.height()) continue;
      const QRgb* next = row(y);
      bool inRun = false;
      for (int x = left; x < right; x++) {
        const bool match = next[x] == target;
        if (match && !inRun) seeds.push_back(QPoint(x, y));
        inRun = match;
      }
    }
  }
}

void floodFill(QImage& image) {
  {
    QPainter p(&image);
    p.setPen(thinPen(1));
    for (int x = 0; x < kWidth; x += 20) {
      const bool even = (x / 20) % 2 == 0;
      p.drawLine(x, even ? 0 : 20, x, even ? 660 : 679);
    }
  }
  for (int r = 1; r <= rounds(200); r++) scanlineFill(image, 10, 10, (r & 1) != 0 ? 0xFF0000FF : 0xFF00FF00);
}

void text(QPainter& p) {
  QFont font("Liberation Mono");
  font.setPixelSize(13);
  font.setStyleStrategy(QFont::NoAntialias);
  font.setHintingPreference(QFont::PreferFullHinting);
  p.setFont(font);
  const QFontMetrics metrics(font);
  const QString line = "The quick brown fox jumps over the lazy dog 0123456789";
  const int width = metrics.horizontalAdvance(line);
  p.setPen(colourOf(1));
  for (int r = 1; r <= rounds(2223); r++) {
    for (int row = 0; row < 45; row++) {
      const int baseline = row * metrics.height() + metrics.ascent();
      p.fillRect(QRect(0, baseline - metrics.ascent(), width, metrics.height()), Qt::white);
      p.drawText(QPoint(0, baseline), line);
    }
  }
}

void boxRound(QImage& image, int r) {
  for (int x = 0; x <= 600; x += 30) {
    for (int y = 0; y <= 600; y += 30) {
      const QImage box = image.copy(QRect(y, x, 64, 64));
      QPainter p(&image);
      p.setCompositionMode((r & 1) != 0 ? QPainter::CompositionMode_Source : QPainter::RasterOp_SourceXorDestination);
      p.drawImage(QPoint(x, y), box);
    }
  }
}

void boxes(QImage& image) {
  for (int pass = 0; pass < kBoxPasses; pass++) {
    for (int r = 1; r <= rounds(46); r++) boxRound(image, r);
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2 && !(argc == 3 && std::strcmp(argv[2], "0") == 0)) {
    std::fprintf(stderr, "usage: qpainter_peer NAME [0]\n");
    return 2;
  }
  noRounds = argc == 3;
  QGuiApplication app(argc, argv);
  QImage image(kWidth, kHeight, QImage::Format_RGB32);
  image.fill(Qt::white);
  const char* name = argv[1];
  if (std::strcmp(name, "flood_fill") == 0) {
    floodFill(image);
  } else if (std::strcmp(name, "box_show") == 0) {
    boxes(image);
  } else {
    QPainter p(&image);
    if (std::strcmp(name, "lines") == 0) {
      lines(p);
    } else if (std::strcmp(name, "burst") == 0) {
      burst(p);
    } else if (std::strcmp(name, "rects") == 0) {
      rects(p);
    } else if (std::strcmp(name, "ellipses") == 0) {
      ellipses(p);
    } else if (std::strcmp(name, "polygons") == 0) {
      polygons(p);
    } else if (std::strcmp(name, "text") == 0) {
      text(p);
    } else {
      std::fprintf(stderr, "qpainter_peer: no workload %s\n", name);
      return 2;
    }
  }
  // Something of the picture reaches the output, so that no drawing can be left out.
  std::printf("%08x\n", image.pixel(kWidth / 3, kHeight / 3));
  return 0;
}

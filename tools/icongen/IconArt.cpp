#include "tools/icongen/IconArt.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

constexpr int kArtSize = 196;
constexpr double kCentre = 98.0;
constexpr double kPi = 3.14159265358979323846;

// A pixel with premultiplied colour, channels 0 to 1.
struct TPixel {
  double R = 0, G = 0, B = 0, A = 0;
};

struct TRgb {
  double R = 0, G = 0, B = 0;
};

constexpr TRgb Hex(unsigned rgb) {
  return {((rgb >> 16) & 0xFF) / 255.0, ((rgb >> 8) & 0xFF) / 255.0, (rgb & 0xFF) / 255.0};
}

// The hands stand at 10:08:36, near the time a clock is shown at: they frame the dial without
// hiding each other, and stand steep enough to read as a V at 16 pixels. Angles in degrees
// clockwise from 12 o'clock.
constexpr double kHourAngle = (10 + 8.6 / 60) * 30;
constexpr double kMinuteAngle = 8.6 * 6;
constexpr double kSecondAngle = 36 * 6;

// Hand lengths and the tail behind the centre, in face pixels, as the running clock draws them.
constexpr double kHourLength = 53, kMinuteLength = 76, kSecondLength = 76, kTail = 10;

// The hands in the clock's default look: black, a little translucent; the second hand red.
constexpr TRgb kHandColor = Hex(0x000000), kSecondColor = Hex(0xE01010);
constexpr double kHandOpacity = 0.85, kSecondOpacity = 0.8;

// The dial behind the hands: a pale, slightly cool grey, lighter towards the centre, and not quite
// opaque, so that a little of what lies behind shows through as it does through the clock.
constexpr TRgb kDialCentre = Hex(0xF3F5F5), kDialEdge = Hex(0xCDD2D4);
constexpr double kDialOpacity = 0.9;
constexpr double kDialRadius = 80.5;  // under the bezel's inner edge (r 79.4), so no gap shows

// The bezel is about 8 face pixels wide, less than an icon pixel at 16: an outline along its outer
// edge keeps the round shape against light backgrounds.
constexpr TRgb kOutlineColor = Hex(0x4A4E52);
constexpr double kOutlineRadius = 88;

class TCanvas {
 public:
  explicit TCanvas(int size) : FSize(size), FPixels(size_t(size) * size_t(size)) {}
  int Size() const { return FSize; }
  TPixel& At(int x, int y) { return FPixels[size_t(y) * size_t(FSize) + size_t(x)]; }
  const TPixel& At(int x, int y) const { return FPixels[size_t(y) * size_t(FSize) + size_t(x)]; }

  // Lays colour c at opacity alpha over pixel (x, y).
  void Blend(int x, int y, TRgb c, double alpha) {
    TPixel& d = At(x, y);
    d.R = c.R * alpha + d.R * (1 - alpha);
    d.G = c.G * alpha + d.G * (1 - alpha);
    d.B = c.B * alpha + d.B * (1 - alpha);
    d.A = alpha + d.A * (1 - alpha);
  }

 private:
  int FSize;
  std::vector<TPixel> FPixels;
};

// The share of pixel (x, y) inside a shape, from a 6 x 6 grid of samples.
template <class TInside>
double Coverage(int x, int y, TInside inside) {
  constexpr int kGrid = 6;
  int hits = 0;
  for (int j = 0; j < kGrid; ++j)
    for (int i = 0; i < kGrid; ++i) hits += inside(x + (i + 0.5) / kGrid, y + (j + 0.5) / kGrid) ? 1 : 0;
  return double(hits) / (kGrid * kGrid);
}

void FillDial(TCanvas& canvas) {
  for (int y = 0; y < kArtSize; ++y)
    for (int x = 0; x < kArtSize; ++x) {
      double cover =
          Coverage(x, y, [](double px, double py) { return std::hypot(px - kCentre, py - kCentre) < kDialRadius; });
      if (cover == 0) continue;
      double t = std::min(1.0, std::hypot(x + 0.5 - kCentre, y + 0.5 - kCentre) / kDialRadius);
      t = t * t;
      TRgb c{kDialCentre.R + (kDialEdge.R - kDialCentre.R) * t, kDialCentre.G + (kDialEdge.G - kDialCentre.G) * t,
             kDialCentre.B + (kDialEdge.B - kDialCentre.B) * t};
      canvas.Blend(x, y, c, cover * kDialOpacity);
    }
}

// A circle line whose outer edge lies at kOutlineRadius.
void DrawOutline(TCanvas& canvas, double width, double opacity) {
  for (int y = 0; y < kArtSize; ++y)
    for (int x = 0; x < kArtSize; ++x) {
      double cover = Coverage(x, y, [width](double px, double py) {
        double r = std::hypot(px - kCentre, py - kCentre);
        return r <= kOutlineRadius && r >= kOutlineRadius - width;
      });
      if (cover > 0) canvas.Blend(x, y, kOutlineColor, cover * opacity);
    }
}

// Lays a straight-alpha image of the canvas's size over it.
void DrawImage(TCanvas& canvas, const TRgbaImage& image) {
  for (int y = 0; y < kArtSize; ++y)
    for (int x = 0; x < kArtSize; ++x) {
      const uint8_t* p = image.At(x, y);
      if (p[3] == 0) continue;
      canvas.Blend(x, y, {p[0] / 255.0, p[1] / 255.0, p[2] / 255.0}, p[3] / 255.0);
    }
}

// A hand: a bar from tail behind the centre to length in front of it, width wide, turned to angle.
void DrawHand(TCanvas& canvas, double angle, double length, double tail, double width, TRgb color, double opacity) {
  const double rad = angle * kPi / 180;
  const double dx = std::sin(rad), dy = -std::cos(rad);  // along the hand, towards its tip
  auto inside = [&](double px, double py) {
    double along = (px - kCentre) * dx + (py - kCentre) * dy;
    double across = (px - kCentre) * -dy + (py - kCentre) * dx;
    return along >= -tail && along <= length && std::abs(across) <= width / 2;
  };
  for (int y = 0; y < kArtSize; ++y)
    for (int x = 0; x < kArtSize; ++x) {
      double cover = Coverage(x, y, inside);
      if (cover > 0) canvas.Blend(x, y, color, cover * opacity);
    }
}

// The weights by which the pixels of a row of `from` pixels fall into each of `to` pixels, each
// target pixel averaging the stretch of source it covers.
using TWeights = std::vector<std::vector<std::pair<int, double>>>;

TWeights AreaWeights(int from, int to) {
  TWeights weights(static_cast<size_t>(to));
  const double step = double(from) / to;
  for (int i = 0; i < to; ++i) {
    const double a = i * step, b = (i + 1) * step;
    for (int x = int(std::floor(a)); x < std::min(from, int(std::ceil(b))); ++x) {
      double overlap = std::min(b, x + 1.0) - std::max(a, double(x));
      if (overlap > 0) weights[size_t(i)].push_back({x, overlap / step});
    }
  }
  return weights;
}

TRgbaImage Reduce(const TCanvas& canvas, int size) {
  const auto weights = AreaWeights(canvas.Size(), size);
  TCanvas rows(canvas.Size());  // columns reduced first, in the left `size` columns
  for (int y = 0; y < canvas.Size(); ++y)
    for (int i = 0; i < size; ++i) {
      TPixel sum;
      for (auto [x, w] : weights[size_t(i)]) {
        const TPixel& p = canvas.At(x, y);
        sum = {sum.R + p.R * w, sum.G + p.G * w, sum.B + p.B * w, sum.A + p.A * w};
      }
      rows.At(i, y) = sum;
    }
  TRgbaImage image;
  image.Width = image.Height = size;
  image.Rgba.assign(size_t(size) * size_t(size) * 4, 0);
  for (int j = 0; j < size; ++j)
    for (int i = 0; i < size; ++i) {
      TPixel sum;
      for (auto [y, w] : weights[size_t(j)]) {
        const TPixel& p = rows.At(i, y);
        sum = {sum.R + p.R * w, sum.G + p.G * w, sum.B + p.B * w, sum.A + p.A * w};
      }
      uint8_t* out = image.At(i, j);
      const long alpha = std::lround(std::clamp(sum.A, 0.0, 1.0) * 255);
      if (alpha == 0) continue;  // a fully transparent pixel is stored black
      const double unpremultiply = 255 / sum.A;
      out[0] = uint8_t(std::clamp(std::lround(sum.R * unpremultiply), 0L, 255L));
      out[1] = uint8_t(std::clamp(std::lround(sum.G * unpremultiply), 0L, 255L));
      out[2] = uint8_t(std::clamp(std::lround(sum.B * unpremultiply), 0L, 255L));
      out[3] = uint8_t(alpha);
    }
  return image;
}

}  // namespace

TRgbaImage DrawClockIcon(const TRgbaImage& face, const TRgbaImage& glass, int size) {
  for (const TRgbaImage* image : {&face, &glass})
    if (image->Width != kArtSize || image->Height != kArtSize)
      throw std::runtime_error("the clock's images must be 196 x 196 pixels");
  if (size < 1 || size > kArtSize) throw std::runtime_error("icon size out of range: " + std::to_string(size));

  // The hands are drawn thicker than the clock's own (7, 5 and 1 face pixels): at 16 pixels the
  // hour and minute hands are about 1.8 and 1.2 icon pixels wide, a little more at the larger
  // sizes. The second hand, about one icon pixel wide, is left out below 32 pixels.
  const double toFace = double(kArtSize) / size;
  const double hourWidth = std::max(7.0, (1.3 + size / 32.0) * toFace);
  const double minuteWidth = std::max(5.0, (0.8 + size / 40.0) * toFace);
  const double secondWidth = std::max(1.0, (0.6 + size / 120.0) * toFace);

  TCanvas canvas(kArtSize);
  FillDial(canvas);
  DrawImage(canvas, face);
  if (size < 40) DrawOutline(canvas, toFace, size < 24 ? 0.8 : 0.4);
  // Below 32 pixels the tails would only blur the centre.
  const double tail = size >= 32 ? kTail : 0;
  // At 16 pixels the hands cover only parts of pixels: full black keeps them dark enough.
  const double handOpacity = size >= 24 ? kHandOpacity : 1.0;
  DrawHand(canvas, kHourAngle, kHourLength, tail, hourWidth, kHandColor, handOpacity);
  DrawHand(canvas, kMinuteAngle, kMinuteLength, tail, minuteWidth, kHandColor, handOpacity);
  if (size >= 32) DrawHand(canvas, kSecondAngle, kSecondLength, kTail, secondWidth, kSecondColor, kSecondOpacity);
  DrawImage(canvas, glass);
  return Reduce(canvas, size);
}

// The artwork as the program draws it at a display scale (app/dial/ClockArtwork): at 100 % the
// committed images themselves; at other scales the same design at the scaled size, drawn afresh,
// so that its edges stay as sharp as at 100 %, where a resampled face's grow s times wider.
//
// Design units are the 100 % image's pixels: a design point (x, y) lies at
// (c + (x - 98) s, c + (y - 98) s) in an image of side round(196 s), with c = side div 2.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>

#include "app/dial/ClockArtwork.h"
#include "gfx/DisplayScale.h"
#include "tools/common/Png.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

struct TScale {
  int Dpi, Side;
};
// 125 %, 150 %, 200 % and 300 %.
constexpr TScale kScales[] = {{120, 245}, {144, 294}, {192, 392}, {288, 588}};

// An image drawn at a scale, with its pixels' places in design units.
struct TScaledImage {
  TScaledImage(void (*draw)(TBitmap32&, int), int dpi) : S(dpi / 96.0) {
    draw(Image, dpi);
    C = Image.Width() / 2;
  }
  double Radius(int i, int j) const { return std::hypot(i + 0.5 - C, j + 0.5 - C) / S; }
  double Angle(int i, int j) const {
    const double deg = std::atan2(i + 0.5 - C, C - (j + 0.5)) * 180 / kPi;
    return deg < 0 ? deg + 360 : deg;
  }
  // The pixel that holds the design point at radius r and angle deg.
  TColor32 OnRay(double r, double deg) const {
    const double rad = deg * kPi / 180;
    return Image.Pixel(int(std::floor(C + r * S * std::sin(rad))), int(std::floor(C - r * S * std::cos(rad))));
  }
  template <class F>
  void ForEachPixel(F f) const {
    for (int j = 0; j < Image.Height(); ++j)
      for (int i = 0; i < Image.Width(); ++i) f(i, j, Image.Pixel(i, j));
  }

  TBitmap32 Image;
  double S;
  int C;
};

// The face and the glass at each scale, drawn once for all the tests.
const TScaledImage& Face(int dpi) {
  static std::map<int, TScaledImage> faces;
  return faces.try_emplace(dpi, DrawClockFace, dpi).first->second;
}
const TScaledImage& Glass(int dpi) {
  static std::map<int, TScaledImage> glasses;
  return glasses.try_emplace(dpi, DrawClockGlass, dpi).first->second;
}

// How many pixels wide the ring's outer edge is: its partly transparent pixels beyond r 85 (design
// units) over the edge's length in pixels.
double OuterEdgeWidth(const TBitmap32& image, double scale) {
  const int c = image.Width() / 2;
  int partial = 0;
  for (int j = 0; j < image.Height(); ++j)
    for (int i = 0; i < image.Width(); ++i) {
      const uint8_t a = AlphaComponent(image.Pixel(i, j));
      partial += a > 0 && a < 255 && std::hypot(i + 0.5 - c, j + 0.5 - c) > 85 * scale;
    }
  return partial / (2 * kPi * 87.8 * scale);
}

TEST(ScaledArtwork, At100PercentTheArtworkIsTheCommittedImages) {
  struct TCase {
    const char* File;
    void (*Draw)(TBitmap32&, int);
  };
  for (const TCase& c : {TCase{"face.png", DrawClockFace}, TCase{"glass.png", DrawClockGlass}}) {
    const TRgbaImage committed = ReadPng(std::string(LUMIDAL_SOURCE_DIR "/assets/") + c.File);
    TBitmap32 drawn;
    c.Draw(drawn, 96);
    ASSERT_EQ(drawn.Width(), committed.Width) << c.File;
    ASSERT_EQ(drawn.Height(), committed.Height) << c.File;
    for (int y = 0; y < committed.Height; ++y)
      for (int x = 0; x < committed.Width; ++x) {
        const uint8_t* p = committed.At(x, y);
        ASSERT_EQ(drawn.Pixel(x, y), Color32(p[0], p[1], p[2], p[3])) << c.File << " at " << x << "," << y;
      }
  }
}

TEST(ScaledArtwork, SidesFollowTheRuleAndTheRingSitsOnTheHandsCentre) {
  for (const TScale& scale : kScales) {
    SCOPED_TRACE(scale.Dpi);
    const TScaledImage &face = Face(scale.Dpi), &glass = Glass(scale.Dpi);
    EXPECT_EQ(face.Image.Width(), scale.Side);
    EXPECT_EQ(face.Image.Height(), scale.Side);
    EXPECT_EQ(glass.Image.Width(), scale.Side);
    EXPECT_EQ(glass.Image.Height(), scale.Side);
    // The alpha-weighted centroid of the ring's outer part lies on (c, c), where the hands turn.
    double sum = 0, sx = 0, sy = 0;
    face.ForEachPixel([&](int i, int j, TColor32 p) {
      if (face.Radius(i, j) < 81) return;
      sum += AlphaComponent(p);
      sx += AlphaComponent(p) * (i + 0.5);
      sy += AlphaComponent(p) * (j + 0.5);
    });
    ASSERT_GT(sum, 0);
    EXPECT_NEAR(sx / sum, face.C, 0.25);
    EXPECT_NEAR(sy / sum, face.C, 0.25);
  }
}

// Opaque from r 80 to 87 all round, the outer edge crossing alpha 128 at r 87.8 within half a pixel,
// clear inside r 66.9 and beyond r 89, as at 100 %; the outer edge no wider than at 100 % (plus a
// tenth of a pixel), while the 100 % face resampled to the same size has it at least 0.7 s times as
// wide: the measure tells the two apart.
TEST(ScaledArtwork, TheRingIsAsSharpAsAt100Percent) {
  TBitmap32 face100;
  DrawClockFace(face100, 96);
  face100.Resampler = TKernelResampler{TLanczosKernel{3.0}, kmDynamic};
  face100.DrawMode = dmBlend;
  const double width100 = OuterEdgeWidth(face100, 1);
  ASSERT_GT(width100, 0.5);
  ASSERT_LT(width100, 1.5);
  for (const TScale& scale : kScales) {
    SCOPED_TRACE(scale.Dpi);
    const TScaledImage& face = Face(scale.Dpi);
    const double halfPixel = 0.5 / face.S;  // in design units
    face.ForEachPixel([&](int i, int j, TColor32 p) {
      const double r = face.Radius(i, j);
      const int a = AlphaComponent(p);
      if (r >= 80 + halfPixel && r <= 87 - halfPixel) {
        ASSERT_EQ(a, 255) << i << "," << j;
      }
      if (r >= 87.8 + halfPixel) {
        ASSERT_LT(a, 128) << i << "," << j;
      }
      if (r >= 79.8 && r <= 87.8 - halfPixel) {
        ASSERT_GE(a, 128) << i << "," << j;
      }
      if (r < 66.9) {
        ASSERT_EQ(a, 0) << i << "," << j;
      }
      if (r > 89) {
        ASSERT_EQ(p, TColor32::Argb(0x00FFFFFF)) << i << "," << j;
      }
    });
    const double width = OuterEdgeWidth(face.Image, face.S);
    EXPECT_LE(width, width100 + 0.1);
    TBitmap32 resampled;
    resampled.SetSize(scale.Side, scale.Side);
    resampled.Draw(resampled.BoundsRect(), face100.BoundsRect(), face100);
    const double widthResampled = OuterEdgeWidth(resampled, face.S);
    EXPECT_GE(widthResampled, 0.7 * face.S * width100);
    RecordProperty("edge_" + std::to_string(scale.Dpi),
                   std::to_string(width100) + " " + std::to_string(width) + " " + std::to_string(widthResampled));
  }
}

// Each of the 60 marks at its scaled place: the pixel at its centre opaque, and the gap halfway to the
// next one clear.
TEST(ScaledArtwork, MarksAtTheirScaledPlaces) {
  for (const TScale& scale : kScales) {
    SCOPED_TRACE(scale.Dpi);
    const TScaledImage& face = Face(scale.Dpi);
    for (int m = 0; m < 60; ++m) {
      const double deg = m * 6.0;
      EXPECT_EQ(AlphaComponent(face.OnRay(m % 5 == 0 ? 71.0 : 73.0, deg)), 255) << "mark " << m;
      for (double r : {68.0, 71.0, 73.0}) EXPECT_EQ(AlphaComponent(face.OnRay(r, deg + 3)), 0) << "after mark " << m;
    }
  }
}

// The glass: white, alpha at most 71 and reaching it, and visible only within its 100 % bounds
// (x 16 to 121, y 17 to 170) scaled, a pixel of margin on each side.
TEST(ScaledArtwork, TheGlassAtItsScaledPlace) {
  for (const TScale& scale : kScales) {
    SCOPED_TRACE(scale.Dpi);
    const TScaledImage& glass = Glass(scale.Dpi);
    const auto place = [&](double design) { return glass.C + (design - 98) * glass.S; };
    int highest = 0, visible = 0;
    glass.ForEachPixel([&](int i, int j, TColor32 p) {
      const int a = AlphaComponent(p);
      ASSERT_EQ(p.Argb() & 0xFFFFFF, 0xFFFFFFu) << i << "," << j;
      ASSERT_LE(a, 71) << i << "," << j;
      highest = std::max(highest, a);
      if (a == 0) return;
      ++visible;
      EXPECT_TRUE(i >= place(16) - 1 && i < place(122) + 1 && j >= place(17) - 1 && j < place(171) + 1)
          << i << "," << j;
    });
    EXPECT_GE(highest, 70);
    // 5822 visible pixels at 100 %, about s^2 times as many here.
    EXPECT_NEAR(visible, 5822 * glass.S * glass.S, 0.05 * 5822 * glass.S * glass.S);
  }
}

}  // namespace

// The committed artwork (assets/face.png, assets/glass.png) held to its description: geometry, alpha,
// colours and counts. Each check states its tolerance; they are tight enough that a shifted, rescaled,
// relit or premultiplied image fails.
//
// Pixel (i, j) covers the square (i, j)-(i+1, j+1); radii are measured from (98, 98) to the pixel's
// centre, angles in degrees clockwise from 12 o'clock.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "tools/common/Png.h"

namespace {

constexpr int kSize = 196;
constexpr double kPi = 3.14159265358979323846;

const TRgbaImage& Face() {
  static const TRgbaImage image = ReadPng(LUMIDAL_SOURCE_DIR "/assets/face.png");
  return image;
}

const TRgbaImage& Glass() {
  static const TRgbaImage image = ReadPng(LUMIDAL_SOURCE_DIR "/assets/glass.png");
  return image;
}

double Radius(int i, int j) { return std::hypot(i + 0.5 - 98, j + 0.5 - 98); }

double Angle(int i, int j) {
  double deg = std::atan2(i + 0.5 - 98, 98 - (j + 0.5)) * 180 / kPi;
  return deg < 0 ? deg + 360 : deg;
}

double AngleDistance(double a, double b) {
  double d = std::fmod(std::abs(a - b), 360.0);
  return std::min(d, 360 - d);
}

int Alpha(const TRgbaImage& image, int i, int j) { return image.At(i, j)[3]; }

// The alpha of the pixel that holds the point at radius r and angle deg.
int AlphaOnRay(const TRgbaImage& image, double r, double deg) {
  double rad = deg * kPi / 180;
  return Alpha(image, int(std::floor(98 + r * std::sin(rad))), int(std::floor(98 - r * std::cos(rad))));
}

uint32_t Argb(const TRgbaImage& image, int i, int j) {
  const uint8_t* p = image.At(i, j);
  return uint32_t(p[3]) << 24 | uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2];
}

uint32_t Rgb(const TRgbaImage& image, int i, int j) { return Argb(image, i, j) & 0xFFFFFF; }

int Channel(uint32_t rgb, int c) { return int(rgb >> (16 - 8 * c)) & 0xFF; }

// The largest difference of one channel between two colours.
int ChannelDistance(uint32_t a, uint32_t b) {
  int d = 0;
  for (int c = 0; c < 3; ++c) d = std::max(d, std::abs(Channel(a, c) - Channel(b, c)));
  return d;
}

// How far a colour is from neutral grey: its brightest channel less its darkest.
int Spread(uint32_t rgb) {
  int lo = 255, hi = 0;
  for (int c = 0; c < 3; ++c) {
    lo = std::min(lo, Channel(rgb, c));
    hi = std::max(hi, Channel(rgb, c));
  }
  return hi - lo;
}

std::string Hex(uint32_t v) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%08X", unsigned(v));
  return text;
}

// Calls f(i, j) for every pixel.
template <class F>
void ForEachPixel(F f) {
  for (int j = 0; j < kSize; ++j)
    for (int i = 0; i < kSize; ++i) f(i, j);
}

// The mean colour of the pixels that pass the filter, as 0xRRGGBB; 0 pixels give 0.
template <class F>
uint32_t MeanColour(const TRgbaImage& image, F filter, int* count = nullptr) {
  double sum[3] = {0, 0, 0};
  int n = 0;
  ForEachPixel([&](int i, int j) {
    if (!filter(i, j)) return;
    for (int c = 0; c < 3; ++c) sum[c] += image.At(i, j)[c];
    ++n;
  });
  if (count) *count = n;
  if (n == 0) return 0;
  uint32_t rgb = 0;
  for (int c = 0; c < 3; ++c) rgb = rgb << 8 | uint32_t(std::lround(sum[c] / n));
  return rgb;
}

TEST(Artwork, BothImagesAre196By196) {
  for (const TRgbaImage* image : {&Face(), &Glass()}) {
    EXPECT_EQ(image->Width, kSize);
    EXPECT_EQ(image->Height, kSize);
  }
}

// Counts within 2 %.
TEST(Artwork, CountsOfVisibleAndOpaquePixels) {
  struct TCase {
    const char* Name;
    const TRgbaImage& Image;
    int NonZero, Opaque;
  };
  const TCase cases[] = {{"face", Face(), 6749, 4328}, {"glass", Glass(), 5822, 0}};
  for (const TCase& c : cases) {
    int nonZero = 0, opaque = 0;
    ForEachPixel([&](int i, int j) {
      nonZero += Alpha(c.Image, i, j) > 0;
      opaque += Alpha(c.Image, i, j) == 255;
    });
    EXPECT_NEAR(nonZero, c.NonZero, 0.02 * c.NonZero) << c.Name;
    EXPECT_NEAR(opaque, c.Opaque, 0.02 * c.Opaque) << c.Name;
  }
}

TEST(Face, DialIsClearAndNothingLiesBeyondTheRing) {
  ForEachPixel([](int i, int j) {
    double r = Radius(i, j);
    if (r < 66.9) {
      EXPECT_EQ(Alpha(Face(), i, j), 0) << i << "," << j;
    }
    if (r > 89) {
      EXPECT_EQ(Argb(Face(), i, j), 0x00FFFFFFu) << i << "," << j;
    }
  });
}

// The ring sits on the centre within a quarter pixel: the alpha-weighted centroid of everything from
// r 81 outwards (the outer part of the ring and its outer edge, free of marks and shadow).
TEST(Face, RingIsCentred) {
  double sum = 0, sx = 0, sy = 0;
  ForEachPixel([&](int i, int j) {
    if (Radius(i, j) < 81) return;
    double a = Alpha(Face(), i, j);
    sum += a;
    sx += a * (i + 0.5);
    sy += a * (j + 0.5);
  });
  ASSERT_GT(sum, 0);
  EXPECT_NEAR(sx / sum, 98.0, 0.25);
  EXPECT_NEAR(sy / sum, 98.0, 0.25);
}

// Opaque from r 80 to 87 all round; the edges cross alpha 128 at r 79.4 and 87.8 within 0.4 pixel.
// The inner edge is checked away from the inner shadow (which lies under it from 260 to 5 degrees).
TEST(Face, RingIsOpaqueWithAntialiasedEdges) {
  ForEachPixel([](int i, int j) {
    double r = Radius(i, j), deg = Angle(i, j);
    int a = Alpha(Face(), i, j);
    if (r >= 80.0 && r <= 87.0) {
      EXPECT_EQ(a, 255) << i << "," << j;
    }
    if (r >= 88.2) {
      EXPECT_LT(a, 128) << i << "," << j;
    }
    if (r >= 79.8 && r <= 87.4) {
      EXPECT_GE(a, 128) << i << "," << j;
    }
    if (r <= 79.0 && r > 76 && deg > 20 && deg < 245) {
      EXPECT_LT(a, 128) << i << "," << j;
    }
  });
}

// The mean colour of the opaque band (r 82.5 to 86.5, within 2 degrees of each angle): every channel
// within 6 of the table.
TEST(Face, RingShadingFollowsTheLightFromTheUpperLeft) {
  const uint32_t table[12] = {0x797364, 0x8B846C, 0x857F6A, 0x777262, 0x696658, 0x706B5B,
                              0x868981, 0x9DA5A1, 0xC6D2D4, 0xD2DDDF, 0xEEEFEB, 0xE3E2DD};
  for (int k = 0; k < 12; ++k) {
    double deg = 30.0 * k;
    int n = 0;
    uint32_t mean = MeanColour(
        Face(),
        [&](int i, int j) {
          double r = Radius(i, j);
          return r >= 82.5 && r <= 86.5 && AngleDistance(Angle(i, j), deg) <= 2;
        },
        &n);
    ASSERT_GT(n, 10) << deg;
    EXPECT_LE(ChannelDistance(mean, table[k]), 6) << deg << " degrees: " << Hex(mean) << ", want " << Hex(table[k]);
  }
}

// Across the ring, on the middle row and the diagonal: the left half rises from the dark rim line to
// its lightest outside r 83; the right half is even from r 81 to 86 (within 3) and darker in its
// outermost pixel.
TEST(Face, RingProfileAcrossTheBand) {
  auto green = [](int i, int j) { return Channel(Rgb(Face(), i, j), 1); };
  // 9 o'clock: r 80.5 (rim line), 82.5, 86.5.
  EXPECT_GT(green(15, 98), green(17, 98) + 64);
  EXPECT_GT(green(11, 98), green(15, 98) + 10);
  // 3 o'clock: r 81.5, 84.5, 86.5.
  EXPECT_NEAR(green(179, 98), green(182, 98), 3);
  EXPECT_NEAR(green(184, 98), green(182, 98), 3);
  // 135 degrees: r 84.1 against the outermost opaque pixel at r 87.0.
  EXPECT_GT(green(157, 157), green(159, 159) + 12);
}

// The inner rim line (r 79 to 81): darkest at the upper left, pure white in its highlight at 130 to
// 140 degrees, and a bright highlight from 90 to 155 degrees with a mean within 12 of 0xC5C8C4.
TEST(Face, InnerRimLineCatchesTheLightAtTheLowerRight) {
  auto rim = [](double from, double to) {
    return MeanColour(Face(), [&](int i, int j) {
      double r = Radius(i, j), deg = Angle(i, j);
      return r >= 79 && r <= 81 && deg >= from && deg <= to;
    });
  };
  uint32_t dark = rim(270, 330), highlight = rim(90, 155), white = rim(132, 138);
  EXPECT_LE(ChannelDistance(dark, 0x484741), 10) << Hex(dark);
  EXPECT_LE(ChannelDistance(highlight, 0xC5C8C4), 12) << Hex(highlight);
  EXPECT_GE(Channel(white, 0), 0xF0) << Hex(white);
  uint32_t twoOClock = rim(55, 65);
  EXPECT_LE(ChannelDistance(twoOClock, 0x70726D), 10) << Hex(twoOClock);
}

// Clear of the marks and within its soft inner edge (r 76.2 to 78.5): the shadow's alpha is 175 to
// 186 from 295 to 335 degrees, and there is nothing from 20 to 250 degrees. Its colour is a neutral
// dark grey, each channel 0x30 to 0x40 and at most 3 apart.
TEST(Face, InnerShadowLiesAtTheUpperLeftOnly) {
  int shaded = 0;
  ForEachPixel([&](int i, int j) {
    double r = Radius(i, j), deg = Angle(i, j);
    if (r < 76.2 || r > 78.5) return;
    int a = Alpha(Face(), i, j);
    if (deg >= 20 && deg <= 250) {
      EXPECT_EQ(a, 0) << i << "," << j;
    }
    if (deg >= 295 && deg <= 335) {
      ++shaded;
      EXPECT_GE(a, 175) << i << "," << j;
      EXPECT_LE(a, 186) << i << "," << j;
      uint32_t rgb = Rgb(Face(), i, j);
      for (int c = 0; c < 3; ++c) {
        EXPECT_GE(Channel(rgb, c), 0x30) << i << "," << j;
        EXPECT_LE(Channel(rgb, c), 0x40) << i << "," << j;
      }
      EXPECT_LE(Spread(rgb), 3) << "neutral at " << i << "," << j;
    }
  });
  EXPECT_GT(shaded, 100);
  // Its inner edge reaches r 75 between 290 and 340 degrees: at 315 degrees it is clear at r 73.4
  // (between the dots at 312 and 318) and shaded at r 75.8.
  EXPECT_LT(AlphaOnRay(Face(), 73.4, 315), 40);
  EXPECT_GT(AlphaOnRay(Face(), 75.8, 315), 128);
}

// 60 marks: the pixel at each mark's centre is opaque and lit like the ring, the gaps halfway between
// marks are clear, the dots have opaque cores of 4 to 6 pixels and the hour bars of 10 to 14.
TEST(Face, MarksAtEveryMinute) {
  for (int m = 0; m < 60; ++m) {
    bool hour = m % 5 == 0;
    double rad = m * 6 * kPi / 180, centre = hour ? 71.0 : 73.0;
    double cx = 98 + centre * std::sin(rad), cy = 98 - centre * std::cos(rad);
    EXPECT_EQ(Alpha(Face(), int(cx), int(cy)), 255) << "mark " << m;
    int core = 0;
    ForEachPixel([&](int i, int j) {
      core += std::hypot(i + 0.5 - cx, j + 0.5 - cy) < (hour ? 5 : 3) && Alpha(Face(), i, j) == 255;
    });
    if (hour) {
      EXPECT_GE(core, 10) << "hour bar " << m;
      EXPECT_LE(core, 14) << "hour bar " << m;
    } else {
      EXPECT_GE(core, 4) << "dot " << m;
      EXPECT_LE(core, 6) << "dot " << m;
    }
    double gap = rad + 3 * kPi / 180;
    for (double r : {68.0, 71.0, 73.0})
      EXPECT_EQ(Alpha(Face(), int(98 + r * std::sin(gap)), int(98 - r * std::cos(gap))), 0)
          << "gap after mark " << m << " at r " << r;
  }
}

// The marks' opaque cores by side: warm khaki at the top and right, neutral grey at the bottom and
// left, each mean within 8 of its value.
TEST(Face, MarksAreLitLikeTheRing) {
  struct TCase {
    double Deg;
    uint32_t Rgb;
  };
  for (const TCase& c : {TCase{0, 0x75715D}, TCase{90, 0x736D59}, TCase{180, 0x5B5D58}, TCase{270, 0x51524F}}) {
    uint32_t mean = MeanColour(Face(), [&](int i, int j) {
      double r = Radius(i, j);
      return r > 66 && r < 76 && AngleDistance(Angle(i, j), c.Deg) <= 20 && Alpha(Face(), i, j) == 255;
    });
    EXPECT_LE(ChannelDistance(mean, c.Rgb), 8) << c.Deg << " degrees: " << Hex(mean);
  }
}

// Fully transparent pixels keep colour channels: white outside the ring; inside it near black, none
// brighter than 0x61, nine in ten within 0x0F to 0x33, the median's brightest channel 0x13 to 0x1B.
TEST(Face, TransparentPixelsAreWhiteOutsideAndDarkInside) {
  std::vector<int> inside;
  int inRange = 0;
  ForEachPixel([&](int i, int j) {
    if (Alpha(Face(), i, j) != 0) return;
    uint32_t rgb = Rgb(Face(), i, j);
    double r = Radius(i, j);
    if (r > 84) {
      EXPECT_EQ(rgb, 0xFFFFFFu) << i << "," << j;
      return;
    }
    int hi = 0, lo = 255;
    for (int c = 0; c < 3; ++c) {
      hi = std::max(hi, Channel(rgb, c));
      lo = std::min(lo, Channel(rgb, c));
    }
    EXPECT_LE(hi, 0x61) << i << "," << j;
    inRange += lo >= 0x0F && hi <= 0x33;
    inside.push_back(hi);
  });
  ASSERT_GT(inside.size(), 14000u);
  EXPECT_GE(inRange, 0.9 * double(inside.size()));
  std::nth_element(inside.begin(), inside.begin() + inside.size() / 2, inside.end());
  EXPECT_GE(inside[inside.size() / 2], 0x13);
  EXPECT_LE(inside[inside.size() / 2], 0x1B);
}

// Telling pixels: alpha within 3, every channel within 8 (transparent ones exactly).
TEST(Face, TellingPixels) {
  struct TCase {
    int I, J;
    uint32_t Argb;
    const char* What;
  };
  const TCase cases[] = {
      {0, 0, 0x00FFFFFF, "corner, transparent white"},
      {97, 97, 0x00191917, "dial centre, transparent near black"},
      {36, 36, 0xFFFAFBF8, "ring at 315 degrees, outermost, brightest"},
      {159, 159, 0xFF565144, "ring at 135 degrees, outermost, darkened"},
      {11, 98, 0xFFD3E2E6, "ring at 9 o'clock, blue-grey silver"},
      {184, 98, 0xFF77705D, "ring at 3 o'clock, khaki"},
      {97, 12, 0xFF868072, "ring just left of 12 o'clock, falling to khaki"},
      {60, 30, 0xB3323132, "inner shadow"},
      {97, 26, 0xFF716D58, "12 o'clock hour bar"},
      {169, 105, 0xFF6E6955, "minute dot at 96 degrees"},
  };
  for (const TCase& c : cases) {
    uint32_t got = Argb(Face(), c.I, c.J);
    std::string where = std::to_string(c.I) + "," + std::to_string(c.J) + " (" + c.What + "): " + Hex(got);
    if (c.Argb >> 24 == 0) {
      EXPECT_EQ(got, c.Argb) << where;
      continue;
    }
    EXPECT_NEAR(int(got >> 24), int(c.Argb >> 24), 3) << where;
    EXPECT_LE(ChannelDistance(got, c.Argb), 8) << where;
  }
}

// The glass: white everywhere, alpha at most 71, visible only within x 16 to 121 and y 17 to 170 and
// between its two circles (at most 4 pixels beyond either).
TEST(Glass, WhiteCrescentWithinItsBounds) {
  int highest = 0;
  ForEachPixel([&](int i, int j) {
    uint32_t argb = Argb(Glass(), i, j);
    int a = int(argb >> 24);
    highest = std::max(highest, a);
    ASSERT_EQ(argb & 0xFFFFFF, 0xFFFFFFu) << i << "," << j;
    ASSERT_LE(a, 71) << i << "," << j;
    if (a == 0) return;
    EXPECT_TRUE(i >= 16 && i <= 121 && j >= 17 && j <= 170) << i << "," << j;
    double x = i + 0.5, y = j + 0.5;
    EXPECT_LT(std::hypot(x - 95.5, y - 97.0), 77.0 + 4) << "beyond the outer circle at " << i << "," << j;
    EXPECT_GT(std::hypot(x - 131.5, y - 108.5), 82.0 - 4) << "inside the inner circle at " << i << "," << j;
  });
  EXPECT_EQ(highest, 71);
}

// The ridge: the highest alpha within 1 degree of each angle (r 40 to 90) within 4 of its value; from
// 270 to 320 degrees it lies at r 64 to 68; the maximum 71 is reached at (46, 54) and every pixel of
// 70 or more lies within 8 pixels of it.
TEST(Glass, RidgeRisesToTheUpperLeft) {
  struct TCase {
    double Deg;
    int Peak;
  };
  for (const TCase& c : {TCase{210, 19}, TCase{220, 31}, TCase{260, 45}, TCase{310, 71}, TCase{0, 28}, TCase{10, 17}}) {
    int peak = 0;
    ForEachPixel([&](int i, int j) {
      if (Radius(i, j) > 40 && AngleDistance(Angle(i, j), c.Deg) <= 1) peak = std::max(peak, Alpha(Glass(), i, j));
    });
    EXPECT_NEAR(peak, c.Peak, 4) << c.Deg << " degrees";
  }
  for (double deg : {270.0, 290.0, 310.0, 320.0}) {
    int peak = -1;
    double ridge = 0;
    for (double r = 40; r <= 90; r += 0.25) {
      int a = AlphaOnRay(Glass(), r, deg);
      if (a > peak) peak = a, ridge = r;
    }
    EXPECT_GE(ridge, 64) << deg << " degrees";
    EXPECT_LE(ridge, 68) << deg << " degrees";
  }
  EXPECT_EQ(Argb(Glass(), 46, 54), 0x47FFFFFFu);
  ForEachPixel([](int i, int j) {
    if (Alpha(Glass(), i, j) >= 70) {
      EXPECT_LE(std::hypot(i - 46, j - 54), 8) << i << "," << j;
    }
  });
}

// Where the crescent is widest (270 to 290 degrees) its half-maximum band runs from r 52 to r 75,
// each end within 2 pixels.
TEST(Glass, HalfMaximumBandWhereWidest) {
  for (double deg : {270.0, 280.0, 290.0}) {
    auto at = [&](double r) { return AlphaOnRay(Glass(), r, deg); };
    int peak = 0;
    for (double r = 40; r <= 90; r += 0.25) peak = std::max(peak, at(r));
    double inner = 0, outer = 0;
    for (double r = 40; r <= 90; r += 0.25) {
      if (2 * at(r) < peak) continue;
      if (inner == 0) inner = r;
      outer = r;
    }
    EXPECT_NEAR(inner, 52, 2) << deg << " degrees";
    EXPECT_NEAR(outer, 75, 2) << deg << " degrees";
  }
}

// No hard edge: neighbouring pixels differ by at most 10 in alpha (the steepest soft flank rises by
// about 7 a pixel; a cut edge would jump by 20 to 70).
TEST(Glass, HasNoHardEdge) {
  int steepest = 0;
  for (int j = 0; j + 1 < kSize; ++j)
    for (int i = 0; i + 1 < kSize; ++i) {
      int a = Alpha(Glass(), i, j);
      steepest = std::max(steepest, std::abs(a - Alpha(Glass(), i + 1, j)));
      steepest = std::max(steepest, std::abs(a - Alpha(Glass(), i, j + 1)));
    }
  EXPECT_LE(steepest, 10);
}

}  // namespace

// Every shape is described at 100 %, in design units: x to the right, y down, the face centred on
// (98, 98); radii are measured from there, angles in degrees clockwise from 12 o'clock (90 is
// 3 o'clock). An image at scale s has its centre at (side div 2, side div 2), where the hands turn,
// and its point (x, y) lies at (98 + (x - side div 2) / s, 98 + (y - side div 2) / s) in design
// units; pixel (i, j) covers the square (i, j)-(i+1, j+1). At 96 dpi the two coincide exactly.
// Coverage is taken from 16 x 16 samples of each pixel of the image drawn, so that the ring's and
// the marks' edges stay one pixel wide at every scale.
#include "app/dial/ClockArtwork.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <vector>

#include "gfx/DisplayScale.h"

namespace {

constexpr double kCentre = 98.0;
constexpr double kPi = 3.14159265358979323846;

struct TRgb {
  double R = 0, G = 0, B = 0;
};

constexpr TRgb Hex(uint32_t rgb) { return {double((rgb >> 16) & 0xFF), double((rgb >> 8) & 0xFF), double(rgb & 0xFF)}; }
TRgb Scale(TRgb c, double k) { return {c.R * k, c.G * k, c.B * k}; }
TRgb Mix(TRgb a, TRgb b, double t) { return {a.R + (b.R - a.R) * t, a.G + (b.G - a.G) * t, a.B + (b.B - a.B) * t}; }

double Clamp01(double x) { return std::clamp(x, 0.0, 1.0); }

double SmoothStep(double edge0, double edge1, double x) {
  double t = Clamp01((x - edge0) / (edge1 - edge0));
  return t * t * (3 - 2 * t);
}

double RadiusOf(double x, double y) { return std::hypot(x - kCentre, y - kCentre); }

// Clockwise from 12 o'clock, in [0, 360).
double AngleOf(double x, double y) {
  double deg = std::atan2(x - kCentre, kCentre - y) * 180 / kPi;
  return deg < 0 ? deg + 360 : deg;
}

// A colour that varies smoothly around the circle through knots at given angles. Each channel is a
// monotone cubic between neighbouring knots (no overshoot), so a knot's colour is met exactly and a
// steep step between two knots stays a clean step.
class TAngleGradient {
 public:
  struct TKnot {
    double Deg;
    uint32_t Rgb;
  };

  explicit TAngleGradient(std::vector<TKnot> knots) {
    for (const TKnot& k : knots) FKnots.push_back({k.Deg, Hex(k.Rgb)});
    std::sort(FKnots.begin(), FKnots.end(), [](const TPoint& a, const TPoint& b) { return a.Deg < b.Deg; });
    const size_t n = FKnots.size();
    FSlopes.resize(n);
    for (int c = 0; c < 3; ++c) {
      for (size_t i = 0; i < n; ++i) {
        const TPoint& prev = FKnots[(i + n - 1) % n];
        const TPoint& here = FKnots[i];
        const TPoint& next = FKnots[(i + 1) % n];
        double h0 = Span(prev.Deg, here.Deg), h1 = Span(here.Deg, next.Deg);
        double s0 = (Channel(here.Rgb, c) - Channel(prev.Rgb, c)) / h0;
        double s1 = (Channel(next.Rgb, c) - Channel(here.Rgb, c)) / h1;
        // Fritsch-Butland: zero at a local extreme, a weighted harmonic mean elsewhere.
        double m = s0 * s1 <= 0 ? 0 : 3 * (h0 + h1) / ((2 * h1 + h0) / s0 + (h1 + 2 * h0) / s1);
        Channel(FSlopes[i], c) = m;
      }
    }
  }

  TRgb At(double deg) const {
    const size_t n = FKnots.size();
    size_t i = n - 1;  // the knot at or before deg, cyclically
    for (size_t k = 0; k < n; ++k)
      if (FKnots[k].Deg <= deg) i = k;
    const TPoint& a = FKnots[i];
    const TPoint& b = FKnots[(i + 1) % n];
    double h = Span(a.Deg, b.Deg);
    double t = Span(a.Deg, deg) / h;
    double h00 = (1 + 2 * t) * (1 - t) * (1 - t), h10 = t * (1 - t) * (1 - t);
    double h01 = t * t * (3 - 2 * t), h11 = t * t * (t - 1);
    TRgb out;
    for (int c = 0; c < 3; ++c)
      Channel(out, c) = h00 * Channel(a.Rgb, c) + h10 * h * Channel(FSlopes[i], c) + h01 * Channel(b.Rgb, c) +
                        h11 * h * Channel(FSlopes[(i + 1) % n], c);
    return out;
  }

 private:
  struct TPoint {
    double Deg;
    TRgb Rgb;
  };
  static double Span(double from, double to) { return std::fmod(to - from + 720, 360.0); }
  static double& Channel(TRgb& c, int i) { return i == 0 ? c.R : i == 1 ? c.G : c.B; }
  static double Channel(const TRgb& c, int i) { return i == 0 ? c.R : i == 1 ? c.G : c.B; }

  std::vector<TPoint> FKnots;
  std::vector<TRgb> FSlopes;
};

// ---------------------------------------------------------------------------------------------
// The face.

// The bezel ring's edges; each is antialiased over one pixel, crossing half coverage here.
constexpr double kRingInner = 79.4;
constexpr double kRingOuter = 87.8;
// The mean colours of the ring's opaque band by angle. The light comes from the upper left: cool
// blue-grey silver on the left, warm khaki on the right, and a steep fall from silver to khaki just
// before 12 o'clock. The knots between the 30-degree ones shape the peak and the fall.
const TAngleGradient kRingBase({{0, 0x797364},
                                {0.8, 0x6A6556},
                                {8, 0x736D5C},
                                {30, 0x8B846C},
                                {60, 0x857F6A},
                                {90, 0x777262},
                                {120, 0x696658},
                                {150, 0x706B5B},
                                {180, 0x868981},
                                {210, 0x9DA5A1},
                                {240, 0xC6D2D4},
                                {270, 0xD2DDDF},
                                {300, 0xEEEFEB},
                                {312, 0xF2F3EF},
                                {330, 0xE3E2DD},
                                {340, 0xDCDBD5},
                                {350, 0xB6B3A7},
                                {356, 0x9E9A8C},
                                {359.5, 0x888274}});
// The band whose mean colour the table above gives.
constexpr double kBandInner = 82.5;
constexpr double kBandOuter = 86.5;

// The thin inner rim line: dark grey, darkest at the upper left, with a bright highlight on the lower
// right where the bevel catches the light.
const TAngleGradient kRimLine({{0, 0x5A5A55},
                               {30, 0x66675F},
                               {60, 0x70726D},
                               {88, 0x7E807B},
                               {100, 0xAEB1AC},
                               {118, 0xDADCD8},
                               {130, 0xFFFFFF},
                               {140, 0xFFFFFF},
                               {150, 0xBCBEBA},
                               {162, 0x84857F},
                               {185, 0x60615D},
                               {230, 0x53534D},
                               {270, 0x484741},
                               {330, 0x484741}});
constexpr double kRimLineEnd = 80.9;  // the rim line gives way to the ring's own shading here

// 1 on the lit left half (cool silver, brightening outwards), 0 on the right half (nearly even).
double LeftHalfWeight(double deg) {
  if (deg < 180) return SmoothStep(150, 190, deg);
  return 1 - SmoothStep(335, 360, deg);
}

// Relative brightness across the ring, before normalising to the band's mean. The left half rises
// from the dark rim line to its lightest at r 83 to 87; the right half is even but for a darker
// outermost pixel.
double LeftProfile(double r) { return 0.78 + 0.20 * SmoothStep(80.6, 83.2, r) + 0.015 * (r - 83); }
double RightProfile(double r) { return 1 - 0.2 * SmoothStep(86.7, 86.9, r); }

double BandMean(double (*profile)(double)) {
  double sum = 0, weight = 0;
  for (double r = kBandInner; r <= kBandOuter; r += 0.01) {
    sum += profile(r) * r;
    weight += r;
  }
  return sum / weight;
}
const double kLeftBandMean = BandMean(LeftProfile);
const double kRightBandMean = BandMean(RightProfile);

TRgb RingColour(double r, double deg) {
  double left = LeftHalfWeight(deg);
  double shade = left * LeftProfile(r) / kLeftBandMean + (1 - left) * RightProfile(r) / kRightBandMean;
  TRgb ring = Scale(kRingBase.At(deg), shade);
  return Mix(kRimLine.At(deg), ring, SmoothStep(kRimLineEnd - 0.5, kRimLineEnd + 0.5, r));
}

// The hour bars and minute dots, described by their signed distance (negative inside).
constexpr double kBarInner = 67.5, kBarOuter = 74.5, kBarHalfWidth = 1.75;
constexpr double kDotRadius = 73.0, kDotHalfSize = 1.9;

// Radii beyond which no mark reaches, with a margin: a bar reaches from r 67.5 to its outer
// corners at r 74.52, a dot from r 71.1 to r 74.9. Samples outside are not tested against the marks.
constexpr double kMarksFrom = 67.0, kMarksTo = 75.5;

// The axis of each of the 60 marks, turned 6 degrees a mark clockwise from 12 o'clock.
struct TMarkAxis {
  double Sin, Cos;
};
const std::array<TMarkAxis, 60> kMarkAxes = [] {
  std::array<TMarkAxis, 60> axes{};
  for (int index = 0; index < 60; ++index) {
    double phi = index * 6 * kPi / 180;
    axes[size_t(index)] = {std::sin(phi), std::cos(phi)};
  }
  return axes;
}();

// The mark whose sector (6 degrees about its axis) holds the angle.
int MarkIndex(double deg) { return int(std::lround(deg / 6)) % 60; }

double MarkDistance(double x, double y, int index) {
  const TMarkAxis& axis = kMarkAxes[size_t(index)];
  double dx = x - kCentre, dy = y - kCentre;
  double along = dx * axis.Sin - dy * axis.Cos;  // outwards along the mark's radius
  double across = dx * axis.Cos + dy * axis.Sin;
  if (index % 5 == 0) {
    double qa = std::abs(along - (kBarInner + kBarOuter) / 2) - (kBarOuter - kBarInner) / 2;
    double qc = std::abs(across) - kBarHalfWidth;
    return std::hypot(std::max(qa, 0.0), std::max(qc, 0.0)) + std::min(std::max(qa, qc), 0.0);
  }
  return std::hypot(along - kDotRadius, across) - kDotHalfSize;
}

// How far a point lies across the axis of the mark with that index. No mark is wider than
// kMarkHalfWidth on either side of its axis (a bar 1.75, a dot 1.9).
constexpr double kMarkHalfWidth = 1.9;
double AcrossMark(double x, double y, int index) {
  const TMarkAxis& axis = kMarkAxes[size_t(index)];
  return (x - kCentre) * axis.Cos + (y - kCentre) * axis.Sin;
}

// The marks take the light like the ring: warm khaki at the top and right, neutral grey at the bottom
// and left. Their antialiased rim is darker, like an engraved edge.
const TAngleGradient kMarkCore({{0, 0x736F5B}, {90, 0x716B57}, {180, 0x5B5D58}, {270, 0x51524F}});
constexpr double kMarkRimDarkness = 0.2;  // the colour's factor where the coverage falls to nothing

// The inner shadow the bezel casts onto the dial at the upper left: from 260 degrees through
// 12 o'clock to 5 degrees, deepest (its edge at r 75) between 290 and 340, with a soft inner edge.
constexpr double kShadowStart = 260, kShadowFullFrom = 290, kShadowFullTo = 340, kShadowEnd = 365;
constexpr double kShadowDepth = 4.6;
constexpr double kShadowSoftness = 1.1;
constexpr TRgb kShadowColour = Hex(0x323132);
constexpr TRgb kShadowFadingColour = Hex(0x3E3D3E);  // a little lighter where it thins out

double ShadowCover(double r, double deg) {
  double a = deg < 180 ? deg + 360 : deg;  // unwrap so that the shadow's span is increasing
  double depth =
      kShadowDepth * SmoothStep(kShadowStart, kShadowFullFrom, a) * (1 - SmoothStep(kShadowFullTo, kShadowEnd, a));
  if (depth <= 0 || r > kRingInner + 1.5) return 0;  // beyond, the opaque ring covers it
  double edge = kRingInner - depth;
  return SmoothStep(edge - kShadowSoftness, edge + kShadowSoftness, r);
}

// Alpha 179 in the open, deepening slightly towards the ring.
double ShadowAlpha(double r) { return (179 + 4 * SmoothStep(77, 79.4, r)) / 255; }

// The channels of fully transparent pixels: white outside the ring, and inside it the near-black of
// the dial, slightly darker outwards and warmer than neutral, lifting a little between the marks.
// They matter when the face is resampled to another size.
TRgb TransparentChannels(double r) {
  if (r > (kRingInner + kRingOuter) / 2) return Hex(0xFFFFFF);
  double v = 25 - 6 * (r / 66) * (r / 66);
  if (r > 66) v = 19 + 12 * SmoothStep(66, 72, r);  // the floor between the marks
  return {v, v, v - 2};
}

// A premultiplied colour, for laying the face's elements over one another.
struct TPremul {
  double R = 0, G = 0, B = 0, A = 0;
};
TPremul Premul(TRgb c, double a) { return {c.R * a, c.G * a, c.B * a, a}; }
TPremul Over(TPremul top, TPremul below) {
  double k = 1 - top.A;
  return {top.R + below.R * k, top.G + below.G * k, top.B + below.B * k, top.A + below.A * k};
}

constexpr int kSubsamples = 16;  // per axis: 256 coverage samples a pixel
// The ring's edges are a little crisper than plain coverage: a pixel nearly inside counts as opaque,
// one barely touched stays clear.
constexpr double kRingEdgeGain = 1.15;

uint8_t ToByte(double v) { return uint8_t(std::clamp(std::lround(v), 0L, 255L)); }

// An image of the artwork at a scale: its side, centre and the way from its pixels to design units.
class TArtworkGrid {
 public:
  explicit TArtworkGrid(int dpi)
      : FSide(ScaledPixels(kDesignSide, ClampDrawingDpi(dpi))),
        FCentre(FSide / 2),
        FScale(ClampDrawingDpi(dpi) / double(kBaseDpi)),
        FInverse(kBaseDpi / double(ClampDrawingDpi(dpi))) {}
  int Side() const { return FSide; }
  double Scale() const { return FScale; }
  // A coordinate of the image in design units.
  double ToDesign(double v) const { return kCentre + (v - FCentre) * FInverse; }

 private:
  static constexpr int kDesignSide = 196;
  int FSide, FCentre;
  double FScale, FInverse;
};

// Where the samples of one pixel may lie, as seen from its centre (x, y), at radius r and angle deg:
// within `reach` in design units. Each answer errs only towards sampling more.
struct TPixelReach {
  double X, Y, R, Deg, Reach;

  bool Meets(double from, double to) const { return R + Reach >= from && R - Reach <= to; }
  // Every sample lies on the ring.
  bool WithinRing() const { return R - Reach >= kRingInner && R + Reach <= kRingOuter; }
  // The mark whose sector holds every sample, or -1 where the pixel straddles two sectors.
  int OneMark() const {
    const double degreesReach = Reach / (R - Reach) * 180 / kPi * 1.01;
    const double sector = Deg / 6;
    return std::abs(sector - std::floor(sector) - 0.5) > degreesReach / 6 ? MarkIndex(Deg) : -1;
  }
  // Some sample may lie on a mark.
  bool MayMeetMarks() const {
    if (!Meets(kMarksFrom, kMarksTo)) return false;
    const int mark = OneMark();
    return mark < 0 || std::abs(AcrossMark(X, Y, mark)) - Reach <= kMarkHalfWidth;
  }
};

}  // namespace

void DrawClockFace(TBitmap32& image, int dpi) {
  const TArtworkGrid grid(dpi);
  const int side = grid.Side();
  image.SetSize(side, side);
  // A sample lies less than 0.75 image pixels from its pixel's centre (half the diagonal is 0.71).
  const double sampleReach = 0.75 / grid.Scale();
  const int all = kSubsamples * kSubsamples;
  for (int j = 0; j < side; ++j) {
    TColor32* row = image.ScanLine(j);
    for (int i = 0; i < side; ++i) {
      const double x = grid.ToDesign(i + 0.5), y = grid.ToDesign(j + 0.5);
      const double r = RadiusOf(x, y), deg = AngleOf(x, y);

      // Coverage of the marks and the ring: from the samples, except where the pixel's place alone
      // tells what every sample would give.
      int markSamples = 0, ringSamples = 0;
      const TPixelReach pixel{x, y, r, deg, sampleReach};
      if (r > 60 && r < 90 && pixel.WithinRing()) {
        ringSamples = all;
      } else if (r > 60 && r < 90) {
        const bool marks = pixel.MayMeetMarks();
        const int oneMark = marks ? pixel.OneMark() : -1;
        for (int sj = 0; sj < kSubsamples && (marks || pixel.Meets(kRingInner, kRingOuter)); ++sj) {
          for (int si = 0; si < kSubsamples; ++si) {
            double sx = grid.ToDesign(i + (si + 0.5) / kSubsamples), sy = grid.ToDesign(j + (sj + 0.5) / kSubsamples);
            double sr = RadiusOf(sx, sy);
            if (sr >= kRingInner && sr <= kRingOuter)
              ++ringSamples;
            else if (marks && sr > kMarksFrom && sr < kMarksTo &&
                     MarkDistance(sx, sy, oneMark >= 0 ? oneMark : MarkIndex(AngleOf(sx, sy))) < 0)
              ++markSamples;
          }
        }
      }
      double markCover = markSamples / double(all);
      double ringCover = ringSamples == 0 ? 0 : Clamp01(0.5 + (ringSamples / double(all) - 0.5) * kRingEdgeGain);

      TPremul layers;
      if (markCover > 0) {
        double shade = kMarkRimDarkness + (1 - kMarkRimDarkness) * markCover * markCover;
        layers = Premul(Scale(kMarkCore.At(deg), shade), markCover);
      }
      if (double shadow = ShadowCover(r, deg); shadow > 0) {
        TRgb colour = Mix(kShadowColour, kShadowFadingColour, 1 - shadow);
        layers = Over(Premul(colour, shadow * ShadowAlpha(r)), layers);
      }
      if (ringCover > 0) layers = Over(Premul(RingColour(r, deg), ringCover), layers);

      const uint8_t alpha = ToByte(layers.A * 255);
      TRgb colour =
          alpha == 0 ? TransparentChannels(r) : TRgb{layers.R / layers.A, layers.G / layers.A, layers.B / layers.A};
      row[i] = Color32(ToByte(colour.R), ToByte(colour.G), ToByte(colour.B), alpha);
    }
  }
  image.Changed(image.BoundsRect());
}

namespace {

// ---------------------------------------------------------------------------------------------
// The glass: white everywhere, its alpha a soft crescent between two circles. The outer circle lies
// just inside the bezel; the inner one, larger and shifted to the lower right, cuts the crescent's
// inside edge. Across the crescent the alpha fades in from both edges to a ridge nearer the outer
// one; along it an envelope by angle peaks at the upper left and thins out towards both tips.

struct TCircle {
  double X, Y, Radius;
};
constexpr TCircle kGlassOuter{kCentre - 2.5, kCentre - 1.0, 77.0};
constexpr TCircle kGlassInner{kCentre + 33.5, kCentre + 10.5, 82.0};
// The crescent's width where it is widest, at about 288 degrees: 77 + 37.8 - 82, the radii and the
// distance between the centres.
const double kGlassWidest =
    kGlassOuter.Radius - kGlassInner.Radius + std::hypot(kGlassInner.X - kGlassOuter.X, kGlassInner.Y - kGlassOuter.Y);

// The profile across the crescent, as distances inwards from the outer circle and outwards from the
// inner one (negative: beyond the circle). The fades start a little beyond each circle; where they
// reach full strength, and the ridge, move in as the crescent narrows towards its tips, but not so
// far that the fades turn into an edge.
constexpr double kOuterFadeFrom = -3.2, kOuterFadeTo = 11.0;  // rising from the outer circle
constexpr double kRidgeDimFrom = 13.0, kRidgeDimTo = 30.0;    // easing off inwards of the ridge
constexpr double kRidgeDim = 0.3;
constexpr double kInnerFadeFrom = -3.5, kInnerFadeTo = 8.0;  // rising from the inner circle
constexpr double kNarrowest = 0.35;                          // the least the profile narrows

double GlassProfile(double fromOuter, double fromInner) {
  double k = std::clamp((fromOuter + fromInner) / kGlassWidest, kNarrowest, 1.0);
  return SmoothStep(kOuterFadeFrom, kOuterFadeTo * k, fromOuter) *
         (1 - kRidgeDim * SmoothStep(kRidgeDimFrom * k, kRidgeDimTo * k, fromOuter)) *
         SmoothStep(kInnerFadeFrom, kInnerFadeTo * k, fromInner);
}

// The crescent's greatest alpha by angle.
struct TEnvelopeKnot {
  double Deg, Alpha;
};
constexpr std::array kGlassEnvelope{TEnvelopeKnot{198, 0},  TEnvelopeKnot{210, 19}, TEnvelopeKnot{220, 31},
                                    TEnvelopeKnot{260, 45}, TEnvelopeKnot{290, 63}, TEnvelopeKnot{310, 71.0},
                                    TEnvelopeKnot{325, 64}, TEnvelopeKnot{345, 44}, TEnvelopeKnot{360, 28},
                                    TEnvelopeKnot{370, 17}, TEnvelopeKnot{380, 0}};

double GlassEnvelope(double deg) {
  double a = deg < 100 ? deg + 360 : deg;  // unwrap: the crescent runs from 190 past 360
  for (size_t k = 0; k + 1 < kGlassEnvelope.size(); ++k) {
    const TEnvelopeKnot &p = kGlassEnvelope[k], &q = kGlassEnvelope[k + 1];
    if (a >= p.Deg && a <= q.Deg) return p.Alpha + (q.Alpha - p.Alpha) * SmoothStep(p.Deg, q.Deg, a);
  }
  return 0;
}

}  // namespace

void DrawClockGlass(TBitmap32& image, int dpi) {
  const TArtworkGrid grid(dpi);
  const int side = grid.Side();
  image.SetSize(side, side);
  for (int j = 0; j < side; ++j) {
    TColor32* row = image.ScanLine(j);
    for (int i = 0; i < side; ++i) {
      const double x = grid.ToDesign(i + 0.5), y = grid.ToDesign(j + 0.5);
      double fromOuter = kGlassOuter.Radius - std::hypot(x - kGlassOuter.X, y - kGlassOuter.Y);
      double fromInner = std::hypot(x - kGlassInner.X, y - kGlassInner.Y) - kGlassInner.Radius;
      double alpha = GlassEnvelope(AngleOf(x, y)) * GlassProfile(fromOuter, fromInner);
      // The envelope stays below 71.5 by itself.
      row[i] = Color32(0xFF, 0xFF, 0xFF, uint8_t(std::clamp(std::lround(alpha), 0L, 71L)));
    }
  }
  image.Changed(image.BoundsRect());
}

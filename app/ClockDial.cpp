/*
 * Paints one clock frame from a single reading of the time, taken through LocalTime. The paint
 * handler turns that reading into angles and hands each element to a helper, which draws the same
 * shape in colour on Skin and in grey on Alpha; the geometry on both must agree. Wide hands are
 * built as upright bars and then rotated, while the one-pixel hand is computed directly as a line.
 * Later elements cover earlier ones, so the order of the calls is the stacking order.
 */
#include "app/ClockDial.h"

#include <cmath>
#include <numbers>

#include "gfx/Polygon32.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <ctime>
#endif

namespace {

// The opacity of every hand, drawn as grey on the alpha layer: white at alpha 175.
constexpr TColor32 kHandOpacity = 0xAFFFFFFF;
// The opacity of the dial text: grey 160.
constexpr TColor kTextOpacity = 0xA0A0A0;
constexpr TColor32 kSecondHandColor = 0x7FFF0000;

constexpr int kHandLength = 76;
constexpr int kHourHandLength = 53;  // 76 x 0.7, rounded
constexpr int kHandTail = 10;
constexpr int kTextOffset = 30;  // the text's centre below the dial's centre

}  // namespace

TTimeOfDay SystemLocalTime() {
#ifdef _WIN32
  SYSTEMTIME t;
  GetLocalTime(&t);
  return {t.wHour, t.wMinute, t.wSecond, t.wMilliseconds};
#else
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  tm local{};
  localtime_r(&now.tv_sec, &local);
  // The integer division drops the remainder, so 999999999 ns gives 999 and the millisecond stays
  // below 1000.
  return {local.tm_hour, local.tm_min, local.tm_sec, int(now.tv_nsec / 1000000)};
#endif
}

int RoundHalfEven(double value) { return int(std::nearbyint(value)); }

void TClockDial::LayeredForm1Paint(TObject*, PBitmap32 Skin, PBitmap32 Alpha) {
  const TTimeOfDay now = LocalTime();
  const int hour = now.Hour % 12, minute = now.Minute, second = now.Second;
  const TSize size = DialSize();
  const int cx = size.Width / 2, cy = size.Height / 2;

  DrawDialText(Skin, Alpha, cx, cy + kTextOffset, ProductWebAddress, FTextColor);
  // Angles run counter-clockwise from twelve, hence 360 minus the clockwise turn: 3:30 gives 360 -
  // 3.5 / 12 * 360 = 255. Seconds are left out, so this bar keeps its angle for a whole minute.
  DrawHand(Skin, Alpha, cx, cy, kHourHandLength, kHandTail, 7, 360 - (hour + minute / 60.0) / 12 * 360, FHandColor,
           FHourBar);
  DrawHand(Skin, Alpha, cx, cy, kHandLength, kHandTail, 5, 360 - (minute + second / 60.0) / 60 * 360, FHandColor,
           FMinuteBar);
  DrawHand(Skin, Alpha, cx, cy, kHandLength, kHandTail, 1, 360 - second / 60.0 * 360, kSecondHandColor, FSecondBar);

  if (FGlass) {
    TBitmap32* glass = GlassImages()->Bitmap(0);
    glass->CombineMode = cmBlend;
    glass->DrawMode = dmBlend;
    glass->DrawTo(**Skin);
  }
}

void TClockDial::DrawDialText(PBitmap32 Skin, PBitmap32 Alpha, int X, int Y, std::string_view Text, TColor Color) {
  for (TBitmap32* layer : {Skin->get(), Alpha->get()}) {
    layer->Font.Name = "Arial";
    layer->Font.Size = 8;
    layer->Font.Style = 0;
  }
  // Measured on Skin but used for both layers, which is why both get the same font first:
  // otherwise the grey text would not cover the coloured one.
  const TSize extent = (*Skin)->TextExtent(Text);
  const int left = X - extent.Width / 2, top = Y - extent.Height / 2;
  (*Skin)->Font.Color = Color;
  (*Skin)->Textout(left, top, Text);
  (*Alpha)->Font.Color = kTextOpacity;
  (*Alpha)->Textout(left, top, Text);
}

void TClockDial::DrawHand(PBitmap32 Skin, PBitmap32 Alpha, int CX, int CY, int Length, int Tail, int Width,
                          double Angle, TColor32 Color, TPolygonCoverage& Bar) {
  if (Width == 1) {
    // Converts to a screen direction with y growing downwards: at 15 seconds Angle is 270 and
    // theta 0, so the tip lies 76 pixels right of the centre and the tail 10 pixels left.
    const double theta = 3 * std::numbers::pi / 2 - Angle * std::numbers::pi / 180;
    const int x1 = CX - RoundHalfEven(std::cos(theta) * Tail), y1 = CY - RoundHalfEven(std::sin(theta) * Tail);
    const int x2 = CX + RoundHalfEven(std::cos(theta) * Length), y2 = CY + RoundHalfEven(std::sin(theta) * Length);
    (*Skin)->LineAS(x1, y1, x2, y2, Color, false);
    (*Alpha)->LineAS(x1, y1, x2, y2, kHandOpacity, false);
    return;
  }
  // The rounding makes Width nominal: 7 reaches 4 pixels to each side, 5 only 2.
  const int hw = RoundHalfEven(Width / 2.0);
  FillRotatedBar(Skin, CX + hw, CY + Tail, CX - hw, CY - Length, Angle, Color, Bar);
  FillRotatedBar(Alpha, CX + hw, CY + Tail, CX - hw, CY - Length, Angle, kHandOpacity, Bar);
}

void TClockDial::FillRotatedBar(PBitmap32 Bitmap, int X1, int Y1, int X2, int Y2, double Angle, TColor32 Color,
                                TPolygonCoverage& Bar) {
  // The rotation uses this centre, not one passed in, so the corners must be laid out around the
  // same point.
  const TSize size = DialSize();
  const int cx = size.Width / 2, cy = size.Height / 2;
  TPolygon32 polygon;
  polygon.Antialiased = true;
  polygon.Add(FixedPoint(X1, Y1));
  polygon.Add(FixedPoint(X2, Y1));
  polygon.Add(FixedPoint(X2, Y2));
  polygon.Add(FixedPoint(X1, Y2));
  TAffineTransformation rotation;
  rotation.Rotate(float(cx), float(cy), float(Angle));
  polygon.Transform(rotation);
  polygon.DrawFill(**Bitmap, Color, Bar);
}

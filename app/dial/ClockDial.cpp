#include "app/dial/ClockDial.h"

#include <cmath>
#include <numbers>

#include "app/dial/ClockArtwork.h"
#include "gfx/Polygon32.h"

namespace {

// The opacity of every hand, drawn as grey on the alpha layer: white at alpha 175.
constexpr TColor32 kHandOpacity = TColor32::Argb(0xAFFFFFFF);
// The opacity of the dial text: grey 160, a form colour as the alpha layer's font takes it.
constexpr TColor kTextOpacity = TColor::Bgr(0xA0A0A0);
constexpr TColor32 kSecondHandColor = TColor32::Argb(0x7FFF0000);

// The measures at 100 %, in pixels.
constexpr int kHandLength = 76;
constexpr int kHourHandLength = 53;  // 76 x 0.7, rounded
constexpr int kHandTail = 10;
constexpr int kTextOffset = 30;  // the web address's centre below the dial's centre, the city's above
constexpr int kTextHeight = 11;  // the character height of 8 points at 96 dpi

}  // namespace

TTimeOfDay TClockDial::ShownTime() const {
  if (!FTimeZone) return LocalTime();
  const TInstant now = Now();
  const TWallTime wall = FTimeZone->WallTime(now.Seconds);
  return {wall.Hour, wall.Minute, wall.Second, now.Millisecond};
}

int RoundHalfEven(double value) { return int(std::nearbyint(value)); }

void TClockDial::DrawFrame(TObject* Sender, PBitmap32 Skin, PBitmap32 Alpha) {
  const TTimeOfDay now = ShownTime();
  const int hour = now.Hour % 12, minute = now.Minute, second = now.Second;
  const TSize size = DialSize();
  const int cx = size.Width / 2, cy = size.Height / 2;

  DrawDialText(Skin, Alpha, cx, cy + Scaled(kTextOffset), ProductWebAddress, FTextColor, FAddressText);
  if (!FCity.empty()) DrawDialText(Skin, Alpha, cx, cy - Scaled(kTextOffset), FCity, FTextColor, FCityText);
  DrawHand(Skin, Alpha, cx, cy, kHourHandLength, kHandTail, 7, 360 - (hour + minute / 60.0) / 12 * 360, FHandColor,
           FHourBar);
  DrawHand(Skin, Alpha, cx, cy, kHandLength, kHandTail, 5, 360 - (minute + second / 60.0) / 60 * 360, FHandColor,
           FMinuteBar);
  if (FSecondHand)
    DrawHand(Skin, Alpha, cx, cy, kHandLength, kHandTail, 1, 360 - second / 60.0 * 360, kSecondHandColor, FSecondBar);

  // The glass goes over everything else, on Skin alone. A layered frame that paints lays it over
  // once this handler is done, and only where its frame changes: the glass does not change from
  // second to second. Painted for anyone else, it is blended onto Skin here.
  auto* frame = dynamic_cast<TLayeredFrame*>(Sender);
  TBitmap32* glass = FGlass ? GlassImages()->Bitmap(0) : nullptr;
  if (glass) {
    glass->CombineMode = cmBlend;
    glass->DrawMode = dmBlend;
    if (!frame) glass->DrawTo(**Skin);
  }
  if (frame) frame->SetOverlay(glass);
}

void TClockDial::ScaleArtwork(int dpi, TBitmap32& face, TBitmap32& glass) {
  dpi = ClampDrawingDpi(dpi);
  if (dpi == FDpi) return;
  if (!FFormImagesKept) {
    FFormFace.AssignPixels(face);
    FFormGlass.AssignPixels(glass);
    FFormImagesKept = true;
  }
  if (dpi == kBaseDpi) {
    face.AssignPixels(FFormFace);
    glass.AssignPixels(FFormGlass);
  } else {
    DrawClockFace(face, dpi);
    DrawClockGlass(glass, dpi);
  }
  FDpi = dpi;
}

void TClockDial::DrawDialText(PBitmap32 Skin, PBitmap32 Alpha, int X, int Y, std::string_view Text, TColor Color,
                              TDialText& Last) {
  const int height = Scaled(kTextHeight);
  if (Text != Last.Text || X != Last.X || Y != Last.Y || height != Last.Height || Color != Last.Color) {
    Last.Text.assign(Text);  // within the storage it has: a new colour allocates nothing
    Last.X = X;
    Last.Y = Y;
    Last.Height = height;
    Last.Color = Color;
    Last.Replay.Forget();
  }
  Last.Replay.Draw(**Skin, **Alpha, [&] {
    for (TBitmap32* layer : {Skin->get(), Alpha->get()}) {
      layer->Font.Name = "Arial";
      layer->Font.Size = 8;
      layer->Font.Height = height;
      layer->Font.Style = 0;
    }
    const TSize extent = (*Skin)->TextExtent(Text);
    const int left = X - extent.Width / 2, top = Y - extent.Height / 2;
    (*Skin)->Font.Color = Color;
    (*Skin)->Textout(left, top, Text);
    (*Alpha)->Font.Color = kTextOpacity;
    (*Alpha)->Textout(left, top, Text);
  });
}

void TClockDial::DrawHand(PBitmap32 Skin, PBitmap32 Alpha, int CX, int CY, int Length, int Tail, int Width,
                          double Angle, TColor32 Color, TPolygonCoverage& Bar) {
  const int length = Scaled(Length), tail = Scaled(Tail);
  const int width = Scaled(Width == 1 ? 1 : 2 * RoundHalfEven(Width / 2.0));
  if (width == 1) {
    const double theta = 3 * std::numbers::pi / 2 - Angle * std::numbers::pi / 180;
    const int x1 = CX - RoundHalfEven(std::cos(theta) * tail), y1 = CY - RoundHalfEven(std::sin(theta) * tail);
    const int x2 = CX + RoundHalfEven(std::cos(theta) * length), y2 = CY + RoundHalfEven(std::sin(theta) * length);
    (*Skin)->LineAS(x1, y1, x2, y2, Color, false);
    (*Alpha)->LineAS(x1, y1, x2, y2, kHandOpacity, false);
    return;
  }
  // Upright before it turns: from the tip above the centre to the tail end below it, centred on
  // the axis (half a pixel off the grid where the width is odd).
  const TFixed half = width * kFixedOne / 2;
  const TFixedPoint tailCorner{CX * kFixedOne + half, (CY + tail) * kFixedOne};
  const TFixedPoint tipCorner{CX * kFixedOne - half, (CY - length) * kFixedOne};
  FillRotatedBar(Skin, Alpha, tailCorner, tipCorner, Angle, Color, Bar);
}

void TClockDial::FillRotatedBar(PBitmap32 Skin, PBitmap32 Alpha, TFixedPoint Corner1, TFixedPoint Corner2, double Angle,
                                TColor32 Color, TPolygonCoverage& Bar) {
  const TSize size = DialSize();
  const int cx = size.Width / 2, cy = size.Height / 2;
  TPolygon32 polygon;
  polygon.Antialiased = true;
  polygon.Add(Corner1);
  polygon.Add({Corner2.X, Corner1.Y});
  polygon.Add(Corner2);
  polygon.Add({Corner1.X, Corner2.Y});
  TAffineTransformation rotation;
  rotation.Rotate(float(cx), float(cy), float(Angle));
  polygon.Transform(rotation);
  TBitmap32 &skin = **Skin, &alpha = **Alpha;
  if (skin.Empty() || skin.Width() != alpha.Width() || skin.Height() != alpha.Height()) {
    // Layers of two sizes (a handler's own images): each takes its own sweep.
    polygon.DrawFill(skin, Color, Bar);
    polygon.DrawFill(alpha, kHandOpacity, Bar);
    return;
  }
  Bar.Render(polygon.Points(), skin.Width(), skin.Height(), polygon.Antialiased);
  Bar.Fill(skin, Color, alpha, kHandOpacity);
}

#pragma once
#include <functional>
#include <string>
#include <string_view>

#include "app/zones/LocalTime.h"
#include "app/zones/TimeZone.h"
#include "base/Product.h"
#include "forms/Bitmap32List.h"
#include "forms/Components.h"
#include "gfx/Bitmap32.h"
#include "gfx/DisplayScale.h"
#include "gfx/DrawingReplay.h"
#include "gfx/PolygonCoverage.h"
#include "layered/LayeredFrame.h"

// Round to the nearest integer, halves to even.
int RoundHalfEven(double value);

// Draws the clock, the dial text, the three hands and the glass, onto each frame's two layers:
// every element onto the colour layer (Skin) in its colour and onto the alpha layer (Alpha) as a
// grey whose level becomes its opacity; the glass onto Skin alone.
//
// At a display scale s = dpi / 96 every measure follows ScaledPixels (m x s, rounded to the
// nearest whole pixel, halves up): the hands' lengths (53, 76) and tail (10), each hand's drawn
// width (8, 4 and 1 pixels), the dial text's offset below the centre (30; a city's above it) and
// its character height (11 pixels, 8 points at 96 dpi). A bar stays centred on its hand's axis;
// the second hand is a line while its width is 1 pixel and a bar from 150 % on. At 96 dpi every
// pixel is as at 100 %. The face and the glass come at the same scale from the artwork
// (ScaleArtwork). The clock window inherits it, and so do the tools that draw without a window.
class TClockDial {
 public:
  virtual ~TClockDial() = default;

  // The paint handler of the layered window: draws the current frame's elements. With a layered
  // frame as Sender, the glass goes to that frame as its overlay; otherwise onto Skin.
  void DrawFrame(TObject* Sender, PBitmap32 Skin, PBitmap32 Alpha);

  // Tests and tools pin these; Now is read for a clock of another zone.
  std::function<TTimeOfDay()> LocalTime = SystemLocalTime;
  std::function<TInstant()> Now = SystemNow;
  // Not owned: the caller keeps the zone while it is set. nullptr, as at the start: the local time.
  const TTimeZone* TimeZone() const { return FTimeZone; }
  void SetTimeZone(const TTimeZone* zone) { FTimeZone = zone; }
  TTimeOfDay ShownTime() const;

  // The dial state, drawn from the next frame on; the hands' colour carries its own alpha.
  bool Glass() const { return FGlass; }
  TColor TextColor() const { return FTextColor; }
  TColor32 HandColor() const { return FHandColor; }
  void SetGlass(bool on) { FGlass = on; }
  void SetTextColor(TColor color) { FTextColor = color; }
  void SetHandColor(TColor32 color) { FHandColor = color; }
  // Drawn above the hub in the dial text's font and colour; "" (a clock of the local time): none.
  const std::string& City() const { return FCity; }
  void SetCity(std::string_view city) { FCity = city; }
  bool SecondHand() const { return FSecondHand; }
  void SetSecondHand(bool on) { FSecondHand = on; }
  // The drawing's scale; 96 is 100 %.
  int Dpi() const { return FDpi; }
  // ScaleArtwork with the glass of GlassImages(); face is the frame's source image.
  void SetScale(int dpi, TBitmap32& face) { ScaleArtwork(dpi, face, *GlassImages()->Bitmap(0)); }

 protected:
  // The window's outer size; the hands turn about its centre.
  virtual TSize DialSize() const = 0;
  // The list whose image 0 is the glass.
  virtual TBitmap32List* GlassImages() const = 0;

  // Puts the drawing at dpi (clamped by ClampDrawingDpi) and gives face and glass their pictures
  // for it: at 96 dpi the form's own images as they were at the first call, else the artwork drawn
  // afresh. Their drawing settings stay. The caller then builds the frame at the face's size.
  void ScaleArtwork(int dpi, TBitmap32& face, TBitmap32& glass);
  // pixels at 100 %, at the drawing's scale.
  int Scaled(int pixels) const { return ScaledPixels(pixels, FDpi); }

  // A dial text (the web address below the hub, the city above it) as last drawn, and its pixels.
  struct TDialText {
    std::string Text;
    int X = 0, Y = 0, Height = 0;
    TColor Color{};
    TDrawingReplay Replay;
  };
  // The text centred on (X, Y), in 8-point Arial at the drawing's scale. Drawn by the text engine
  // when anything of it or beneath it has changed since the last frame, else copied from there.
  void DrawDialText(PBitmap32 Skin, PBitmap32 Alpha, int X, int Y, std::string_view Text, TColor Color,
                    TDialText& Last);
  // A hand turning about (CX, CY), its Length, Tail and Width given at 100 % and drawn at the
  // drawing's scale: a line for width 1 (while a pixel wide), else a bar whose coverage is kept in
  // Bar. A bar of width w is 2 x Round(w / 2) pixels wide at 100 % (7 gives 8, 5 gives 4).
  void DrawHand(PBitmap32 Skin, PBitmap32 Alpha, int CX, int CY, int Length, int Tail, int Width, double Angle,
                TColor32 Color, TPolygonCoverage& Bar);
  // Fills the bar between the corners (16.16 fixed point), turned about the dial's centre, on both
  // layers (Color on Skin, the hands' opacity on Alpha) through Bar: swept once, and only when the
  // bar has moved since it was last filled, then blended onto both layers row by row.
  void FillRotatedBar(PBitmap32 Skin, PBitmap32 Alpha, TFixedPoint Corner1, TFixedPoint Corner2, double Angle,
                      TColor32 Color, TPolygonCoverage& Bar);

  bool FGlass = false;
  TColor FTextColor = clRed;
  TColor32 FHandColor = TColor32::Argb(0xFF000000);
  bool FSecondHand = true;

 private:
  int FDpi = kBaseDpi;
  // The form's own face and glass, kept when the drawing first leaves 100 %.
  TBitmap32 FFormFace, FFormGlass;
  bool FFormImagesKept = false;
  // Kept from frame to frame (FillRotatedBar); the hour hand moves once a minute. The second hand
  // is a line below 150 % and leaves its coverage unused there.
  TPolygonCoverage FHourBar, FMinuteBar, FSecondBar;
  TDialText FAddressText, FCityText;
  std::string FCity;
  const TTimeZone* FTimeZone = nullptr;
};

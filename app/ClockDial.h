#pragma once
// The clock's drawing: the dial text, the three hands and the glass, drawn onto each frame's two
// layers. Every element goes onto the colour layer (Skin) in its colour and onto the alpha layer
// (Alpha) as a grey whose level becomes its opacity; the glass goes onto Skin alone.
//
// Portable: the clock window inherits it, and so do the tools that draw a frame without a window.
#include <functional>
#include <string_view>

#include "forms/Bitmap32List.h"
#include "forms/Components.h"
#include "gfx/Bitmap32.h"
#include "gfx/PolygonCoverage.h"

// The dial text; the first menu item opens this address as an https web page.
inline constexpr char ProductWebAddress[] = "www.quorvane.com";

struct TTimeOfDay {
  int Hour = 0, Minute = 0, Second = 0, Millisecond = 0;
};

// The local time of day as the system reports it.
TTimeOfDay SystemLocalTime();

// Round to the nearest integer, halves to even.
int RoundHalfEven(double value);

class TClockDial {
 public:
  virtual ~TClockDial() = default;

  // The paint handler of the layered window: draws the current frame's elements.
  void LayeredForm1Paint(TObject* Sender, PBitmap32 Skin, PBitmap32 Alpha);

  // Where the drawing reads the time; tests and tools pin it.
  std::function<TTimeOfDay()> LocalTime = SystemLocalTime;

  // The dial state, as the next frame draws it.
  bool Glass() const { return FGlass; }
  TColor TextColor() const { return FTextColor; }
  TColor32 HandColor() const { return FHandColor; }

 protected:
  // The window's outer size; the hands turn about its centre.
  virtual TSize DialSize() const = 0;
  // The list whose image 0 is the glass.
  virtual TBitmap32List* GlassImages() const = 0;

  void DrawDialText(PBitmap32 Skin, PBitmap32 Alpha, int X, int Y, std::string_view Text, TColor Color);
  // A hand Width pixels wide: a line for width 1, else a bar whose coverage is kept in Bar.
  void DrawHand(PBitmap32 Skin, PBitmap32 Alpha, int CX, int CY, int Length, int Tail, int Width, double Angle,
                TColor32 Color, TPolygonCoverage& Bar);
  // Fills the bar turned about the dial's centre through Bar: swept when the bar has moved since it
  // was last filled, else filled from the coverage kept.
  void FillRotatedBar(PBitmap32 Bitmap, int X1, int Y1, int X2, int Y2, double Angle, TColor32 Color,
                      TPolygonCoverage& Bar);

  // The dial state.
  bool FGlass = false;
  TColor FTextColor = clRed;
  TColor32 FHandColor = 0xFF000000;

 private:
  // The coverage of each hand's bar, kept from frame to frame: each bar is swept once and filled
  // on both layers, and swept again only when its hand has moved (the hour hand once a minute).
  // The second hand is a line and leaves its coverage unused.
  TPolygonCoverage FHourBar, FMinuteBar, FSecondBar;
};

#pragma once
#include <cstdint>
#include <span>

#include "app/dial/ClockDial.h"
#include "layered/LayeredFrame.h"

// Draws the clock's frame without a window, from the clock window's form stream, with the real
// composition and drawing at the window's size (196 x 196 at 100 %, round(196 x s) at scale s):
// for the tools, the tests, the benchmark and front ends that draw the clock themselves.
//
//   1. Construct it from the form stream at a dpi.
//   2. Set the time (SetTime, SetInstant) and the dial state.
//   3. Render, and read the frame from Frame().Dib().
class TOffscreenClock : public TClockDial {
 public:
  // Loads the face and the glass from the form stream and puts the clock at the display scale of
  // dpi (ClampDpi); the frame is then activated at the face's size, with the dial state's start
  // values. A damaged stream, or one without the face or the glass, raises EReadError.
  explicit TOffscreenClock(std::span<const uint8_t> formStream, int dpi = kBaseDpi);

  // Pins the time that frames show (until then, the system's local time), and the instant that a
  // clock of another zone shows (until then, the system's present instant).
  void SetTime(TTimeOfDay time) {
    FTime = time;
    LocalTime = [this] { return FTime; };
  }
  void SetInstant(TInstant instant) {
    FInstant = instant;
    Now = [this] { return FInstant; };
  }

  void Render() { FFrame->UpdateLayered(); }
  TOffscreenLayeredFrame& Frame() { return *FFrame; }
  TBitmap32& GlassImage() { return *FGlassImages->Bitmap(0); }

 protected:
  TSize DialSize() const override;
  TBitmap32List* GlassImages() const override { return FGlassImages; }

 private:
  TComponent FRoot{nullptr};
  TOffscreenLayeredFrame* FFrame;
  TBitmap32List* FGlassImages;
  TTimeOfDay FTime;
  TInstant FInstant;
};

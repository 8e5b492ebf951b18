#pragma once
#include <cstdint>
#include <vector>

#include "gfx/Bitmap32.h"

// Replays a drawing done again and again over the same pixels of two images (a frame's colour and
// alpha layers), such as the dial text in every frame. The first Draw draws and keeps the pixels it
// changed with what lay there before; each Draw after it copies the kept result back instead, while
// those pixels are still what it found. The result is the drawing's own, to the bit, for any drawing
// whose effect on a pixel depends on that pixel alone (text, fills, blends).
//
//   1. Draw each frame with the same drawing.
//   2. Forget when the drawing itself changes (another text, colour or place); the next Draw draws.
class TDrawingReplay {
 public:
  // Draws on a and b through draw(), or replays on images of the last sizes whose pixels there are
  // as it found them. Reports what it writes to each image's Changed, as drawing does.
  template <class TDraw>
  void Draw(TBitmap32& a, TBitmap32& b, TDraw&& draw) {
    if (Replay(a, b)) return;
    Begin(a, b);
    draw();
    End(a, b);
  }

  void Forget() { FValid = false; }

  bool Replayed() const { return FReplayed; }

 private:
  struct TLayer {
    // The image before drawing, while it draws; its storage is kept, so that drawing again (a new
    // colour, each step of a fade) allocates nothing.
    std::vector<TColor32> Whole;
    std::vector<TColor32> Before, After;  // the box's pixels before and after, row after row
  };

  bool Replay(TBitmap32& a, TBitmap32& b);
  void Begin(const TBitmap32& a, const TBitmap32& b);
  void End(const TBitmap32& a, const TBitmap32& b);

  TLayer FLayers[2];
  int FWidth = 0, FHeight = 0;
  TRect FBox{};  // the bounds of every pixel the drawing changed, on either image
  bool FValid = false;
  bool FReplayed = false;
};

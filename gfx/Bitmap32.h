#pragma once
#include <cassert>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "base/Exception.h"
#include "gfx/ChangedSpans.h"
#include "gfx/Color32.h"
#include "gfx/Geometry.h"

// dmOpaque copies pixels as they are; dmBlend blends each by its own alpha.
enum TDrawMode { dmOpaque, dmBlend };
// cmBlend: the blend of BlendPixel.
enum TCombineMode { cmBlend };

enum TFontStyle : unsigned { fsBold = 1, fsItalic = 2, fsUnderline = 4, fsStrikeOut = 8 };

// Size is in points at 96 dots per inch: 8 points is a character height of 11 pixels. A Height
// above 0 gives the character (em) height in pixels instead, for text drawn at a display scale.
struct TFont {
  std::string Name = "Arial";
  int Size = 8;
  unsigned Style = 0;  // TFontStyle bits
  TColor Color{};      // black
  int Height = 0;
  bool operator==(const TFont&) const = default;
};

// Windowed sinc of half-width Width (3 lobes by default). Resampling uses at most kMaxWidth.
struct TLanczosKernel {
  static constexpr double kMaxWidth = 64;
  double Width = 3.0;
  double Filter(double x) const;
  bool operator==(const TLanczosKernel&) const = default;
};

enum TKernelMode { kmDefault, kmDynamic };

struct TNearestResampler {
  bool operator==(const TNearestResampler&) const = default;
};

struct TKernelResampler {
  TLanczosKernel Kernel;
  TKernelMode KernelMode = kmDefault;
  int TableSize = 32;
  bool operator==(const TKernelResampler&) const = default;
};

// How an image is resampled when it is drawn at another size.
using TResampler = std::variant<TNearestResampler, TKernelResampler>;

// A 32-bit image of TColor32 pixels, rows from the top down. It carries a font for text output and
// the settings that decide how it is drawn onto another image.
class TBitmap32 {
 public:
  TBitmap32() = default;
  TBitmap32(const TBitmap32&) = delete;
  TBitmap32& operator=(const TBitmap32&) = delete;

  // Negative dimensions count as 0. The same size keeps the pixels; any other size gives new
  // storage with every pixel 0 (transparent black). A size that cannot be held raises
  // EOutOfResources and leaves the image as it was.
  void SetSize(int width, int height);
  int Width() const { return FWidth; }
  int Height() const { return FHeight; }
  bool Empty() const { return FWidth == 0 || FHeight == 0; }
  TRect BoundsRect() const { return {0, 0, FWidth, FHeight}; }

  // Writable pixels: whoever writes through them reports the pixels to Changed, as the image's own
  // operations do.
  TColor32* Bits() {
    Touch();
    return FBits.data();
  }
  TColor32* ScanLine(int y) {
    assert(y >= 0 && y < FHeight);
    Touch();
    return FBits.data() + size_t(y) * size_t(FWidth);
  }
  const TColor32* Bits() const { return FBits.data(); }
  const TColor32* ScanLine(int y) const {
    assert(y >= 0 && y < FHeight);
    return FBits.data() + size_t(y) * size_t(FWidth);
  }
  TColor32 Pixel(int x, int y) const {
    assert(x >= 0 && x < FWidth && y >= 0 && y < FHeight);
    return FBits[size_t(y) * size_t(FWidth) + size_t(x)];
  }
  void SetPixel(int x, int y, TColor32 c) {
    assert(x >= 0 && x < FWidth && y >= 0 && y < FHeight);
    FBits[size_t(y) * size_t(FWidth) + size_t(x)] = c;
    Changed(y, x, x + 1);
  }
  // The pixel, or OuterColor outside the image.
  TColor32 PixelOrOuter(int x, int y) const;
  void Clear(TColor32 c);

  // Takes size, pixels and every drawing setting of source; reuses its storage at the same size.
  void Assign(const TBitmap32& source);
  void AssignSettings(const TBitmap32& source);
  // Takes size and pixels alone; the drawing settings stay.
  void AssignPixels(const TBitmap32& source);

  // Reports the pixels [left, right) of row y as changed (clipped to the image), to the tracker
  // if there is one. Every operation of the image reports what it writes.
  void Changed(int y, int left, int right) {
    Touch();
    if (FTracker) FTracker->Add(y, std::max(left, 0), std::min(right, FWidth));
  }
  void Changed(const TRect& r);
  // Notes from now on, until it is given nullptr, every change of the image in spans (which must
  // have the image's height). The caller keeps the spans.
  void TrackChanges(TChangedSpans* spans) { FTracker = spans; }
  // Counts the changes of the pixels (each report to Changed, each handing out of writable
  // pixels): an image whose version is as it was holds the pixels it held then.
  uint64_t Version() const { return FVersion; }

  TDrawMode DrawMode = dmOpaque;
  TCombineMode CombineMode = cmBlend;
  uint8_t MasterAlpha = 255;
  TColor32 OuterColor{};  // transparent black
  TResampler Resampler = TNearestResampler{};
  TFont Font;

  // Draws srcRect of source into dstRect of this image with source's draw mode, combine mode and
  // master alpha, resampling with source's resampler when the sizes differ; clipped to both images.
  // dmBlend at equal sizes is BlendPixel per pixel (master alpha below 255 scales each pixel's
  // alpha first). A resampled pixel with alpha 0 leaves the destination; any other is blended by
  // (d * (256 - a) + c * a + 128) div 256 on all four channels, also at a = 255. dmOpaque copies.
  void Draw(const TRect& dstRect, const TRect& srcRect, const TBitmap32& source);
  // The whole image drawn onto dst with its top left corner at (x, y), at its own size.
  void DrawTo(TBitmap32& dst, int x = 0, int y = 0) const;

  // An antialiased line from (x1, y1) up to (x2, y2); the end pixel only when drawLastPixel.
  // Blends color by its alpha and the line's weight; clipped to the image.
  void LineAS(int x1, int y1, int x2, int y2, TColor32 color, bool drawLastPixel = false);

  // The extent of text in Font as the system's text engine measures it.
  TSize TextExtent(std::string_view text) const;
  int TextWidth(std::string_view text) const { return TextExtent(text).Width; }
  int TextHeight(std::string_view text) const { return TextExtent(text).Height; }
  // System text output with Font: the text cell's top left corner at (x, y), transparent
  // background, glyph pixels in Font.Color with the engine's smoothed edges; no alpha blending.
  void Textout(int x, int y, std::string_view text);

 private:
  void Touch() {
    FAlphaExtentsValid = false;
    ++FVersion;
  }

  struct TExtent {
    int Left, Right;
  };
  // Per row, the columns [Left, Right) from the first to the last pixel whose alpha is not 0;
  // worked out when first needed and kept while the pixels do not change (an overlay such as the
  // glass is drawn every frame and never changes).
  const std::vector<TExtent>& AlphaExtents() const;

  int FWidth = 0;
  int FHeight = 0;
  std::vector<TColor32> FBits;
  TChangedSpans* FTracker = nullptr;
  mutable std::vector<TExtent> FAlphaExtents;
  mutable bool FAlphaExtentsValid = false;
  uint64_t FVersion = 0;
};

// A paint event's reference to the variable that holds an image: the handler may draw on the image
// or put another one in its place.
using PBitmap32 = std::unique_ptr<TBitmap32>*;

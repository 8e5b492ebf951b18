#pragma once
// Composes the layered window's frames: from a source image it derives a colour and an alpha
// layer at the owner's size, and composes each frame from fresh copies of those layers through the
// paint events, into a 32-bit bitmap for the push.
//
// A frame costs what its changes cost: the copies are kept from frame to frame, and the frame is
// recomposed only where the last frame or this one drew; an overlay that stays the same (the glass)
// is laid over only there; and the push is told the bounds of what changed (DirtyRect).
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "forms/Components.h"
#include "gfx/Bitmap32.h"

// A paint handler draws on the frame's two copies with the images' own operations (or reports
// pixels it writes directly through TBitmap32::Changed), and may put other images in their place.
using TLayeredPaintEvent = std::function<void(TObject* Sender, PBitmap32 Skin, PBitmap32 Alpha)>;
using TLayeredAlphaPaintEvent = std::function<void(TObject* Sender, PBitmap32 Bitmap)>;

// The bitmap a finished frame is copied into: top-down rows of 32-bit pixels.
class TFrameTarget {
 public:
  virtual ~TFrameTarget() = default;
  virtual void SetSize(int width, int height) = 0;
  virtual int Width() const = 0;
  virtual int Height() const = 0;
  virtual TColor32* Bits() = 0;
};

// Use:
//   1. Give it the source image (the stream's Bitmap, or SetBitmap) and an OnPaint handler.
//   2. Activate it (TLayeredForm::SetActive, TOffscreenLayeredFrame::Activate): the buffers are
//      built at the owner's size and the first frame is pushed.
//   3. Call UpdateLayered for each frame after that; a new owner size rebuilds the layers and
//      pushes a frame (ResizeBuffers).
class TLayeredFrame : public TComponent {
 public:
  explicit TLayeredFrame(TComponent* AOwner);
  ~TLayeredFrame() override;

  // The source image: owned, never replaced. Assigning copies into it (nullptr empties it) and
  // shows only once the buffers are next built or rebuilt.
  TBitmap32& Bitmap() const { return *FBitmap; }
  void SetBitmap(const TBitmap32* value);

  bool Active() const { return FActive; }

  // The whole window's opacity; a new value while Active composes and pushes a frame.
  uint8_t AlphaBlendValue() const { return FAlphaBlendValue; }
  void SetAlphaBlendValue(uint8_t value);

  bool AutoSize() const { return FAutoSize; }
  void SetAutoSize(bool value) { FAutoSize = value; }

  // Whether a press anywhere within the face's disc reaches the window, where the window manager
  // hit-tests the window by its pixels' alpha (a layered window on Windows): each pixel of the disc
  // (DiscSpans) that the frame would give an alpha below MinimalHitAlpha(AlphaBlendValue()) goes
  // to the window with that alpha instead, its colour kept; the square's corners outside the disc
  // stay as the frame leaves them. Off unless told. A change while Active composes and pushes a
  // frame.
  bool HitDisc() const { return FHitDisc; }
  void SetHitDisc(bool value);
  // The smallest alpha of a pixel that takes a click at the window's opacity constantAlpha (0: none
  // does). The system composes the window with every pixel's alpha scaled by its opacity, rounded
  // (a * k + 127) / 255, and lets a press through where the alpha is 0; read as that composed alpha
  // (which a reading of the pixel's own alpha alone also meets, a being at least 1), the smallest a
  // is the one with a * k >= 128. Its composed alpha is then 1, and exactly a * k / 255 <= 1: what
  // lies beneath is dimmed by at most one level.
  static uint8_t MinimalHitAlpha(uint8_t constantAlpha) {
    return constantAlpha == 0 ? 0 : uint8_t((127 + constantAlpha) / constantAlpha);
  }
  // The disc: in each row of the alpha layer, the span from its first to its last pixel that is not
  // transparent (for a closed ring its whole interior). Built with the layers.
  const TChangedSpans& DiscSpans() const { return FDisc; }

  TLayeredPaintEvent OnPaint;
  TLayeredAlphaPaintEvent OnCompletePaint;

  // An image blended by its own alpha (BlendPixel) onto the colour copy alone, at the top left
  // corner, once OnPaint is done: the frame a handler would get by blending it last, at a cost only
  // where the frame is recomposed. Not owned: the caller keeps it alive while it is set (nullptr:
  // none). A paint handler may set it; it holds from that frame on.
  void SetOverlay(const TBitmap32* image) { FOverlay = image; }
  const TBitmap32* Overlay() const { return FOverlay; }

  // What the last composed frame changed in the frame bitmap, for the push: the bounds of the
  // pixels recomposed, or the whole bitmap where everything may have changed for the window (new
  // buffers, another overlay or overlay pixels, images a handler put in place of the copies, a new
  // AlphaBlendValue, a push that failed). Empty when the frame is the last one: a handler that drew
  // the same pixels again changed nothing.
  TRect DirtyRect() const { return FDirtyRect; }
  // The same row by row: the spans of the pixels recomposed, or every row whole where DirtyRect is
  // the whole bitmap. Within the frame bitmap's rows; a span may reach beyond its width.
  const TChangedSpans& DirtySpans() const { return FDirtySpans; }

  // Composes one frame from fresh copies of the layers and pushes it; needs one activation before.
  void UpdateLayered();

  // The persistent layers and the frame bitmap; nullptr before the first activation.
  const TBitmap32* Skin() const { return FSkin.get(); }
  const TBitmap32* AlphaMask() const { return FAlphaMask.get(); }
  TFrameTarget* Dib() const { return FDib.get(); }

 protected:
  virtual TSize OwnerSize() const = 0;
  virtual std::unique_ptr<TFrameTarget> CreateFrameTarget() = 0;
  // Hands the frame in Dib() to the window manager; size is the owner's size read before painting.
  // Only DirtyRect() differs from the frame pushed last.
  virtual void PushFrame(TSize size) = 0;

  // Builds a new set of buffers at the owner's size (the last step of an activation).
  void BuildBuffers();
  // Rebuilds the layers at the owner's current size and composes a frame.
  void ResizeBuffers();

  bool FActive = false;

 private:
  class TTrackedCopies;

  // Draws source over dest at dest's size with a new Lanczos kernel resampler.
  static void StretchSkin(TBitmap32& source, TBitmap32& dest);

  void ComposeFrame();
  // Makes the copies fresh copies of the layers: the last frame's copies by restoring what it drew,
  // others by copying the layers whole. True when restored.
  bool PrepareCopies();
  void MakeMissingCopies();
  // After OnPaint: true when the copies are still the images skin and alpha, at the layers' sizes.
  bool KeepCopies(const TBitmap32* skin, const TBitmap32* alpha);
  // Whether the overlay is another image, or has other pixels, than in the last frame; notes the
  // one there is now.
  bool OverlayChanged();
  // Recomposes where this frame or the last one drew, or everywhere.
  void RecomposeChanges(bool everywhere, bool throughSkin);
  // Narrows each row of FRegion to the pixels whose copies differ from what they were after the
  // last frame's paint, and brings the record of that up to date. Only where the copies were
  // restored: otherwise the record is taken afresh and nothing is narrowed.
  void KeepOnlyRealChanges(bool restored);
  // Recomposes the whole frame from the images that a handler put in place of the copies.
  void RecomposeAll();
  // The disc of the alpha layer as it is now (DiscSpans).
  void BuildDisc();
  // Gives the disc's pixels that the frame recomposed (FRegion) at least the alpha that takes a click.
  void RaiseDiscAlpha();
  // The frame's pixels in FRegion, within limit: the skin copy's colours with the intensity of the
  // alpha copy as alpha. throughSkin puts them into the skin copy first, for whoever sees it after,
  // then into the frame bitmap (clipped to it); otherwise straight into the frame bitmap, which
  // must then hold limit, with the overlay laid over on the way. Notes the bounds in FDirtyRect.
  void RecomposeRegion(const TRect& limit, bool throughSkin);

  std::unique_ptr<TBitmap32> FBitmap;
  uint8_t FAlphaBlendValue = 255;
  bool FAutoSize = true;
  std::unique_ptr<TBitmap32> FAlphaMask;
  std::unique_ptr<TBitmap32> FSkin;
  std::unique_ptr<TFrameTarget> FDib;
  // The frame's two copies, kept from frame to frame with what the last frame drew on them
  // (FLastChanges): restoring just those pixels makes them fresh copies again.
  std::unique_ptr<TBitmap32> FSkinCopy;
  std::unique_ptr<TBitmap32> FAlphaCopy;
  bool FCopiesCurrent = false;  // the copies equal the layers but for FLastChanges
  TChangedSpans FLastChanges;
  TChangedSpans FSkinChanges, FAlphaChanges;
  TChangedSpans FRegion;  // where the frame is recomposed
  // The copies' pixels as the last paint left them, and whether they are that.
  std::vector<TColor32> FPaintedSkin, FPaintedAlpha;
  bool FPaintedCurrent = false;
  TChangedSpans FNarrowed;  // FRegion narrowed; the two trade places, keeping their storage
  // The overlay, and the one of the last frame with its pixels' version then.
  const TBitmap32* FOverlay = nullptr;
  const TBitmap32* FLastOverlay = nullptr;
  uint64_t FLastOverlayVersion = 0;
  std::vector<TColor32> FRow;  // a row of the skin copy with the overlay laid over
  TRect FDirtyRect;
  TChangedSpans FDirtySpans;
  bool FPushWhole = true;  // the next push must be whole, whatever the frame changes
  bool FHitDisc = false;
  TChangedSpans FDisc;
  // The alpha the disc's pixels were given in the frame bitmap; another one needs the whole frame
  // recomposed, the pixels raised before included.
  uint8_t FDiscAlpha = 0;
};

class TMemoryFrameTarget : public TFrameTarget {
 public:
  void SetSize(int width, int height) override;
  int Width() const override { return FWidth; }
  int Height() const override { return FHeight; }
  TColor32* Bits() override { return FBits.data(); }

 private:
  int FWidth = 0, FHeight = 0;
  std::vector<TColor32> FBits;
};

// A layered frame without a window, at the size it is given: activating builds the buffers and
// composes the first frame; every frame stays in Dib(). For tools, tests, benchmarks and the
// native clock, whose window takes each frame from there (OnPush).
class TOffscreenLayeredFrame : public TLayeredFrame {
 public:
  TOffscreenLayeredFrame(TComponent* AOwner, TSize size) : TLayeredFrame(AOwner), FSize(size) {}
  void Activate();
  void Resize(TSize size);
  TSize Size() const { return FSize; }
  int PushCount() const { return FPushCount; }
  // The part of the frame the last push named as changed.
  TRect PushedRect() const { return FPushedRect; }
  // Runs on every push, with the frame in Dib(): a window of another platform takes it from there.
  std::function<void()> OnPush;

 protected:
  TSize OwnerSize() const override { return FSize; }
  std::unique_ptr<TFrameTarget> CreateFrameTarget() override { return std::make_unique<TMemoryFrameTarget>(); }
  void PushFrame(TSize) override {
    ++FPushCount;
    FPushedRect = DirtyRect();
    if (OnPush) OnPush();
  }

 private:
  TSize FSize;
  int FPushCount = 0;
  TRect FPushedRect;
};

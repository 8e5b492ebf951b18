#include "layered/LayeredFrame.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <utility>

#include "gfx/Blend.h"
#include "gfx/Filters.h"

TLayeredFrame::TLayeredFrame(TComponent* AOwner) : TComponent(AOwner), FBitmap(std::make_unique<TBitmap32>()) {}

TLayeredFrame::~TLayeredFrame() = default;

void TLayeredFrame::SetBitmap(const TBitmap32* value) {
  if (value)
    FBitmap->Assign(*value);
  else
    FBitmap->SetSize(0, 0);
}

void TLayeredFrame::SetAlphaBlendValue(uint8_t value) {
  if (value == FAlphaBlendValue) return;
  FAlphaBlendValue = value;
  FPushWhole = true;  // the window's opacity applies to all of it
  if (FActive) UpdateLayered();
}

void TLayeredFrame::SetHitDisc(bool value) {
  if (value == FHitDisc) return;
  FHitDisc = value;
  if (FActive) UpdateLayered();
}

void TLayeredFrame::StretchSkin(TBitmap32& source, TBitmap32& dest) {
  TKernelResampler resampler;
  resampler.Kernel = TLanczosKernel{3.0};
  resampler.KernelMode = kmDynamic;
  source.Resampler = resampler;
  dest.Draw(dest.BoundsRect(), source.BoundsRect(), source);
}

void TLayeredFrame::BuildBuffers() {
  const TSize size = OwnerSize();
  FSkin.reset();
  FAlphaMask.reset();
  FDib.reset();

  FSkin = std::make_unique<TBitmap32>();
  FSkin->SetSize(size.Width, size.Height);
  StretchSkin(*FBitmap, *FSkin);
  FDib = CreateFrameTarget();
  FDib->SetSize(size.Width, size.Height);
  FAlphaMask = std::make_unique<TBitmap32>();
  FAlphaMask->SetSize(FSkin->Width(), FSkin->Height());
  AlphaToGrayscale(*FAlphaMask, *FSkin);
  BuildDisc();
  FRow.resize(size_t(FSkin->Width()));
  FCopiesCurrent = false;
  FPushWhole = true;
}

void TLayeredFrame::ResizeBuffers() {
  const TSize size = OwnerSize();
  FSkin->SetSize(size.Width, size.Height);
  FDib->SetSize(size.Width, size.Height);
  FAlphaMask->SetSize(size.Width, size.Height);
  // The colour layer is drawn from zero as at activation, also when the size has not changed:
  // drawn over the old layer, the face's translucent edges would grow more opaque each time.
  FSkin->Clear(TColor32{});
  StretchSkin(*FBitmap, *FSkin);
  AlphaToGrayscale(*FAlphaMask, *FSkin);
  BuildDisc();
  FRow.resize(size_t(FSkin->Width()));
  FCopiesCurrent = false;
  FPushWhole = true;
  UpdateLayered();
}

void TLayeredFrame::BuildDisc() {
  // The alpha layer is grey: a pixel's channels are the source's alpha, 0 where it is transparent.
  const int width = FAlphaMask->Width(), height = FAlphaMask->Height();
  FDisc.Reset(height);
  for (int y = 0; y < height; ++y) {
    const TColor32* row = std::as_const(*FAlphaMask).ScanLine(y);
    const auto opaque = [](TColor32 p) { return (p.Argb() & 0x00FFFFFF) != 0; };
    const TColor32* first = std::find_if(row, row + width, opaque);
    if (first == row + width) continue;
    const TColor32* last = row + width;
    while (!opaque(last[-1])) --last;
    FDisc.Add(y, int(first - row), int(last - row));
  }
}

void TLayeredFrame::RaiseDiscAlpha() {
  const uint8_t least = FDiscAlpha;
  if (least == 0) return;
  const int dibWidth = FDib->Width(), dibHeight = FDib->Height();
  TColor32* const bits = FDib->Bits();
  const int top = std::max({FRegion.Top(), FDisc.Top(), 0});
  const int bottom = std::min({FRegion.Bottom(), FDisc.Bottom(), dibHeight, FRegion.Height(), FDisc.Height()});
  for (int y = top; y < bottom; ++y) {
    const int left = std::max({FRegion.Left(y), FDisc.Left(y), 0});
    const int right = std::min({FRegion.Right(y), FDisc.Right(y), dibWidth});
    TColor32* const line = bits + size_t(y) * size_t(dibWidth);
    for (int x = left; x < right; ++x)
      if (AlphaComponent(line[x]) < least)
        line[x] = TColor32::Argb((line[x].Argb() & 0x00FFFFFF) | uint32_t(least) << 24);
  }
}

void TLayeredFrame::UpdateLayered() {
  if (!FSkin) throw Exception("The layered window has no buffers before its first activation");
  const TSize size = OwnerSize();
  ComposeFrame();
  RaiseDiscAlpha();
  if (FPushWhole) {
    FDirtyRect = {0, 0, FDib->Width(), FDib->Height()};
    FDirtySpans.Reset(FDib->Height());
    FDirtySpans.AddRows(0, FDib->Height(), 0, FDib->Width());
  } else {
    FDirtySpans = FRegion;
  }
  // A push that fails leaves the window without this frame's changes, which the next frame's
  // changes do not cover: that one goes whole.
  FPushWhole = true;
  PushFrame(size);
  FPushWhole = false;
}

namespace {

bool SameSize(const TBitmap32& a, const TBitmap32& b) { return a.Width() == b.Width() && a.Height() == b.Height(); }

void BlendOverlay(TBitmap32& dest, const TBitmap32& overlay) {
  const int width = std::min(dest.Width(), overlay.Width());
  for (int y = 0; y < std::min(dest.Height(), overlay.Height()); ++y) {
    BlendRow(dest.ScanLine(y), overlay.ScanLine(y), width);
    dest.Changed(y, 0, width);
  }
}

// Copies the pixels of spans from source into dest, an image of the same size.
void RestoreSpans(TBitmap32& dest, const TBitmap32& source, const TChangedSpans& spans) {
  for (int y = spans.Top(); y < spans.Bottom(); ++y)
    if (spans.Left(y) < spans.Right(y))
      std::memcpy(dest.ScanLine(y) + spans.Left(y), source.ScanLine(y) + spans.Left(y),
                  size_t(spans.Right(y) - spans.Left(y)) * sizeof(TColor32));
}

}  // namespace

// Notes every change of the two copies while it lives: from the start of the paint to the end of
// the frame (OnCompletePaint's changes included). It stops the tracking of whatever images are the
// copies by then.
class TLayeredFrame::TTrackedCopies {
 public:
  TTrackedCopies(TLayeredFrame& frame, int height) : FFrame(frame) {
    frame.FSkinChanges.Reset(height);
    frame.FAlphaChanges.Reset(height);
    frame.FSkinCopy->TrackChanges(&frame.FSkinChanges);
    frame.FAlphaCopy->TrackChanges(&frame.FAlphaChanges);
  }
  ~TTrackedCopies() {
    for (auto* copy : {&FFrame.FSkinCopy, &FFrame.FAlphaCopy})
      if (*copy) (*copy)->TrackChanges(nullptr);
  }
  TTrackedCopies(const TTrackedCopies&) = delete;
  TTrackedCopies& operator=(const TTrackedCopies&) = delete;

 private:
  TLayeredFrame& FFrame;
};

void TLayeredFrame::ComposeFrame() {
  const bool restored = PrepareCopies();
  const TBitmap32* const skin = FSkinCopy.get();
  const TBitmap32* const alpha = FAlphaCopy.get();
  const TTrackedCopies tracked(*this, FSkin->Height());
  if (OnPaint && !InState(csDesigning)) OnPaint(this, &FSkinCopy, &FAlphaCopy);
  const bool kept = KeepCopies(skin, alpha);
  const bool overlayChanged = OverlayChanged();
  // Pixels raised for another opacity are recomposed with the rest: the frame holds this one's.
  const uint8_t discAlpha = FHitDisc ? MinimalHitAlpha(FAlphaBlendValue) : 0;
  const bool discChanged = discAlpha != FDiscAlpha;
  FDiscAlpha = discAlpha;
  // Without OnCompletePaint nobody sees the skin copy: the overlay is laid over on the way into the
  // frame bitmap, where the frame changes. Otherwise it goes onto the copy itself, all of it.
  const bool skinSeen = OnCompletePaint && !InState(csDesigning);
  if (FOverlay && (skinSeen || !kept)) BlendOverlay(*FSkinCopy, *FOverlay);
  if (kept)
    RecomposeChanges(!restored || overlayChanged || discChanged, skinSeen);
  else
    RecomposeAll();
  if (skinSeen) OnCompletePaint(this, &FSkinCopy);
  FLastChanges = FSkinChanges;
  FLastChanges.Unite(FAlphaChanges);
  FCopiesCurrent = kept && FSkinCopy.get() == skin;
}

bool TLayeredFrame::PrepareCopies() {
  const bool restore =
      FCopiesCurrent && FSkinCopy && FAlphaCopy && SameSize(*FSkinCopy, *FSkin) && SameSize(*FAlphaCopy, *FAlphaMask);
  FCopiesCurrent = false;  // until this frame is done
  if (restore) {
    RestoreSpans(*FAlphaCopy, *FAlphaMask, FLastChanges);
    FAlphaCopy->AssignSettings(*FAlphaMask);
    RestoreSpans(*FSkinCopy, *FSkin, FLastChanges);
    FSkinCopy->AssignSettings(*FSkin);
  } else {
    MakeMissingCopies();
    FAlphaCopy->Assign(*FAlphaMask);
    FSkinCopy->Assign(*FSkin);
  }
  return restore;
}

void TLayeredFrame::MakeMissingCopies() {
  for (auto* copy : {&FAlphaCopy, &FSkinCopy})
    if (!*copy) *copy = std::make_unique<TBitmap32>();
}

bool TLayeredFrame::KeepCopies(const TBitmap32* skin, const TBitmap32* alpha) {
  // A handler may have put other images in place of the copies, even none.
  MakeMissingCopies();
  return FSkinCopy.get() == skin && FAlphaCopy.get() == alpha && SameSize(*skin, *FSkin) &&
         SameSize(*alpha, *FAlphaMask);
}

bool TLayeredFrame::OverlayChanged() {
  const bool changed = FOverlay != FLastOverlay || (FOverlay && FOverlay->Version() != FLastOverlayVersion);
  FLastOverlay = FOverlay;
  FLastOverlayVersion = FOverlay ? FOverlay->Version() : 0;
  if (changed) FPushWhole = true;
  return changed;
}

void TLayeredFrame::RecomposeChanges(bool everywhere, bool throughSkin) {
  // Where neither this frame nor the last drew, the frame is the last one's.
  if (everywhere) {
    FRegion.Reset(FSkin->Height());
    FRegion.AddRows(0, FSkin->Height(), 0, FSkin->Width());
  } else {
    FRegion = FLastChanges;
    FRegion.Unite(FSkinChanges);
    FRegion.Unite(FAlphaChanges);
  }
  // The skin copy seen after the frame (OnCompletePaint) holds the frame itself: no record of the
  // paint is kept then.
  if (throughSkin)
    FPaintedCurrent = false;
  else
    KeepOnlyRealChanges(!everywhere);
  // Without OnCompletePaint nobody sees the skin copy's alpha bytes, so the frame goes straight
  // into the bitmap; the copy's alpha then still equals the layer's outside this frame's changes,
  // which the next frame restores anyway.
  RecomposeRegion({0, 0, FDib->Width(), FDib->Height()}, throughSkin);
}

void TLayeredFrame::KeepOnlyRealChanges(bool restored) {
  const int width = FSkinCopy->Width(), height = FSkinCopy->Height();
  const size_t pixels = size_t(width) * size_t(height);
  const bool narrow = restored && FPaintedCurrent && FPaintedSkin.size() == pixels &&
                      SameSize(*FAlphaCopy, *FSkinCopy) && FRegion.Height() == height;
  if (!narrow) {
    FPaintedSkin.assign(FSkinCopy->Bits(), FSkinCopy->Bits() + pixels);
    FPaintedAlpha.resize(pixels);
    for (int y = 0; y < std::min(height, FAlphaCopy->Height()); ++y)
      std::copy_n(FAlphaCopy->ScanLine(y), std::min(width, FAlphaCopy->Width()),
                  FPaintedAlpha.data() + size_t(y) * width);
    FPaintedCurrent = SameSize(*FAlphaCopy, *FSkinCopy);
    FNarrowed.Reset(height);  // its storage, taken now rather than in a frame to come
    return;
  }
  TChangedSpans& narrowed = FNarrowed;
  narrowed.Reset(height);
  for (int y = FRegion.Top(); y < FRegion.Bottom(); ++y) {
    const int left = std::max(FRegion.Left(y), 0), right = std::min(FRegion.Right(y), width);
    if (left >= right) continue;
    const TColor32* skin = FSkinCopy->ScanLine(y);
    const TColor32* alpha = FAlphaCopy->ScanLine(y);
    TColor32* paintedSkin = FPaintedSkin.data() + size_t(y) * width;
    TColor32* paintedAlpha = FPaintedAlpha.data() + size_t(y) * width;
    int first = left;
    while (first < right && skin[first] == paintedSkin[first] && alpha[first] == paintedAlpha[first]) ++first;
    int last = right;
    while (last > first && skin[last - 1] == paintedSkin[last - 1] && alpha[last - 1] == paintedAlpha[last - 1]) --last;
    if (first < last) {
      narrowed.Add(y, first, last);
      std::copy(skin + first, skin + last, paintedSkin + first);
      std::copy(alpha + first, alpha + last, paintedAlpha + first);
    }
  }
  std::swap(FRegion, narrowed);
}

void TLayeredFrame::RecomposeAll() {
  // The skin copy takes the alpha copy's size (new pixels, all zero, for another one) and its
  // alpha everywhere; what lies beyond the frame bitmap is not copied.
  FSkinCopy->SetSize(FAlphaCopy->Width(), FAlphaCopy->Height());
  FRegion.Reset(FSkinCopy->Height());
  FRegion.AddRows(0, FSkinCopy->Height(), 0, FSkinCopy->Width());
  RecomposeRegion(FSkinCopy->BoundsRect(), true);
  FSkinCopy->Changed(FSkinCopy->BoundsRect());
  FPushWhole = true;
  FPaintedCurrent = false;
}

void TLayeredFrame::RecomposeRegion(const TRect& limit, bool throughSkin) {
  const int dibWidth = FDib->Width(), dibHeight = FDib->Height();
  TColor32* const dibBits = FDib->Bits();
  // Laid over here only on the way into the frame bitmap: otherwise it is on the copy already.
  const TBitmap32* const overlay = throughSkin ? nullptr : FOverlay;
  TRect bounds{INT_MAX, INT_MAX, INT_MIN, INT_MIN};
  for (int y = std::max(FRegion.Top(), limit.Top); y < std::min(FRegion.Bottom(), limit.Bottom); ++y) {
    const int left = std::max(FRegion.Left(y), limit.Left), right = std::min(FRegion.Right(y), limit.Right);
    if (left >= right) continue;
    bounds = {std::min(bounds.Left, left), std::min(bounds.Top, y), std::max(bounds.Right, right), y + 1};
    const size_t n = size_t(right - left);
    const TColor32* const alphaLine = std::as_const(*FAlphaCopy).ScanLine(y) + left;
    const auto dib = [&] { return dibBits + size_t(y) * size_t(dibWidth) + left; };
    const TColor32* skinLine = std::as_const(*FSkinCopy).ScanLine(y) + left;
    if (throughSkin) {
      TColor32* const line = FSkinCopy->ScanLine(y) + left;
      IntensityToAlphaRow(line, line, alphaLine, n);
      // Copied one to one, all four bytes, clipped to the frame bitmap.
      if (y < dibHeight && left < dibWidth)
        std::memcpy(dib(), line, size_t(std::min(right, dibWidth) - left) * sizeof(TColor32));
      continue;
    }
    if (overlay && y < overlay->Height() && left < overlay->Width()) {
      std::memcpy(FRow.data(), skinLine, n * sizeof(TColor32));
      BlendRow(FRow.data(), overlay->ScanLine(y) + left, std::min(right, overlay->Width()) - left);
      skinLine = FRow.data();
    }
    IntensityToAlphaRow(dib(), skinLine, alphaLine, n);
  }
  // Nothing recomposed: the frame is the last one, and nothing of it is named as changed.
  FDirtyRect = bounds.Left < bounds.Right ? TRect{bounds.Left, bounds.Top, std::min(bounds.Right, dibWidth),
                                                  std::min(bounds.Bottom, dibHeight)}
                                          : TRect{};
}

void TMemoryFrameTarget::SetSize(int width, int height) {
  width = std::max(width, 0);
  height = std::max(height, 0);
  if (width == FWidth && height == FHeight) return;
  FWidth = width;
  FHeight = height;
  FBits.assign(size_t(width) * size_t(height), TColor32{});
}

void TOffscreenLayeredFrame::Activate() {
  if (FActive || Bitmap().Empty()) return;
  if (AutoSize()) FSize = {Bitmap().Width(), Bitmap().Height()};
  BuildBuffers();
  UpdateLayered();
  FActive = true;
}

void TOffscreenLayeredFrame::Resize(TSize size) {
  FSize = size;
  if (FActive) ResizeBuffers();
}

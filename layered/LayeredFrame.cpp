#include "layered/LayeredFrame.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "gfx/Filters.h"

TLayeredFrame::TLayeredFrame(TComponent* AOwner)
    : TComponent(AOwner), FBitmap(std::make_unique<TBitmap32>()) {}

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
  FCopiesCurrent = false;
}

void TLayeredFrame::ResizeBuffers() {
  const TSize size = OwnerSize();
  FSkin->SetSize(size.Width, size.Height);
  FDib->SetSize(size.Width, size.Height);
  FAlphaMask->SetSize(size.Width, size.Height);
  // The colour layer is drawn from zero as at activation, also when the size has not changed:
  // drawn over the old layer, the face's translucent edges would grow more opaque each time.
  FSkin->Clear(0);
  StretchSkin(*FBitmap, *FSkin);
  AlphaToGrayscale(*FAlphaMask, *FSkin);
  FCopiesCurrent = false;
  UpdateLayered();
}

void TLayeredFrame::UpdateLayered() {
  if (!FSkin) throw Exception("The layered window has no buffers before its first activation");
  const TSize size = OwnerSize();
  ComposeFrame();
  PushFrame(size);
}

namespace {

bool SameSize(const TBitmap32& a, const TBitmap32& b) { return a.Width() == b.Width() && a.Height() == b.Height(); }

// Copies the pixels of spans from source into dest, an image of the same size.
void RestoreSpans(TBitmap32& dest, const TBitmap32& source, const TChangedSpans& spans) {
  for (int y = spans.Top(); y < spans.Bottom(); ++y)
    if (spans.Left(y) < spans.Right(y))
      std::memcpy(dest.ScanLine(y) + spans.Left(y), source.ScanLine(y) + spans.Left(y),
                  size_t(spans.Right(y) - spans.Left(y)) * sizeof(TColor32));
}

}  // namespace

void TLayeredFrame::ComposeFrame() {
  const int height = FSkin->Height();
  const bool reuse = FCopiesCurrent && FSkinCopy && FAlphaCopy && SameSize(*FSkinCopy, *FSkin) &&
                     SameSize(*FAlphaCopy, *FAlphaMask);
  FCopiesCurrent = false;  // until this frame is done
  if (reuse) {
    RestoreSpans(*FAlphaCopy, *FAlphaMask, FLastChanges);
    FAlphaCopy->AssignSettings(*FAlphaMask);
    RestoreSpans(*FSkinCopy, *FSkin, FLastChanges);
    FSkinCopy->AssignSettings(*FSkin);
  } else {
    for (auto* copy : {&FAlphaCopy, &FSkinCopy})
      if (!*copy) *copy = std::make_unique<TBitmap32>();
    FAlphaCopy->Assign(*FAlphaMask);
    FSkinCopy->Assign(*FSkin);
  }

  TBitmap32* const skin = FSkinCopy.get();
  TBitmap32* const alpha = FAlphaCopy.get();
  FSkinChanges.Reset(height);
  FAlphaChanges.Reset(height);
  skin->TrackChanges(&FSkinChanges);
  alpha->TrackChanges(&FAlphaChanges);
  struct TStopTracking {
    std::unique_ptr<TBitmap32>* Copies[2];
    ~TStopTracking() {
      for (auto* copy : Copies)
        if (*copy) (*copy)->TrackChanges(nullptr);
    }
  } stopTracking{{&FSkinCopy, &FAlphaCopy}};

  if (OnPaint && !InState(csDesigning)) OnPaint(this, &FSkinCopy, &FAlphaCopy);
  // A handler may have put other images in place of the copies, even none.
  for (auto* copy : {&FAlphaCopy, &FSkinCopy})
    if (!*copy) *copy = std::make_unique<TBitmap32>();
  const bool kept = FSkinCopy.get() == skin && FAlphaCopy.get() == alpha && SameSize(*skin, *FSkin) &&
                    SameSize(*alpha, *FAlphaMask);

  if (kept) {
    // Where neither this frame nor the last drew, the frame is the last one's.
    if (reuse) {
      FRegion = FLastChanges;
      FRegion.Unite(FSkinChanges);
      FRegion.Unite(FAlphaChanges);
    } else {
      FRegion.Reset(height);
      FRegion.AddRows(0, height, 0, FSkin->Width());
    }
    // Without OnCompletePaint nobody sees the skin copy's alpha bytes, so the frame goes straight
    // into the bitmap; the copy's alpha then still equals the layer's outside this frame's changes,
    // which the next frame restores anyway.
    const bool skinSeen = OnCompletePaint && !InState(csDesigning);
    const int dibWidth = FDib->Width();
    uint32_t* const dibBits = FDib->Bits();
    for (int y = FRegion.Top(); y < std::min(FRegion.Bottom(), FDib->Height()); ++y) {
      const int left = FRegion.Left(y), right = std::min(FRegion.Right(y), dibWidth);
      if (left >= right) continue;
      TColor32* dib = dibBits + size_t(y) * size_t(dibWidth) + left;
      const TColor32* alphaLine = std::as_const(*alpha).ScanLine(y) + left;
      if (skinSeen) {
        TColor32* line = skin->ScanLine(y) + left;
        IntensityToAlphaRow(line, line, alphaLine, size_t(right - left));
        std::memcpy(dib, line, size_t(right - left) * sizeof(TColor32));
      } else {
        IntensityToAlphaRow(dib, std::as_const(*skin).ScanLine(y) + left, alphaLine, size_t(right - left));
      }
    }
  } else {
    IntensityToAlpha(*FSkinCopy, *FAlphaCopy);
    // Copied one to one, all four bytes, clipped to the frame bitmap.
    const int width = std::min(FSkinCopy->Width(), FDib->Width());
    const int rows = std::min(FSkinCopy->Height(), FDib->Height());
    uint32_t* const dibBits = FDib->Bits();
    for (int y = 0; y < rows; ++y)
      std::memcpy(dibBits + size_t(y) * size_t(FDib->Width()), std::as_const(*FSkinCopy).ScanLine(y), size_t(width) * 4);
  }

  if (OnCompletePaint && !InState(csDesigning)) OnCompletePaint(this, &FSkinCopy);

  FLastChanges = FSkinChanges;
  FLastChanges.Unite(FAlphaChanges);
  FCopiesCurrent = kept && FSkinCopy.get() == skin;
}

void TMemoryFrameTarget::SetSize(int width, int height) {
  width = std::max(width, 0);
  height = std::max(height, 0);
  if (width == FWidth && height == FHeight) return;
  FWidth = width;
  FHeight = height;
  FBits.assign(size_t(width) * size_t(height), 0);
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

#include "LayeredFrame.h"

#include <algorithm>
#include <cstring>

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
}

void TLayeredFrame::ResizeBuffers() {
  const TSize size = OwnerSize();
  FSkin->SetSize(size.Width, size.Height);
  FDib->SetSize(size.Width, size.Height);
  FAlphaMask->SetSize(size.Width, size.Height);
  StretchSkin(*FBitmap, *FSkin);
  AlphaToGrayscale(*FAlphaMask, *FSkin);
  UpdateLayered();
}

void TLayeredFrame::UpdateLayered() {
  if (!FSkin) throw Exception("The layered window has no buffers before its first activation");
  const TSize size = OwnerSize();
  ComposeFrame();
  PushFrame(size);
}

void TLayeredFrame::ComposeFrame() {
  for (auto* copy : {&FAlphaCopy, &FSkinCopy})
    if (!*copy) *copy = std::make_unique<TBitmap32>();
  FAlphaCopy->Assign(*FAlphaMask);
  FSkinCopy->Assign(*FSkin);

  if (OnPaint && !InState(csDesigning)) OnPaint(this, &FSkinCopy, &FAlphaCopy);
  // A handler may have put other images in place of the copies, even none.
  for (auto* copy : {&FAlphaCopy, &FSkinCopy})
    if (!*copy) *copy = std::make_unique<TBitmap32>();

  IntensityToAlpha(*FSkinCopy, *FAlphaCopy);

  // Copied one to one, all four bytes, clipped to the frame bitmap.
  const int width = std::min(FSkinCopy->Width(), FDib->Width());
  const int height = std::min(FSkinCopy->Height(), FDib->Height());
  for (int y = 0; y < height; ++y)
    std::memcpy(FDib->Bits() + size_t(y) * size_t(FDib->Width()), FSkinCopy->ScanLine(y), size_t(width) * 4);

  if (OnCompletePaint && !InState(csDesigning)) OnCompletePaint(this, &FSkinCopy);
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

#include "app/dial/OffscreenClock.h"

#include <string_view>

#include "forms/Bitmap32Stream.h"

namespace {

constexpr std::string_view kBitmapPrefix = "Bitmap.";

const TFormObject& FindObject(const TFormObject& root, std::string_view name) {
  if (const TFormObject* object = FindFormObject(root, name)) return *object;
  throw EReadError("The form stream has no " + std::string(name));
}

}  // namespace

TOffscreenClock::TOffscreenClock(std::span<const uint8_t> formStream, int dpi)
    : FFrame(new TOffscreenLayeredFrame(&FRoot, {196, 196})), FGlassImages(new TBitmap32List(&FRoot)) {
  const TFormObject form = ReadFormStream(formStream);
  // Only the images and their settings: the window's other values belong to the real window.
  for (const TFormProperty& p : FindObject(form, "LayeredForm1").Properties)
    if (std::string_view(p.Name).starts_with(kBitmapPrefix))
      ReadBitmap32Property(FFrame->Bitmap(), std::string_view(p.Name).substr(kBitmapPrefix.size()), p);
  TReader reader(FRoot);
  for (const TFormProperty& p : FindObject(form, "Bitmap32List1").Properties) FGlassImages->ReadProperty(p, reader);
  // The frame is made at the face's size and the drawing takes the glass from the first item: a
  // stream without either is refused here rather than failing later in the drawing.
  if (FFrame->Bitmap().Empty()) throw EReadError("The form stream has no image for LayeredForm1");
  if (FGlassImages->Count() == 0) throw EReadError("The form stream has no image in Bitmap32List1");

  FFrame->OnPaint = [this](TObject* sender, PBitmap32 skin, PBitmap32 alpha) { DrawFrame(sender, skin, alpha); };
  ScaleArtwork(dpi, FFrame->Bitmap(), GlassImage());
  FFrame->Activate();
}

TSize TOffscreenClock::DialSize() const { return FFrame->Size(); }

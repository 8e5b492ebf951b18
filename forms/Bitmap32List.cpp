/*
 * Holds images for a component and fills the list either one at a time or from a stored
 * collection, whose values go through ReadBitmap32Property.
 */
#include "forms/Bitmap32List.h"

#include "forms/Bitmap32Stream.h"

TBitmap32* TBitmap32List::Add() {
  FBitmaps.push_back(std::make_unique<TBitmap32>());
  return FBitmaps.back().get();
}

void TBitmap32List::ReadProperty(const TFormProperty& property, TReader& reader) {
  if (property.Name != "Bitmaps") {
    TComponent::ReadProperty(property, reader);
    return;
  }
  // The stored collection replaces the list; each item holds its image's values.
  std::vector<std::unique_ptr<TBitmap32>> bitmaps;
  constexpr std::string_view kPrefix = "Bitmap.";
  for (const auto& item : CollectionValue(property).Items) {
    auto bitmap = std::make_unique<TBitmap32>();
    for (const auto& value : item) {
      if (!value.Name.starts_with(kPrefix)) throw EReadError("Unknown property " + value.Name + " in " + property.Name);
      ReadBitmap32Property(*bitmap, std::string_view(value.Name).substr(kPrefix.size()), value);
    }
    bitmaps.push_back(std::move(bitmap));
  }
  // Reached only when all items have parsed, so a throw above keeps the old list. The old images
  // are destroyed here, and pointers to them become invalid.
  FBitmaps = std::move(bitmaps);
}

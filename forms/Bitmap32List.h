#pragma once
// A component that holds a list of images, loaded with its form.
#include <memory>
#include <vector>

#include "forms/Components.h"
#include "gfx/Bitmap32.h"

class TBitmap32List : public TComponent {
 public:
  using TComponent::TComponent;

  int Count() const { return int(FBitmaps.size()); }
  // The image of item index; the same object on every access.
  TBitmap32* Bitmap(int index) const { return FBitmaps.at(size_t(index)).get(); }
  TBitmap32* Add();

  // "Bitmaps": a collection whose items each hold "Bitmap.<property>" values.
  void ReadProperty(const TFormProperty& property, TReader& reader) override;

 private:
  std::vector<std::unique_ptr<TBitmap32>> FBitmaps;
};

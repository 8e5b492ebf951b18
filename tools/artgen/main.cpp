// artgen: draws the clock's artwork at 100 % and writes it as two 196 x 196 RGBA PNGs with straight
// alpha, face.png and glass.png (the drawing itself is app/dial/ClockArtwork.cpp, which the program
// shares to draw the artwork at other display scales).
//
// The images are committed in assets/ and the build never runs this program. After changing the
// drawing:
//   cmake --build build/native --target artgen && build/native/tools/artgen/artgen assets
// then look at the images and run the asset tests (tests/assets).
#include <cstdio>
#include <exception>
#include <filesystem>

#include "app/dial/ClockArtwork.h"
#include "gfx/DisplayScale.h"
#include "tools/common/BitmapRgba.h"
#include "tools/common/Png.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: artgen <assets directory>\n");
    return 2;
  }
  try {
    const std::filesystem::path dir = argv[1];
    TBitmap32 image;
    DrawClockFace(image, kBaseDpi);
    WritePng(dir / "face.png", RgbaImage(image));
    DrawClockGlass(image, kBaseDpi);
    WritePng(dir / "glass.png", RgbaImage(image));
  } catch (const std::exception& e) {
    std::fprintf(stderr, "artgen: %s\n", e.what());
    return 1;
  }
  return 0;
}

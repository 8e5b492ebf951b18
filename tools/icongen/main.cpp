// icongen: draws the application icon from the clock's face and glass and writes it as a Windows
// icon file with 16, 32 and 48 pixel pictures, each at 8, 24 and 32 bits per pixel (IcoFile.h), or
// as one PNG picture of a given size (for the icon themes of Linux desktops).
//
//   icongen FACE.png GLASS.png OUT.ico
//   icongen --png SIZE FACE.png GLASS.png OUT.png
//
// The build runs it to make the icon that the program's resource script carries, and the Debian
// package's icons.
#include <cstdio>
#include <exception>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "tools/icongen/IcoFile.h"
#include "tools/icongen/IconArt.h"

namespace {

int Usage() {
  std::fprintf(stderr,
               "usage: icongen FACE.png GLASS.png OUT.ico\n       icongen --png SIZE FACE.png GLASS.png OUT.png\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  const bool png = argc > 1 && std::string(argv[1]) == "--png";
  if (argc != (png ? 6 : 4)) return Usage();
  try {
    if (png) {
      size_t end = 0;
      const std::string sizeText = argv[2];
      const int size = std::stoi(sizeText, &end);
      if (end != sizeText.size()) return Usage();
      WritePng(argv[5], DrawClockIcon(ReadPng(argv[3]), ReadPng(argv[4]), size));
      return 0;
    }
    const TRgbaImage face = ReadPng(argv[1]);
    const TRgbaImage glass = ReadPng(argv[2]);
    std::vector<TRgbaImage> pictures;
    for (int size : {16, 32, 48}) pictures.push_back(DrawClockIcon(face, glass, size));
    const std::vector<uint8_t> ico = EncodeIcoFile(pictures);
    std::ofstream out(argv[3], std::ios::binary);
    out.write(reinterpret_cast<const char*>(ico.data()), std::streamsize(ico.size()));
    if (!out.flush()) throw std::runtime_error(std::string("cannot write ") + argv[3]);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "icongen: %s\n", e.what());
    return 1;
  }
  return 0;
}

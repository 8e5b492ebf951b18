#pragma once
// The clock's frame drawn with cairo, for comparison: the same face, text, three antialiased
// hands and glass, into an image of the same size, every measure at the display scale `scale`.
#include <cstdint>

#include "tools/common/Png.h"

typedef struct _cairo cairo_t;
typedef struct _cairo_surface cairo_surface_t;

class TCairoFrame {
 public:
  // face and glass at the scale already, as the clock draws them.
  TCairoFrame(const TRgbaImage& face, const TRgbaImage& glass, double scale);
  ~TCairoFrame();
  TCairoFrame(const TCairoFrame&) = delete;
  TCairoFrame& operator=(const TCairoFrame&) = delete;

  void Draw(int hour, int minute, int second);
  void WritePng(const char* file) const;

 private:
  cairo_surface_t* FFace;
  cairo_surface_t* FGlass;
  cairo_surface_t* FTarget;
  cairo_t* FCairo;
  double FScale, FCentre;
};

/*
 * Draws a clock frame in layers from the bottom up: face, text, hour, minute and second hands,
 * glass. The constructor premultiplies both images once, and each Draw reuses them with the same
 * target and context. WritePng saves whatever was drawn last.
 */
#include "bench/CairoFrame.h"

#include <cairo.h>

#include <numbers>

namespace {

// A straight-alpha RGBA image as a premultiplied cairo image.
cairo_surface_t* PremultipliedSurface(const TRgbaImage& image) {
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, image.Width, image.Height);
  cairo_surface_flush(surface);
  unsigned char* data = cairo_image_surface_get_data(surface);
  const int stride = cairo_image_surface_get_stride(surface);
  for (int y = 0; y < image.Height; ++y)
    for (int x = 0; x < image.Width; ++x) {
      const uint8_t* p = image.At(x, y);
      const uint32_t a = p[3];
      // Adding 127 rounds to the nearest value: c = 100 at a = 130 gives 13127 / 255 = 51, where
      // plain division would give 50.
      auto pre = [a](uint32_t c) { return (c * a + 127) / 255; };
      *reinterpret_cast<uint32_t*>(data + y * stride + x * 4) = a << 24 | pre(p[0]) << 16 | pre(p[1]) << 8 | pre(p[2]);
    }
  // Cairo must be told that the pixels changed without its drawing calls.
  cairo_surface_mark_dirty(surface);
  return surface;
}

// At 0 degrees the bar points up, from length above the centre to tail below it. Save and restore
// keep one hand's rotation out of the next.
void Bar(cairo_t* cr, double centre, double degreesClockwise, double length, double tail, double width) {
  cairo_save(cr);
  cairo_translate(cr, centre, centre);
  cairo_rotate(cr, degreesClockwise * std::numbers::pi / 180);
  cairo_rectangle(cr, -width / 2, -length, width, length + tail);
  cairo_fill(cr);
  cairo_restore(cr);
}

}  // namespace

TCairoFrame::TCairoFrame(const TRgbaImage& face, const TRgbaImage& glass, double scale)
    : FFace(PremultipliedSurface(face)),
      FGlass(PremultipliedSurface(glass)),
      FTarget(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, face.Width, face.Height)),
      FCairo(cairo_create(FTarget)),
      FScale(scale),
      FCentre(face.Width / 2) {
  cairo_select_font_face(FCairo, "Arial", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
  cairo_set_font_size(FCairo, 11 * scale);
}

TCairoFrame::~TCairoFrame() {
  cairo_destroy(FCairo);
  cairo_surface_destroy(FTarget);
  cairo_surface_destroy(FGlass);
  cairo_surface_destroy(FFace);
}

void TCairoFrame::Draw(int hour, int minute, int second) {
  cairo_t* cr = FCairo;
  // SOURCE replaces the target's pixels, alpha included; OVER would let the last frame show
  // through the face's translucent parts.
  cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
  cairo_set_source_surface(cr, FFace, 0, 0);
  cairo_paint(cr);
  cairo_set_operator(cr, CAIRO_OPERATOR_OVER);

  const char* text = "www.quorvane.com";
  cairo_text_extents_t extents;
  cairo_text_extents(cr, text, &extents);
  cairo_set_source_rgba(cr, 0x70 / 255.0, 0x10 / 255.0, 0x10 / 255.0, 160 / 255.0);
  const double c = FCentre, s = FScale;
  // The bearings lead from the pen position to the ink's box, so the ink itself is centred, 30
  // scaled units below the middle.
  cairo_move_to(cr, c - extents.width / 2 - extents.x_bearing, c + 30 * s - extents.height / 2 - extents.y_bearing);
  cairo_show_text(cr, text);

  cairo_set_source_rgba(cr, 0, 0, 0, 175 / 255.0);
  // The hour hand moves on with the minutes: 10:30 gives (10 + 0.5) * 30 = 315 degrees.
  Bar(cr, c, (hour % 12 + minute / 60.0) * 30, 53 * s, 10 * s, 8 * s);
  Bar(cr, c, (minute + second / 60.0) * 6, 76 * s, 10 * s, 4 * s);
  cairo_set_source_rgba(cr, 0.5, 0, 0, 175 / 255.0);
  cairo_set_line_width(cr, s);
  cairo_save(cr);
  cairo_translate(cr, c, c);
  cairo_rotate(cr, second * 6 * std::numbers::pi / 180);
  cairo_move_to(cr, 0, 10 * s);
  cairo_line_to(cr, 0, -76 * s);
  cairo_stroke(cr);
  cairo_restore(cr);

  cairo_set_source_surface(cr, FGlass, 0, 0);
  cairo_paint(cr);
  cairo_surface_flush(FTarget);
}

void TCairoFrame::WritePng(const char* file) const { cairo_surface_write_to_png(FTarget, file); }

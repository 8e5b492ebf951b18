// Text through the system's GDI: fonts made with CreateFontW, measured with GetTextExtentPoint32W,
// drawn with ExtTextOutW on a transparent background. The image's pixels stay a plain buffer: for
// each Textout the region under the text is copied into a scratch DIB (base/Dib.h), drawn on there
// and copied back, so the glyph pixels come out exactly as the system renders them.
#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>

#include "base/Dib.h"
#include "base/Handles.h"
#include "base/WideText.h"
#include "gfx/Bitmap32.h"

namespace {

// Font height for GDI, negative for a character (em) height: the font's pixel height, else its
// points at 96 dots per inch.
int FontHeight(const TFont& font) { return font.Height > 0 ? -font.Height : -MulDiv(font.Size, 96, 72); }

class TGdiTextEngine {
 public:
  TGdiTextEngine() : FOldFont(GetCurrentObject(Context(), OBJ_FONT)) {
    SetBkMode(Context(), TRANSPARENT);
    SetTextAlign(Context(), TA_LEFT | TA_TOP | TA_NOUPDATECP);
  }
  // The context's own font goes back in before the fonts are deleted; the DIB and its context go
  // last.
  ~TGdiTextEngine() { SelectObject(Context(), FOldFont); }
  TGdiTextEngine(const TGdiTextEngine&) = delete;
  TGdiTextEngine& operator=(const TGdiTextEngine&) = delete;

  TSize Extent(const TFont& font, std::string_view text) {
    Select(font);
    Utf8ToWide(text, FWide);
    if (FWide.empty()) {  // no width, and the font's height as for any other text
      TEXTMETRICW metrics{};
      if (!GetTextMetricsW(Context(), &metrics)) throw Exception("Cannot measure text");
      return {0, int(metrics.tmHeight)};
    }
    SIZE size{};
    if (!GetTextExtentPoint32W(Context(), FWide.data(), int(FWide.size()), &size))
      throw Exception("Cannot measure text");
    return {int(size.cx), int(size.cy)};
  }

  void Textout(TBitmap32& bitmap, int x, int y, const TFont& font, std::string_view text) {
    const TSize cell = Extent(font, text);  // selects the font and widens the text
    // Glyphs may reach a little beyond the advance box on either side (italics, and the
    // system's hinting of small sizes, which can draw a glyph wider than its advance).
    const int margin = cell.Height / 2;
    const int64_t left64 = std::max<int64_t>(0, int64_t(x) - margin), top64 = std::max<int64_t>(0, y);
    const int64_t right64 = std::min<int64_t>(bitmap.Width(), int64_t(x) + cell.Width + margin);
    const int64_t bottom64 = std::min<int64_t>(bitmap.Height(), int64_t(y) + cell.Height);
    if (left64 >= right64 || top64 >= bottom64) return;
    const int left = int(left64), top = int(top64), right = int(right64), bottom = int(bottom64);
    const int w = right - left, h = bottom - top;
    Reserve(w, h);
    const size_t stride = size_t(FDib.Width());
    // The DIB's words are TColor32's layout: rows go across as bytes.
    const size_t rowBytes = size_t(w) * sizeof(TColor32);
    uint32_t* scratch = FDib.Bits();
    for (int row = 0; row < h; ++row)
      std::memcpy(scratch + size_t(row) * stride, bitmap.ScanLine(top + row) + left, rowBytes);
    SetTextColor(Context(), COLORREF(font.Color.Bgr() & 0x00FFFFFF));
    const RECT clip{0, 0, w, h};
    const BOOL drawn =
        ExtTextOutW(Context(), x - left, y - top, ETO_CLIPPED, &clip, FWide.data(), UINT(FWide.size()), nullptr);
    scratch = FDib.Bits();  // finishes the drawing
    if (!drawn) throw Exception("Cannot draw text");
    for (int row = 0; row < h; ++row)
      std::memcpy(bitmap.ScanLine(top + row) + left, scratch + size_t(row) * stride, rowBytes);
    bitmap.Changed(TRect{left, top, right, bottom});
  }

 private:
  struct TFontEntry {
    std::string Name;
    int Size, Height;
    unsigned Style;
    TFontHandle Handle;
  };
  static constexpr size_t kMaxFonts = 8;

  HDC Context() const { return FDib.CanvasHandle(); }

  // Makes the font current, creating it on first use; the most recently used come first.
  void Select(const TFont& font) {
    auto found = std::find_if(FFonts.begin(), FFonts.end(), [&](const TFontEntry& f) {
      return f.Size == font.Size && f.Height == font.Height && f.Style == font.Style && f.Name == font.Name;
    });
    if (found == FFonts.end()) {
      std::wstring face = Utf8ToWide(font.Name);
      face.resize(std::min<size_t>(face.size(), LF_FACESIZE - 1));
      TFontHandle handle(CreateFontW(FontHeight(font), 0, 0, 0, (font.Style & fsBold) ? FW_BOLD : FW_NORMAL,
                                     (font.Style & fsItalic) != 0, (font.Style & fsUnderline) != 0,
                                     (font.Style & fsStrikeOut) != 0, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                                     CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH | FF_DONTCARE, face.c_str()));
      if (!handle) throw Exception("Cannot create the font " + font.Name);
      if (FFonts.size() == kMaxFonts) {
        SelectObject(Context(), FOldFont);
        FFonts.pop_back();
      }
      FFonts.push_back({font.Name, font.Size, font.Height, font.Style, std::move(handle)});
      found = FFonts.end() - 1;
    }
    std::rotate(FFonts.begin(), found, found + 1);
    SelectObject(Context(), FFonts.front().Handle.Get());
  }

  // A scratch DIB of at least w x h pixels, in TColor32's byte order; its context is the one the
  // text is drawn in.
  void Reserve(int w, int h) {
    if (w <= FDib.Width() && h <= FDib.Height()) return;
    FDib.SetSize(std::max(w, FDib.Width()), std::max(h, FDib.Height()));
  }

  TBitmap FDib;
  HGDIOBJ FOldFont;
  std::vector<TFontEntry> FFonts;
  std::wstring FWide;  // the text in UTF-16, in a buffer kept between calls
};

TGdiTextEngine& Engine() {
  static TGdiTextEngine engine;
  return engine;
}

}  // namespace

TSize TBitmap32::TextExtent(std::string_view text) const { return Engine().Extent(Font, text); }

void TBitmap32::Textout(int x, int y, std::string_view text) { Engine().Textout(*this, x, y, Font, text); }

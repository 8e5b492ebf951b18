// Text through the system's GDI: fonts made with CreateFontW, measured with GetTextExtentPoint32W,
// drawn with ExtTextOutW on a transparent background. The image's pixels stay a plain buffer: for
// each Textout the region under the text is copied into a scratch DIB section, drawn on there and
// copied back, so the glyph pixels come out exactly as the system renders them.
#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <string>

#include "Bitmap32.h"

namespace {

std::wstring ToWide(std::string_view text) {
  const int n = text.empty() ? 0 : MultiByteToWideChar(CP_UTF8, 0, text.data(), int(text.size()), nullptr, 0);
  std::wstring wide(size_t(std::max(n, 0)), L'\0');
  if (n > 0) MultiByteToWideChar(CP_UTF8, 0, text.data(), int(text.size()), wide.data(), n);
  return wide;
}

// Font height for GDI: points at 96 dots per inch, negative for a character (em) height.
int FontHeight(int points) { return -MulDiv(points, 96, 72); }

class TGdiTextEngine {
 public:
  TGdiTextEngine() {
    FDC = CreateCompatibleDC(nullptr);
    if (!FDC) throw Exception("Cannot create a device context for text");
    SetBkMode(FDC, TRANSPARENT);
    SetTextAlign(FDC, TA_LEFT | TA_TOP | TA_NOUPDATECP);
    FOldFont = GetCurrentObject(FDC, OBJ_FONT);
    FOldBitmap = GetCurrentObject(FDC, OBJ_BITMAP);
  }
  ~TGdiTextEngine() {
    SelectObject(FDC, FOldFont);
    SelectObject(FDC, FOldBitmap);
    for (auto& f : FFonts) DeleteObject(f.Handle);
    if (FDib) DeleteObject(FDib);
    DeleteDC(FDC);
  }
  TGdiTextEngine(const TGdiTextEngine&) = delete;
  TGdiTextEngine& operator=(const TGdiTextEngine&) = delete;

  TSize Extent(const TFont& font, std::string_view text) {
    Select(font);
    const std::wstring_view wide = Widen(text);
    if (wide.empty()) {  // no width, and the font's height as for any other text
      TEXTMETRICW metrics{};
      if (!GetTextMetricsW(FDC, &metrics)) throw Exception("Cannot measure text");
      return {0, int(metrics.tmHeight)};
    }
    SIZE size{};
    if (!GetTextExtentPoint32W(FDC, wide.data(), int(wide.size()), &size)) throw Exception("Cannot measure text");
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
    for (int row = 0; row < h; ++row)
      std::copy_n(bitmap.ScanLine(top + row) + left, w, FDibBits + size_t(row) * size_t(FDibWidth));
    SetTextColor(FDC, COLORREF(font.Color & 0x00FFFFFF));
    const RECT clip{0, 0, w, h};
    const BOOL drawn = ExtTextOutW(FDC, x - left, y - top, ETO_CLIPPED, &clip, FWide.data(), UINT(FWide.size()), nullptr);
    GdiFlush();
    if (!drawn) throw Exception("Cannot draw text");
    for (int row = 0; row < h; ++row)
      std::copy_n(FDibBits + size_t(row) * size_t(FDibWidth), w, bitmap.ScanLine(top + row) + left);
    bitmap.Changed(TRect{left, top, right, bottom});
  }

 private:
  struct TFontEntry {
    std::string Name;
    int Size;
    unsigned Style;
    HFONT Handle;
  };
  static constexpr size_t kMaxFonts = 8;

  // Makes the font current, creating it on first use; the most recently used come first.
  void Select(const TFont& font) {
    auto found = std::find_if(FFonts.begin(), FFonts.end(), [&](const TFontEntry& f) {
      return f.Size == font.Size && f.Style == font.Style && f.Name == font.Name;
    });
    if (found == FFonts.end()) {
      std::wstring face = ToWide(font.Name);
      face.resize(std::min<size_t>(face.size(), LF_FACESIZE - 1));
      HFONT handle = CreateFontW(FontHeight(font.Size), 0, 0, 0, (font.Style & fsBold) ? FW_BOLD : FW_NORMAL,
                                 (font.Style & fsItalic) != 0, (font.Style & fsUnderline) != 0,
                                 (font.Style & fsStrikeOut) != 0, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                                 CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH | FF_DONTCARE, face.c_str());
      if (!handle) throw Exception("Cannot create the font " + font.Name);
      if (FFonts.size() == kMaxFonts) {
        SelectObject(FDC, FOldFont);
        DeleteObject(FFonts.back().Handle);
        FFonts.pop_back();
      }
      FFonts.push_back({font.Name, font.Size, font.Style, handle});
      found = FFonts.end() - 1;
    }
    std::rotate(FFonts.begin(), found, found + 1);
    SelectObject(FDC, FFonts.front().Handle);
  }

  // UTF-8 to UTF-16 in a buffer kept between calls.
  std::wstring_view Widen(std::string_view text) {
    if (text.empty()) {
      FWide.clear();
      return FWide;
    }
    const int n = MultiByteToWideChar(CP_UTF8, 0, text.data(), int(text.size()), nullptr, 0);
    FWide.resize(size_t(std::max(n, 0)));
    if (n > 0) MultiByteToWideChar(CP_UTF8, 0, text.data(), int(text.size()), FWide.data(), n);
    return FWide;
  }

  // A scratch DIB section of at least w x h pixels, top-down, 32 bits in TColor32's byte order.
  void Reserve(int w, int h) {
    if (w <= FDibWidth && h <= FDibHeight) return;
    const int newWidth = std::max(w, FDibWidth), newHeight = std::max(h, FDibHeight);
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = newWidth;
    info.bmiHeader.biHeight = -newHeight;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    HBITMAP dib = CreateDIBSection(FDC, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (!dib || !bits) throw Exception("Cannot create a bitmap for text");
    SelectObject(FDC, dib);
    if (FDib) DeleteObject(FDib);
    FDib = dib;
    FDibBits = static_cast<TColor32*>(bits);
    FDibWidth = newWidth;
    FDibHeight = newHeight;
  }

  HDC FDC = nullptr;
  HGDIOBJ FOldFont = nullptr, FOldBitmap = nullptr;
  HBITMAP FDib = nullptr;
  TColor32* FDibBits = nullptr;
  int FDibWidth = 0, FDibHeight = 0;
  std::vector<TFontEntry> FFonts;
  std::wstring FWide;
};

TGdiTextEngine& Engine() {
  static TGdiTextEngine engine;
  return engine;
}

}  // namespace

TSize TBitmap32::TextExtent(std::string_view text) const { return Engine().Extent(Font, text); }

void TBitmap32::Textout(int x, int y, std::string_view text) { Engine().Textout(*this, x, y, Font, text); }

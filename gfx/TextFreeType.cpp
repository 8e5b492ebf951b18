// The text engine where the system has none of its own: FreeType renders, fontconfig finds the
// font ("Arial" resolves to a face with its metrics, Liberation Sans). Measurements follow the
// system's conventions: the height is the rounded ascent plus the rounded descent of the font's
// Windows metrics, the width the sum of the hinted glyph advances, no kerning.
#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_TRUETYPE_TABLES_H

#include <algorithm>
#include <cmath>
#include <memory>
#include <unordered_map>

#include "gfx/Bitmap32.h"
#include "gfx/Blend.h"

namespace {

// Decodes the next code point of UTF-8 text; malformed bytes become U+FFFD one at a time.
char32_t NextCodePoint(std::string_view text, size_t& i) {
  const auto byte = [&](size_t k) { return uint8_t(text[k]); };
  const uint8_t b0 = byte(i);
  // The leading bits give the length: 0xC3 starts with 110, so two bytes. A stray continuation
  // byte, or 0xF8 and above, gives 0.
  int length = b0 < 0x80 ? 1 : (b0 >> 5) == 0x6 ? 2 : (b0 >> 4) == 0xE ? 3 : (b0 >> 3) == 0x1E ? 4 : 0;
  if (length == 1) return ++i, b0;
  if (length == 0 || i + length > text.size()) return ++i, U'\uFFFD';
  // Keeps the lead byte's payload. For 0xC3 0xA9 the mask is 0x7F >> 2 = 0x1F, which leaves 3; the
  // loop then makes 3 << 6 | 0x29 = 0xE9.
  char32_t cp = b0 & (0x7F >> length);
  for (int k = 1; k < length; ++k) {
    if ((byte(i + k) >> 6) != 0x2) return ++i, U'\uFFFD';
    cp = cp << 6 | (byte(i + k) & 0x3F);
  }
  // The smallest code point that needs each length. 0xC0 0x80 decodes to 0, below 0x80, and is
  // refused as overlong.
  static constexpr char32_t kMin[5] = {0, 0, 0x80, 0x800, 0x10000};
  if (cp < kMin[length] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return ++i, U'\uFFFD';
  i += size_t(length);
  return cp;
}

// Converts points at 96 dots per inch to pixels, rounded as the system rounds them.
int PointsToPixels(int points) { return int(std::lround(points * 96.0 / 72.0)); }

// Left runs from the pen to the bitmap's first column, Top from the baseline up to its first row.
// Coverage stays empty when there is no grey bitmap.
struct TGlyph {
  int Left = 0, Top = 0, Width = 0, Rows = 0, Advance = 0;
  std::vector<uint8_t> Coverage;  // Rows x Width, 0..255
};

// One open font at one pixel size, with its metrics in pixels and its rendered glyphs cached by
// code point. It owns the FreeType face, hence no copying, and must go before the library that
// opened it.
class TFace {
 public:
  TFace(FT_Library library, FcConfig* config, const TFont& font)
      : FName(font.Name), FSize(font.Size), FPixelHeight(font.Height), FStyle(font.Style) {
    std::string file;
    int index = 0;
    Resolve(config, font, file, index);
    if (FT_New_Face(library, file.c_str(), index, &FFace) != 0) throw Exception("Cannot open the font file " + file);
    // A positive Height is the em size in pixels; otherwise the magnitude of Size is converted
    // from points, so 9 gives 12. The lower limit of 1 covers a font with both at 0.
    const FT_UInt em = FT_UInt(std::max(font.Height > 0 ? font.Height : PointsToPixels(std::abs(font.Size)), 1));
    if (FT_Set_Pixel_Sizes(FFace, 0, em) != 0) {
      // The destructor does not run when the constructor throws, so the face is released here.
      FT_Done_Face(FFace);
      throw Exception("Cannot size the font " + font.Name);
    }
    // From font units to pixels: with 2048 units per em and an em of 16, a metric of 1854 becomes
    // 14.48 and rounds to 14.
    const double scale = double(em) / FFace->units_per_EM;
    const auto* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(FFace, FT_SFNT_OS2));
    const double ascent = os2 ? os2->usWinAscent : FFace->ascender;
    // The Windows descent counts downwards from the baseline, the face's descender upwards, hence
    // the sign of the fallback.
    const double descent = os2 ? os2->usWinDescent : -FFace->descender;
    FAscent = int(std::lround(ascent * scale));
    FDescent = int(std::lround(descent * scale));
    // Font units grow upwards and image rows downwards, so line positions change sign.
    FUnderlineY = int(std::lround(-FFace->underline_position * scale));
    FUnderlineSize = std::max(1, int(std::lround(FFace->underline_thickness * scale)));
    FStrikeY = os2 ? -int(std::lround(os2->yStrikeoutPosition * scale)) : -FAscent / 3;
    FStrikeSize = std::max(1, os2 ? int(std::lround(os2->yStrikeoutSize * scale)) : FUnderlineSize);
  }
  ~TFace() { FT_Done_Face(FFace); }
  TFace(const TFace&) = delete;
  TFace& operator=(const TFace&) = delete;

  // The colour is left out: glyphs hold coverage only, and Textout applies the colour, so one face
  // serves every colour.
  bool Matches(const TFont& font) const {
    return font.Size == FSize && font.Height == FPixelHeight && font.Style == FStyle && font.Name == FName;
  }
  int Ascent() const { return FAscent; }
  int Height() const { return FAscent + FDescent; }

  // Renders a glyph on first use and serves it from the cache afterwards. The reference survives
  // later insertions, since unordered_map does not move its elements, but ends with the face.
  const TGlyph& Glyph(char32_t cp) {
    auto found = FGlyphs.find(cp);
    if (found != FGlyphs.end()) return found->second;
    // The entry is made before loading, so a character that cannot be loaded is remembered as an
    // empty glyph with no advance and is not tried again.
    TGlyph& glyph = FGlyphs[cp];
    if (FT_Load_Char(FFace, cp, FT_LOAD_RENDER | FT_LOAD_TARGET_LIGHT) == 0) {
      const FT_GlyphSlot slot = FFace->glyph;
      const FT_Bitmap& bitmap = slot->bitmap;
      // The advance is in 1/64 pixel, and adding 32 rounds it to the nearest: 610 is 9.53 pixels,
      // (610 + 32) >> 6 = 10.
      glyph.Advance = int((slot->advance.x + 32) >> 6);
      if (bitmap.pixel_mode == FT_PIXEL_MODE_GRAY) {
        glyph.Left = slot->bitmap_left;
        glyph.Top = slot->bitmap_top;
        glyph.Width = int(bitmap.width);
        glyph.Rows = int(bitmap.rows);
        glyph.Coverage.resize(size_t(glyph.Width) * size_t(glyph.Rows));
        // With 256 grey levels the divisor is 255 and the values stay as they are; the lower limit
        // prevents a division by zero.
        const int levels = std::max(int(bitmap.num_grays) - 1, 1);
        // FreeType's rows lie pitch bytes apart, which may exceed the width; the copy packs them
        // without gaps.
        for (int r = 0; r < glyph.Rows; ++r)
          for (int c = 0; c < glyph.Width; ++c)
            glyph.Coverage[size_t(r) * size_t(glyph.Width) + size_t(c)] =
                uint8_t(bitmap.buffer[r * bitmap.pitch + c] * 255 / levels);
      }
    }
    return glyph;
  }

  // Underline and strike-out as (offset from the baseline, thickness) bands, per the style.
  void Decorations(int& count, int offsets[2], int sizes[2]) const {
    count = 0;
    if (FStyle & fsUnderline) offsets[count] = FUnderlineY, sizes[count++] = FUnderlineSize;
    if (FStyle & fsStrikeOut) offsets[count] = FStrikeY, sizes[count++] = FStrikeSize;
  }

 private:
  static void Resolve(FcConfig* config, const TFont& font, std::string& file, int& index) {
    using TPattern = std::unique_ptr<FcPattern, decltype(&FcPatternDestroy)>;
    TPattern pattern(FcPatternCreate(), &FcPatternDestroy);
    if (!pattern) throw Exception("Out of memory while looking up the font " + font.Name);
    FcPatternAddString(pattern.get(), FC_FAMILY, reinterpret_cast<const FcChar8*>(font.Name.c_str()));
    FcPatternAddInteger(pattern.get(), FC_WEIGHT, (font.Style & fsBold) ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
    FcPatternAddInteger(pattern.get(), FC_SLANT, (font.Style & fsItalic) ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
    FcPatternAddBool(pattern.get(), FC_SCALABLE, FcTrue);
    // Both substitutions must precede the match: the first applies the configuration's aliases,
    // the second fills in properties still unset.
    FcConfigSubstitute(config, pattern.get(), FcMatchPattern);
    FcDefaultSubstitute(pattern.get());
    FcResult result = FcResultNoMatch;
    TPattern match(FcFontMatch(config, pattern.get(), &result), &FcPatternDestroy);
    FcChar8* path = nullptr;
    if (!match || FcPatternGetString(match.get(), FC_FILE, 0, &path) != FcResultMatch)
      throw Exception("No font found for " + font.Name);
    // The path belongs to match, so it is copied before match is destroyed on return.
    file = reinterpret_cast<const char*>(path);
    if (FcPatternGetInteger(match.get(), FC_INDEX, 0, &index) != FcResultMatch) index = 0;
  }

  std::string FName;
  int FSize, FPixelHeight;
  unsigned FStyle;
  FT_Face FFace = nullptr;
  int FAscent = 0, FDescent = 0, FUnderlineY = 0, FUnderlineSize = 1, FStrikeY = 0, FStrikeSize = 1;
  std::unordered_map<char32_t, TGlyph> FGlyphs;
};

// The library, a font configuration of its own (released at the end, unlike the shared default
// one) and the faces in use, most recently used first.
class TFreeTypeEngine {
 public:
  TFreeTypeEngine() {
    FConfig = FcInitLoadConfigAndFonts();
    if (!FConfig) throw Exception("The font configuration cannot be loaded");
    if (FT_Init_FreeType(&FLibrary) != 0) {
      FcConfigDestroy(FConfig);
      throw Exception("The font engine cannot start");
    }
  }
  ~TFreeTypeEngine() {
    // The faces go first: FT_Done_FreeType releases any face still open, and each TFace would then
    // release its own a second time.
    FFaces.clear();
    FT_Done_FreeType(FLibrary);
    FcConfigDestroy(FConfig);
  }
  TFreeTypeEngine(const TFreeTypeEngine&) = delete;
  TFreeTypeEngine& operator=(const TFreeTypeEngine&) = delete;

  // Returns the face for the font, opening it if needed. The reference holds until the face is
  // evicted by later calls for other fonts.
  TFace& Face(const TFont& font) {
    auto found = std::find_if(FFaces.begin(), FFaces.end(), [&](const auto& f) { return f->Matches(font); });
    if (found == FFaces.end()) {
      // The list is in order of use, so the last face is the least recently used.
      if (FFaces.size() == kMaxFaces) FFaces.pop_back();
      FFaces.push_back(std::make_unique<TFace>(FLibrary, FConfig, font));
      found = FFaces.end() - 1;
    }
    // Moves the face to the front and keeps the order of the rest: A B C with C found becomes C A
    // B.
    std::rotate(FFaces.begin(), found, found + 1);
    return *FFaces.front();
  }

 private:
  static constexpr size_t kMaxFaces = 8;
  FcConfig* FConfig = nullptr;
  FT_Library FLibrary = nullptr;
  std::vector<std::unique_ptr<TFace>> FFaces;
};

TFreeTypeEngine& Engine() {
  static TFreeTypeEngine engine;
  return engine;
}

}  // namespace

// Adds up the same rounded advances that move the pen in Textout, so the width is the distance its
// pen travels. Empty text has width 0 but the full height.
TSize TBitmap32::TextExtent(std::string_view text) const {
  TFace& face = Engine().Face(Font);
  int width = 0;
  for (size_t i = 0; i < text.size();) width += face.Glyph(NextCodePoint(text, i)).Advance;
  return {width, face.Height()};
}

void TBitmap32::Textout(int x, int y, std::string_view text) {
  TFace& face = Engine().Face(Font);
  // Opaque: a glyph pixel's coverage alone mixes the font colour with what lies beneath.
  const TColor32 color = Color32(Font.Color);
  // Positions in 64 bits: a text far outside the image must not overflow them.
  const int64_t baseline = int64_t(y) + face.Ascent();
  int64_t pen = x;
  for (size_t i = 0; i < text.size();) {
    const TGlyph& glyph = face.Glyph(NextCodePoint(text, i));
    const int64_t left = pen + glyph.Left, top = baseline - glyph.Top;
    pen += glyph.Advance;
    // Clips the glyph to the image in its own rows and columns: with left = -3 and a width of 10,
    // c0 is 3 and the first three columns are skipped.
    const int64_t r0 = std::max<int64_t>(0, -top), r1 = std::min<int64_t>(glyph.Rows, FHeight - top);
    const int64_t c0 = std::max<int64_t>(0, -left), c1 = std::min<int64_t>(glyph.Width, FWidth - left);
    for (int64_t r = r0; r < r1; ++r) {
      if (c0 >= c1) continue;
      const uint8_t* coverage = glyph.Coverage.data() + size_t(r) * size_t(glyph.Width);
      BlendCoverageRun(ScanLine(int(top + r)) + left + c0, coverage + c0, int(c1 - c0), color);
      Changed(int(top + r), int(left + c0), int(left + c1));
    }
  }
  int bands, offsets[2], sizes[2];
  face.Decorations(bands, offsets, sizes);
  for (int b = 0; b < bands; ++b) {
    const int64_t top = std::max<int64_t>(0, baseline + offsets[b]);
    const int64_t bottom = std::min<int64_t>(FHeight, baseline + offsets[b] + sizes[b]);
    // The bands run from x to where the pen stopped, so spaces are underlined as well.
    const int64_t left = std::max<int64_t>(0, x), right = std::min<int64_t>(FWidth, pen);
    for (int64_t row = top; row < bottom; ++row) {
      if (left >= right) continue;
      std::fill(ScanLine(int(row)) + left, ScanLine(int(row)) + right, color);
      Changed(int(row), int(left), int(right));
    }
  }
}

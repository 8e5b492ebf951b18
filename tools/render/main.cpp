// lumidal-render: renders one frame of the clock with the real artwork, composition and drawing,
// and writes it as a PNG. With --scale and --size it renders the frame as the clock shows it at that
// display scale and its own size, the artwork drawn afresh at that size.
//
// With --form it takes the face and the glass from a compiled form stream file instead of the
// stream built into it, so that a stream can be checked from outside. A file it cannot use gives
// one line "lumidal-render: FILE: reason" and status 1.
//
// Without --over the PNG holds the frame as it is pushed to the window: red, green and blue are
// the frame's colour channels (already multiplied by alpha) and A its alpha. With --over it holds
// what the screen shows over that solid colour, opaque.
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/dial/OffscreenClock.h"
#include "assets/Form1Stream.h"
#include "tools/common/Png.h"

namespace {

constexpr char kUsage[] =
    "usage: lumidal-render [--time HH:MM:SS] [--scale S] [--size PERCENT] [--glass | --no-glass]\n"
    "                      [--no-second-hand] [--hand-color black|gray|white|lime|blue]\n"
    "                      [--text-color 0xBBGGRR] [--alpha N] [--city NAME] [--over RRGGBB]\n"
    "                      [--hit-disc] [--form FILE] [--out FILE.png]\n"
    "  --time        the time to show (default: now)\n"
    "  --scale       the display scale, 1 to 5 (default 1: 100 %), taken to the nearest 1/96 (a whole\n"
    "                number of dots per inch); the frame is round(196 x S) pixels a side\n"
    "  --size        the clock's own size, 75 to 200 percent, as its Size option sets it (default 100):\n"
    "                drawn at the display scale times the size\n"
    "  --glass       draw the glass highlight (default); --no-glass leaves it off\n"
    "  --no-second-hand  no second hand, as the clock draws it with its Second Hand option off\n"
    "  --hand-color  colour of the hour and minute hands (default black)\n"
    "  --text-color  colour of the dial text as 0xBBGGRR (default 0x101070, the colour after the intro)\n"
    "  --alpha       the whole window's opacity 0..255 (default 255)\n"
    "  --city        the city shown above the hub, as a clock of another time zone shows it (default: none)\n"
    "  --over        show the frame over this solid colour, as the screen would (default: the raw frame)\n"
    "  --hit-disc    give the face's clear disc the alpha that takes a click at --alpha, as the Windows\n"
    "                program pushes its frames\n"
    "  --form        take the face and the glass from this compiled form stream (default: the built-in one)\n"
    "  --out         the PNG to write (default lumidal.png)\n";

struct TOptions {
  std::optional<TTimeOfDay> Time;
  int Dpi = kBaseDpi;
  int Size = 100;
  bool Glass = true;
  bool SecondHand = true;
  TColor32 HandColor = TColor32::Argb(0xFF000000);
  TColor TextColor = TColor::Bgr(0x101070);
  int Alpha = 255;
  bool HitDisc = false;
  std::string City;  // empty: none, as on a clock of the local time
  std::optional<uint32_t> Over;
  std::string Form;  // empty: the built-in stream
  std::string Out = "lumidal.png";
};

// A form stream file larger than this is refused unread (the clock's own is about 300 KB): a
// device or a huge file given by mistake must not keep the tool reading.
constexpr size_t kMaxFormFileBytes = size_t(64) << 20;

struct TUsageError {
  std::string Message;
};

std::optional<long> ParseNumber(std::string_view text, int base, long min, long max) {
  long value = 0;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, base);
  if (error != std::errc() || end != text.data() + text.size() || text.empty() || value < min || value > max)
    return std::nullopt;
  return value;
}

TTimeOfDay ParseTime(std::string_view text) {
  if (text.size() != 8 || text[2] != ':' || text[5] != ':') throw TUsageError{"--time needs HH:MM:SS"};
  auto hour = ParseNumber(text.substr(0, 2), 10, 0, 23);
  auto minute = ParseNumber(text.substr(3, 2), 10, 0, 59);
  auto second = ParseNumber(text.substr(6, 2), 10, 0, 59);
  if (!hour || !minute || !second) throw TUsageError{"--time needs HH:MM:SS"};
  return {int(*hour), int(*minute), int(*second), 0};
}

// The scale as dots per inch.
int ParseScale(std::string_view text) {
  double scale = 0;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), scale);
  if (error != std::errc() || end != text.data() + text.size() || !(scale >= 1 && scale <= 5))
    throw TUsageError{"--scale needs a number from 1 to 5"};
  return int(std::lround(scale * kBaseDpi));
}

TColor32 ParseHandColor(std::string_view name) {
  struct THandColor {
    std::string_view Name;
    TColor32 Color;
  };
  static constexpr THandColor kColors[] = {{"black", TColor32::Argb(0xFF000000)},
                                           {"gray", TColor32::Argb(0xFF7F7F7F)},
                                           {"white", TColor32::Argb(0xFFFFFFFF)},
                                           {"lime", TColor32::Argb(0xFF00FF00)},
                                           {"blue", TColor32::Argb(0xFF0000FF)}};
  for (const auto& c : kColors)
    if (c.Name == name) return c.Color;
  throw TUsageError{"--hand-color must be black, gray, white, lime or blue"};
}

TOptions ParseOptions(int argc, char** argv) {
  TOptions options;
  for (int i = 1; i < argc; ++i) {
    std::string_view arg = argv[i];
    auto value = [&]() -> std::string_view {
      if (i + 1 >= argc) throw TUsageError{std::string(arg) + " needs a value"};
      return argv[++i];
    };
    if (arg == "--time") {
      options.Time = ParseTime(value());
    } else if (arg == "--scale") {
      options.Dpi = ParseScale(value());
    } else if (arg == "--size") {
      auto size = ParseNumber(value(), 10, 75, 200);
      if (!size) throw TUsageError{"--size needs a percentage from 75 to 200"};
      options.Size = int(*size);
    } else if (arg == "--no-second-hand") {
      options.SecondHand = false;
    } else if (arg == "--glass") {
      options.Glass = true;
    } else if (arg == "--no-glass") {
      options.Glass = false;
    } else if (arg == "--hand-color") {
      options.HandColor = ParseHandColor(value());
    } else if (arg == "--text-color") {
      std::string_view v = value();
      if (v.starts_with("0x") || v.starts_with("0X")) v.remove_prefix(2);
      auto color = ParseNumber(v, 16, 0, 0xFFFFFF);
      if (!color) throw TUsageError{"--text-color needs 0xBBGGRR"};
      options.TextColor = TColor::Bgr(uint32_t(*color));
    } else if (arg == "--alpha") {
      auto alpha = ParseNumber(value(), 10, 0, 255);
      if (!alpha) throw TUsageError{"--alpha needs a number from 0 to 255"};
      options.Alpha = int(*alpha);
    } else if (arg == "--over") {
      std::string_view v = value();
      auto color = v.size() == 6 ? ParseNumber(v, 16, 0, 0xFFFFFF) : std::nullopt;
      if (!color) throw TUsageError{"--over needs RRGGBB"};
      options.Over = uint32_t(*color);
    } else if (arg == "--hit-disc") {
      options.HitDisc = true;
    } else if (arg == "--city") {
      options.City = value();
    } else if (arg == "--form") {
      options.Form = value();
      if (options.Form.empty()) throw TUsageError{"--form needs a file name"};
    } else if (arg == "--out") {
      options.Out = value();
      if (options.Out.empty()) throw TUsageError{"--out needs a file name"};
    } else {
      throw TUsageError{"unknown argument " + std::string(arg)};
    }
  }
  return options;
}

// What the screen shows of a pushed pixel over a background: colour * k + beneath * (1 - a * k),
// with k the window's opacity and a the pixel's, both as fractions of 255.
uint8_t OverChannel(uint32_t color, uint32_t beneath, uint32_t alpha, uint32_t windowAlpha) {
  const double k = windowAlpha / 255.0, a = alpha / 255.0;
  const double v = color * k + beneath * (1 - a * k);
  return uint8_t(v >= 255 ? 255 : RoundHalfEven(v));
}

TRgbaImage FrameImage(TFrameTarget& dib, const TOptions& options) {
  TRgbaImage image{dib.Width(), dib.Height(), std::vector<uint8_t>(size_t(dib.Width()) * size_t(dib.Height()) * 4)};
  for (int y = 0; y < dib.Height(); ++y)
    for (int x = 0; x < dib.Width(); ++x) {
      const TColor32 p = dib.Bits()[size_t(y) * size_t(dib.Width()) + size_t(x)];
      uint8_t* out = image.At(x, y);
      const uint8_t rgb[3] = {RedComponent(p), GreenComponent(p), BlueComponent(p)};
      if (!options.Over) {
        std::memcpy(out, rgb, 3);
        out[3] = AlphaComponent(p);
        continue;
      }
      for (int c = 0; c < 3; ++c)
        out[c] =
            OverChannel(rgb[c], (*options.Over >> (16 - 8 * c)) & 0xFF, AlphaComponent(p), uint32_t(options.Alpha));
      out[3] = 255;
    }
  return image;
}

struct TFormFileError {
  std::string Message;
};

std::vector<uint8_t> ReadFormFile(const std::string& name) {
  struct TCloser {
    void operator()(FILE* f) const { std::fclose(f); }
  };
  std::unique_ptr<FILE, TCloser> f(std::fopen(name.c_str(), "rb"));
  if (!f) throw TFormFileError{std::string("cannot open: ") + std::strerror(errno)};
  std::vector<uint8_t> bytes;
  uint8_t buffer[65536];
  while (size_t n = std::fread(buffer, 1, sizeof buffer, f.get())) {
    if (bytes.size() + n > kMaxFormFileBytes)
      throw TFormFileError{"larger than " + std::to_string(kMaxFormFileBytes) + " bytes"};
    bytes.insert(bytes.end(), buffer, buffer + n);
  }
  if (std::ferror(f.get())) throw TFormFileError{std::string("cannot read: ") + std::strerror(errno)};
  return bytes;
}

}  // namespace

int main(int argc, char** argv) {
  for (int i = 1; i < argc; ++i)
    if (std::strcmp(argv[i], "--help") == 0) {
      std::fputs(kUsage, stdout);
      return 0;
    }
  TOptions options;
  try {
    options = ParseOptions(argc, argv);
  } catch (const TUsageError& e) {
    std::fprintf(stderr, "lumidal-render: %s (see --help)\n", e.Message.c_str());
    return 2;
  }
  // Everything that depends on the form stream: a fault here is the file's.
  std::unique_ptr<TOffscreenClock> clock;
  try {
    if (options.Form.empty()) {
      clock = std::make_unique<TOffscreenClock>(Form1Stream(), DrawingDpi(options.Dpi, options.Size));
    } else {
      const std::vector<uint8_t> stream = ReadFormFile(options.Form);
      clock = std::make_unique<TOffscreenClock>(stream, DrawingDpi(options.Dpi, options.Size));
    }
    if (options.Time) clock->SetTime(*options.Time);
    clock->SetGlass(options.Glass);
    clock->SetSecondHand(options.SecondHand);
    clock->SetHandColor(options.HandColor);
    clock->SetTextColor(options.TextColor);
    clock->SetCity(options.City);
    if (options.HitDisc) {
      clock->Frame().SetAlphaBlendValue(uint8_t(options.Alpha));
      clock->Frame().SetHitDisc(true);
    }
    clock->Render();
  } catch (const TFormFileError& e) {
    std::fprintf(stderr, "lumidal-render: %s: %s\n", options.Form.c_str(), e.Message.c_str());
    return 1;
  } catch (const std::exception& e) {
    if (options.Form.empty())
      std::fprintf(stderr, "lumidal-render: %s\n", e.what());
    else
      std::fprintf(stderr, "lumidal-render: %s: %s\n", options.Form.c_str(), e.what());
    return 1;
  }
  try {
    WritePng(options.Out, FrameImage(*clock->Frame().Dib(), options));
  } catch (const std::exception& e) {
    std::fprintf(stderr, "lumidal-render: %s\n", e.what());
    return 1;
  }
  return 0;
}

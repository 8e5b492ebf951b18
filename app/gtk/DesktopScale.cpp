/*
 * Works out the desktop's window scale and resolution from a given scale, the XSETTINGS property
 * and the X resource text. ParseXSettings turns the binary property into a map of its integer
 * settings, and ResourceDpi finds one number in the text. DesktopScale takes their results, not
 * the raw data, and applies the order of precedence. Nothing is kept between calls.
 */
#include "app/gtk/DesktopScale.h"

#include <charconv>

namespace {

// Reads the property's fields in order, each checked against the end of the data.
class TXSettingsReader {
 public:
  TXSettingsReader(std::span<const uint8_t> data, bool bigEndian) : FData(data), FBigEndian(bigEndian) {}
  bool Skip(size_t n) {
    // FAt never passes the end, so the subtraction cannot wrap; adding n to FAt instead could
    // overflow for a huge length.
    if (FData.size() - FAt < n) return false;
    FAt += n;
    return true;
  }
  std::optional<uint32_t> Card(size_t bytes) {
    if (FData.size() - FAt < bytes) return std::nullopt;
    uint32_t value = 0;
    for (size_t i = 0; i < bytes; ++i) {
      // Takes the most significant byte first in either order: the bytes 34 12 give 0x1234
      // little-endian and 0x3412 big-endian.
      const uint32_t byte = FData[FAt + (FBigEndian ? i : bytes - 1 - i)];
      value = value << 8 | byte;
    }
    FAt += bytes;
    return value;
  }
  std::optional<std::string> Text(size_t length) {
    if (FData.size() - FAt < length) return std::nullopt;
    std::string text(reinterpret_cast<const char*>(FData.data() + FAt), length);
    FAt += length;
    // The padding must be present too, even after the last field.
    return Skip(Pad(length)) ? std::optional(text) : std::nullopt;
  }
  // The outer remainder turns 4 into 0: length 5 needs 3 bytes, length 8 none.
  static size_t Pad(size_t n) { return (4 - n % 4) % 4; }

 private:
  std::span<const uint8_t> FData;
  bool FBigEndian;
  size_t FAt = 0;
};

enum : uint8_t { kInteger = 0, kString = 1, kColor = 2 };

}  // namespace

// All or nothing: data that ends early gives no map, not the settings read so far. A repeated name
// keeps its last integer.
std::optional<std::map<std::string, int32_t>> ParseXSettings(std::span<const uint8_t> data) {
  if (data.empty()) return std::nullopt;
  // The byte order as X names it: 'l' (or LSBFirst, 0) and 'B' (or MSBFirst, 1).
  const uint8_t order = data[0];
  if (order != 'l' && order != 'B' && order != 0 && order != 1) return std::nullopt;
  TXSettingsReader reader(data, order == 'B' || order == 1);
  std::map<std::string, int32_t> settings;
  if (!reader.Skip(4) || !reader.Card(4)) return std::nullopt;  // byte order, unused, serial
  const std::optional<uint32_t> count = reader.Card(4);
  if (!count) return std::nullopt;
  for (uint32_t i = 0; i < *count; ++i) {
    const auto type = reader.Card(1);
    if (!type || !reader.Skip(1)) return std::nullopt;
    const auto nameLength = reader.Card(2);
    if (!nameLength) return std::nullopt;
    const auto name = reader.Text(*nameLength);
    if (!name || !reader.Card(4)) return std::nullopt;  // the name, the last change's serial
    switch (*type) {
      case kInteger: {
        const auto value = reader.Card(4);
        if (!value) return std::nullopt;
        settings[*name] = int32_t(*value);
        break;
      }
      case kString: {
        const auto length = reader.Card(4);
        // Strings and colours are read past only to reach the next setting.
        if (!length || !reader.Text(*length)) return std::nullopt;
        break;
      }
      case kColor:
        if (!reader.Skip(8)) return std::nullopt;
        break;
      // The size of an unknown type's value is not known, so the next setting cannot be found.
      default: return std::nullopt;
    }
  }
  return settings;
}

// The first line with a positive number wins; one that does not parse, or gives zero or less, is
// passed over and the search goes on.
std::optional<double> ResourceDpi(std::string_view resources) {
  constexpr std::string_view kName = "Xft.dpi:";
  for (size_t start = 0; start < resources.size();) {
    size_t end = resources.find('\n', start);
    if (end == std::string_view::npos) end = resources.size();
    std::string_view line = resources.substr(start, end - start);
    start = end + 1;
    if (!line.starts_with(kName)) continue;
    line.remove_prefix(kName.size());
    while (!line.empty() && (line.front() == ' ' || line.front() == '\t')) line.remove_prefix(1);
    double dpi = 0;
    const auto [stop, error] = std::from_chars(line.data(), line.data() + line.size(), dpi);
    if (error == std::errc() && dpi > 0) return dpi;
  }
  return std::nullopt;
}

// Whatever no source supplies keeps TDisplayScale's default.
TDisplayScale DesktopScale(std::optional<int> gdkScale, const std::map<std::string, int32_t>& xsettings,
                           std::optional<double> resourceDpi) {
  const auto setting = [&](const char* name) -> std::optional<int32_t> {
    auto found = xsettings.find(name);
    // Zero and negative values count as absent, so the next source gets its turn.
    if (found == xsettings.end() || found->second <= 0) return std::nullopt;
    return found->second;
  };
  TDisplayScale scale;
  const std::optional<int32_t> factor = setting("Gdk/WindowScalingFactor");
  if (gdkScale && *gdkScale >= 1)
    scale.WindowScale = *gdkScale;
  else if (factor)
    scale.WindowScale = *factor;
  // XSETTINGS gives resolutions in 1024ths of a dot per inch.
  const std::optional<int32_t> unscaled = setting("Gdk/UnscaledDPI");
  const std::optional<int32_t> xft = setting("Xft/DPI");
  // The unscaled resolution is passed over when gdkScale sets the window scale; Xft/DPI, then the
  // resource, serve instead. A setting of 98304 gives 96 dpi.
  if (unscaled && !(gdkScale && *gdkScale >= 1))
    scale.Dpi = *unscaled / 1024.0;
  else if (xft)
    scale.Dpi = *xft / 1024.0;
  else if (resourceDpi)
    scale.Dpi = *resourceDpi;
  return scale;
}

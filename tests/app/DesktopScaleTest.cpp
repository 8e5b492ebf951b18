// The X11 desktop's display scale: the XSETTINGS property read in either byte order, what is not
// an integer passed over, damaged data refused, the Xft.dpi resource, and the rule that makes a
// scale of them as GTK does.
#include <gtest/gtest.h>

#include <vector>

#include "app/gtk/DesktopScale.h"

namespace {

// A _XSETTINGS_SETTINGS property laid out as the XSETTINGS protocol defines it.
class TProperty {
 public:
  // The header takes 12 bytes: the byte order and three bytes of padding, the serial, then the
  // count at offset 8, which Header rewrites. The first setting therefore starts at offset 12.
  explicit TProperty(bool bigEndian) : FBig(bigEndian) {
    FBytes = {uint8_t(bigEndian ? 'B' : 'l'), 0, 0, 0};
    Card(4, 7);  // serial
    Card(4, 0);  // the count, set as settings are added
  }
  TProperty& Integer(const std::string& name, int32_t value) {
    Header(0, name);
    // The cast keeps the bit pattern, so -5 is written as 0xFFFFFFFB and must read back as -5.
    Card(4, uint32_t(value));
    return *this;
  }
  TProperty& String(const std::string& name, const std::string& value) {
    Header(1, name);
    Card(4, uint32_t(value.size()));
    Padded(value);
    return *this;
  }
  // Four 16-bit channels make 8 bytes, so the next setting still starts on a multiple of four.
  TProperty& Color(const std::string& name) {
    Header(2, name);
    for (int i = 0; i < 4; ++i) Card(2, 0xFFFF);
    return *this;
  }
  std::vector<uint8_t> Bytes() const { return FBytes; }

 private:
  void Card(size_t bytes, uint32_t value) {
    for (size_t i = 0; i < bytes; ++i) {
      // Card(2, 0x0102) shifts by 8 and then 0 in big-endian order, giving 01 02, and by 0 and
      // then 8 in little-endian order, giving 02 01.
      const size_t shift = 8 * (FBig ? bytes - 1 - i : i);
      FBytes.push_back(uint8_t(value >> shift));
    }
  }
  // Pads the whole buffer, not the text alone, which comes to the same only while the text starts
  // on a multiple of four. "Xft/DPI" gets one zero byte, "text" none; the length written before it
  // leaves the padding out.
  void Padded(const std::string& text) {
    FBytes.insert(FBytes.end(), text.begin(), text.end());
    while (FBytes.size() % 4) FBytes.push_back(0);
  }
  void Header(uint8_t type, const std::string& name) {
    FBytes.push_back(type);
    FBytes.push_back(0);
    Card(2, uint32_t(name.size()));
    Padded(name);
    Card(4, 3);  // last change serial
    ++FCount;
    // Rewriting the count with each setting keeps the property complete after every call in a
    // chain.
    for (size_t i = 0; i < 4; ++i) FBytes[8 + i] = uint8_t(FCount >> (8 * (FBig ? 3 - i : i)));
  }
  bool FBig;
  uint32_t FCount = 0;
  std::vector<uint8_t> FBytes;
};

TEST(DesktopScale, TheIntegersOfTheXSettingsPropertyAreReadInEitherByteOrder) {
  for (bool big : {false, true}) {
    SCOPED_TRACE(big ? "big-endian" : "little-endian");
    TProperty property(big);
    // The string and the colour stand between integers, so a wrong length in stepping over either
    // would lose the integers after them.
    property.Integer("Gdk/WindowScalingFactor", 2)
        .String("Net/ThemeName", "Adwaita")
        .Color("Gtk/Color")
        .Integer("Xft/DPI", 196608)
        .Integer("Net/Negative", -5);
    const auto settings = ParseXSettings(property.Bytes());
    // Stops the test here on a failed parse, before the empty result is dereferenced.
    ASSERT_TRUE(settings);
    EXPECT_EQ(*settings, (std::map<std::string, int32_t>{
                             {"Gdk/WindowScalingFactor", 2}, {"Xft/DPI", 196608}, {"Net/Negative", -5}}));
  }
}

TEST(DesktopScale, DamagedXSettingsAreRefused) {
  // The text at the end needs no padding, so even a cut of the last byte takes away data.
  const std::vector<uint8_t> whole = TProperty(false).Integer("Xft/DPI", 98304).String("A/B", "text").Bytes();
  ASSERT_TRUE(ParseXSettings(whole));
  for (size_t length = 0; length < whole.size(); ++length)
    EXPECT_FALSE(ParseXSettings(std::span(whole).first(length))) << "cut after " << length << " bytes";
  std::vector<uint8_t> badOrder = whole;
  badOrder[0] = 'x';
  EXPECT_FALSE(ParseXSettings(badOrder));
  std::vector<uint8_t> badType = whole;
  // Offset 12 holds the first setting's type; the builder writes only 0, 1 and 2.
  badType[12] = 9;
  EXPECT_FALSE(ParseXSettings(badType));
}

TEST(DesktopScale, TheXftDpiResource) {
  EXPECT_EQ(ResourceDpi("Xft.dpi:\t192\n"), 192.0);
  EXPECT_EQ(ResourceDpi("*customization:\t-color\nXft.antialias:\t1\nXft.dpi:  144\nXft.rgba:\trgb\n"), 144.0);
  EXPECT_FALSE(ResourceDpi("Xft.dpi:\tlarge\n"));
  EXPECT_FALSE(ResourceDpi("Xft.dpi:\t0\n"));
  EXPECT_FALSE(ResourceDpi("Xft.antialias:\t1\n"));
}

// Xft/DPI and Gdk/UnscaledDPI count 1024ths of a dpi: 122880 / 1024 is 120. In the GNOME case the
// factor 2 multiplies the unscaled 96 to 192; multiplying Xft/DPI's 192 instead would count the
// scale twice. A factor of 6 would give 576, which is held to 5 * 96 = 480.
TEST(DesktopScale, TheScaleIsTheWindowScaleTimesTheResolution) {
  using TSettings = std::map<std::string, int32_t>;
  struct TCase {
    const char* Name;
    std::optional<int> GdkScale;
    TSettings XSettings;
    std::optional<double> Resource;
    int ClockDpi;
  } cases[] = {
      {"nothing said", {}, {}, {}, 96},
      {"GNOME at 200 %",
       {},
       {{"Gdk/WindowScalingFactor", 2}, {"Gdk/UnscaledDPI", 98304}, {"Xft/DPI", 196608}},
       {},
       192},
      {"Xfce at 200 %: a factor and Xft/DPI", {}, {{"Gdk/WindowScalingFactor", 2}, {"Xft/DPI", 98304}}, {}, 192},
      {"a font resolution of 144 alone", {}, {{"Xft/DPI", 147456}}, {}, 144},
      {"125 %", {}, {{"Xft/DPI", 122880}}, 96.0, 120},
      {"the Xft.dpi resource without a manager", {}, {}, 192.0, 192},
      {"the manager's Xft/DPI before the resource", {}, {{"Xft/DPI", 98304}}, 192.0, 96},
      {"GDK_SCALE fixes the factor; then Xft/DPI counts, as in GTK",
       2,
       {{"Gdk/UnscaledDPI", 98304}, {"Xft/DPI", 98304}},
       {},
       192},
      {"beyond 500 %", {}, {{"Gdk/WindowScalingFactor", 6}}, {}, 480},
      {"no factor below 1", {}, {{"Gdk/WindowScalingFactor", 0}, {"Xft/DPI", 98304}}, {}, 96},
  };
  for (const auto& c : cases)
    EXPECT_EQ(DesktopScale(c.GdkScale, c.XSettings, c.Resource).ClockDpi(), c.ClockDpi) << c.Name;
}

}  // namespace
